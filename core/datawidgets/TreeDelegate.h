// Draws a tree row from the tree model's node look: the row background (the
// focused row in the focus colour when it has none of its own), the image,
// the text pieces in their colours and the frame.  The mouse's row is
// underlined (hot tracking).
#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

namespace rv {

class TRVTreeItemModel;

class TRVTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  static constexpr int kNodeHeight = 16;
  static constexpr std::uint32_t kFocusedSelectionColor = 0x00FDF9F4;

  TRVTreeDelegate(const TRVTreeItemModel& items, QObject* parent);

  void SetImages(QList<QPixmap> images) { images_ = std::move(images); }
  // The view's focused row (the style's own focus and selection marks stay
  // off, as the tree draws the chosen node itself).
  std::function<bool(const QModelIndex&)> IsFocused;
  const QList<QPixmap>& Images() const { return images_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  const TRVTreeItemModel& items_;
  QList<QPixmap> images_;
};

}  // namespace rv
