// The icons of the message kinds, 32 by 32 pixels, drawn by the program
// itself so that no outside artwork is needed.
#pragma once

#include <QPixmap>

#include "core/widgets/MessageKinds.h"

namespace rv {

QPixmap MessageIcon(TMessageKind kind);

}  // namespace rv
