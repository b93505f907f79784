#include "client/client_widgets/DlgInternetSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/settings/Prefs.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// A TCP port: the proxy's port is never sent outside this range.
constexpr int kMaxPort = 65535;
constexpr int kMaxReminderDays = 30;

}  // namespace

TDlgInternetSettings::TDlgInternetSettings(TUpdatePluginPlace place, TRVClientPrefs& prefs, QWidget* parent)
    : QDialog(parent), place_(std::move(place)), prefs_(prefs) {
  setWindowTitle("Internet Settings");
  resize(423, 247);
  auto* reminder = new QGroupBox("Update Reminder  ", this);
  reminderDays_ = new QSpinBox(reminder);
  reminderDays_->setRange(0, kMaxReminderDays);
  auto* reminderRow = new QHBoxLayout(reminder);
  reminderRow->addWidget(new QLabel("Remind me to update every", reminder));
  reminderRow->addWidget(reminderDays_);
  reminderRow->addWidget(new QLabel("days", reminder));
  reminderRow->addStretch();

  useProxy_ = new QCheckBox("Use Proxy Server", this);
  proxyGroup_ = new QGroupBox("Proxy Server Setup  ", this);
  proxyIP_ = new QLineEdit(proxyGroup_);
  proxyPort_ = new QSpinBox(proxyGroup_);
  proxyPort_->setRange(0, kMaxPort);
  proxyPort_->setValue(21);
  authentication_ = new QComboBox(proxyGroup_);
  authentication_->addItems({"No Authentication", "Username/Password"});
  userID_ = new QLineEdit(proxyGroup_);
  version_ = new QComboBox(proxyGroup_);
  version_->addItems({"No Socks", "Socks4", "Socks4A", "Socks5"});
  password_ = new QLineEdit(proxyGroup_);
  password_->setEchoMode(QLineEdit::Password);
  auto* grid = new QGridLayout(proxyGroup_);
  grid->addWidget(new QLabel("Proxy IP Address", proxyGroup_), 0, 0);
  grid->addWidget(proxyIP_, 0, 1);
  grid->addWidget(new QLabel("Port", proxyGroup_), 0, 2);
  grid->addWidget(proxyPort_, 0, 3);
  grid->addWidget(new QLabel("Authentication", proxyGroup_), 1, 0);
  grid->addWidget(authentication_, 1, 1);
  grid->addWidget(new QLabel("User ID", proxyGroup_), 1, 2);
  grid->addWidget(userID_, 1, 3);
  grid->addWidget(new QLabel("Version", proxyGroup_), 2, 0);
  grid->addWidget(version_, 2, 1);
  grid->addWidget(new QLabel("Password", proxyGroup_), 2, 2);
  grid->addWidget(password_, 2, 3);
  for (QWidget* field : {static_cast<QWidget*>(proxyPort_), static_cast<QWidget*>(userID_), static_cast<QWidget*>(password_)})
    field->setMinimumWidth(110);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  connect(useProxy_, &QCheckBox::toggled, proxyGroup_, &QWidget::setEnabled);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TDlgInternetSettings::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reminder);
  layout->addWidget(useProxy_);
  layout->addWidget(proxyGroup_);
  layout->addWidget(buttons);
}

void TDlgInternetSettings::LoadFields() {
  params_.Clear();
  LoadUpdatePluginParams(place_, params_);
  reminderDays_->setValue(prefs_.UpdateReminderInterval);
  proxyIP_->setText(ToQString(params_.GetString("ProxyAddress", "")));
  proxyPort_->setValue(params_.GetInt("ProxyPort", 0));
  userID_->setText(ToQString(params_.GetString("ProxyUserID", "")));
  password_->setText(ToQString(params_.GetString("ProxyPassword", "")));
  authentication_->setCurrentIndex(params_.GetBool("ProxyAuthentication", false) ? 1 : 0);
  const int version = params_.GetInt("ProxyVersion", 0);
  version_->setCurrentIndex(version >= 1 && version <= 3 ? version : 0);
  useProxy_->setChecked(params_.GetBool("ProxyEnabled", false));
  proxyGroup_->setEnabled(useProxy_->isChecked());
}

void TDlgInternetSettings::SaveFields() {
  prefs_.UpdateReminderInterval = reminderDays_->value();
  // The proxy fields are kept as they stand, also while the proxy is off.
  params_.SetBool("ProxyEnabled", useProxy_->isChecked());
  params_.SetString("ProxyAddress", FromQString(proxyIP_->text()));
  params_.SetInt("ProxyPort", proxyPort_->value());
  params_.SetString("ProxyUserID", FromQString(userID_->text()));
  params_.SetString("ProxyPassword", FromQString(password_->text()));
  params_.SetBool("ProxyAuthentication", authentication_->currentIndex() != 0);
  params_.SetInt("ProxyVersion", version_->currentIndex());
  if (TTaskParam* p = params_.Find("ProxyPassword")) p->Secret = true;
  prefs_.Save();
  if (params_.Count() > 0) SaveUpdatePluginParams(place_, params_);
}

void TDlgInternetSettings::showEvent(QShowEvent* event) {
  LoadFields();
  QDialog::showEvent(event);
}

void TDlgInternetSettings::accept() {
  SaveFields();
  QDialog::accept();
}

}  // namespace rv
