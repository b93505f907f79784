// The proxy fields that update runs go through, as the Internet Settings
// and preferences dialogs show them: the Update task's saved parameters
// ProxyEnabled, ProxyAddress, ProxyPort, ProxyUserID, ProxyPassword (a
// secret one), ProxyAuthentication and ProxyVersion.
#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace rv {

class TTaskParamList;

class TProxySettingsBox : public QGroupBox {
public:
  // useProxy is the check box that enables the box; the caller places it.
  TProxySettingsBox(QCheckBox* useProxy, QWidget* parent);

  void Load(const TTaskParamList& params);
  // The fields as they stand, also while the proxy is off; the password
  // is marked secret, so that it is saved sealed.
  void Save(TTaskParamList& params) const;

  QCheckBox* UseProxy() const { return useProxy_; }
  QLineEdit* Address() const { return address_; }
  QSpinBox* Port() const { return port_; }
  QComboBox* Authentication() const { return authentication_; }
  QLineEdit* UserID() const { return userID_; }
  QComboBox* Version() const { return version_; }
  QLineEdit* Password() const { return password_; }

private:
  QCheckBox* useProxy_;
  QLineEdit* address_;
  QSpinBox* port_;
  QComboBox* authentication_;
  QLineEdit* userID_;
  QComboBox* version_;
  QLineEdit* password_;
};

}  // namespace rv
