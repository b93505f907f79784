// The Qt fonts of sheet controls: the family through the font substitution
// table, the size in points shown at the screen's pixels per inch as the
// platform shows it (a whole number of pixels).  Showing and measuring use
// the same font, so that a text that is measured to fit is drawn to fit.
#pragma once

#include <QFont>

#include "sheets/controls/RVControlBase.h"
#include "sheets/controls/SheetEnvironment.h"

namespace rv {

QFont SheetFont(const TMeasureFont& font, int pixelsPerInch);
QFont SheetFont(const TRvcFont& font, int pixelsPerInch);

}  // namespace rv
