/*
 * Decides whether a user gets into the client, and over which connection. LogIn chains the steps
 * with short-circuit tests, so a step that answers false skips the rest and leads to Fail, which
 * logs the port off and empties the users list. The steps share the port's session, the Users list
 * fetched while connecting, and the trimmed UserNameText. Most steps show their own message before
 * answering false, so LogIn does not report the cause itself. Creating an account also ends the
 * attempt, and the user logs in again with the new account.
 */
#include "client/LogonController.h"

#include <cassert>
#include <cmath>
#include <filesystem>

#include "core/base/DebugMode.h"
#include "core/base/ProcessUtils.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ServerAccount.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/AdminClientPort.h"
#include "engine/protocol/ServerError.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/DateText.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/SignedFileList.h"
#include "platform/win/TraceSink.h"
#include "platform/win/VersionStamp.h"

namespace rv {
namespace {

// With the error code given, a link that cannot be read yields an empty path instead of an
// exception.
std::string RunningProgramFile() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// "yyyy-mm-dd-hhnnss" of the local time.
std::string FileStamp(TDateTime when) {
  const TDateTimeParts p = DecodeDateTime(when);
  // The stamp takes 17 characters and the terminator. Zero-padded fields from year down to second
  // make the file names sort by time.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d%02d%02d", p.Year, p.Month, p.Day, p.Hour, p.Minute,
                p.Second);
  return text;
}

}  // namespace

// The calling process counts itself when it is in the list, which is why LogIn objects only to a
// count above 1. Folders are ignored: a program of the same file name started from elsewhere
// counts too.
int CountRunningInstances() {
  const std::string own = std::filesystem::path(RunningProgramFile()).filename().string();
  std::vector<std::string> names;
  Norv_ListProcesses(names);
  int count = 0;
  for (const std::string& name : names)
    if (SameText(name, own)) ++count;
  return count;
}

bool IsPersonalAccount(const TRVUserDef& user) { return !user.IsGroup && !SameText(user.Name, kServerAccountName); }

// The clock's lambda writes rv::Now because a plain Now would find the member of that name, which
// is what is being initialised here.
TLogonController::TLogonController(TRVPrefs& prefs, TLogonPort& port, TLogonHost& host, TLogonView& view)
    : RunningInstances(CountRunningInstances),
      Now([] { return rv::Now(); }),
      ProgramFile(RunningProgramFile()),
      PublicKeyFile(UpdatePublicKeyFile()),
      prefs_(prefs),
      port_(port),
      host_(host),
      view_(view) {}

// Any result other than the expected one, such as that of another button, counts as a refusal.
bool TLogonController::Ask(const logon::TLogonMessage& message, int answer) { return view_.Show(message) == answer; }

bool HasBriefcaseDatabases(const TRVPrefs& prefs) {
  if (prefs.ServerPrefs.ServerEnabled) return false;
  // With the error code given, a folder that cannot be opened yields an end iterator, so the loop
  // is skipped and the answer is false.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(prefs.Dirs.DatabaseDir(), ec))
    if (SameText(entry.path().extension().string(), ".RV5")) return true;
  return false;
}

// This is a forecast from the preferences and the database folder; the port is not asked. In
// cmBoth without briefcase databases the caption falls through to the connected wording.
std::string LogonCaption(const TRVPrefs& prefs) {
  const std::string title = RVVersionInfo().ProductTitle;
  const TRVClientPrefs& client = prefs.ClientPrefs;
  if (prefs.ServerPrefs.ServerEnabled) return title + "  [HOST SERVER]";
  switch (client.CommunicationMode) {
    case cmStandAlone: return title + "  [Stand-alone]";
    case cmBoth:
      if (HasBriefcaseDatabases(prefs)) return title + "  [Briefcase]  Host=" + client.HostName;
      [[fallthrough]];
    case cmRemote: break;
  }
  return title + "  [Connected]  Host=" + client.HostName;
}

