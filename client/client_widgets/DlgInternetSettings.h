// TDlgInternetSettings: the update reminder's interval and the proxy that
// update runs go through.  The proxy values are the Update task's saved
// parameters (the password a secret one, kept readable by its owner only);
// the interval is a client preference.
#pragma once

#include <QDialog>

#include "client/UpdatePlugin.h"
#include "core/settings/TaskParams.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace rv {

class TProxySettingsBox;
class TRVClientPrefs;

class TDlgInternetSettings : public QDialog {
  Q_OBJECT
public:
  TDlgInternetSettings(TUpdatePluginPlace place, TRVClientPrefs& prefs, QWidget* parent = nullptr);

  // Fills the fields from the saved values (done when shown).
  void LoadFields();
  // What OK does: the fields go into the preferences and the saved values.
  void SaveFields();
  // OK: saves the fields and closes.
  void accept() override;

  const TTaskParamList& Params() const { return params_; }
  QSpinBox* ReminderDays() const { return reminderDays_; }
  QCheckBox* UseProxy() const;
  QGroupBox* ProxyGroup() const;
  QLineEdit* ProxyIP() const;
  QSpinBox* ProxyPort() const;
  QComboBox* Authentication() const;
  QLineEdit* UserID() const;
  QComboBox* Version() const;
  QLineEdit* Password() const;

protected:
  void showEvent(QShowEvent* event) override;

private:
  TUpdatePluginPlace place_;
  TRVClientPrefs& prefs_;
  TTaskParamList params_;
  QSpinBox* reminderDays_;
  TProxySettingsBox* proxy_;
};

}  // namespace rv
