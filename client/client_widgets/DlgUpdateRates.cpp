/*
 * Shows a list of rates in one of three modes: editing a retailer's rates, checking them before a
 * product is created, or comparing them with those of a product. SetData copies the caller's data,
 * builds the grid for the mode and lays out the dialog; it must run before showing, as showEvent
 * uses the grid. The table items stay empty: the delegate paints from data_ and writes edits back
 * to it as raw text. RoundRow brings that text into its proper form when the user moves to another
 * row and again on OK. Every button ends in Finish, and Data gives the values back.
 */
#include "client/client_widgets/DlgUpdateRates.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "client/LogonMessages.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

constexpr int kGridLeft = 8, kGridTop = 64, kGridHeight = 193;
const QColor kFixedColour(0xEC, 0xE9, 0xD8);  // 14215660 as BGR
const QColor kDiffersColour(0xFF, 0xFF, 0xBF);  // $BFFFFF as BGR

const char* const kScopeItems[] = {"Do not update existing products", "Select products to update",
                                   "Update all products with Work In Progress status"};

}  // namespace

// Paints the cells as the grid of the original shows them and gives column
// 1 an editor that takes only what a rate may hold.
class TDlgUpdateRates::TCellDelegate : public QStyledItemDelegate {
public:
  explicit TCellDelegate(TDlgUpdateRates& dialog) : QStyledItemDelegate(&dialog), dialog_(dialog) {}

  // Reads data_ at each paint, so a changed value needs only a repaint of the viewport.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row(), column = index.column();
    const bool confirm = dialog_.data_.Mode == rmConfirmRates;
    const TRateRow& rate = dialog_.data_.Rows[static_cast<std::size_t>(row)];
    // Compared as text without regard to case, and only in the confirm mode; "1.5" and "1.50"
    // would count as different.
    const bool differs = confirm && QString::fromLatin1(rate.Value).compare(QString::fromLatin1(rate.ProductValue),
                                                                           Qt::CaseInsensitive) != 0;
    painter->save();
    // A differing row is lit in all its columns, while the red text below marks only the product's
    // value.
    painter->fillRect(option.rect, differs ? kDiffersColour : confirm ? kFixedColour : QColor(Qt::white));
    if (!confirm && (option.state & QStyle::State_HasFocus)) {
      painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->setPen(differs && column == 2 ? Qt::red : Qt::black);
    const QRect text = option.rect.adjusted(2, 2, -3, 0);
    if (column == 0)
      painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, ToQString(rate.Description));
    else
      painter->drawText(text, Qt::AlignRight | Qt::AlignTop, dialog_.CellText(row, column));
    painter->restore();
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName("RatesInlineEditor");
    editor->setAlignment(Qt::AlignRight);
    editor->setFrame(false);
    // The same filter also lets the base class handle Enter, Tab and Escape in the editor.
    // installEventFilter wants a non-const object, but createEditor is const, hence the cast.
    editor->installEventFilter(const_cast<TCellDelegate*>(this));
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // The editor starts from the stored text, not from the formatted text that CellText gives for
    // painting.
    static_cast<QLineEdit*>(editor)->setText(ToQString(dialog_.data_.Rows[static_cast<std::size_t>(index.row())].Value));
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    // Goes to data_ and leaves the table model untouched. The text is stored as typed; RoundRow
    // judges it later.
    dialog_.data_.Rows[static_cast<std::size_t>(index.row())].Value = FromQString(static_cast<QLineEdit*>(editor)->text());
  }

protected:
  // Keys are checked as they are typed: digits, "-", one decimal point.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString typed = key->text();
      // Only single printable ASCII characters are tested. Backspace, arrows and the like give
      // other text or none and go on to the base class.
      if (typed.size() == 1 && typed[0].unicode() >= 0x20 && typed[0].unicode() < 0x7F) {
        std::string text = FromQString(editor->text());
        // The key will replace the selection, so it is judged against what remains. With "2.5"
        // selected in "12.5" the test sees "1", and the old decimal point does not count against a
        // new one.
        if (editor->hasSelectedText()) text.erase(editor->selectionStart(), editor->selectedText().size());
        if (!RateKeyAccepted(text, static_cast<char>(typed[0].unicode()), dialog_.user_)) {
          QApplication::beep();
          return true;
        }
      }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

private:
  TDlgUpdateRates& dialog_;
};

