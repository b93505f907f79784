/*
 * Builds the dialog that shows a user's initial password, with a Copy button beside it. Prepare
 * has to run before the dialog is shown, because the constructor leaves the message and the
 * password empty.
 */
#include "admin/admin_widgets/InitialPasswordDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/QtText.h"

namespace rv {

TdlgInitialPassword::TdlgInitialPassword(QWidget* parent)
    : TAdminDialog(parent), message_(new QLabel(this)), password_(new QLineEdit(this)),
      copy_(new QPushButton("Copy", this)), ok_(new QPushButton("OK", this)) {
  setWindowTitle("New User");
  auto* layout = new QVBoxLayout(this);
  message_->setWordWrap(true);
  message_->setMinimumWidth(300);
  layout->addWidget(message_);
  auto* row = new QHBoxLayout;
  // Read-only rather than disabled, so the text can still be selected and copied by hand.
  password_->setReadOnly(true);
  QFont fixed("Courier New");
  // The hint lets Qt choose another fixed-pitch font where Courier New is not installed.
  fixed.setStyleHint(QFont::Monospace);
  password_->setFont(fixed);
  row->addWidget(password_, 1);
  row->addWidget(copy_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  layout->addLayout(buttons);
  ok_->setDefault(true);
  // The field is read at the click, so Copy takes whatever the last Prepare put there.
  connect(copy_, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(password_->text()); });
  connect(ok_, &QPushButton::clicked, this, [this] { CloseOk(); });
}

TdlgInitialPassword::~TdlgInitialPassword() { password_->clear(); }

void TdlgInitialPassword::Prepare(const std::string& user, const std::string& password) {
  message_->setText(ToQString("The initial password of " + user +
                              " is shown only this once: hand it on to the user."));
  password_->setText(ToQString(password));
}

}  // namespace rv
