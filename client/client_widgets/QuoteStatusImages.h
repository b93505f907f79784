// The 11 x 11 images of a product's quote status, drawn here: 0 none
// (transparent), 1 locked, 2 quoted, the indexes the product texts give.
#pragma once

#include <QList>
#include <QPixmap>

namespace rv {

const QList<QPixmap>& QuoteStatusImageList();

}  // namespace rv
