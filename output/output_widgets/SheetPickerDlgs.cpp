/*
 * Lets the user find sheets by typing a filter over a list of headers. The form owns the header
 * copies and the rows built from them; the model reads those same rows by reference, and the
 * delegate paints them. Each change of the filter text runs FillList, which refills the rows,
 * resets the model and selects the first row. The two dialogs differ in sort order, check marks
 * and what OK hands back. Their Prepare must give the rows the sorted copies with SetSheets before
 * it calls FillList.
 */
#include "output/output_widgets/SheetPickerDlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "core/base/TextFields.h"
#include "core/data/QuoteInfo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

constexpr int kFirstColumnWidth = 130;  // the list's tab width
const QColor kOddRowColour(230, 250, 255);  // $00FFFAE6
const QColor kCream(0xFF, 0xFB, 0xF0);
constexpr int kCheckWidth = 16;

// Company and name in two columns over alternating row colours.
class TSheetRowDelegate : public QStyledItemDelegate {
public:
  // The row height is fixed per dialog; checkable reserves the left strip of kCheckWidth pixels
  // for the square.
  TSheetRowDelegate(int rowHeight, bool checkable, QObject* parent)
      : QStyledItemDelegate(parent), rowHeight_(rowHeight), checkable_(checkable) {}

  // Paints the whole row itself, background included, so the base class's drawing is not used.
  // save() and restore() keep the pen and brush from leaking into the next row.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? option.palette.highlight().color()
                                            : index.row() % 2 ? kOddRowColour : QColor(Qt::white));
    QRect rect = option.rect;
    if (checkable_) {
      // The 12 pixel square is centred in the row: with a height of 16 its top is 2 pixels down.
      // drawRect's outline adds a pixel to the right and bottom, hence the adjustment below.
      const QRect box(rect.left() + 2, rect.top() + (rect.height() - 12) / 2, 12, 12);
      painter->setPen(Qt::black);
      painter->setBrush(Qt::white);
      painter->drawRect(box.adjusted(0, 0, -1, -1));
      if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
        // Two strokes form the tick. For a row at 0,0 of height 16 they run from 4,7 to 6,10 and
        // on to 11,4.
        painter->drawLine(box.left() + 2, box.center().y(), box.center().x() - 1, box.bottom() - 3);
        painter->drawLine(box.center().x() - 1, box.bottom() - 3, box.right() - 2, box.top() + 2);
      }
      // Both text columns move right with the square, so the name starts at 148 in a checkable
      // list and at 132 in a plain one.
      rect.setLeft(rect.left() + kCheckWidth);
    }
    painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
    const QString text = index.data().toString();
    // The row text holds company and name split by the first tab. Without a tab the whole text
    // goes in the company column and the name stays empty.
    const int tab = text.indexOf('\t');
    const QString company = tab < 0 ? text : text.left(tab);
    const QString name = tab < 0 ? QString() : text.mid(tab + 1);
    const int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    painter->drawText(QRect(rect.left() + 2, rect.top(), kFirstColumnWidth - 4, rect.height()), flags, company);
    painter->drawText(QRect(rect.left() + kFirstColumnWidth + 2, rect.top(),
                            rect.width() - kFirstColumnWidth - 4, rect.height()),
                      flags, name);
    painter->restore();
  }
  // Only the height matters here, and it is the same for each row, as the list's uniform item
  // sizes require.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {100, rowHeight_}; }
  // A click on the square toggles the row's mark.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    // The type is tested before the cast to QMouseEvent below. Key events end here too, so the
    // space bar does not toggle a mark.
    if (!checkable_ || event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Measured from the row's left edge: a release at 10 toggles the mark, one at 20 falls on the
    // text and does nothing.
    if (mouse->position().x() - option.rect.left() >= kCheckWidth) return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Going through the model stores the mark in the rows and emits the signal that repaints the
    // row.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }

private:
  int rowHeight_;
  bool checkable_;
};

}  // namespace

// ---- TSheetRowsModel --------------------------------------------------------

