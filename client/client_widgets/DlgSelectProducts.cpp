/*
 * Lets the user tick products in a list, grouped or flat, and edit their FOB and domestic costs
 * before an operation goes ahead. The selection model holds the rows, groups, ticks and pending
 * range; the Qt item model keeps no copy and only translates view indexes into its rows, and the
 * dialog turns clicks, keys and buttons into calls on it. Prepare has to run before the dialog is
 * shown, because it builds the selection and then resets the view over it. After that, each change
 * goes to the selection model first and is followed by a change signal that makes the view read it
 * again. Closing the dialog passes the outcome on through Accept or Reject.
 */
#include "client/client_widgets/DlgSelectProducts.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "client/ClientError.h"
#include "client/client_widgets/DlgFindProduct.h"
#include "client/client_widgets/QuoteStatusImages.h"
#include "core/base/LocalTime.h"
#include "core/data/ProgramSettings.h"
#include "core/treemodel/ProductTexts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

constexpr QRgb kFixedColour = qRgb(0xED, 0xED, 0xE7);  // cells that cannot be edited
// Background of the name cells that belong to the range being marked.
constexpr QRgb kRangeColour = qRgb(0xF4, 0xFA, 0xFD);

// An index of 0 or below means the status has no picture, and the empty variant then leaves the
// cell without a decoration.
QVariant StatusImage(const TRVProduct& product) {
  const int image = ProductImageIndex(product);
  return image > 0 ? QVariant(QuoteStatusImageList()[image]) : QVariant();
}

const char* StatusName(const TRVProduct& product) {
  switch (product.GetQuoteStatus()) {
    case kQuoteStatusLocked: return "Locked";
    case kQuoteStatusQuoted: return "Quoted";
    default: return "Work In Progress";
  }
}

}  // namespace

// The row text and the author are data, so they are escaped before they join the markup; otherwise
// a "<" in a name would be read as a tag. LastRevised is kept in UTC and is shown in local time.
std::string CostEditingProhibitedText(const TRVProduct& product, const std::string& rowText) {
  const std::string status = StatusName(product);
  const std::string when =
      FormatDateTime(ProgramSettings().DisplayDateFormat() + " tt", Norv_UTCToLocal(product.LastRevised));
  return "<Bfs8>" + EscapeMarkupText(rowText) + "<><fs9>was set to " + status + " status by " +
         EscapeMarkupText(product.LastAuthor) + " on " + when + "<fs8><>You cannot modify costs for products with " +
         status + " status";
}

// The selection model as a Qt model: headers at the top level with their
// products below, or the products alone when the list is not grouped.  A
// child's internal id is its group + 1; a top-level item's is 0.
class TSelectProductsItemModel : public QAbstractItemModel {
public:
  explicit TSelectProductsItemModel(TSelectionModel& model) : model_(model) {}

