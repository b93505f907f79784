// The user page: a user's or group's contact fields and flags, in view
// mode until Edit.  A member's flags stay read-only (they come from its
// group); "Change Password" is a link only while editing, and the typed
// password goes to the server with the next Save alone.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "admin/admin_core/UserPageModel.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rv {

class TNorvGradientLabel;

class TUserPage : public QWidget {
  Q_OBJECT
public:
  TUserPage(IUserAccountsPort& port, TUserPageServer server, QWidget* parent = nullptr);

  // Asks for a new password; the default shows the new-password dialog.
  std::function<bool(std::string& password)> AskPassword;
  // After a Save: the name the server knew and the name it has now (the
  // tree node takes the new text when they differ).
  std::function<void(const std::string& oldName, const std::string& newName)> OnSaved;

  // What the server offers, as the last tree build learnt it.
  void SetServer(TUserPageServer server) { model_.SetServer(server); }
  // Loads name's definition afresh; view mode.
  void ShowUser(const std::string& name);
  bool Editing() const { return editing_; }
  const TUserPageModel& Model() const { return model_; }

  TNorvGradientLabel* Title() const { return title_; }
  QLineEdit* Edit(int index) const { return edits_[index]; }  // name, full name, company, telephone, e-mail
  QCheckBox* Flag(TUserFlag flag) const { return flags_[static_cast<int>(flag)]; }
  QGroupBox* FlagsPanel() const { return panel_; }
  QLabel* PasswordLink() const { return password_; }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* CancelButton() const { return cancel_; }

  // What "Change Password" does.
  void ChangePassword();

private:
  void EditClicked();
  void CancelClicked();
  void SetEditing(bool editing);
  void ShowFields(const TUserPageFields& fields);
  TUserPageFields TypedFields() const;

  TUserPageModel model_;
  std::string shownName_;
  bool editing_ = false;
  TNorvGradientLabel* title_;
  std::array<QLineEdit*, 5> edits_{};
  std::array<QCheckBox*, kUserFlagCount> flags_{};
  QGroupBox* panel_;
  QLabel* password_;
  QPushButton* edit_;
  QPushButton* cancel_;
};

}  // namespace rv