TSheetRowsModel::TSheetRowsModel(TSheetPickerRows& rows, bool checkable, QObject* parent)
    : QAbstractListModel(parent), rows_(rows), checkable_(checkable) {}

// A valid parent is a row, and rows have no children in a flat list.
int TSheetRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.Count(); }

QVariant TSheetRowsModel::data(const QModelIndex& index, int role) const {
  // The rows are refilled outside the model, so an index made earlier may lie past the new end.
  if (!index.isValid() || index.row() >= rows_.Count()) return {};
  if (role == Qt::DisplayRole) return ToQString(rows_.Text(index.row()));
  if (role == Qt::CheckStateRole && checkable_) return rows_.Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
  if (role == Qt::BackgroundRole) return index.row() % 2 ? kOddRowColour : QColor(Qt::white);
  return {};
}

// Accepts only check marks; the row texts cannot be edited through the model.
bool TSheetRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!checkable_ || role != Qt::CheckStateRole || !index.isValid()) return false;
  rows_.SetChecked(index.row(), value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TSheetRowsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  if (checkable_) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// The rows have already been refilled when this runs. The reset makes the view read the count and
// texts again and drops its current index, which is why FillList sets one afterwards.
void TSheetRowsModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TSheetRowsModel::ChecksChanged() {
  // With no rows the last index would be row -1, so nothing is emitted.
  if (rows_.Count() > 0) emit dataChanged(index(0), index(rows_.Count() - 1), {Qt::CheckStateRole});
}

// ---- TSheetPickerForm -------------------------------------------------------

TSheetPickerForm::TSheetPickerForm(const char* caption, const char* checkCaption, const char* okCaption,
                                   int rowHeight, bool checkable, QWidget* parent)
    : TModalForm(parent) {
  setWindowTitle(caption);
  setWindowFlag(Qt::Tool);
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QWidget(this);
  top->setFixedHeight(57);
  auto* grid = new QGridLayout(top);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->addWidget(new QLabel("Filter:", top), 0, 0);
  edFilter = new QLineEdit(top);
  edFilter->setObjectName("edFilter");
  edFilter->setFixedWidth(591);
  // The form sees the box's keys first, so that Up and Down can be passed to the list.
  edFilter->installEventFilter(this);
  grid->addWidget(edFilter, 0, 1, Qt::AlignLeft);
  checkBox_ = new QCheckBox(checkCaption, top);
  grid->addWidget(checkBox_, 1, 1);
  layout->addWidget(top);
  lbSheets = new QListView(this);
  lbSheets->setObjectName("lbSheets");
  lbSheets->setUniformItemSizes(true);
  // Without tracking, mouse moves arrive only while a button is held, and no hint would appear on
  // plain hovering.
  lbSheets->setMouseTracking(true);
  lbSheets->viewport()->installEventFilter(this);
  model_ = new TSheetRowsModel(rows_, checkable, this);
  lbSheets->setModel(model_);
  lbSheets->setItemDelegate(new TSheetRowDelegate(rowHeight, checkable, this));
  layout->addWidget(lbSheets, 1);
  AddOkCancelRow(*this, *layout, /*centred=*/false, /*okCloses=*/false, btnOK, btnCancel, okCaption);
  connect(edFilter, &QLineEdit::textChanged, this, [this] { FillList(); });
  // OkClicked is virtual and is looked up at the click, so the derived dialog's version runs.
  connect(btnOK, &QPushButton::clicked, this, [this] { OkClicked(); });
  resize(649, 456);
}

int TSheetPickerForm::SelectedRow() const {
  const QModelIndex current = lbSheets->currentIndex();
  // The current row counts only while it is also selected, since a list can keep a current row
  // that is no longer highlighted.
  return current.isValid() && lbSheets->selectionModel()->isSelected(current) ? current.row() : -1;
}

void TSheetPickerForm::FillList() {
  // ExactFilter is virtual: the plain picker uses the default false, the multiple picker its check
  // box.
  rows_.Fill(FromQString(edFilter->text()), ExactFilter());
  model_->Reset();
  if (rows_.Count() > 0)
    lbSheets->setCurrentIndex(model_->index(0));
  else
    lbSheets->setCurrentIndex({});
}

void TSheetPickerForm::HoverAt(const QPoint& position) {
  const QModelIndex index = lbSheets->indexAt(position);
  const int row = index.isValid() ? index.row() : -1;
  // Moves within one row leave the hint alone instead of rebuilding it at each mouse event. Row
  // -1, the empty area, is remembered in the same way.
  if (row == lastHintRow_) return;
  RemoveHint();
  lastHintRow_ = row;
  if (row < 0) return;
  const TRVQuoteInfo& header = rows_.Header(row);
  hint_ = new QLabel(ToQString(header.GetDescriptionText()), this, Qt::ToolTip);
  hint_->setObjectName("HintWindow");
  hint_->setWordWrap(true);
  hint_->setMaximumWidth(600);
  hint_->setMargin(3);
  hint_->setAutoFillBackground(true);
  QPalette palette = hint_->palette();
  palette.setColor(QPalette::Window, kCream);
  hint_->setPalette(palette);
  // The label must have its size before it is shown, because width() is read below to place it.
  hint_->adjustSize();
  const int nameWidth = lbSheets->fontMetrics().horizontalAdvance(ToQString(Norv_ProperCase(header.Name)));
  const int clientWidth = lbSheets->viewport()->width();
  // Starts past the end of the name column's text, but not beyond the list: a name 80 pixels wide
  // gives 80 + 130 + 10 = 220.
  const int left = std::min(nameWidth + kFirstColumnWidth + 10, clientWidth);
  QPoint topLeft = lbSheets->viewport()->mapToGlobal(QPoint(left, position.y()));
  const int listRight = lbSheets->viewport()->mapToGlobal(QPoint(clientWidth, 0)).x();
  if (topLeft.x() + hint_->width() < listRight) topLeft.setX(listRight - hint_->width());
  hint_->move(topLeft);
  hint_->show();
}

void TSheetPickerForm::RemoveHint() {
  // Deletion waits for the event loop, but the pointer is cleared at once, so HintWindow() reads
  // null straight away.
  if (hint_) hint_->deleteLater();
  hint_ = nullptr;
}

void TSheetPickerForm::showEvent(QShowEvent* event) {
  TModalForm::showEvent(event);
  edFilter->setFocus();
  // The filter text stays from the last time the dialog was open; selecting it lets the first key
  // typed replace it.
  edFilter->selectAll();
  lastHintRow_ = -1;
}

void TSheetPickerForm::hideEvent(QHideEvent* event) {
  // The hint is a window of its own, so it is taken down when the dialog hides.
  RemoveHint();
  TModalForm::hideEvent(event);
}

bool TSheetPickerForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edFilter && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      // The selection moves while the typing stays in the filter box.
      QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
      // The list gets a copy of the key and moves its selection as if it had the focus. Returning
      // true keeps the original from the edit box.
      QApplication::sendEvent(lbSheets, &copy);
      edFilter->setFocus();  // the list takes the focus with the key
      return true;
    }
  }
  if (watched == lbSheets->viewport()) {
    if (event->type() == QEvent::MouseMove) HoverAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (event->type() == QEvent::Leave) {
      RemoveHint();
      // Forgetting the row lets the hint come up again when the mouse returns to the same row.
      lastHintRow_ = -1;
    }
  }
  return TModalForm::eventFilter(watched, event);
}

