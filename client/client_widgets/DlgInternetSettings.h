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
  QCheckBox* UseProxy() const { return useProxy_; }
  QGroupBox* ProxyGroup() const { return proxyGroup_; }
  QLineEdit* ProxyIP() const { return proxyIP_; }
  QSpinBox* ProxyPort() const { return proxyPort_; }
  QComboBox* Authentication() const { return authentication_; }
  QLineEdit* UserID() const { return userID_; }
  QComboBox* Version() const { return version_; }
  QLineEdit* Password() const { return password_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  TUpdatePluginPlace place_;
  TRVClientPrefs& prefs_;
  TTaskParamList params_;
  QSpinBox* reminderDays_;
  QCheckBox* useProxy_;
  QGroupBox* proxyGroup_;
  QLineEdit* proxyIP_;
  QSpinBox* proxyPort_;
  QComboBox* authentication_;
  QLineEdit* userID_;
  QComboBox* version_;
  QLineEdit* password_;
};

}  // namespace rv
