/*
 * Puts a TCustomQuoteForm on the screen. The form holds the name, the template and the selection;
 * the widgets pass each user change to it and then show what it kept. These changes end in
 * CheckName, which asks the form whether OK is allowed and repaints the list, whose delegate asks
 * the form again which rows are taken. Ok leaves the work to the form's Accept and closes or stays
 * by its outcome. The form and the port are held by reference and must outlive the dialog.
 */
#include "client/client_widgets/DlgCreateCustomQuote.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "client/client_widgets/ClientMessageBox.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

const QColor kTakenColour(Qt::red), kCreamColour(255, 251, 240);

// Items that make the name taken on red with white text, the selected one
// on cream, each name 2 pixels in from the left and top.
class TCustomQuoteItemDelegate : public QStyledItemDelegate {
public:
  // Keeps a reference and asks the form at each paint, so no copy of the taken state has to be
  // kept in step.
  TCustomQuoteItemDelegate(const TCustomQuoteForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row serves as the index into the form's items, which holds because showEvent adds them
    // in the form's order.
    const bool taken = form_.IsTaken(index.row());
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // Taken is tested first, so a row both taken and selected is red.
    painter->fillRect(option.rect, taken      ? kTakenColour
                                   : selected ? kCreamColour
                                              : option.palette.color(QPalette::Base));
    painter->setPen(taken ? Qt::white : Qt::black);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Leaves 2 pixels above and 2 below the text: a font 15 high gives a row of 19.
    size.setHeight(option.fontMetrics.height() + 4);
    return size;
  }

private:
  const TCustomQuoteForm& form_;
};

QWidget* Panel(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  return panel;
}

}  // namespace

TDlgCreateCustomQuote::TDlgCreateCustomQuote(TCustomQuoteForm& form, ICustomSheetPort& port, bool connected,
                                             QWidget* parent)
    : QDialog(parent), form_(form), port_(port), connected_(connected) {
  setObjectName("DlgCreateCustomQuote");
  // Only the default; Ok reads Ask when it runs, so a caller can put its own answer here
  // beforehand.
  Ask = [](const TClientMessage& message) { return ShowClientMessage(message); };
  auto* column = new QVBoxLayout(this);
  // The window follows the layout's size, so it shrinks when showEvent hides the template or the
  // name panel.
  column->setSizeConstraint(QLayout::SetFixedSize);

  QWidget* top = Panel(this, "PanelTop");
  instructions_ = new QLabel(top);
  instructions_->setObjectName("LblInstructions");
  instructions_->setWordWrap(true);
  instructions_->setFixedWidth(380);
  (new QVBoxLayout(top))->addWidget(instructions_);
  column->addWidget(top);

  QWidget* listPanel = Panel(this, "PanelListBox");
  list_ = new QListWidget(listPanel);
  list_->setObjectName("ListBoxCustomQuotes");
  list_->setItemDelegate(new TCustomQuoteItemDelegate(form_, list_));
  list_->setFixedSize(380, 140);
  (new QVBoxLayout(listPanel))->addWidget(list_);
  column->addWidget(listPanel);

  templatePanel_ = Panel(this, "PanelSelectTemplate");
  auto* templateColumn = new QVBoxLayout(templatePanel_);
  auto* templateLabel =
      new QLabel("Select the template to use as the basis for the new custom quote sheet:", templatePanel_);
  templateLabel->setWordWrap(true);
  templateColumn->addWidget(templateLabel);
  combo_ = new QComboBox(templatePanel_);
  combo_->setObjectName("ComboQuoteTemplate");
  templateColumn->addWidget(combo_);
  column->addWidget(templatePanel_);

  namePanel_ = Panel(this, "PanelNameRetailer");
  auto* nameColumn = new QVBoxLayout(namePanel_);
  nameLabel_ = new QLabel(namePanel_);
  nameLabel_->setObjectName("LblQuoteName");
  nameLabel_->setWordWrap(true);
  nameColumn->addWidget(nameLabel_);
  name_ = new QLineEdit(namePanel_);
  name_->setObjectName("EditQuoteName");
  nameColumn->addWidget(name_);
  column->addWidget(namePanel_);

  QWidget* bottom = Panel(this, "PanelBottom");
  auto* row = new QHBoxLayout(bottom);
  row->addStretch(1);
  ok_ = new QPushButton(bottom);
  ok_->setObjectName("BtnOK");
  // An auto-default button takes Enter when it has the focus. Off on both buttons, so that Enter
  // means OK, as keyPressEvent has it.
  ok_->setAutoDefault(false);
  auto* cancel = new QPushButton("Cancel", bottom);
  cancel->setObjectName("BtnCancel");
  cancel->setAutoDefault(false);
  row->addWidget(ok_);
  row->addWidget(cancel);
  column->addWidget(bottom);

  connect(ok_, &QPushButton::clicked, this, &TDlgCreateCustomQuote::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited and not textChanged: the setText calls in NameEdited and ListClicked would
  // otherwise come back here.
  connect(name_, &QLineEdit::textEdited, this, &TDlgCreateCustomQuote::NameEdited);
  connect(list_, &QListWidget::itemClicked, this, &TDlgCreateCustomQuote::ListClicked);
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    form_.ChooseTemplate(index);
    // If the choice is lost while there are templates, the form's own one is shown again. That can
    // run this handler a second time, nested, with the restored index.
    if (combo_->count() > 0 && index < 0) combo_->setCurrentIndex(form_.Template());
    CheckName();
  });
}