// ---- TdlgOpenSheet ----------------------------------------------------------

TdlgOpenSheet::TdlgOpenSheet(QWidget* parent)
    : TSheetPickerForm("Find a Retailer", "Order by Most Recently Updated", "Open Quote Sheet", 13, false, parent) {
  cbMostRecent = checkBox_;
  cbMostRecent->setObjectName("cbMostRecent");
  // clicked comes only from the user, so the setChecked in Prepare neither sorts a second time nor
  // saves the preferences.
  connect(cbMostRecent, &QCheckBox::clicked, this, [this] { OrderClicked(); });
  connect(lbSheets, &QListView::doubleClicked, this, [this] { OkClicked(); });
}

void TdlgOpenSheet::Prepare(const TRVQuoteInfoList& sheets) {
  Sheets().Assign(sheets);
  // Without preferences the box is unchecked and the list is ordered by company.
  cbMostRecent->setChecked(Prefs && Prefs->OpenRetailDlgSortMostRecent);
  SortSheets();
  // An earlier choice pointed into the copies that Assign has just replaced.
  selected_ = nullptr;
}

int TdlgOpenSheet::Execute(const TRVQuoteInfoList& sheets) {
  Prepare(sheets);
  return exec();
}

void TdlgOpenSheet::SortSheets() {
  if (cbMostRecent->isChecked())
    Sheets().SortByVersion();
  else
    Sheets().SortByCompany();
  // The rows take the sheets in their new order, so sorting comes first; FillList then applies the
  // current filter to them.
  Rows().SetSheets(Sheets());
  FillList();
}

