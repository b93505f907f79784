// The pictures of the connection display: the menu images of the session
// command (17 connected, 18 not) and the status bar's network button
// images (four states from 0 connected, from 4 not).  Only the indexes are
// fixed; the pictures are this program's own.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace rv {

// The menu picture of that index (a null icon for an index without one).
QIcon MenuImage(int index);
// Normal, hot, pressed and disabled of each network picture.
const QList<QPixmap>& StatusBarImageList();

}  // namespace rv
