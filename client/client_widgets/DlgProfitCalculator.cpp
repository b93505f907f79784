/*
 * Passes keys, button presses and field edits to the one TProfitCalculator in calc_, then shows
 * what it holds. Keys and buttons of the first page end in Press. The margin fields go through
 * eventFilter to LeaveField, which copies their texts into calc_ before it calculates. Both paths
 * finish by refreshing the widgets from calc_, so the widgets can be redrawn from it at any time.
 * Each time the window is shown from hidden, the calculator starts from a reset.
 */
#include "client/client_widgets/DlgProfitCalculator.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/widgets/QtText.h"

namespace rv {
namespace {

// Widths of the options panel with and without the history list; unticking History makes the
// window 152 pixels narrower.
constexpr int kHistoryShownWidth = 369, kHistoryHiddenWidth = 217;
const char* const kFieldHint = "TAB or press ENTER to calculate";

// The calculator's display: the entry (else the accumulator) on white in
// a blue-grey border, right-aligned 8 pixels in from the right edge.
class TCalcDisplay : public QWidget {
public:
  // Holds a reference, not a copy: each paint asks the calculator for its current text, so a
  // change shows only after update() is called on this widget.
  TCalcDisplay(const TProfitCalculator& calc, QWidget* parent) : QWidget(parent), calc_(calc) {
    setObjectName("CalcDisplay");
    setFixedHeight(30);
    QFont big = font();
    big.setPointSize(12);
    setFont(big);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(0x7F, 0x9D, 0xB9));
    // A one-pixel outline is drawn one pixel beyond the rectangle on the right and bottom, so the
    // rectangle is shrunk to keep those edges inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, ToQString(calc_.Display()));
  }

private:
  const TProfitCalculator& calc_;
};

// One button of the grid. Text is both the caption and the tail of the object name, and an empty
// Hint means no tooltip.
struct TCalcButton {
  TCalcKey Key;
  const char* Text;
  const char* Hint;
  int Row, Column;
};

const TCalcButton kCalcButtons[] = {
    {TCalcKey::Backspace, "Back", "Keyboard = Backspace", 0, 0}, {TCalcKey::ClearEntry, "CE", "Keyboard = DEL", 0, 1},
    {TCalcKey::Clear, "C", "Keyboard = C or ESC", 0, 2},         {TCalcKey::Digit7, "7", "", 1, 0},
    {TCalcKey::Digit8, "8", "", 1, 1},                           {TCalcKey::Digit9, "9", "", 1, 2},
    {TCalcKey::Divide, "/", "", 1, 3},                           {TCalcKey::Sqrt, "sqrt", "Keyboard = @", 1, 4},
    {TCalcKey::Digit4, "4", "", 2, 0},                           {TCalcKey::Digit5, "5", "", 2, 1},
    {TCalcKey::Digit6, "6", "", 2, 2},                           {TCalcKey::Multiply, "*", "", 2, 3},
    {TCalcKey::Percent, "%", "Keyboard = %", 2, 4},              {TCalcKey::Digit1, "1", "", 3, 0},
    {TCalcKey::Digit2, "2", "", 3, 1},                           {TCalcKey::Digit3, "3", "", 3, 2},
    {TCalcKey::Subtract, "-", "", 3, 3},                         {TCalcKey::Reciprocal, "1/x", "Keyboard = R", 3, 4},
    {TCalcKey::Digit0, "0", "", 4, 0},                           {TCalcKey::PlusMinus, "+/-", "Keyboard = F9", 4, 1},
    {TCalcKey::Decimal, ".", "", 4, 2},                          {TCalcKey::Add, "+", "", 4, 3},
    {TCalcKey::Equals, "=", "", 4, 4},
};

// Two blocks of three, in the order of the TMarginField values they label. The third entry of a
// block is the result of the two before it: here a margin from two costs, then an FOB cost from a
// cost and a target margin.
const char* const kFobLabels[6] = {"Factory Cost", "FOB Cost", "Gross Margin %",
                                   "Factory Cost", "Target Gross Margin %", "FOB Cost"};
const char* const kRetailLabels[6] = {"ELC", "Retail", "Gross Margin %", "Retail", "Target Gross Margin %", "ELC"};

}  // namespace

