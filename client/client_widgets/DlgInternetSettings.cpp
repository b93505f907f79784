/*
 * Edits the update reminder interval and the proxy settings of one update plugin place. Each
 * showing reloads the fields through LoadFields, and only OK writes them back through SaveFields,
 * so cancelled edits are gone the next time. params_ carries the plugin parameters between the
 * two.
 */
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

#include "client/client_widgets/ProxySettingsBox.h"
#include "core/settings/Prefs.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

// The spin box clamps to this range: a stored interval of 45 appears as 30, and OK then saves 30.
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

  proxy_ = new TProxySettingsBox(new QCheckBox("Use Proxy Server", this), this);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TDlgInternetSettings::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(reminder);
  layout->addWidget(proxy_->UseProxy());
  layout->addWidget(proxy_);
  layout->addWidget(buttons);
}

// These accessors pass on the widgets of proxy_, which is itself the group box.
QCheckBox* TDlgInternetSettings::UseProxy() const { return proxy_->UseProxy(); }
QGroupBox* TDlgInternetSettings::ProxyGroup() const { return proxy_; }
QLineEdit* TDlgInternetSettings::ProxyIP() const { return proxy_->Address(); }
QSpinBox* TDlgInternetSettings::ProxyPort() const { return proxy_->Port(); }
QComboBox* TDlgInternetSettings::Authentication() const { return proxy_->Authentication(); }
QLineEdit* TDlgInternetSettings::UserID() const { return proxy_->UserID(); }
QComboBox* TDlgInternetSettings::Version() const { return proxy_->Version(); }
QLineEdit* TDlgInternetSettings::Password() const { return proxy_->Password(); }

void TDlgInternetSettings::LoadFields() {
  // Cleared first, so entries from an earlier showing do not mix with those loaded now.
  params_.Clear();
  LoadUpdatePluginParams(place_, params_);
  reminderDays_->setValue(prefs_.UpdateReminderInterval);
  proxy_->Load(params_);
}

void TDlgInternetSettings::SaveFields() {
  prefs_.UpdateReminderInterval = reminderDays_->value();
  // The proxy fields must reach params_ before the set is written below. An empty set is not
  // written, while the preferences are saved either way.
  proxy_->Save(params_);
  prefs_.Save();
  if (params_.Count() > 0) SaveUpdatePluginParams(place_, params_);
}

void TDlgInternetSettings::showEvent(QShowEvent* event) {
  LoadFields();
  QDialog::showEvent(event);
}

// Saves before closing, so the settings are already stored when exec returns to the caller.
void TDlgInternetSettings::accept() {
  SaveFields();
  QDialog::accept();
}

}  // namespace rv
