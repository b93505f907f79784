// Qt's keys and modifiers as the sheet models take them: the platform's
// virtual-key numbers ("A" is 65, Enter 13, Delete 46) and the shift bits
// of RVControls.h (ssShift, ssAlt, ssCtrl).
#pragma once

#include <QKeyEvent>

namespace rv {

// 0 for a key the models have no number for.
int PlatformKey(int qtKey);
unsigned PlatformShift(Qt::KeyboardModifiers modifiers);

}  // namespace rv