TDlgProfitCalculator::TDlgProfitCalculator(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("DlgProfitCalculator");
  setWindowTitle("Norvane Calculator");
  OnBeep = [] { QApplication::beep(); };
  pages_ = new QTabWidget(this);
  pages_->setObjectName("CalcPages");
  pages_->addTab(BuildCalculatorPage(), "Calculator");
  pages_->addTab(BuildMarginPage(TMarginField::FactoryCost1, kFobLabels), "GM and FOB");
  pages_->addTab(BuildMarginPage(TMarginField::ELC1, kRetailLabels), "GM and Retail");
  pages_->setFixedWidth(310);
  // Connected only after the tabs are added: adding the first one already emits currentChanged,
  // and PageChanged would then use checkHistory_ before BuildOptionsPanel has made it.
  connect(pages_, &QTabWidget::currentChanged, this, &TDlgProfitCalculator::PageChanged);
  auto* row = new QHBoxLayout(this);
  // Ties the window to its layout's size hint, so it shrinks and grows by itself when
  // HistoryToggled changes the panel's width.
  row->setSizeConstraint(QLayout::SetFixedSize);
  row->addWidget(pages_, 0, Qt::AlignTop);
  row->addWidget(BuildOptionsPanel(), 0, Qt::AlignTop);
}

QWidget* TDlgProfitCalculator::BuildCalculatorPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  display_ = new TCalcDisplay(calc_, page);
  column->addWidget(display_);
  auto* grid = new QGridLayout;
  grid->setSpacing(3);
  for (const TCalcButton& b : kCalcButtons) {
    auto* button = new QPushButton(b.Text, page);
    button->setObjectName(QString("BtnCalc") + b.Text);
    // A click must not take the focus from the History check box, or typed keys would stop
    // reaching keyPressEvent.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(52, 30);
    if (*b.Hint) button->setToolTip(b.Hint);
    // Buttons act as they are pressed down, as the keys do.
    connect(button, &QPushButton::pressed, this, [this, key = b.Key] { Press(key); });
    // The array is sized by TCalcKey::Equals, so no key with a button may have a higher value than
    // Equals.
    buttons_[static_cast<int>(b.Key)] = button;
    grid->addWidget(button, b.Row, b.Column);
  }
  column->addLayout(grid);
  column->addStretch(1);
  return page;
}

QLineEdit* TDlgProfitCalculator::NewField(QWidget* parent, TMarginField f) {
  auto* edit = new QLineEdit(parent);
  // Fields come in threes, two inputs and then their result: index 5 gives 5 % 3 = 2 and is a
  // result, index 4 gives 1 and is typed into.
  const bool result = static_cast<int>(f) % 3 == 2;
  edit->setAlignment(Qt::AlignRight);
  edit->setMaxLength(TProfitCalculator::kMaxEntry);
  edit->setReadOnly(result);
  if (result) {
    // Results are shown, not typed into.
    QPalette shown = edit->palette();
    shown.setColor(QPalette::Base, shown.color(QPalette::Window));
    edit->setPalette(shown);
  }
  if (!result) {
    edit->setToolTip(kFieldHint);
    // Lets eventFilter see focus changes and keys before the field does. Result fields get no
    // filter, so they never start a calculation.
    edit->installEventFilter(this);
  }
  fields_[static_cast<int>(f)] = edit;
  return edit;
}

// Builds six rows for the fields from first onwards. kNames is indexed by the field's value, so
// its order must follow TMarginField, with the ELC fields starting at 6.
QWidget* TDlgProfitCalculator::BuildMarginPage(TMarginField first, const char* const labels[6]) {
  static const char* const kNames[] = {"EditFactoryCost1", "EditFOBCost1", "EditGrossMargin1", "EditFactoryCost2",
                                       "EditGrossMargin2", "EditFOBCost2", "EditELC1",         "EditRetail1",
                                       "EditGM1",          "EditRetail2",  "EditGM2",          "EditELC2"};
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const int base = static_cast<int>(first);
  for (int i = 0; i < 6; ++i) {
    // Fields 0 to 2 take grid rows 0 to 2 and fields 3 to 5 take rows 4 to 6. Row 3 stays empty
    // and gets its height below.
    const int gridRow = i + (i >= 3 ? 1 : 0);  // a gap between the two blocks
    grid->addWidget(new QLabel(labels[i], page), gridRow, 0);
    QLineEdit* edit = NewField(page, static_cast<TMarginField>(base + i));
    edit->setObjectName(kNames[base + i]);
    grid->addWidget(edit, gridRow, 1);
  }
  grid->setRowMinimumHeight(3, 16);
  // Row 7 lies under the last field and takes the spare height, which keeps the fields together at
  // the top.
  grid->setRowStretch(7, 1);
  return page;
}

