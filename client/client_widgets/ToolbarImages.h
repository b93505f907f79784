// The toolbar's image lists, drawn here: four images per button (normal,
// hot, pressed, disabled) from the button's first index on.  Only the
// indexes are fixed; the pictures are this program's own.
#pragma once

#include <QList>
#include <QPixmap>

namespace rv {

const QList<QPixmap>& ToolbarImageList();
const QList<QPixmap>& FindImageList();
// The combos' drop arrow: normal, lit.
const QList<QPixmap>& DropArrowImageList();

}  // namespace rv