  // Needed after the selection is rebuilt: indexes the view still holds carry group numbers and
  // rows of the old list, and the reset makes it drop them.
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // The row of the selection a view index stands for, -1 for a header.
  int RowOf(const QModelIndex& index) const {
    // Grouping is tested before the id, because in a flat list the products themselves are
    // top-level items with id 0. When grouped, a child's row counts within its group: with First =
    // 10 for group 2, child row 3 has id 3 and gives 10 + 3 = 13.
    if (!index.isValid()) return -1;
    if (!model_.Grouped()) return index.row();
    if (index.internalId() == 0) return -1;
    return model_.Groups()[index.internalId() - 1].First + index.row();
  }
  // Gives a header's own group or the group a product lies in; a flat list counts as group 0.
  int GroupOf(const QModelIndex& index) const {
    if (!model_.Grouped()) return 0;
    return index.internalId() == 0 ? index.row() : static_cast<int>(index.internalId()) - 1;
  }
  // The reverse of RowOf: row 13 in group 2 with First = 10 becomes child row 3 with id 3. The
  // grouped path does no range check, so the row must exist.
  QModelIndex IndexOfRow(int row, int column = 0) const {
    if (!model_.Grouped()) return index(row, column);
    const int group = model_.GroupOfRow(row);
    return createIndex(row - model_.Groups()[group].First, column, quintptr(group + 1));
  }
  // A dataChanged range can span only items with the same parent, so the top level is signalled
  // first and then each group's products. Headers are included because ticking a product can
  // change its group's tick. Empty lists and empty groups are skipped, as they have no last row to
  // name.
  void RowsChanged() {
    if (rowCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (!model_.Grouped()) return;
    for (int g = 0; g < rowCount(); ++g)
      if (model_.Groups()[g].Count > 0)
        emit dataChanged(index(0, 0, index(g, 0)), index(model_.Groups()[g].Count - 1, columnCount() - 1, index(g, 0)));
  }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    if (!hasIndex(row, column, parent)) return {};
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
  }
  // Id 0 marks a top-level item, which has no parent. Parents are given in column 0, the only
  // column in which rowCount reports children.
  QModelIndex parent(const QModelIndex& child) const override {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(static_cast<int>(child.internalId()) - 1, 0, quintptr(0));
  }
  // Limits the tree to two levels: only a header's first column has children, and a product has
  // none in either layout.
  int rowCount(const QModelIndex& parent = {}) const override {
    if (!parent.isValid()) return model_.Grouped() ? static_cast<int>(model_.Groups().size()) : model_.RowCount();
    if (!model_.Grouped() || parent.internalId() != 0 || parent.column() != 0) return 0;
    return model_.Groups()[parent.row()].Count;
  }
  // Without costs only the name column exists, so cost cells can be neither shown nor edited.
  int columnCount(const QModelIndex& = {}) const override { return model_.CostsShown() ? 4 : 1; }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* names[] = {"Product Name", "FOB", "Domestic", "Internal"};
    if (section == 0 && model_.Grouped()) return QStringLiteral("Group or Product Name");
    return QString::fromLatin1(names[section]);
  }

  // An index with no product row goes to HeaderData. That covers an invalid index too, whose
  // column of -1 makes HeaderData return nothing.
  QVariant data(const QModelIndex& index, int role) const override {
    const int row = RowOf(index);
    if (row < 0) return HeaderData(GroupOf(index), index.column(), role);
    const TRVProduct& product = model_.Product(row);
    const bool selectable = IsSelectable(product, model_.Options());
    switch (role) {
      case Qt::DisplayRole:
        return ToQString(model_.CellDisplay(row, index.column()));
      case Qt::EditRole:
        return ToQString(model_.CellText(row, index.column()));
      case Qt::DecorationRole:
        return index.column() == 0 ? StatusImage(product) : QVariant();
      case Qt::CheckStateRole:
        // An empty value, unlike Unchecked, draws no check box, so a product that cannot be
        // selected shows none.
        if (index.column() != 0 || !selectable) return {};
        return product.Checked ? Qt::Checked : Qt::Unchecked;
      case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
      case Qt::ForegroundRole:
        // The first match wins: a product missing from the master is red even if it is also
        // missing from the list. White text pairs with the red background that Background gives to
        // missing information.
        if (!product.InMaster) return QBrush(Qt::red);
        if (!product.InList) return QBrush(Qt::gray);
        if (product.ReviewState & kReviewMissingInfo) return QBrush(Qt::white);
        return QBrush(QColor(0, 0, 128));
      case Qt::BackgroundRole: return Background(row, index.column(), selectable);
      default: return {};
    }
  }

  // Only columns 1 and 2 of a selectable product can be edited; Internal never can.
  // ItemIsUserCheckable is left out on purpose of the click path: the view does not toggle ticks
  // itself, and they change through ClickIndex.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int row = RowOf(index);
    if (row >= 0 && (index.column() == 1 || index.column() == 2) &&
        IsSelectable(model_.Product(row), model_.Options()))
      f |= Qt::ItemIsEditable;
    return f;
  }

  // Refused text is answered with a beep and leaves the change signal unsent. After an accepted
  // edit all rows are signalled, not just the cell, so anything shown that depends on the cost is
  // read again.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    const int row = RowOf(index);
    if (role != Qt::EditRole || row < 0) return false;
    if (!model_.SetCellText(row, index.column(), FromQString(value.toString().trimmed()))) {
      QApplication::beep();
      return false;
    }
    RowsChanged();
    return true;
  }

private:
  QVariant HeaderData(int group, int column, int role) const {
    if (column != 0) return {};
    if (role == Qt::DisplayRole) return ToQString(model_.Groups()[group].Caption);
    if (role == Qt::BackgroundRole) return QBrush(QColor(kFixedColour));
    if (role == Qt::CheckStateRole) {
      switch (model_.GroupState(group)) {
        case TSelectionModel::gsAll: return Qt::Checked;
        case TSelectionModel::gsSome: return Qt::PartiallyChecked;
        case TSelectionModel::gsNone: return Qt::Unchecked;
        default: return {};  // nothing selectable: no check image
      }
    }
    return {};
  }
  // Picks the colour by priority: range, then fixed cells, then review state, then highlight. The
  // group is looked up for flat lists as well, so the selection model must supply a valid one for
  // every row.
  QVariant Background(int row, int column, bool selectable) const {
    const TSelectionModel::TGroup& g = model_.Groups()[model_.GroupOfRow(row)];
    const int local = row - g.First;
    // Anchor and end count from the group's first row, and a negative end means that only the
    // anchor is set. With First = 10, anchor 2 and end 5, rows 12 to 15 are coloured; with end -1,
    // only row 12 is.
    const bool inRange = local == g.RangeAnchor || (g.RangeEnd >= 0 && local >= g.RangeAnchor && local <= g.RangeEnd);
    const TRVProduct& product = model_.Product(row);
    if (column == 0 && inRange) return QBrush(QColor(kRangeColour));
    // The name cell of an unselectable product stays plain; its cost cells, and the Internal
    // column of every product, get the fixed colour.
    if (!selectable || column == 3) return column == 0 ? QVariant() : QBrush(QColor(kFixedColour));
    if (product.InList && product.InMaster && product.ReviewState)
      return QBrush(product.ReviewState & kReviewMissingInfo ? Qt::red : Qt::yellow);
    // Any highlight colour other than clNone is shown as the same pale yellow.
    if (product.HighlightColor != clNone) return QBrush(QColor(0xFF, 0xFF, 0xC0));
    return {};
  }

  // Held by reference, so the selection model must outlive this object.
  TSelectionModel& model_;
};