QWidget* TDlgProfitCalculator::BuildOptionsPanel() {
  options_ = new QWidget(this);
  options_->setObjectName("OptionsPanel");
  auto* column = new QVBoxLayout(options_);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Decimal places", options_));
  decimals_ = new QSpinBox(options_);
  decimals_->setObjectName("UpDownDecimals");
  decimals_->setRange(0, TProfitCalculator::kMaxDecimals);
  // Set before the signal is connected, so building the panel does not run the handler.
  decimals_->setValue(TProfitCalculator::kDefaultDecimals);
  connect(decimals_, &QSpinBox::valueChanged, this, [this](int value) {
    calc_.SetDecimals(value);
    ShowFields();
  });
  row->addWidget(decimals_);
  row->addStretch(1);
  checkHistory_ = new QCheckBox("History", options_);
  checkHistory_->setObjectName("CheckHistory");
  checkHistory_->setToolTip("Show or hide calculator history");
  checkHistory_->setChecked(true);
  connect(checkHistory_, &QCheckBox::toggled, this, &TDlgProfitCalculator::HistoryToggled);
  row->addWidget(checkHistory_);
  column->addLayout(row);
  historyLabel_ = new QLabel("Calculator History", options_);
  column->addWidget(historyLabel_);
  history_ = new QListWidget(options_);
  history_->setObjectName("ListHistory");
  history_->setFont(QFont("Courier New", 9));
  // Like the buttons, the list refuses focus so that typing still goes to the calculator.
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setFixedHeight(200);
  column->addWidget(history_);
  clearHistory_ = new QPushButton("Clear Calculator History", options_);
  clearHistory_->setObjectName("BtnClearHistory");
  clearHistory_->setFocusPolicy(Qt::NoFocus);
  connect(clearHistory_, &QPushButton::clicked, this, [this] {
    calc_.ClearHistory();
    ShowHistory();
  });
  column->addWidget(clearHistory_);
  column->addStretch(1);
  options_->setFixedWidth(kHistoryShownWidth);
  return options_;
}

// Runs when a hidden window is shown, not when an already visible one is merely raised, so work in
// an open calculator survives a second call of ShowProfitCalculator.
void TDlgProfitCalculator::showEvent(QShowEvent* event) {
  calc_.Reset();
  ShowFields();
  ShowHistory();
  // The tab may not have changed since last time, so no signal would set the focus; this call does
  // it.
  PageChanged(pages_->currentIndex());
  QWidget::showEvent(event);
}

void TDlgProfitCalculator::Beep() {
  if (OnBeep) OnBeep();
}

// The display and history are refreshed even after a refused key, which only adds the beep.
void TDlgProfitCalculator::Press(TCalcKey key) {
  if (!calc_.Press(key)) Beep();
  display_->update();
  ShowHistory();
}