// Results of an earlier attempt are reset first, because the form can call this again on the same
// controller. The name is trimmed for the check and for all later steps; the password is passed on
// exactly as typed, so one made of blanks is not taken as missing.
bool TLogonController::LogIn(const std::string& userName, const std::string& password) {
  CompareOnReturn = false;
  PasswordCleared = false;
  UserNameText = userName;
  view_.Progress(1, "Initializing Connection Mode");
  bool ok = ApplyEditionMode() && InitializeConnection();
  if (ok && RunningInstances() > 1) {
    view_.Show(logon::AlreadyRunning());
    ok = false;
  }
  if (ok && (Trim(userName).empty() || password.empty())) {
    view_.Show(logon::MissingUserOrPassword());
    ok = false;
  }
  UserNameText = Trim(userName);
  ok = ok && VerifyUser(password) && Confirm() && LoadUserInformation();
  if (ok) {
    TraceWrite("Update Files");
    ok = UpdateFiles();
  }
  if (!ok) {
    Fail();
    return false;
  }
  TraceWrite("Proceed with launching client");
  Succeed();
  return true;
}

// The edition can override the stored preference: a server host with a non-zero byte is pointed at
// its own machine, and a byte equal to cmStandAlone or cmRemote fixes that mode. Other values
// leave the user's choice. The old mode and host are copied first so that Save runs only when
// something changed.
bool TLogonController::ApplyEditionMode() {
  TRVClientPrefs& client = prefs_.ClientPrefs;
  const TRVCommunicationMode mode = client.CommunicationMode;
  const std::string host = client.HostName;
  const std::uint8_t byte = RVVersionInfo().AllowedModes;
  if (prefs_.ServerPrefs.ServerEnabled && byte != 0) {
    client.CommunicationMode = cmRemote;
    client.HostName = "localhost";
  } else if (byte == cmStandAlone || byte == cmRemote) {
    client.CommunicationMode = static_cast<TRVCommunicationMode>(byte);
  }
  if (client.CommunicationMode != mode || client.HostName != host) client.Save();
  return true;
}

// A failure is only traced, not shown, because InitializeConnection may still succeed by trying
// the linked engine.
bool TLogonController::FetchUsers() {
  try {
    port_.RetrieveUserDefList(Users);
    return true;
  } catch (const std::exception& e) {
    TraceWrite(std::string("The users list cannot be fetched: ") + e.what());
    return false;
  }
}

bool TLogonController::InitializeConnection() {
  const TRVClientPrefs& client = prefs_.ClientPrefs;
  const TRVCommunicationMode mode = client.CommunicationMode;
  // Any mode but stand-alone tries the server when a host name is set. Without one, cmRemote has
  // no other way and is refused, while the other modes use the linked engine. An exception here
  // does not end the step: the fetch of the users below is the real test of the connection.
  try {
    if (mode != cmStandAlone && !client.HostName.empty()) {
      port_.UseServer(client.HostName, client.HostPort);
    } else if (mode == cmRemote) {
      view_.Show(logon::CannotFindServer());
      return false;
    } else {
      port_.UseLinkedEngine();
    }
  } catch (const std::exception& e) {
    TraceWrite(std::string("The connection cannot be made: ") + e.what());
  }
  bool fetched = FetchUsers();
  // Only cmBoth may fall back from an unreachable server to the local engine; cmRemote ends with a
  // message below.
  if (!fetched && port_.IsRemote() && mode == cmBoth) {
    try {
      port_.UseLinkedEngine();
      fetched = FetchUsers();
    } catch (const std::exception& e) {
      TraceWrite(std::string("The linked engine cannot start: ") + e.what());
    }
  }
  if (!fetched) {
    if (mode != cmRemote) view_.Show(logon::CommunicationFailed());
    else if (prefs_.ServerPrefs.ServerEnabled) view_.Show(logon::ServerNotStarted());
    else view_.Show(logon::CannotLocateNetworkHost(client.HostName, false));
    return false;
  }
  const bool briefcase = HasBriefcaseDatabases(prefs_);
  // A connected client that still holds briefcase databases must settle them first. In cmBoth the
  // user chooses how; otherwise the log-on is refused.
  if (port_.IsRemote() && briefcase) {
    if (mode == cmBoth) return BackFromTheRoad();
    view_.Show(logon::BriefcaseDatabasesDetected());
    return false;
  }
  // A host is configured, yet the client ended up local with no briefcase databases to work on, so
  // the user must agree to go on. With such databases present, working locally is expected and no
  // question is asked.
  if (!port_.IsRemote() && !briefcase && !client.HostName.empty() && mode != cmStandAlone)
    return Ask(logon::CannotLocateNetworkHost(client.HostName, true), logon::mrOk);
  return true;
}

