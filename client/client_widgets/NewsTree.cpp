/*
 * Shows news titles as hoverable rows and remembers which one was clicked. Articles and rows are
 * parallel lists: row n displays article n, so loading and removal must change both together.
 * Mouse events maintain the hot row, which the delegate reads back while painting.
 */
#include "client/client_widgets/NewsTree.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/widgets/QtText.h"

namespace rv {
namespace {

// Bullet and text places of a row, in pixels from its left and top.
constexpr int kBulletLeft = 5, kBulletTop = 4, kBulletSize = 6, kTextLeft = 16;
// The pointer within this many pixels of a row's bottom edge is not on it.
constexpr int kBottomMargin = 5;

// Paints the whole row itself and ignores the selected state, so only the tree's hot row stands
// out. The text starts 5 + 16 = 21 pixels from the row's left edge, because its offset is added to
// the bullet's.
class TNewsRowDelegate : public QStyledItemDelegate {
public:
  explicit TNewsRowDelegate(TRVNewsTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    p->fillRect(option.rect, tree_->palette().base());
    const bool hot = index.row() == tree_->Hot();
    const QRect r = option.rect;
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(hot ? tree_->HiLiteColor : tree_->palette().text().color());
    p->setPen(Qt::NoPen);
    p->drawEllipse(r.left() + kBulletLeft, r.top() + kBulletTop, kBulletSize, kBulletSize);
    QFont font = option.font;
    font.setUnderline(hot);
    p->setFont(font);
    p->setPen(hot ? tree_->HiLiteColor : tree_->palette().text().color());
    p->drawText(r.adjusted(kBulletLeft + kTextLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                index.data().toString());
    p->restore();
  }

private:
  TRVNewsTree* tree_;
};

}  // namespace

TRVNewsTree::TRVNewsTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, move events would arrive only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  setItemDelegate(new TNewsRowDelegate(this));
}

void TRVNewsTree::SetArticles(std::vector<TRVNews> articles) {
  // Sorting must come before the rows are made, since a row finds its article by position alone.
  SortNewsByDate(articles);
  clear();
  articles_ = std::move(articles);
  clicked_ = hot_ = -1;
  for (const TRVNews& a : articles_) addTopLevelItem(new QTreeWidgetItem(QStringList{ToQString(a.Title)}));
}

void TRVNewsTree::LoadFolder(const std::string& newsDir) {
  std::vector<TRVNews> list;
  for (const std::string& name : ListNewsFiles(newsDir)) {
    // The try block sits inside the loop so that one failed article does not stop the rest from
    // loading.
    try {
      list.push_back(LoadNewsArticle(newsDir, name));
    } catch (const std::exception&) {
      // Removed between listing and reading: it is simply not shown.
    }
  }
  SetArticles(std::move(list));
}

// The row must exist. With row 4 clicked, removing row 2 moves the mark to 3, removing row 4
// clears it, and removing row 6 leaves it alone.
void TRVNewsTree::RemoveArticle(int row) {
  delete takeTopLevelItem(row);
  articles_.erase(articles_.begin() + row);
  if (clicked_ == row) clicked_ = -1;
  else if (clicked_ > row) --clicked_;
  hot_ = -1;
}

void TRVNewsTree::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on empty space keeps the earlier clicked row.
    if (index.isValid()) clicked_ = index.row();
  }
}

void TRVNewsTree::mouseMoveEvent(QMouseEvent* event) {
  QTreeWidget::mouseMoveEvent(event);
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  int hot = -1;
  // For a row whose bottom is at y 19, y 14 still counts as on it (19 - 14 = 5) but y 15 does not.
  if (index.isValid() && visualRect(index).bottom() - at.y() >= kBottomMargin) hot = index.row();
  if (hot == hot_) return;
  hot_ = hot;
  if (hot >= 0) setCurrentItem(topLevelItem(hot));
  else clearSelection();
  viewport()->update();
}

void TRVNewsTree::leaveEvent(QEvent* event) {
  QTreeWidget::leaveEvent(event);
  // Only the hover is dropped; the clicked row survives the pointer leaving.
  hot_ = -1;
  clearSelection();
  viewport()->update();
}

}  // namespace rv