// Reduces the key to one character for CalcKeyOfChar. On the margin pages, and for characters that
// stand for no calculator key, the event goes on to QWidget.
void TDlgProfitCalculator::keyPressEvent(QKeyEvent* event) {
  if (pages_->currentIndex() != kCalculatorPage) return QWidget::keyPressEvent(event);
  char c = 0;
  switch (event->key()) {
    case Qt::Key_Backspace: c = '\b'; break;
    case Qt::Key_Return: case Qt::Key_Enter: c = '\r'; break;
    case Qt::Key_Escape: c = 27; break;
    default:
      // Only a single ASCII character counts. Otherwise c stays 0 and the lookup below is skipped.
      if (event->text().size() == 1 && event->text()[0].unicode() < 128) c = event->text()[0].toLatin1();
  }
  if (const std::optional<TCalcKey> key = c ? CalcKeyOfChar(c) : std::nullopt) {
    Press(*key);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Delete and F9 act on release. Auto-repeat releases are ignored, so holding the key down counts
// once.
void TDlgProfitCalculator::keyReleaseEvent(QKeyEvent* event) {
  if (pages_->currentIndex() == kCalculatorPage && !event->isAutoRepeat()) {
    if (event->key() == Qt::Key_Delete) return Press(TCalcKey::ClearEntry);
    if (event->key() == Qt::Key_F9) return Press(TCalcKey::PlusMinus);
  }
  QWidget::keyReleaseEvent(event);
}

bool TDlgProfitCalculator::eventFilter(QObject* watched, QEvent* event) {
  const auto it = std::find(fields_.begin(), fields_.end(), watched);
  if (it == fields_.end()) return QWidget::eventFilter(watched, event);
  const auto field = static_cast<TMarginField>(it - fields_.begin());
  QLineEdit* edit = *it;
  switch (event->type()) {
    case QEvent::FocusIn:
      // Put off until the event loop runs again: a mouse click that brings the focus goes on to
      // place the cursor, which would undo a selection made now.
      QTimer::singleShot(0, edit, &QLineEdit::selectAll);
      break;
    case QEvent::FocusOut:
      LeaveField(field, false);
      break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        LeaveField(field, true);
        edit->selectAll();
        // Enter calculates without leaving the field, and the event stops here.
        return true;
      }
      const QString text = key->text();
      // Keys that print nothing, such as arrows, Backspace and control shortcuts, go to the field
      // unchecked.
      if (text.size() != 1 || !text[0].isPrint() || key->key() == Qt::Key_Backspace) break;
      const char c = text[0].unicode() < 128 ? text[0].toLatin1() : 0;
      std::string current = FromQString(edit->text());
      // The key will replace the selected text, so it is judged against what remains. With "12.5"
      // fully selected, a typed "." is tested against an empty text.
      if (edit->hasSelectedText()) current.erase(edit->selectionStart(), edit->selectedText().size());
      // A character outside ASCII left c at 0 and is refused like any other unsuitable key.
      if (!c || !MarginKeyAccepted(current, c)) {
        Beep();
        return true;
      }
      break;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void TDlgProfitCalculator::LeaveField(TMarginField f, bool fromEnter) {
  // A block reads both its inputs, the other one perhaps typed but not left.
  for (int i = 0; i < kMarginFieldCount; ++i)
    calc_.SetField(static_cast<TMarginField>(i), FromQString(fields_[i]->text()));
  if (!calc_.LeaveField(f, fromEnter)) Beep();
  ShowFields();
  ShowHistory();
}

void TDlgProfitCalculator::ShowFields() {
  for (int i = 0; i < kMarginFieldCount; ++i) {
    const QString text = ToQString(calc_.Field(static_cast<TMarginField>(i)));
    // setText would drop the selection and move the cursor, so a field whose text is already right
    // is left alone.
    if (fields_[i]->text() != text) fields_[i]->setText(text);
  }
  display_->update();
}

// Adds only the lines not yet listed: with 5 shown and 7 in the history, items 5 and 6 are
// appended. A shorter history means it was cleared, so the list is emptied and refilled. This
// relies on the history growing only at its end.
void TDlgProfitCalculator::ShowHistory() {
  const auto& lines = calc_.History();
  if (history_->count() > static_cast<int>(lines.size())) history_->clear();
  for (int i = history_->count(); i < static_cast<int>(lines.size()); ++i) history_->addItem(ToQString(lines[i]));
  history_->scrollToBottom();
}

void TDlgProfitCalculator::HistoryToggled(bool shown) {
  calc_.HistoryVisible = shown;
  historyLabel_->setVisible(shown);
  history_->setVisible(shown);
  clearHistory_->setVisible(shown);
  options_->setFixedWidth(shown ? kHistoryShownWidth : kHistoryHiddenWidth);
}

void TDlgProfitCalculator::PageChanged(int page) {
  // The check box takes no typed keys, so they reach the window.
  if (page == kCalculatorPage) checkHistory_->setFocus();
}

// Finds an existing calculator by the object name its constructor sets, so the two names must
// agree. With a null window there is nothing to search, and each call makes a new calculator
// without a parent.
TDlgProfitCalculator& ShowProfitCalculator(QWidget* window) {
  auto* calculator = window ? window->findChild<TDlgProfitCalculator*>("DlgProfitCalculator") : nullptr;
  if (!calculator) calculator = new TDlgProfitCalculator(window);
  calculator->show();
  calculator->raise();
  calculator->activateWindow();
  return *calculator;
}

}  // namespace rv