bool TLogonController::BackFromTheRoad() {
  bool briefcase = true;
  if (!view_.SelectConnection(briefcase)) return false;
  // Choosing the briefcase changes engines, so the users are fetched again: the list in Users came
  // from the server and the next step must check the name against the local one.
  if (briefcase) {
    try {
      port_.UseLinkedEngine();
    } catch (const std::exception& e) {
      TraceWrite(std::string("The linked engine cannot start: ") + e.what());
      return false;
    }
    return FetchUsers();
  }
  // Staying connected requires consent to the comparison, and only then is CompareOnReturn set for
  // the caller to read after the log-on.
  if (!Ask(logon::CompareDatabases(), logon::mrOk)) return false;
  CompareOnReturn = true;
  return true;
}

bool TLogonController::VerifyUser(const std::string& password) {
  view_.Progress(2, "Verifying User Name and Password");
  const std::string& name = UserNameText;
  // An unknown name can become a new account only in stand-alone mode. In the other modes, even
  // when working locally, it is refused.
  if (!Users.FindName(name)) {
    if (prefs_.ClientPrefs.CommunicationMode != cmStandAlone) {
      view_.Show(logon::UserNotRegistered(name));
      return false;
    }
    CreateAccount(password);
    return false;  // the new account is used by the next Log In
  }
  try {
    port_.Logon(name, password);
    return true;
  } catch (const ERVServerError& e) {
    // These three codes mean the server answered but turned the user away, so each gets its own
    // message.
    switch (e.ResultCode) {
      case ERROR_INVALIDUSER: view_.Show(logon::UserNotRecognized(name)); return false;
      case ERROR_INVALIDPASSWORD: view_.Show(logon::ServerPasswordIncorrect(name)); return false;
      case ERROR_USERDISABLED: view_.Show(logon::UserAccountDisabled(name)); return false;
      default: throw;
    }
  } catch (const std::exception& e) {
    view_.Show(logon::UserLogInFailed(e.what()));
    return false;
  }
}

bool TLogonController::CreateAccount(const std::string& password) {
  const std::string name = UserNameText;
  if (!Ask(logon::CreateNewUserQuestion(name), logon::mrOk)) return false;
  // Without any personal account this is a fresh install: the licence must be accepted, and no
  // approval is needed. Groups and the built-in account do not count, so a list holding only those
  // is still fresh.
  bool anyone = false;
  for (const TRVUserDefPtr& user : Users.Snapshot()) anyone = anyone || IsPersonalAccount(*user);
  if (!anyone && !view_.AcceptLicence()) {
    view_.Show(logon::CannotCreateNewUser(true));
    return false;
  }
  TNewUserDetails details;
  details.Name = name;
  details.Password = password;
  if (!view_.CreateUser(details)) return false;
  // The name is set again after the dialog, so the account gets the name typed at the log-on even
  // if the dialog altered it.
  details.Name = name;
  try {
    if (anyone) {
      // Approve returns true with the approver still logged on. The account is added in that
      // session, and the Logoff after it keeps the new user from carrying on under the approver's
      // rights.
      if (!Approve(details.Name)) return false;
      port_.AddNewUser(details, true);
      port_.Logoff();
    } else {
      // A fresh install: the engine takes the first account only while it
      // holds nothing but its built-in one.
      port_.AddNewUser(details, true);
    }
  } catch (const std::exception& e) {
    // The approver's session may still be open when adding fails, so it is closed before the
    // message.
    port_.Logoff();
    view_.Show(logon::CannotAddNewUser(e.what()));
    return false;
  }
  // The account already exists here; the fetch shows that the users can still be read. LogIn then
  // runs Fail, which empties the list, so the next attempt fetches it anew.
  if (!FetchUsers()) {
    view_.Show(logon::CannotVerifyUsers());
    UserNameText.clear();
    PasswordCleared = true;
    return false;
  }
  UserNameText = name;
  PasswordCleared = true;
  // The first account created becomes the remembered name; an existing one is left until a log-on
  // succeeds.
  if (prefs_.ClientPrefs.UserName.empty()) {
    prefs_.ClientPrefs.UserName = name;
    prefs_.ClientPrefs.Save();
  }
  view_.Show(logon::UserAccountCreated(name));
  return true;
}

