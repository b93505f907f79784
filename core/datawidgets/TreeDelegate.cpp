/*
 * Paints a tree cell from the look that the tree model gives for its node, going from back to
 * front: background, image, text pieces, then the frame. The node is found from the index through
 * the item model, so the nodes must be live whenever the view paints. An index without a node
 * draws nothing.
 */
#include "core/datawidgets/TreeDelegate.h"

#include <QPainter>

#include "core/datawidgets/TreeItemModel.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {

TRVTreeDelegate::TRVTreeDelegate(const TRVTreeItemModel& items, QObject* parent)
    : QStyledItemDelegate(parent), items_(items) {}

QSize TRVTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width(), kNodeHeight};
}

void TRVTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const TRVTreeNode* node = items_.NodeAt(index);
  if (!node) return;
  const TRVNodeLook look = items_.Model().GetNodeLook(node);
  // The font, pen and brush set below must not leak into the next row, as the view passes one
  // painter along; the early return comes before this save and needs no restore.
  painter->save();
  const QRect cell = option.rect;
  if (look.Background != clNone)
    painter->fillRect(cell, ColorFromBGR(look.Background));
  else if (IsFocused && IsFocused(index))
    painter->fillRect(cell, ColorFromBGR(kFocusedSelectionColor));
  // x is the running left edge. With a cell at 0 and a 14 pixel image, the image starts at 2 and
  // the text at 2 + 14 + 2 = 18; an image index outside the list takes no room and the text starts
  // at 2.
  int x = cell.left() + 2;
  if (look.ImageIndex >= 0 && look.ImageIndex < images_.size()) {
    const QPixmap& image = images_[look.ImageIndex];
    painter->drawPixmap(x, cell.top() + (cell.height() - image.height()) / 2, image);
    x += image.width() + 2;
  }
  QFont font = option.font;
  font.setBold(look.Bold);
  font.setStrikeOut(look.StrikeOut);
  font.setUnderline(option.state & QStyle::State_MouseOver);
  painter->setFont(font);
  const QFontMetrics metrics(font);
  for (const auto& piece : look.Pieces) {
    const QString text = ToQString(piece.Text);
    painter->setPen(ColorFromBGR(piece.Color));
    painter->drawText(QRect(x, cell.top(), cell.right() - x, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += metrics.horizontalAdvance(text);
  }
  if (look.Frame) {
    painter->setPen(ColorFromBGR(clSilver));
    painter->setBrush(Qt::NoBrush);
    // A one pixel pen draws the right and bottom lines just outside the rectangle, so it is shrunk
    // by one to keep them in the cell.
    painter->drawRect(cell.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

}  // namespace rv