TDlgUpdateRates::TDlgUpdateRates(QWidget* parent, const TFormatSettings& user) : QDialog(parent), user_(user) {
  setObjectName("DlgUpdateRates");
  // The dialog's 8-point look: its texts fit the fixed layout.
  QFont small = font();
  small.setPixelSize(11);
  setFont(small);
  // Can be replaced by the owner. It gets the message and answers the index of the chosen button,
  // which OkClicked compares with 0.
  Ask = [](const TClientMessage& message) { return ShowClientMessage(message); };
  for (int i = 0; i < 3; ++i) {
    comments_[i] = new QLabel(this);
    comments_[i]->setObjectName(QString("LblComments%1").arg(i + 1));
    comments_[i]->setAlignment(Qt::AlignHCenter);
    QFont font = comments_[i]->font();
    font.setBold(i == 1);
    comments_[i]->setFont(font);
  }
  const char* titles[] = {"Description", "Rate", "Product"};
  for (int i = 0; i < 3; ++i) titles_[i] = new QLabel(titles[i], this);
  scopeBox_ = new QGroupBox("Using the rates shown above:   ", this);
  scopeBox_->setObjectName("GroupUpdateRates");
  scope_ = new QButtonGroup(this);
  for (int i = 0; i < 3; ++i) {
    auto* item = new QRadioButton(kScopeItems[i], scopeBox_);
    item->setObjectName(QString("GroupUpdateRatesItem%1").arg(i));
    item->setGeometry(6, 18 + i * 19, 250, 18);
    // The longest item has the group's width only in a narrow face.
    QFont narrow = item->font();
    narrow.setStretch(QFont::Condensed);
    item->setFont(narrow);
    // The id is the scope value itself, so the order of kScopeItems must follow the scope
    // constants.
    scope_->addButton(item, i);
  }
  scope_->button(0)->setChecked(true);
  ok_ = new QPushButton("Update Rates", this);
  ok_->setObjectName("OKBtn");
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  update_ = new QPushButton("Update product with retailer rates", this);
  update_->setObjectName("BtnUpdate");
  keep_ = new QPushButton("No update - keep product rates", this);
  keep_->setObjectName("BtnKeep");
  warnAgain_ = new QPushButton("I don't know - warn me again later", this);
  warnAgain_->setObjectName("BtnWarnAgain");
  warning_ = new QLabel(
      "Norvane Software does NOT provide rate or load information for this retailer. You are responsible to obtain "
      "up-to-date rate and load information from your buyer.",
      this);
  warning_->setObjectName("LblWarning");
  warning_->setWordWrap(true);
  warning_->setAlignment(Qt::AlignHCenter);
  QPalette red = warning_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  warning_->setPalette(red);
  // OK alone goes through checks first; the other buttons end the dialog at once.
  connect(ok_, &QPushButton::clicked, this, &TDlgUpdateRates::OkClicked);
  connect(cancel_, &QPushButton::clicked, this, [this] { Finish(TRatesAnswer::Cancel); });
  connect(update_, &QPushButton::clicked, this, [this] { Finish(TRatesAnswer::Update); });
  connect(keep_, &QPushButton::clicked, this, [this] { Finish(TRatesAnswer::Keep); });
  connect(warnAgain_, &QPushButton::clicked, this, [this] { Finish(TRatesAnswer::WarnAgain); });
}

TDlgUpdateRates::~TDlgUpdateRates() = default;

void TDlgUpdateRates::SetData(const TRatesDialogData& data) {
  data_ = data;
  // Takes the items and signal connections of the previous data along, so SetData may be called
  // again.
  delete grid_;
  const bool confirm = data_.Mode == rmConfirmRates;
  grid_ = new QTableWidget(static_cast<int>(data_.Rows.size()), confirm ? 3 : 2, this);
  grid_->setObjectName("TDlgUpdateRatesGrid");
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(18);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont font("MS Sans Serif");
  font.setPixelSize(11);
  grid_->setFont(font);
  delegate_ = new TCellDelegate(*this);
  grid_->setItemDelegate(delegate_);
  for (int row = 0; row < grid_->rowCount(); ++row)
    for (int column = 0; column < grid_->columnCount(); ++column) {
      auto* item = new QTableWidgetItem;
      Qt::ItemFlags flags = Qt::ItemIsEnabled;
      // Outside the confirm mode the rate column alone can be selected and edited; the other cells
      // are enabled but passive.
      if (!confirm && column == 1) flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
      item->setFlags(flags);
      grid_->setItem(row, column, item);
    }
  // AllEditTriggers opens the editor as soon as a rate becomes the current cell, so the user can
  // type without a double click.
  grid_->setEditTriggers(confirm ? QAbstractItemView::NoEditTriggers : QAbstractItemView::AllEditTriggers);
  grid_->setSelectionMode(confirm ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
  grid_->setTabKeyNavigation(!confirm);
  connect(grid_, &QTableWidget::cellClicked, this, &TDlgUpdateRates::CellClicked);
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int oldRow, int oldColumn) {
    if (data_.Mode == rmConfirmRates || row < 0) return;
    // Leaving a cell rounds it; any other column moves to the rate.
    if (oldRow >= 0 && oldColumn == 1 && oldRow != row) RoundRow(oldRow);
    if (column != 1) grid_->setCurrentCell(row, 1);
  });
  grid_->show();
  Layout();
  // Comes after the connection and the layout, so the first rate is ready for typing.
  if (!confirm && grid_->rowCount() > 0) grid_->setCurrentCell(0, 1);
}