// The approver logs on with the typed password, so the engine checks it;
// the new account is then added in that session.  Nothing is compared here.
bool TLogonController::Approve(const std::string& newUser) {
  std::vector<std::string> approvers;
  for (const TRVUserDefPtr& user : Users.Snapshot())
    if (IsPersonalAccount(*user) && user->Administrator) approvers.push_back(user->Name);
  // The dialog returns until an approver logs on or the user cancels. Having no administrator to
  // choose from ends the same way as Cancel, without opening the dialog.
  while (true) {
    std::string approver, password;
    if (approvers.empty() || !view_.ApproveUser(newUser, approvers, approver, password)) {
      view_.Show(logon::CannotCreateNewUser(false));
      return false;
    }
    // The dialog's answer is looked up again instead of being relied on; a name that is not a
    // personal administrator account just reopens the dialog.
    const TRVUserDefPtr chosen = Users.FindName(approver);
    if (!chosen || !chosen->Administrator || !IsPersonalAccount(*chosen)) continue;
    try {
      port_.Logon(chosen->Name, password);
      return true;
    } catch (const ERVServerError& e) {
      port_.Logoff();
      // Only a refused name, password or account is worth another try. Other server errors leave
      // the loop, which would otherwise repeat them.
      if (e.ResultCode != ERROR_INVALIDPASSWORD && e.ResultCode != ERROR_INVALIDUSER &&
          e.ResultCode != ERROR_USERDISABLED)
        throw;
      view_.Show(logon::ApproverPasswordIncorrect(chosen->Name));
    }
  }
}

bool TLogonController::Confirm() {
  const TRVClientPrefs& client = prefs_.ClientPrefs;
  // Only cmBoth can end on either connection, so only there is the outcome worth confirming.
  if (!client.ConfirmConnectionMode || client.CommunicationMode != cmBoth) return true;
  const logon::TLogonMessage question =
      port_.IsRemote() ? logon::ConfirmNetwork(client.HostName) : logon::ConfirmBriefcase();
  return Ask(question, logon::mrOk);
}

bool TLogonController::LoadUserInformation() {
  view_.Progress(5, "Loading User Information");
  try {
    port_.RetrieveUserInfo(host_.CurrentUser());
    return true;
  } catch (const std::exception& e) {
    view_.Show(logon::NoUserInformation(e.what()));
    return false;
  }
}

// Debug mode skips both the sync and the reminders. When connected, the version check runs only
// after a successful sync.
bool TLogonController::UpdateFiles() {
  if (RVDebugMode()) return true;
  if (!port_.IsRemote()) return RemindOfUpdates();
  return SyncSystemFiles() && CheckClientVersion();
}

bool TLogonController::SyncSystemFiles() {
  view_.Progress(3, "Updating System Files");
  UpdatedFiles.clear();
  try {
    port_.FileSync(UploadsEnabled(), UpdatedFiles,
                   [this](const std::string& file) { view_.Progress(3, "Updating System Files: " + file); });
    // The list is written only when something changed. The folder must end with a separator, since
    // the file name is appended directly. This lies inside the try, so a failed write is reported
    // like a failed sync and closes the program too.
    if (!UpdatedFiles.empty()) {
      std::string text;
      for (const std::string& file : UpdatedFiles) text += file + "\r\n";
      const std::string folder = prefs_.Dirs.GetTempDir();
      std::filesystem::create_directories(folder);
      WriteFileAtomic(folder + "filesUpdated_" + FileStamp(Now()) + ".txt", text);
    }
    return true;
  } catch (const std::exception& e) {
    view_.Show(logon::ErrorUpdatingFiles(port_.Host(), e.what()));
    host_.ForceClose();
    return false;
  }
}

