// The log-on pipeline without windows: a port that records each request and
// answers as the case says, a host that records what the main window was
// asked, and a view whose dialogs answer from a script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "client/LogonController.h"
#include "client/tests/LogonFakes.h"
#include "core/codes/RequestCodes.h"
#include "core/data/ServerAccount.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/ServerError.h"
#include "platform/win/Digest.h"
#include "platform/win/VersionStamp.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/SignedSiteList.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TRecordingHost;
using test::TRecordingPort;
using test::User;

namespace fs = std::filesystem;

// Answers each message with its first button unless Answers holds a result
// for its caption.
class TScriptedView : public TLogonView {
public:
  std::vector<logon::TLogonMessage> Shown;
  // Keyed by caption, so an entry answers each message with that caption until the test removes
  // it.
  std::map<std::string, int> Answers;
  bool Licence = true;
  bool Create = true;
  std::deque<std::pair<std::string, std::string>> Approvals;  // approver, password; none left: Cancel
  std::vector<std::string> Approvers;

  int Show(const logon::TLogonMessage& message) override {
    Shown.push_back(message);
    const auto answer = Answers.find(message.Caption);
    // Without a scripted answer the message must carry at least one result, because front() on an
    // empty vector is undefined.
    return answer != Answers.end() ? answer->second : message.Results.front();
  }
  void Progress(int, const std::string&) override {}
  bool SelectConnection(bool&) override { return false; }
  bool AcceptLicence() override { return Licence; }
  bool CreateUser(TNewUserDetails& user) override {
    // Only the full name and e-mail are filled in. The name and password stay as the caller passed
    // them, which is why the port later records the name typed at the log-on.
    user.FullName = "Pat Full";
    user.Email = "pat@example.com";
    return Create;
  }
  bool ApproveUser(const std::string&, const std::vector<std::string>& approvers, std::string& approver,
                   std::string& password) override {
    // Stored before the check for an empty script, so a test can see who was offered as approver
    // even when the dialog is then cancelled.
    Approvers = approvers;
    if (Approvals.empty()) return false;
    std::tie(approver, password) = Approvals.front();
    Approvals.pop_front();
    return true;
  }
  int UpdateReminderChoice(int) override { return -1; }

  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& m : Shown) captions.push_back(m.Caption);
    return captions;
  }
};

class LogonControllerTest : public ::testing::Test {
protected:
  LogonControllerTest() {
    ::setenv("RAVLEN_REGISTRY", (temp_ / "registry.ini").c_str(), 1);
    prefs_.Dirs.SetRootDir(temp_ / "root");
    prefs_.Dirs.SetDatabaseDir(temp_ / "root/Databases");
    fs::create_directories(temp_ / "root/Admin/Settings");
    fs::create_directories(temp_ / "root/Databases");
    fs::create_directories(prefs_.Dirs.GetBinDir());
    prefs_.ClientPrefs.HostName = "10.0.0.9";
    prefs_.ClientPrefs.HostPort = 0;
    prefs_.ClientPrefs.LastUpdate = 46000;
    // Against the clock of 46001.5 below, the last update is 1.5 days old and the reminder lies
    // about 98 days ahead. Neither is due, so a log-on shows no update message unless a test
    // changes these values.
    prefs_.ClientPrefs.UpdateReminder = 46100;
    // The count includes the running program itself, so 1 means that no other copy is running.
    controller_.RunningInstances = [] { return 1; };
    controller_.Now = [] { return 46001.5; };
  }

  bool LogIn(const std::string& user = "pat", const std::string& password = "secret") {
    return controller_.LogIn(user, password);
  }

  test::TempFolder temp_{"rv_logon_"};
  TRVPrefs prefs_;
  TRecordingPort port_;
  TRecordingHost host_;
  TScriptedView view_;
  // Holds references to the four objects above, so it is declared last: members are built in order
  // and destroyed in reverse, and the controller goes first.
  TLogonController controller_{prefs_, port_, host_, view_};
};