// Places everything by fixed pixels for the current mode. Called from SetData, since the mode and
// IsMaster decide which controls show and how tall the dialog is.
void TDlgUpdateRates::Layout() {
  const int mode = data_.Mode;
  const bool confirm = mode == rmConfirmRates;
  const int gridWidth = confirm ? 338 : 263;
  grid_->setGeometry(kGridLeft, kGridTop, gridWidth, kGridHeight);
  grid_->setColumnWidth(0, 165);
  grid_->setColumnWidth(1, 74);
  if (confirm) grid_->setColumnWidth(2, 74);
  const char* captions[] = {"Update Loads and Rates", "Create Product", "Confirm Rates"};
  // The mode is the index here, so the rm constants must keep the values 0 to 2 in the order of
  // these captions.
  setWindowTitle(captions[mode]);
  if (mode == rmUpdateRates) {
    comments_[0]->setText(data_.IsMaster ? "Update the rates for the" : "Update the rates for retailer");
    comments_[1]->setText(data_.IsMaster ? "Master Entry Sheet" : ToQString(data_.RetailerCaption));
    comments_[2]->setText("");
  } else if (mode == rmNewProduct) {
    comments_[0]->setText("Create product");
    comments_[1]->setText(ToQString(data_.ProductCaption));
    comments_[2]->setText("using the following retailer rates");
  } else {
    comments_[0]->setText("Rates on the diplayed product are different than");
    comments_[1]->setText("the rates set for this retailer");
    comments_[2]->setText("");
  }
  for (int i = 0; i < 3; ++i) comments_[i]->setGeometry(kGridLeft, 2 + i * 15, gridWidth, 15);
  titles_[0]->setGeometry(kGridLeft + 2, 48, 160, 15);
  titles_[1]->setGeometry(kGridLeft + 165, 48, 70, 15);
  titles_[2]->setGeometry(kGridLeft + 239, 48, 70, 15);
  titles_[1]->setAlignment(Qt::AlignRight);
  titles_[2]->setAlignment(Qt::AlignRight);
  titles_[2]->setVisible(confirm);
  for (QPushButton* b : {update_, keep_, warnAgain_}) b->setVisible(confirm);
  ok_->setVisible(!confirm);
  cancel_->setVisible(!confirm);
  scopeBox_->setVisible(mode == rmUpdateRates);
  scopeBox_->setEnabled(data_.ScopeEnabled);
  // Scope must be one of the ids 0 to 2, as button() answers null for any other.
  scope_->button(data_.Scope)->setChecked(true);
  ok_->setText(mode == rmNewProduct ? "Create Product" : "Update Rates");
  // In the update mode the scope box ends at 262 + 80 = 342 and the buttons follow at 349;
  // otherwise they move up under the grid, which ends at 257.
  const int buttonsTop = mode == rmUpdateRates ? 349 : 264;
  ok_->setGeometry(kGridLeft + gridWidth - 190, buttonsTop, 100, 25);
  // Both buttons are set from the grid's right edge. With a width of 263, OK covers 81 to 181 and
  // Cancel 186 to 271, where the grid ends.
  cancel_->setGeometry(kGridLeft + gridWidth - 85, buttonsTop, 85, 25);
  scopeBox_->setGeometry(kGridLeft, 262, gridWidth, 80);
  for (QAbstractButton* item : scope_->buttons()) item->setFixedWidth(gridWidth - 8);
  for (int i = 0; i < 3; ++i)
    (i == 0 ? update_ : i == 1 ? keep_ : warnAgain_)->setGeometry(kGridLeft + 40, 264 + i * 30, gridWidth - 80, 25);
  warning_->setVisible(!data_.IsMaster);
  const int width = confirm ? 361 : 288;
  const int height = mode == rmUpdateRates ? 463 : mode == rmNewProduct ? 375 : 407;
  // The master sheet shows no warning, so the dialog gives up 47 pixels: 463 becomes 416 in the
  // update mode.
  const int shown = data_.IsMaster ? height - 47 : height;
  // Below the confirm buttons (their bottom is 349), else at the foot.
  const int warningTop = confirm ? 351 : shown - 60;
  warning_->setGeometry(kGridLeft, warningTop, width - 2 * kGridLeft, shown - warningTop - 2);
  setFixedSize(width, shown);
}

