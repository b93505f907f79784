/*
 * Shows a change report as a one-column tree whose nodes carry rich text. SetTree swaps the whole
 * tree inside the model and records each node's parent; the view then asks the model for indexes
 * and text, and the delegate lays that text out to measure and paint it. Indexes carry raw
 * pointers to nodes owned by root_, so they and the two lookup maps hold good only until the next
 * SetTree. Mark-up becomes rich text at the first request for a node and is then kept.
 */
#include "admin/admin_widgets/ChangeTreeView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTextBlock>
#include <QUrl>

#include "admin/admin_widgets/AdminTreeImages.h"
#include "core/widgets/QtText.h"
#include "platform/check/Invariant.h"

namespace rv {

namespace {

constexpr int kImageSize = 16;

QFont ChangeTreeFont() {
  QFont font("Courier New");
  font.setPixelSize(13);
  return font;
}

// Registers the images under the names the rich text will use, so a document needs this only once,
// before its first layout.
void AddImages(QTextDocument& document) {
  const QList<QIcon>& images = AdminTreeImageList();
  for (int i = 0; i < images.size(); ++i)
    document.addResource(QTextDocument::ImageResource, QUrl(ToQString(ChangeImageSource(i))),
                         images[i].pixmap(kImageSize, kImageSize).toImage());
}

// The plain text of a node's rich text.
std::string PlainOf(const QString& html) {
  QTextDocument document;
  document.setHtml(html);
  return FromQString(document.toPlainText());
}

}  // namespace

// The mark-up conversion and AddImages both take their names from here and so agree: image 3 is
// "idx:3" in the text and in the document.
std::string ChangeImageSource(int image) { return "idx:" + std::to_string(image); }

// ---- TChangeTreeModel ----

TChangeTreeModel::TChangeTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TChangeTreeModel::SetTree(TChangeTreeNode tree) {
  // The reset must open before root_ changes, because existing indexes point into the tree that
  // the assignment destroys.
  beginResetModel();
  root_ = std::move(tree);
  // Both maps are keyed by node address. A new node may land at an old address, where a stale
  // entry would give it the wrong parent or text.
  parents_.clear();
  rich_.clear();
  // An explicit stack takes the place of recursion. The root's second child is recorded as
  // {&root_, 1}; root_ itself gets no entry.
  std::vector<const TChangeTreeNode*> pending{&root_};
  while (!pending.empty()) {
    const TChangeTreeNode* node = pending.back();
    pending.pop_back();
    for (std::size_t i = 0; i < node->Children.size(); ++i) {
      parents_[node->Children[i].get()] = {node, static_cast<int>(i)};
      pending.push_back(node->Children[i].get());
    }
  }
  endResetModel();
}

const QString& TChangeTreeModel::RichText(const TChangeTreeNode& node) const {
  // made is true only for a node not asked for since the last SetTree. References into an
  // unordered_map survive rehashing, so the returned text stays valid until the map is cleared.
  auto [it, made] = rich_.try_emplace(&node);
  if (made) it->second = ToQString(ChangeMarkupToRichText(node.Text, &ChangeImageSource));
  return it->second;
}

const TChangeTreeNode* TChangeTreeModel::Node(const QModelIndex& index) {
  return index.isValid() ? static_cast<const TChangeTreeNode*>(index.internalPointer()) : nullptr;
}

// An invalid index stands for the hidden root, which lets index() and rowCount() handle the top
// level like any other.
const TChangeTreeNode& TChangeTreeModel::NodeOrRoot(const QModelIndex& index) const {
  const TChangeTreeNode* node = Node(index);
  return node ? *node : root_;
}

QModelIndex TChangeTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const TChangeTreeNode& node = NodeOrRoot(parent);
  if (column != 0 || row < 0 || row >= static_cast<int>(node.Children.size())) return {};
  return createIndex(row, 0, node.Children[static_cast<std::size_t>(row)].get());
}

QModelIndex TChangeTreeModel::parent(const QModelIndex& child) const {
  const TChangeTreeNode* node = Node(child);
  if (!node) return {};
  const auto up = parents_.find(node);
  RV_ASSERT(up != parents_.end());
  const TChangeTreeNode* parentNode = up->second.first;
  // Qt expects an invalid index as the parent of a top-level node. Otherwise the row returned is
  // the parent's own place among its siblings: for a child of the third top-level node it is 2,
  // whatever the child's row.
  if (parentNode == &root_) return {};
  return createIndex(parents_.at(parentNode).second, 0, const_cast<TChangeTreeNode*>(parentNode));
}

int TChangeTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(NodeOrRoot(parent).Children.size());
}

int TChangeTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TChangeTreeModel::data(const QModelIndex& index, int role) const {
  const TChangeTreeNode* node = Node(index);
  if (!node || role != Qt::DisplayRole) return {};
  return RichText(*node);
}

// ---- TChangeTreeDelegate ----

TChangeTreeDelegate::TChangeTreeDelegate(const QFont& font, QObject* parent) : QStyledItemDelegate(parent) {
  document_.setDefaultFont(font);
  document_.setDocumentMargin(1);
  AddImages(document_);
}

// paint and sizeHint share one document, which holds only the item laid out last, so each must
// call this before using it.
void TChangeTreeDelegate::Layout(const QString& html) const { document_.setHtml(html); }

void TChangeTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  // The text is taken out before the style draws, so the style paints background and selection
  // without the raw HTML, and the document draws on top.
  const QString html = item.text;
  item.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  Layout(html);
  painter->save();
  // The document draws from its own origin, so the painter moves to the item's corner first; the
  // clip set after that is in the item's coordinates.
  painter->translate(option.rect.topLeft());
  painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
  QAbstractTextDocumentLayout::PaintContext context;
  if (option.state & QStyle::State_Selected)
    context.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
  document_.documentLayout()->draw(painter, context);
  painter->restore();
}

QSize TChangeTreeDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  Layout(index.data().toString());
  return QSize(static_cast<int>(document_.idealWidth()) + 2, static_cast<int>(document_.size().height()));
}

// ---- TChangeTreeView ----

TChangeTreeView::TChangeTreeView(QWidget* parent) : QTreeView(parent), model_(new TChangeTreeModel(this)) {
  setObjectName("tvChanges");
  const QFont font = ChangeTreeFont();
  setFont(font);
  setHeaderHidden(true);
  // The view takes one row's height for all of them instead of measuring each, which relies on
  // rows being equally tall.
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TChangeTreeDelegate(font, this));
  setModel(model_);
  // Long lines scroll sideways instead of being cut off; the width is
  // measured on the rows shown (QHeaderView's resize precision), so a large
  // report costs no more than a small one.
  header()->setStretchLastSection(false);
  // Section 0 exists only once the model is set, so this has to follow setModel.
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void TChangeTreeView::SetTree(TChangeTreeNode tree) { model_->SetTree(std::move(tree)); }

std::vector<std::string> TChangeTreeView::PlainTexts() const {
  std::vector<std::string> lines;
  // A std::function lets the lambda call itself. The root gets no line; its children are level 0,
  // and a node at level 2 is indented four blanks.
  const std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int level) {
    for (int r = 0; r < model_->rowCount(parent); ++r) {
      const QModelIndex index = model_->index(r, 0, parent);
      lines.push_back(std::string(static_cast<std::size_t>(level) * 2, ' ') + PlainOf(index.data().toString()));
      walk(index, level + 1);
    }
  };
  walk({}, 0);
  return lines;
}

}  // namespace rv
