// TLogonController: the log-on pipeline of the log-on form, without
// windows.  One LogIn runs the steps in order, each only after the earlier
// ones succeeded: the edition's connection mode, the connection and the
// users list, the single-instance check, the user's verification (with the
// creation of a stand-alone account), the connection confirmation, the
// user's information, the system files and the client version (connected)
// or the update reminders (local), and the success steps of the host.
//
// The form is its view (TLogonView): messages, progress and the dialogs.
// The host (TLogonHost) is what the main window gives: the current user,
// the event log, the debug switches, ForceClose and "Update from
// Internet".  A password is only ever handed to the port: it is never
// compared, traced or shown here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/LogonMessages.h"
#include "client/LogonPort.h"
#include "engine/users/UserDefs.h"

namespace rv {

class TRVPrefs;

class TLogonView {
public:
  virtual ~TLogonView() = default;
  // The message dialog; answers the modal result of the button pressed.
  virtual int Show(const logon::TLogonMessage& message) = 0;
  // Step n of 5 with its title; 0 resets the bar.
  virtual void Progress(int step, const std::string& title) = 0;
  // The select-connection dialog in its connect wording; false on Cancel.
  virtual bool SelectConnection(bool& briefcase) = 0;
  // The licence agreement; false when it is not accepted.
  virtual bool AcceptLicence() = 0;
  // The create-user dialog in create mode, with name and password filled.
  virtual bool CreateUser(TNewUserDetails& user) = 0;
  // The approve-user dialog; false on Cancel.
  virtual bool ApproveUser(const std::string& newUser, const std::vector<std::string>& approvers,
                           std::string& approver, std::string& password) = 0;
  // The update-reminder dialog: 0 now, 1 a day, 2 a week, 3 the interval;
  // -1 when closed.
  virtual int UpdateReminderChoice(int intervalDays) = 0;
};

class TLogonHost {
public:
  virtual ~TLogonHost() = default;
  virtual TRVUserDef& CurrentUser() = 0;
  // Loads the user's event log and adds the boot line.
  virtual void LoggedOn(const std::string& userName) = 0;
  // The debug-mode groups, the debug menu and the sheets' debug modes.
  virtual void ApplyDebugMode(bool on) = 0;
  virtual void ForceClose() = 0;
  // Runs "Update from Internet"; false when the program is ending or the
  // main window was closed by it.
  virtual bool UpdateFromInternet() = 0;
};

class TLogonController {
public:
  TLogonController(TRVPrefs& prefs, TLogonPort& port, TLogonHost& host, TLogonView& view);

  // Log In with the edits' text.  True when logged on; otherwise the port
  // is logged off and Users is empty.  UserNameText is what the user-name
  // edit shows afterwards; PasswordCleared asks the form to empty the
  // password edit.
  bool LogIn(const std::string& userName, const std::string& password);

  TRVUserDefList Users;
  std::vector<std::string> UpdatedFiles;
  bool CompareOnReturn = false;
  std::string UserNameText;
  bool PasswordCleared = false;

  // Replaceable for tests: the running copies of this program, the clock,
  // the running program's file and the key that vouches for staged files.
  std::function<int()> RunningInstances;
  std::function<TDateTime()> Now;
  std::string ProgramFile;
  std::string PublicKeyFile;

private:
  enum class TRoad { Local, Remote };
  bool ApplyEditionMode();
  bool InitializeConnection();
  bool FetchUsers();
  bool BackFromTheRoad();
  bool VerifyUser(const std::string& password);
  bool CreateAccount(const std::string& password);
  bool Approve(const std::string& newUser);
  bool Confirm();
  bool LoadUserInformation();
  bool UpdateFiles();
  bool SyncSystemFiles();
  bool CheckClientVersion();
  bool RemindOfUpdates();
  void Succeed();
  void Fail();
  bool Ask(const logon::TLogonMessage& message, int answer);

  TRVPrefs& prefs_;
  TLogonPort& port_;
  TLogonHost& host_;
  TLogonView& view_;
  bool fetched_ = false;
};

// Whether briefcase databases lie in the database folder (a folder or file
// named "*.RV5"); never on a machine that is a server host.
bool HasBriefcaseDatabases(const TRVPrefs& prefs);

// The log-on form's caption: the title and the road the preferences choose.
std::string LogonCaption(const TRVPrefs& prefs);

// The copies of the running program: processes whose executable has its
// file name, compared ignoring case.
int CountRunningInstances();

// Whether a listed name is an account someone logs on with (not a group,
// not the engine's built-in account).
bool IsPersonalAccount(const TRVUserDef& user);

}  // namespace rv