TEST_F(LogonControllerTest, EachFailureShowsItsMessageLogsOffAndEmptiesTheUsers) {
  // The first three rows are refusals by the engine, once through the linked engine to show that
  // the message does not depend on a server. The two "no server" rows differ only in ServerHost,
  // which changes the caption. When neither side answers under cmBoth, a single message covers
  // both failures.
  struct TCase {
    const char* Name;
    TRVCommunicationMode Mode;
    std::string Host;
    bool ServerAnswers, EngineAnswers;
    int LogonResult;
    bool ServerHost;  // ServerPrefs.ServerEnabled
    const char* User;
    const char* Caption;
    std::uint8_t Kind;
    std::vector<std::string> Buttons;
  } cases[] = {
      {"3005", cmRemote, "10.0.0.9", true, true, ERROR_INVALIDUSER, false, "pat", "User Not Recognized",
       logon::mkError, {"Abort"}},
      {"3006", cmRemote, "10.0.0.9", true, true, ERROR_INVALIDPASSWORD, false, "pat", "Incorrect Password",
       logon::mkWarning, {"OK"}},
      {"3008", cmStandAlone, "", true, true, ERROR_USERDISABLED, false, "pat", "User Account Disabled",
       logon::mkError, {"Abort"}},
      {"unknown name, remote", cmRemote, "10.0.0.9", true, true, RESULT_OK, false, "kim", "User Not Registered",
       logon::mkWarning, {"OK"}},
      {"remote without a host", cmRemote, "", true, true, RESULT_OK, false, "pat", "Cannot Find Server",
       logon::mkError, {"Abort"}},
      {"no server", cmRemote, "10.0.0.9", false, true, RESULT_OK, false, "pat", "Cannot Locate Network Host",
       logon::mkWarning, {"Abort"}},
      {"no server on a server host", cmRemote, "10.0.0.9", false, true, RESULT_OK, true, "pat",
       "Server Not Started", logon::mkWarning, {"Abort"}},
      {"no engine", cmStandAlone, "", true, false, RESULT_OK, false, "pat", "Communication Failed", logon::mkError,
       {"Abort"}},
      {"neither", cmBoth, "10.0.0.9", false, false, RESULT_OK, false, "pat", "Communication Failed",
       logon::mkError, {"Abort"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    view_.Shown.clear();
    port_.Calls.clear();
    // All cases share one controller, so each input is set again for every row. Otherwise a row
    // would inherit the silent server or the error code of the row before it.
    prefs_.ClientPrefs.CommunicationMode = c.Mode;
    prefs_.ClientPrefs.HostName = c.Host;
    prefs_.ServerPrefs.ServerEnabled = c.ServerHost;
    port_.ServerAnswers = c.ServerAnswers;
    port_.EngineAnswers = c.EngineAnswers;
    port_.LogonResult = c.LogonResult;
    EXPECT_FALSE(LogIn(c.User));
    ASSERT_EQ(view_.Shown.size(), 1u) << view_.Shown.front().Caption;
    EXPECT_EQ(view_.Shown[0].Caption, c.Caption);
    EXPECT_EQ(view_.Shown[0].Kind, c.Kind);
    EXPECT_EQ(view_.Shown[0].Buttons, c.Buttons);
    // The failed attempt must end with a log-off, also where no log-on was ever sent, as with the
    // unknown name.
    EXPECT_EQ(port_.Calls.back(), "logoff");
    EXPECT_EQ(controller_.Users.Count(), 0);
    // The host's calls are not cleared between the rows, so this also shows that no earlier row
    // told the main window of a log-on.
    EXPECT_TRUE(host_.Calls.empty());
  }
}

TEST_F(LogonControllerTest, AServerHostTalksToItsOwnServerWhateverWasConfigured) {
  prefs_.ServerPrefs.ServerEnabled = true;
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  // The trailing blank is dropped and the listed "pat" is found in spite of the case. What goes on
  // to the port, the host and the preferences is the name as typed, "PAT", not the spelling in the
  // list.
  ASSERT_TRUE(LogIn("PAT ", "secret"));
  EXPECT_EQ(prefs_.ClientPrefs.CommunicationMode, cmRemote);
  EXPECT_EQ(port_.Calls, (std::vector<std::string>{"server localhost:0", "users", "logon PAT", "info", "sync"}));
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"logged on PAT", "debug off"}));
  EXPECT_EQ(prefs_.ClientPrefs.UserName, "PAT");
  // The log-on moves the reminder from 46100 to 46007, seven days after 46000. That is the value
  // of both LastUpdate and the port's ServerTime; counting from the local clock of 46001.5 would
  // give 46008.5.
  EXPECT_DOUBLE_EQ(prefs_.ClientPrefs.UpdateReminder, 46000 + 7);
}

