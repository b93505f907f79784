/*
 * Shows a proxy's address, port, login and version as form fields and carries them to and from a
 * task's parameter list. The constructor lays out the fields and ties the box's enabled state to a
 * check box that the caller owns. Load and Save use the same parameter names, so a name changed in
 * one must be changed in the other.
 */
#include "client/client_widgets/ProxySettingsBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "core/settings/TaskParams.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// A TCP port: the proxy's port is never sent outside this range.
constexpr int kMaxPort = 65535;

}  // namespace

TProxySettingsBox::TProxySettingsBox(QCheckBox* useProxy, QWidget* parent)
    : QGroupBox("Proxy Server Setup  ", parent), useProxy_(useProxy) {
  address_ = new QLineEdit(this);
  port_ = new QSpinBox(this);
  port_->setRange(0, kMaxPort);
  port_->setValue(21);
  authentication_ = new QComboBox(this);
  authentication_->addItems({"No Authentication", "Username/Password"});
  userID_ = new QLineEdit(this);
  version_ = new QComboBox(this);
  // The position in this list is the value saved as ProxyVersion, so inserting or reordering
  // entries would change the meaning of settings already stored.
  version_->addItems({"No Socks", "Socks4", "Socks4A", "Socks5"});
  password_ = new QLineEdit(this);
  password_->setEchoMode(QLineEdit::Password);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Proxy IP Address", this), 0, 0);
  grid->addWidget(address_, 0, 1);
  grid->addWidget(new QLabel("Port", this), 0, 2);
  grid->addWidget(port_, 0, 3);
  grid->addWidget(new QLabel("Authentication", this), 1, 0);
  grid->addWidget(authentication_, 1, 1);
  grid->addWidget(new QLabel("User ID", this), 1, 2);
  grid->addWidget(userID_, 1, 3);
  grid->addWidget(new QLabel("Version", this), 2, 0);
  grid->addWidget(version_, 2, 1);
  grid->addWidget(new QLabel("Password", this), 2, 2);
  grid->addWidget(password_, 2, 3);
  for (QWidget* field : {static_cast<QWidget*>(port_), static_cast<QWidget*>(userID_), static_cast<QWidget*>(password_)})
    field->setMinimumWidth(110);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  // This passes on later toggles only; the state the check box has now is not applied until Load
  // runs.
  connect(useProxy_, &QCheckBox::toggled, this, &QWidget::setEnabled);
}

void TProxySettingsBox::Load(const TTaskParamList& params) {
  address_->setText(ToQString(params.GetString("ProxyAddress", "")));
  // The spin box clamps to its range, so a stored 70000 shows as 65535. A missing port shows as 0,
  // not as the 21 set at construction.
  port_->setValue(params.GetInt("ProxyPort", 0));
  userID_->setText(ToQString(params.GetString("ProxyUserID", "")));
  password_->setText(ToQString(params.GetString("ProxyPassword", "")));
  authentication_->setCurrentIndex(params.GetBool("ProxyAuthentication", false) ? 1 : 0);
  const int version = params.GetInt("ProxyVersion", 0);
  // A number outside the list falls back to the first entry: 2 selects Socks4A, while 7 or -1
  // selects No Socks.
  version_->setCurrentIndex(version >= 1 && version <= 3 ? version : 0);
  useProxy_->setChecked(params.GetBool("ProxyEnabled", false));
  // setChecked emits toggled only when the state changes. Loading "off" into a check box that is
  // already off would otherwise leave the fields enabled.
  setEnabled(useProxy_->isChecked());
}

void TProxySettingsBox::Save(TTaskParamList& params) const {
  params.SetBool("ProxyEnabled", useProxy_->isChecked());
  params.SetString("ProxyAddress", FromQString(address_->text()));
  params.SetInt("ProxyPort", port_->value());
  params.SetString("ProxyUserID", FromQString(userID_->text()));
  params.SetString("ProxyPassword", FromQString(password_->text()));
  params.SetBool("ProxyAuthentication", authentication_->currentIndex() != 0);
  params.SetInt("ProxyVersion", version_->currentIndex());
  if (TTaskParam* p = params.Find("ProxyPassword")) p->Secret = true;
}

}  // namespace rv
