// TFmRVLauncher: the log-on form.  It is the view of TLogonController: the
// edits, Log In and Exit, the progress of the log-on steps, the messages
// and the three dialogs of account creation and connection choice.  It
// closes with Accepted once the user is logged on, with Rejected on Exit.
//
// Two dialogs belong to the update side of the client and are bound by the
// program: ShowLicence (the licence agreement before a first account; false
// when declined) and ShowUpdateReminder (the choice of the next reminder).
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "client/CommandLineLogon.h"
#include "client/LogonController.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace rv {

class TDialogPrompts;
class TDlgApproveUser;
class TDlgCreateUser;
class TDlgSelectConnection;
class TNorvProgressBar;
class TUserNameEdit;

class TFmRVLauncher : public QDialog, private TLogonView {
  Q_OBJECT
public:
  TFmRVLauncher(TRVPrefs& prefs, TLogonPort& port, TLogonHost& host, TDialogPrompts& prompts,
                QWidget* parent = nullptr);
  ~TFmRVLauncher() override;

  // The log-on of the command line: with both values the form logs on by
  // itself AutoLaunchDelay milliseconds after it shows.
  void SetCommandLineLogon(TCommandLineLogon logon) { commandLine_ = std::move(logon); }
  int AutoLaunchDelay = 250;

  std::function<bool()> ShowLicence;
  std::function<int(int intervalDays)> ShowUpdateReminder;

  TLogonController& Controller() { return *controller_; }
  bool CompareOnReturn() const { return controller_->CompareOnReturn; }
  const std::vector<std::string>& UpdatedFiles() const { return controller_->UpdatedFiles; }

  TUserNameEdit* EditUserName = nullptr;
  QLineEdit* EditPassword = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;
  QLabel* LblInstructions = nullptr;
  TNorvProgressBar* ProgressBarLaunch = nullptr;
  QFrame* PanelNews = nullptr;
  QTimer* TimerAutolaunch = nullptr;
  // The dialogs of the log-on, made once when first needed.
  TDlgSelectConnection& SelectConnectionDialog();
  TDlgCreateUser& CreateUserDialog();
  TDlgApproveUser& ApproveUserDialog();

  // Log In: runs the controller with the edits' text.
  void LogIn();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // TLogonView
  int Show(const logon::TLogonMessage& message) override;
  void Progress(int step, const std::string& title) override;
  bool SelectConnection(bool& briefcase) override;
  bool AcceptLicence() override;
  bool CreateUser(TNewUserDetails& user) override;
  bool ApproveUser(const std::string& newUser, const std::vector<std::string>& approvers, std::string& approver,
                   std::string& password) override;
  int UpdateReminderChoice(int intervalDays) override;

  // Enter acts as it is let go: runs Log In when open; true when it was Enter.
  bool EnterReleased(QEvent* event);
  void UpdateLogInButton();
  void SetControlsEnabled(bool enabled);

  TRVPrefs& prefs_;
  TDialogPrompts& prompts_;
  std::unique_ptr<TLogonController> controller_;
  TDlgSelectConnection* selectConnection_ = nullptr;
  TDlgCreateUser* createUser_ = nullptr;
  TDlgApproveUser* approveUser_ = nullptr;
  TCommandLineLogon commandLine_;
};

}  // namespace rv