TEST_F(LogonControllerTest, OtherServerErrorsPassOnToTheApplication) {
  prefs_.ClientPrefs.CommunicationMode = cmRemote;
  // This code is not one of those that the table above ties to a message, so the exception has to
  // leave LogIn instead of turning into a dialog.
  port_.LogonResult = 3010;
  EXPECT_THROW(LogIn(), ERVServerError);
}

TEST_F(LogonControllerTest, AnotherRunningCopyStopsTheLogOnBeforeThePasswordIsSent) {
  prefs_.ClientPrefs.CommunicationMode = cmRemote;
  controller_.RunningInstances = [] { return 2; };
  EXPECT_FALSE(LogIn());
  EXPECT_EQ(view_.Captions(), (std::vector<std::string>{"Ravlen Enterprise Already Running"}));
  // The port records the password of each log-on request, even a refused one, so an empty list
  // proves that none was made.
  EXPECT_TRUE(port_.Passwords.empty());
}

TEST_F(LogonControllerTest, BothModesFallBackToTheLinkedEngineWhenTheUserGoesOn) {
  prefs_.ClientPrefs.CommunicationMode = cmBoth;
  port_.ServerAnswers = false;
  view_.Answers["Cannot Locate Network Host"] = logon::mrAbort;
  EXPECT_FALSE(LogIn());
  // With the script empty, the view gives the message's first result, which here means going on.
  // The second attempt then changes to the linked engine and succeeds, although the server is
  // still silent.
  view_.Answers.clear();
  EXPECT_TRUE(LogIn());
  EXPECT_EQ(port_.Calls.back(), "info");  // local: no file sync
  EXPECT_FALSE(port_.IsRemote());
}

// A fresh install has only the built-in account: the first account needs
// the licence but no approval and goes in without a session.
TEST_F(LogonControllerTest, TheFirstAccountNeedsTheLicenceAndNoApproval) {
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  // Replaces the default list, so "pat" is unknown and the log-on turns into an offer to create
  // the account.
  port_.Listed = {User(kServerAccountName, true)};
  view_.Licence = false;
  EXPECT_FALSE(LogIn("pat"));
  EXPECT_EQ(view_.Captions(), (std::vector<std::string>{"Create New User?", "Cannot Create New User"}));
  EXPECT_NE(view_.Shown.back().Text.find("End-User License Agreement"), std::string::npos);

  view_.Shown.clear();
  view_.Licence = true;
  EXPECT_FALSE(LogIn("pat", "secret"));  // the account is used by the next Log In
  EXPECT_EQ(view_.Captions(), (std::vector<std::string>{"Create New User?", "User Account Created"}));
  // "by nobody" shows that the port had no session when the account was added, and "admin" that
  // the first account becomes an administrator.
  EXPECT_NE(std::find(port_.Calls.begin(), port_.Calls.end(), "add pat admin by nobody"), port_.Calls.end());
  EXPECT_EQ(controller_.UserNameText, "pat");
  EXPECT_TRUE(controller_.PasswordCleared);
  EXPECT_EQ(prefs_.ClientPrefs.UserName, "pat");
  // Works because the fake port adds the new account to Listed, where this attempt's user list
  // finds it.
  EXPECT_TRUE(LogIn("pat", "secret"));
}