void TdlgOpenSheet::OrderClicked() {
  SortSheets();
  // Without preferences the new order still applies to the list, it is just not stored.
  if (!Prefs) return;
  Prefs->OpenRetailDlgSortMostRecent = cbMostRecent->isChecked();
  Prefs->Save();
}

void TdlgOpenSheet::OkClicked() {
  const int row = SelectedRow();
  // With no row selected, for instance when the filter matches nothing, OK ends the dialog like
  // Cancel and SelectedSheet() stays null.
  if (row < 0) {
    done(mrCancel);
    return;
  }
  selected_ = &Rows().Header(row);
  done(mrOk);
}

// ---- TdlgMultiSheetSelection ------------------------------------------------

TdlgMultiSheetSelection::TdlgMultiSheetSelection(QWidget* parent)
    : TSheetPickerForm("Select Quote Sheet Templates", "Show only exact matches", "OK", 16, true, parent) {
  cbExactWording = checkBox_;
  cbExactWording->setObjectName("cbExactWording");
  connect(cbExactWording, &QCheckBox::clicked, this, [this] { FillList(); });
  lbSheets->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in viewport coordinates, so the viewport maps it to the screen. exec()
  // blocks until the menu closes, so the menu can live on the stack.
  connect(lbSheets, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction("Select All", this, [this] { CheckAll(true); });
    menu.addAction("Clear Selection", this, [this] { CheckAll(false); });
    menu.exec(lbSheets->viewport()->mapToGlobal(at));
  });
}

void TdlgMultiSheetSelection::Prepare(const TRVQuoteInfoList& sheets) {
  Sheets().Assign(sheets);
  Sheets().SortByCompany();
  // Choices from an earlier run are dropped here, so after a Cancel SelectedSheets() is empty.
  selected_.Clear();
  Rows().SetSheets(Sheets());
  FillList();
}

int TdlgMultiSheetSelection::Execute(const TRVQuoteInfoList& sheets) {
  Prepare(sheets);
  return exec();
}

void TdlgMultiSheetSelection::CheckAll(bool checked) {
  Rows().CheckAll(checked);
  // The marks were changed directly in the rows, so the model has to announce it for the view to
  // repaint.
  model_->ChecksChanged();
}

bool TdlgMultiSheetSelection::ExactFilter() const { return cbExactWording->isChecked(); }

void TdlgMultiSheetSelection::OkClicked() {
  selected_.Clear();
  // The check marks decide, not the highlighted row. Copies are taken, so the result does not
  // depend on later changes to the rows.
  for (int row : Rows().CheckedRows()) selected_.AddCopy(Rows().Header(row));
  // OK with nothing checked returns mrCancel, so mrOk means at least one sheet.
  done(selected_.Count() == 0 ? mrCancel : mrOk);
}

}  // namespace rv