void TDlgCreateCustomQuote::showEvent(QShowEvent* event) {
  const TCustomQuoteForm::TTexts texts = form_.Texts();
  setWindowTitle(texts.Caption);
  ok_->setText(texts.Caption);
  instructions_->setText(texts.Instruction);
  nameLabel_->setText(texts.NameLabel);
  templatePanel_->setVisible(form_.ShowsTemplates());
  namePanel_->setVisible(form_.ShowsName());
  form_.Start();
  {
    // Blocked so that filling the box and choosing row 0 do not reach ChooseTemplate; the form
    // keeps the template Start left it with. The block ends with these braces.
    const QSignalBlocker blockCombo(combo_);
    combo_->clear();
    for (const std::string& line : form_.Templates)
      combo_->addItem(ToQString(TCustomTemplate::Parse(line).Caption()));
    combo_->setCurrentIndex(form_.Templates.empty() ? -1 : 0);
  }
  list_->clear();
  for (const TCustomQuoteItem& item : form_.Items) list_->addItem(ToQString(item.Name));
  // No row is selected at first, so no name is taken from the list until the user clicks one.
  list_->setCurrentRow(-1);
  list_->clearSelection();
  name_->clear();
  if (form_.ShowsName()) name_->setFocus();
  CheckName();
  QDialog::showEvent(event);
}

void TDlgCreateCustomQuote::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (ok_->isEnabled()) ok_->click();
    // Enter is used up even while OK is disabled, so QDialog does not act on it. Other keys, such
    // as Escape, keep their usual meaning.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TDlgCreateCustomQuote::NameEdited(const QString& text) {
  form_.SetName(FromQString(text));
  const QString kept = ToQString(form_.Name());
  if (kept != text) {
    // Dropped characters and capitals keep the cursor where typing goes on.
    const int cursor = name_->cursorPosition() - static_cast<int>(text.size() - kept.size());
    name_->setText(kept);
    name_->setCursorPosition(std::max(0, cursor));
  }
  CheckName();
}

void TDlgCreateCustomQuote::ListClicked() {
  form_.Select(list_->currentRow());
  // setText does not raise textEdited, so CheckName has to be called here.
  name_->setText(ToQString(form_.Name()));
  CheckName();
}

void TDlgCreateCustomQuote::CheckName() {
  ok_->setEnabled(form_.OkEnabled());
  // The items themselves do not change when a name becomes taken, so the view would not repaint
  // them by itself.
  list_->viewport()->update();
}

void TDlgCreateCustomQuote::Ok() {
  if (!ok_->isEnabled()) return;
  // Set before Accept, which gets no other way to show the wait cursor. It captures nothing, so it
  // may stay in the form after the dialog is gone. Each busy(true) must be followed by one
  // busy(false), as override cursors stack.
  form_.Busy = [](bool busy) {
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  };
  switch (form_.Accept(port_, connected_, Ask)) {
    case TCustomQuoteOutcome::Ok: accept(); break;
    case TCustomQuoteOutcome::Cancel: reject(); break;
    // The dialog stays open with its entries as they are, for another try.
    case TCustomQuoteOutcome::Stay: break;
  }
}

}  // namespace rv