TDlgSelectProducts::TDlgSelectProducts(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Create / Modify Multiple Products"));
  resize(532, 390);
  items_ = std::make_unique<TSelectProductsItemModel>(model_);
  lblInstructions_ = new QLabel(this);
  lblInstructions_->setAlignment(Qt::AlignCenter);
  lblInstructions_->setWordWrap(true);
  view_ = new QTreeView(this);
  view_->setModel(items_.get());
  view_->setUniformRowHeights(true);
  view_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
  // Leaves the spare width to the name column, which Prepare sets to stretch.
  view_->header()->setStretchLastSection(false);
  btnAll_ = new QPushButton(QStringLiteral("Select All"), this);
  btnNone_ = new QPushButton(QStringLiteral("Select None"), this);
  btnRange_ = new QPushButton(QStringLiteral("Select Range"), this);
  btnUnrange_ = new QPushButton(QStringLiteral("Deselect Range"), this);
  btnOK_ = new QPushButton(this);
  btnCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnAll_, btnNone_, btnRange_, btnUnrange_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(btnOK_);
  buttons->addWidget(btnCancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblInstructions_);
  layout->addWidget(view_, 1);
  layout->addLayout(buttons);
  connect(btnAll_, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(btnNone_, &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(btnRange_, &QPushButton::clicked, this, [this] { ApplyRange(true); });
  connect(btnUnrange_, &QPushButton::clicked, this, [this] { ApplyRange(false); });
  connect(btnOK_, &QPushButton::clicked, this, &TDlgSelectProducts::accept);
  connect(btnCancel_, &QPushButton::clicked, this, &TDlgSelectProducts::reject);
  // The filter sees a key before the view does, and so before AnyKeyPressed can open an editor.
  view_->installEventFilter(this);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Find a Product in List")), &QAction::triggered, this,
            &TDlgSelectProducts::FindProductInList);
    menu.exec(view_->viewport()->mapToGlobal(at));
  });
  connect(view_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    ClickIndex(index, QApplication::keyboardModifiers() & Qt::ShiftModifier);
  });
  connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    // Accordion: one group open at a time.
    const int group = items_->GroupOf(index);
    // ShowRow sets the flag before it expands the view, which brings control here with the group
    // already marked open. Toggling without this test would mark it closed again.
    if (!model_.Groups()[group].Expanded) model_.ToggleGroup(group);
    for (int g = 0; g < items_->rowCount(); ++g)
      if (g != group) view_->collapse(items_->index(g, 0));
    ShowRangeButtons(false);
  });
  ShowRangeButtons(false);
}

// The item model is a member and is destroyed before the view, a child widget that the base class
// deletes later, so the view lets go of it first.
TDlgSelectProducts::~TDlgSelectProducts() { view_->setModel(nullptr); }

// An unknown purpose throws before anything is changed. The address of the product list is kept
// for later searches, so the list must outlive its use by the dialog.
void TDlgSelectProducts::Prepare(TRVProductList& products, int purpose, bool plainOrder, const TRVProduct* current,
                                 const std::string& defaultText) {
  const TSelectPurpose* p = FindSelectPurpose(purpose);
  if (!p) throw ERVClientError(0, "The product selection has no purpose " + std::to_string(purpose) + ".");
  model_.Build(products, purpose, plainOrder, current);
  products_ = &products;
  setWindowTitle(ToQString(p->Caption));
  lblInstructions_->setText(ToQString(SelectInstructions(*p, defaultText)));
  btnOK_->setText(ToQString(p->OkCaption));
  // Comes after Build, since the grouping, rows and columns the view now reads are taken from the
  // rebuilt selection.
  items_->Reset();
  view_->setRootIsDecorated(model_.Grouped());
  view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // With costs shown this sizes columns 1 to 3; without them there is one column and the loop does
  // nothing.
  for (int col = 1; col < items_->columnCount(); ++col) view_->setColumnWidth(col, 80);
  ShowRangeButtons(false);
  if (model_.CurrentRow() >= 0) ShowRow(model_.CurrentRow());
}

