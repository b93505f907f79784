// The administration tree's image list, drawn here: only the positions are
// fixed (admin_core/AdminRoute.h, admin_image); the pictures are this
// program's own.
#pragma once

#include <QIcon>
#include <QList>

namespace rv {

// kCount images of 16 x 16 pixels; unused positions are blank.
const QList<QIcon>& AdminTreeImageList();

}  // namespace rv
