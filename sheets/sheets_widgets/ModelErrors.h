// What the views do when a model operation they start fails: a Qt event
// handler must not let an exception through, and the user must hear of
// it.  A script error of a calculation is shown with its report, any other
// error with its message, once, through the sheet's prompt service.
#pragma once

#include <functional>

#include "sheets/controls/SheetEnvironment.h"

namespace rv {

// Runs the operation; false when it failed (and the failure was shown).
bool RunShowingErrors(const SheetEnvironment& env, const std::function<void()>& operation);

}  // namespace rv