void TDlgSelectProducts::ShowRow(int row) {
  const QModelIndex index = items_->IndexOfRow(row);
  if (model_.Grouped()) {
    const int group = model_.GroupOfRow(row);
    if (!model_.Groups()[group].Expanded) model_.ToggleGroup(group);
    view_->expand(index.parent());
  }
  view_->scrollTo(index);
}

// Returns true only when a product was found and brought into view. A dialog not yet prepared, a
// cancelled search, an empty result and a product outside this selection all give false.
bool TDlgSelectProducts::FindProductInList() {
  if (!products_) return false;
  std::vector<TRVProduct> found;
  if (FindProducts) {
    if (!FindProducts(*products_, found)) return false;
  } else {
    TDlgFindProduct dialog(this);
    dialog.Prepare(*products_, true, Now());
    if (dialog.exec() != QDialog::Accepted) return false;
    found = dialog.FoundProducts();
  }
  if (found.empty()) return false;
  // The search yields product copies rather than rows, so the first one is looked up again by
  // model number and dash code; further matches are ignored.
  const int row = model_.FindRow(found.front().ModelNumber, found.front().DashCode);
  if (row < 0) return false;
  ShowRow(row);
  return true;
}

// True means the key was used up by the warning. Tab passes so that the user can still move on,
// and so do keys on headers, names and selectable products.
bool TDlgSelectProducts::RefuseCostKey(int key) {
  const QModelIndex index = view_->currentIndex();
  const int row = items_->RowOf(index);
  if (key == Qt::Key_Tab || row < 0 || !model_.CostsShown() || index.column() == 0) return false;
  const TRVProduct& product = model_.Product(row);
  if (IsSelectable(product, model_.Options())) return false;
  TMessageDlgOptions message;
  message.Caption = "Cost Editing Prohibited";
  message.Kind = mkWarning;
  message.Alignment = taCenter;
  message.Captions = {"OK"};
  message.Results = {1};
  message.Msg = CostEditingProhibitedText(product, model_.CellDisplay(row, 0));
  (prompts_ ? *prompts_ : UserPrompts()).Message(message);
  QApplication::beep();
  return true;
}

bool TDlgSelectProducts::eventFilter(QObject* watched, QEvent* event) {
  // Keys that produce no text, such as the arrows, pass through, so moving over a locked cost
  // raises no warning. The event type is tested first because the cast is valid only for key
  // events.
  if (watched == view_ && event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->text().isEmpty() &&
      RefuseCostKey(static_cast<QKeyEvent*>(event)->key()))
    return true;
  return QDialog::eventFilter(watched, event);
}

// A click on a header acts on the whole group's tick. For a product, ClickRow's result decides
// which pair of range buttons is shown.
void TDlgSelectProducts::ClickIndex(const QModelIndex& index, bool shift) {
  const int row = items_->RowOf(index);
  if (row < 0) {
    model_.ClickGroupCheck(items_->GroupOf(index));
  } else {
    ShowRangeButtons(model_.ClickRow(row, index.column(), shift));
    if (index.column() == 1 || index.column() == 2) {
      try {
        // A click on a cost also rounds it. If the rounding is refused, the user hears a beep, but
        // the click's other effects stand and the list is still refreshed.
        model_.RoundCell(row, index.column());
      } catch (const ERVClientError&) {
        QApplication::beep();
      }
    }
  }
  Refresh();
}

void TDlgSelectProducts::SelectAll(bool checked) {
  model_.SelectAll(checked);
  Refresh();
}

void TDlgSelectProducts::ApplyRange(bool checked) {
  model_.ApplyRange(checked);
  Refresh();
}

// The two pairs of buttons stand in for each other: the range pair shows while a range is marked,
// and the all/none pair otherwise.
void TDlgSelectProducts::ShowRangeButtons(bool range) {
  btnAll_->setVisible(!range);
  btnNone_->setVisible(!range);
  btnRange_->setVisible(range);
  btnUnrange_->setVisible(range);
}

void TDlgSelectProducts::Refresh() {
  items_->RowsChanged();
  view_->viewport()->update();
}

// The selection model finishes its work before the dialog closes, so the result is ready when the
// caller regains control.
void TDlgSelectProducts::accept() {
  model_.Accept();
  QDialog::accept();
}

// Qt also sends Escape and the window's close button through here, so every way of cancelling
// reaches the selection model.
void TDlgSelectProducts::reject() {
  model_.Reject();
  QDialog::reject();
}

}  // namespace rv