// A staged client counts only when the signed list vouches for it: an
// unverifiable file would otherwise end every start.
bool TLogonController::CheckClientVersion() {
  view_.Progress(3, "Checking Client Versions");
  const std::string bin = prefs_.Dirs.GetBinDir();
  const std::string name = LinuxProgramName("RVClient.exe");
  const std::optional<TFileVersion> running = ReadVersionStamp(ProgramFile);
  // A program without a version stamp counts as 0, so any signed staged client with a higher value
  // replaces it. Equal versions carry on: the comparison is strict, so an up-to-date client does
  // not close at each start.
  const std::uint64_t own = running ? running->Value() : 0;
  if (const std::optional<TFileVersion> staged = ReadVersionStamp(bin + name)) {
    std::string why;
    if (!IsSignedStagedFile(bin, name, PublicKeyFile, why)) {
      TraceWrite("The staged client is not used: " + why);
    } else if (staged->Value() > own) {
      view_.Show(logon::UpdatedSoftware());
      host_.ForceClose();
      return false;
    }
  }
  port_.SetClientVersion(static_cast<std::int64_t>(own));
  TRVClientPrefs& client = prefs_.ClientPrefs;
  // The server's time is not essential: if it cannot be read, the stored dates stay and the log-on
  // continues. Otherwise a connected log-on counts as an update, and with an interval of 14 the
  // next reminder falls 14 days after the server's time.
  try {
    const TDateTime server = port_.ServerTime();
    client.LastUpdate = server;
    client.UpdateReminder = server + client.UpdateReminderInterval;
    client.Save();
  } catch (const std::exception& e) {
    TraceWrite(std::string("The server time cannot be read: ") + e.what());
  }
  return true;
}

bool TLogonController::RemindOfUpdates() {
  view_.Progress(3, "Internet Update Reminder");
  TRVClientPrefs& client = prefs_.ClientPrefs;
  const TDateTime now = Now();
  // Whole days are counted by rounding down, so 30.9 days give 30 and still respect the reminder
  // date, while 31 days ask whatever that date says. A LastUpdate of 0 is tested first because it
  // would otherwise look like a very old update.
  const int days = static_cast<int>(std::floor(now - client.LastUpdate));
  bool update = false;
  if (client.LastUpdate == 0) {
    update = Ask(logon::FirstInternetUpdate(), logon::mrOk);
  } else if (days <= 30 && client.UpdateReminder <= now) {
    update = Ask(logon::UpdateReminder(days, false), logon::mrOk);
    if (!update) {
      static constexpr double kDelays[] = {0, 1, 7};
      // Choices 0 to 2 postpone by 0, 1 or 7 days and choice 3 by the stored interval. Closing the
      // dialog gives -1 and saves nothing, so the reminder is still due at the next local log-on.
      const int choice = view_.UpdateReminderChoice(client.UpdateReminderInterval);
      if (choice >= 0) {
        client.UpdateReminder = now + (choice < 3 ? kDelays[choice] : client.UpdateReminderInterval);
        client.Save();
      }
    }
  } else if (days > 30) {
    update = Ask(logon::UpdateReminder(days, RVVersionInfo().AppType == "RVDataEntry"), logon::mrOk);
  }
  // Declining never blocks the log-on. Once accepted, the update's result decides, because false
  // means the program or its window is going away.
  return !update || host_.UpdateFromInternet();
}

void TLogonController::Succeed() {
  host_.LoggedOn(UserNameText);
  host_.ApplyDebugMode(RVDebugMode());
  // Each save rewrites every preference file: only when the name changed.
  if (prefs_.ClientPrefs.UserName != UserNameText) {
    prefs_.ClientPrefs.UserName = UserNameText;
    prefs_.ClientPrefs.Save();
  }
  view_.Progress(0, "");
}

// UserNameText and PasswordCleared are left alone, since the form reads them after a failed
// attempt, including the one that created an account.
void TLogonController::Fail() {
  view_.Progress(0, "");
  port_.Logoff();
  Users.Clear();
}

}  // namespace rv