// An unknown scope is ignored and the present choice stays. Only the radio button changes; data_
// follows on OK.
void TDlgUpdateRates::SetScope(int scope) {
  if (QAbstractButton* item = scope_->button(scope)) item->setChecked(true);
}

QString TDlgUpdateRates::CellText(int row, int column) const {
  const TRateRow& rate = data_.Rows[static_cast<std::size_t>(row)];
  if (column == 0) return ToQString(rate.Description);
  // An empty value is shown as "0", but stays empty in data_.
  const std::string& text = column == 1 ? rate.Value : rate.ProductValue;
  return ToQString(RateCellDisplay(text.empty() ? "0" : text, rate, user_));
}

void TDlgUpdateRates::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Column 0 takes what the value columns leave of the grid.
  int rest = grid_->viewport()->width();
  for (int column = 1; column < grid_->columnCount(); ++column) rest -= grid_->columnWidth(column);
  if (rest > 20) grid_->setColumnWidth(0, rest);
  // The buttons exist in every mode, so visibility tells which set is in use. This takes the focus
  // from the grid.
  if (update_->isVisible() && update_->isEnabled()) update_->setFocus();
  else if (ok_->isVisible()) ok_->setFocus();
}

// Puts the row's rate into its rounded form and answers false when the text is no valid rate.
bool TDlgUpdateRates::RoundRow(int row) {
  TRateRow& rate = data_.Rows[static_cast<std::size_t>(row)];
  try {
    // If this throws, the assignment does not happen and the typed text stays for the user to
    // correct.
    rate.Value = RoundRateCell(rate.Value, rate, user_);
  } catch (const ERateCellError& e) {
    Ask({logon::mkError, "Update Loads and Rates", e.what(), {"OK"}});
    return false;
  }
  grid_->viewport()->update();
  return true;
}

void TDlgUpdateRates::CellClicked(int, int) {
  // The grid cannot be edited in the confirm mode, so a click explains where the rates are
  // changed.
  if (data_.Mode == rmConfirmRates) Ask(HowToChangeRatesMessage(data_.RetailerCaption));
}

// Takes over the open editor, rounds all rows, reads the scope, asks for confirmation if needed
// and only then closes. Each step can rely on the one before, so keep the order.
void TDlgUpdateRates::OkClicked() {
  // A rate still being typed is not yet in data_. The signal reaches setModelData before
  // commitData returns, so the loop below sees the new text. An editor already closed is hidden
  // and is passed over.
  if (QWidget* editor = grid_->findChild<QLineEdit*>("RatesInlineEditor"); editor && editor->isVisible())
    delegate_->commitData(editor);
  // The first bad row stops the closing after its message; rows before it are already rounded.
  for (int row = 0; row < grid_->rowCount(); ++row)
    if (!RoundRow(row)) return;
  data_.Scope = scope_->checkedId();
  // Asked only when existing products would be changed as well. An answer other than 0, the first
  // button, keeps the dialog open with the values as they are.
  if (data_.Mode == rmUpdateRates && data_.ScopeEnabled && data_.Scope != rsRatesOnly &&
      Ask(RatesConfirmation(data_.Scope, data_.RetailerCaption, data_.Rows)) != 0)
    return;
  Finish(TRatesAnswer::Ok);
}

void TDlgUpdateRates::Finish(TRatesAnswer answer) {
  // Set before accept() or reject(), which end the dialog. Keep and WarnAgain also end as
  // accepted, so the dialog's result code does not tell them from Update; the stored answer does.
  answer_ = answer;
  if (answer == TRatesAnswer::Cancel) reject();
  else accept();
}

TRatesDialogData TDlgUpdateRates::Data() const {
  TRatesDialogData data = data_;
  // Taken from the radio buttons, because data_.Scope is brought up to date only by OkClicked.
  data.Scope = scope_->checkedId();
  return data;
}

}  // namespace rv
