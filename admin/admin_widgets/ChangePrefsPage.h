// The change-report preferences page ("Prefs" below "Changes Viewer"): the
// sort order, the mail settings and the mail text of the "Changes Report"
// task's values.  It opens in view mode; Edit becomes Save, which writes
// them back (1092); Cancel shows them again from the server.  The
// password is masked unless "View Password" is checked, and the date
// restriction is shown here but kept on the task's own page.
#pragma once

#include "admin/admin_core/ChangeViewerWork.h"
#include "admin/admin_widgets/AdminPageHost.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace rv {

class TChangeReportDesk;

inline constexpr const char* kChangePrefsTitle = "Change Report Preferences (stored locally)";

class TChangePrefsPage : public TAdminPageBase {
  Q_OBJECT
public:
  TChangePrefsPage(TAdminWindowServices& window, QWidget* parent = nullptr);

  void Open(const TAdminRoute& route) override;
  void Leave() override;

  void ShowChangeReportPrefs();
  // Edit / Save and Cancel.
  void EditClick();
  void CancelClick();
  // "Authentication Needed: " and "View Password".
  void AuthenticationClick();
  void ViewPasswordClick();

  bool Editing() const { return editing_; }
  QRadioButton* SortButton(int index) const { return sort_[index]; }
  QCheckBox* RestrictDates() const { return restrict_; }
  QSpinBox* RestrictDays() const { return days_; }
  QLineEdit* AdminEmail() const { return adminEmail_; }
  QLineEdit* SMTPServer() const { return server_; }
  QCheckBox* Authentication() const { return authentication_; }
  QLineEdit* UserID() const { return userID_; }
  QLineEdit* Password() const { return password_; }
  QAction* ViewPassword() const { return viewPassword_; }
  QPlainTextEdit* EmailText() const { return emailText_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* CancelButton() const { return cancel_; }

private:
  TChangeReportDesk& Desk() const;
  void ShowFields(const TChangePrefsFields& fields);
  TChangePrefsFields TypedFields() const;
  void SetViewMode();

  QRadioButton* sort_[2];
  QCheckBox* restrict_;
  QSpinBox* days_;
  QLineEdit* adminEmail_;
  QLineEdit* server_;
  QCheckBox* authentication_;
  QLineEdit* userID_;
  QLineEdit* password_;
  QAction* viewPassword_;
  QPlainTextEdit* emailText_;
  QPushButton* edit_;
  QPushButton* cancel_;
  bool editing_ = false;
};

}  // namespace rv
