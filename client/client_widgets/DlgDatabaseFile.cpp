/*
 * Builds two password dialogs from shared parts: NewFilePasswordEdit makes the capitalising edit
 * and OkCancelRow the buttons. Each showing empties the password, and OK leaves the text in the
 * edit for Password to read afterwards. The save dialog trims that text and also offers the choice
 * of contents, whose ticks it keeps from one showing to the next.
 */
#include "client/client_widgets/DlgDatabaseFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include "core/base/TextTrim.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// Changes letters in place and accepts every text, so it refuses nothing. Only a to z are touched:
// "pass1é" becomes "PASS1é". One character replaces one, so the cursor position stays right.
class TCapitalsValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar& c : input)
      if (c >= 'a' && c <= 'z') c = c.toUpper();
    return Acceptable;
  }
};

QHBoxLayout* OkCancelRow(QDialog* dialog, const QString& okText) {
  auto* ok = new QPushButton(okText, dialog);
  ok->setObjectName("BtnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", dialog);
  cancel->setObjectName("BtnCancel");
  // accept is virtual, so the click reaches a dialog's own override, such as the trimming one of
  // TDlgSaveDatabaseOptions.
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(ok);
  row->addWidget(cancel);
  // The row has no parent yet; the layout it is added to takes ownership.
  return row;
}

}  // namespace

QLineEdit* NewFilePasswordEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName("EditPassword");
  edit->setMaxLength(kFilePasswordMaxLength);
  edit->setEchoMode(QLineEdit::Password);
  edit->setValidator(new TCapitalsValidator(edit));
  // A text set by the program skips the validator: the same rule here.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
    QString upper = text;
    for (QChar& c : upper)
      if (c >= 'a' && c <= 'z') c = c.toUpper();
    // setText sends textChanged again; the second pass finds nothing to change, so this test is
    // what ends the recursion.
    if (upper != text) edit->setText(upper);
  });
  // Enter accepts the dialog that was passed as parent, even after a layout has moved the edit
  // into another widget. With a parent that is not a QDialog it does nothing.
  QObject::connect(edit, &QLineEdit::returnPressed, parent, [parent] {
    if (auto* dialog = qobject_cast<QDialog*>(parent)) dialog->accept();
  });
  return edit;
}

TDlgSaveDatabaseOptions::TDlgSaveDatabaseOptions(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgSaveDatabaseOptions");
  setWindowTitle("Save Database Options");
  auto* include = new QGroupBox("Include in File   ", this);
  auto* fixed = new QCheckBox("Master Products and Addresses", include);
  fixed->setChecked(true);
  fixed->setEnabled(false);  // always included
  retail_ = new QCheckBox("Retailer Products", include);
  retail_->setObjectName("ChkIncludeRetailQuotes");
  pictures_ = new QCheckBox("Pictures  (will greatly increase file size)", include);
  pictures_->setObjectName("ChkIncludePictures");
  auto* includeColumn = new QVBoxLayout(include);
  includeColumn->addWidget(fixed);
  includeColumn->addWidget(retail_);
  includeColumn->addWidget(pictures_);
  auto* secure = new QGroupBox("File Password  (optional)   ", this);
  // The dialog is passed, not the group box, because Enter acts on the parent given here. Adding
  // the edit to secureColumn later makes it a child of the group box.
  password_ = NewFilePasswordEdit(this);
  auto* hint = new QLabel("If you use a password, make sure to remember it! Secure files can only be opened with "
                          "the password (exactly as typed).",
                          secure);
  hint->setWordWrap(true);
  hint->setFixedWidth(247);
  hint->setStyleSheet("color: blue");
  auto* secureColumn = new QVBoxLayout(secure);
  secureColumn->addWidget(password_);
  secureColumn->addWidget(hint);
  auto* column = new QVBoxLayout(this);
  column->addWidget(include);
  column->addWidget(secure);
  column->addLayout(OkCancelRow(this, "OK"));
  column->setSizeConstraint(QLayout::SetFixedSize);
}

std::string TDlgSaveDatabaseOptions::Password() const { return Trim(FromQString(password_->text())); }

void TDlgSaveDatabaseOptions::showEvent(QShowEvent* event) {
  password_->clear();
  password_->setFocus();
  QDialog::showEvent(event);
}

void TDlgSaveDatabaseOptions::accept() {
  // Puts the trimmed text back so that the edit and Password agree: "  ABC " becomes "ABC", and
  // blanks alone leave an empty password.
  password_->setText(ToQString(Password()));
  QDialog::accept();
}

TDlgFilePassword::TDlgFilePassword(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgFilePassword");
  setWindowTitle("File Password Protected");
  auto* text = new QLabel("The file you are loading has been secured with a password. Type the password used to "
                          "protect this file in order to proceed:",
                          this);
  text->setWordWrap(true);
  password_ = NewFilePasswordEdit(this);
  auto* column = new QVBoxLayout(this);
  column->addWidget(text);
  column->addWidget(password_);
  column->addLayout(OkCancelRow(this, "OK"));
  text->setFixedWidth(244);
  column->setSizeConstraint(QLayout::SetFixedSize);
}

std::string TDlgFilePassword::Password() const { return FromQString(password_->text()); }

void TDlgFilePassword::showEvent(QShowEvent* event) {
  password_->clear();
  password_->setFocus();
  QDialog::showEvent(event);
}

}  // namespace rv