// Approval is a log-on of the approver: the engine checks the password, and
// the account is added in that session.
TEST_F(LogonControllerTest, ALaterAccountIsAddedInTheApproversSession) {
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  // The list now holds the built-in account, the administrator pat and the ordinary user clerk.
  // Only pat qualifies as an approver.
  port_.Listed.push_back(User("clerk", false));
  port_.LogonResult = ERROR_INVALIDPASSWORD;
  view_.Approvals = {{"pat", "wrong"}};
  EXPECT_FALSE(LogIn("kim", "kimpw"));
  EXPECT_EQ(view_.Approvers, (std::vector<std::string>{"pat"}));  // administrators, not the built-in account
  EXPECT_EQ(view_.Captions(), (std::vector<std::string>{"Create New User?", "Incorrect Password",
                                                        "Cannot Create New User"}));
  EXPECT_NE(view_.Shown[1].Text.find("Password for pat is incorrect!"), std::string::npos);
  // The approver's password was the only one sent. Kim's would show up here only once the account
  // was being added.
  EXPECT_EQ(port_.Passwords, (std::vector<std::string>{"wrong"}));

  port_.LogonResult = RESULT_OK;
  port_.Calls.clear();
  view_.Shown.clear();
  view_.Approvals = {{"pat", "patpw"}};
  EXPECT_FALSE(LogIn("kim", "kimpw"));
  // The account has to be added between "logon pat" and the first "logoff"; after that the fake
  // would write "by nobody". The user list is then read again, and the last "logoff" ends an
  // attempt that created an account but opened no session for it.
  EXPECT_EQ(port_.Calls, (std::vector<std::string>{"engine", "users", "logon pat", "add kim admin by pat", "logoff",
                                                   "users", "logoff"}));
  EXPECT_EQ(view_.Captions().back(), "User Account Created");
}

TEST_F(LogonControllerTest, WithoutAnAdministratorNoAccountIsMade) {
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  port_.Listed = {User(kServerAccountName, true), User("clerk", false)};
  // An approval by the built-in account lies ready in the script. The test passes only if it is
  // never used: no "add" among the calls and no password sent.
  view_.Approvals = {{kServerAccountName, "anything"}};
  EXPECT_FALSE(LogIn("kim"));
  EXPECT_EQ(view_.Captions(), (std::vector<std::string>{"Create New User?", "Cannot Create New User"}));
  for (const std::string& call : port_.Calls) EXPECT_EQ(call.find("add"), std::string::npos) << call;
  EXPECT_TRUE(port_.Passwords.empty());
}

class LogonFilesTest : public LogonControllerTest {
protected:
  // Files are synchronised only in a session with a server, so these tests need the remote mode.
  LogonFilesTest() { prefs_.ClientPrefs.CommunicationMode = cmRemote; }

  // A staged client: a small ELF file stamped one major version above this
  // program, listed in a signed list when signed is set.
  void StageClient(bool sign) {
    const std::string staged = prefs_.Dirs.GetBinDir() + "RVClient";
    const TFileVersion own = ReadVersionStamp(controller_.ProgramFile).value_or(TFileVersion{});
    const TFileVersion higher{static_cast<std::uint16_t>(own.Major + 1), 0, 0, 0};
    // The unnamed stream is closed at the end of this statement, so the file is complete when
    // objcopy reads it.
    std::ofstream(temp_ / "stamp", std::ios::binary) << EncodeVersionStamp(higher);
    // /bin/true serves only as a small valid ELF file; the changed copy goes to the staged path. A
    // failed ASSERT here leaves this helper but not the test that called it.
    ASSERT_EQ(test::RunCommand("objcopy --add-section rv_version=" + test::ShellQuote(temp_ / "stamp") +
                               " /bin/true " + test::ShellQuote(staged) + " 2>&1")
                  .exitCode,
              0);
    // Makes sure that the stamp can be read. Otherwise the unsigned case could pass merely because
    // the file had no version.
    ASSERT_TRUE(ReadVersionStamp(staged).has_value());
    // The key is set in both cases, so they differ only in whether a signed list is present.
    controller_.PublicKeyFile = test::MakeUpdateKey(temp_.path());
    if (sign)
      ASSERT_TRUE(test::WriteSignedSiteList(prefs_.Dirs.GetBinDir(), temp_.path(),
                                            {{"RVClient", FileSha256Hex(staged)}}));
  }
};

TEST_F(LogonFilesTest, DownloadedFilesAreListedInTheTempFolder) {
  port_.Downloads = {"Forms\\Quote.rvf", "bin\\GPC.csv"};
  ASSERT_TRUE(LogIn());
  EXPECT_EQ(controller_.UpdatedFiles, port_.Downloads);
  std::vector<fs::path> lists;
  for (const auto& entry : fs::directory_iterator(prefs_.Dirs.GetTempDir())) lists.push_back(entry.path());
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].filename().string().rfind("filesUpdated_", 0), 0u);
  // Only the length is compared after the prefix, because the date and time in the name change
  // with each run.
  EXPECT_EQ(lists[0].filename().string().size(), std::string("filesUpdated_2025-12-08-120000.txt").size());
  std::ifstream in(lists[0]);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each name ends with CR LF, the last one included, and the backslashes are kept as the server
  // sent them.
  EXPECT_EQ(text, "Forms\\Quote.rvf\r\nbin\\GPC.csv\r\n");
  // The port starts with -1, so a positive number shows that the controller passed on a client
  // version.
  EXPECT_GT(port_.Version, 0);
}

TEST_F(LogonFilesTest, ASignedNewerClientEndsTheStart) {
  StageClient(true);
  EXPECT_FALSE(LogIn());
  EXPECT_EQ(view_.Captions(), (std::vector<std::string>{"Updated Software"}));
  // "force close" stands alone: the start ends before the main window is told that someone has
  // logged on.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"force close"}));
}

// Were an unverifiable file to count, every start would end with "Updated
// Software" and nothing would install it.
TEST_F(LogonFilesTest, AnUnsignedNewerClientDoesNotEndTheStart) {
  StageClient(false);
  EXPECT_TRUE(LogIn());
  EXPECT_TRUE(view_.Shown.empty());
}

TEST_F(LogonControllerTest, LocalUsersAreRemindedOfInternetUpdates) {
  prefs_.ClientPrefs.CommunicationMode = cmStandAlone;
  // The clock stands at 46001.5. A last update of 0 brings the first-time message. A reminder at
  // 46001 has just passed, and Cancel leaves the update out. In the last row the reminder is still
  // ahead, but 101.5 days since the update are over the limit of 30.
  struct TCase {
    TDateTime LastUpdate, Reminder;
    int Answer;
    std::vector<std::string> Captions;
    bool Updated;
  } cases[] = {
      {0, 0, logon::mrOk, {"Update from Internet"}, true},
      {46000, 46100, logon::mrOk, {}, false},            // not due yet
      {46000, 46001, logon::mrCancel, {"Update Reminder"}, false},
      {45900, 46100, logon::mrOk, {"Update Reminder"}, true},  // over 30 days
  };
  for (const TCase& c : cases) {
    view_.Shown.clear();
    host_.Calls.clear();
    prefs_.ClientPrefs.LastUpdate = c.LastUpdate;
    prefs_.ClientPrefs.UpdateReminder = c.Reminder;
    // One answer serves both captions, since no row shows more than one of them.
    view_.Answers["Update Reminder"] = view_.Answers["Update from Internet"] = c.Answer;
    // The log-on succeeds whatever the user answers; the reminder only decides whether an update
    // is started.
    ASSERT_TRUE(LogIn());
    EXPECT_EQ(view_.Captions(), c.Captions);
    EXPECT_EQ(std::find(host_.Calls.begin(), host_.Calls.end(), "update") != host_.Calls.end(), c.Updated);
  }
  // Shown still holds the last row's message: 46001.5 - 45900 = 101.5 days, given as 101.
  EXPECT_NE(view_.Shown[0].Text.find("in over 101 days!"), std::string::npos);
}

}  // namespace
}  // namespace rv
