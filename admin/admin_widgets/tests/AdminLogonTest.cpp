// The log-on's answers to each reply of the server, through the client
// port's scripted engine: the defaults of a first start, a port that is no
// number, a server out of reach, a stopped engine, a refused start, a user
// without administrator rights; the single retry of a locked request; and
// what the application type shows on the user page.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "engine/clientport/tests/ClientPortFixture.h"
#include "engine/clientport/tests/LoopbackServer.h"
#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminLogon.h"
#include "admin/admin_widgets/AdminMainWindow.h"
#include "admin/admin_widgets/LoginDialog.h"
#include "core/base/PackedStrings.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/protocol/CommonBodies.h"
#include "engine/protocol/ServerError.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/protocol/TaskBodies.h"
#include "testsupport/TestClock.h"

namespace rv {
namespace {

// Answers the log-on's question at once in place of a dialog. A test sets Typed and Press
// beforehand and reads Shown and Errors afterwards.
class TFakeLogin : public TAdminLogonPrompts {
public:
  TAdminLoginFields Typed;
  TAdminLoginFields Shown;
  bool Press = true;
  std::vector<std::string> Errors;
  bool AskLogin(TAdminLoginFields& fields) override {
    // The offered fields must be copied before Typed overwrites them. They are overwritten even
    // when Press is false, which stands for Cancel.
    Shown = fields;
    fields = Typed;
    return Press;
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }
};

std::string Packed(const std::string& text) {
  TMemoryStream bytes;
  Norv_WritePackedStr(text, bytes);
  return bytes.Bytes();
}

// Fields other than the administrator flag keep their defaults, so the flag alone separates an
// accepted user from a refused one.
std::string LogonReply(bool administrator) {
  TMemoryStream reply;
  WriteBody(reply, TLogonReply{.IsAdministrator = administrator});
  return reply.Bytes();
}

template <class TBody>
std::string Reply(TBody body) {
  TMemoryStream reply;
  WriteBody(reply, body);
  return reply.Bytes();
}

// The application base comes first because bases are constructed in this order, and so it also
// outlives the port fixture.
class AdminLogonTest : public test::TAppFirst, public test::ScriptedPortFixture {
protected:
  // The settings must exist before the client, which is built on a reference to them. The port is
  // then pointed at the linked engine and set to local, so log-ons here need no socket.
  void SetUp() override {
    ScriptedPortFixture::SetUp();
    settings_ = std::make_unique<TAdminSettings>(root_ + "/admin/");
    std::filesystem::create_directories(settings_->Folder());
    client_ = std::make_unique<TdmClient>(*settings_);
    TRVClientPort& port = client_->Port();
    port.Prefs = &prefs_;
    port.LocalEngine = LinkedEngine;
    port.SetIsRemote(false);
  }
  // The client goes before the base is torn down, since its port still holds pointers to the
  // fixture's preferences and engine.
  void TearDown() override {
    client_->Port().SetIsRemote(true);
    client_.reset();
    ScriptedPortFixture::TearDown();
  }

  // Reduces the recorded requests to their codes in sending order, so that one comparison checks
  // number, kind and sequence.
  std::vector<std::uint16_t> Codes() {
    std::vector<std::uint16_t> codes;
    for (const TSent& sent : Sent()) codes.push_back(sent.Code);
    return codes;
  }

  // 1003 answers 3035 until 1041 arrives, then answers as given.
  void StoppedUntilStart(int startResult) {
    Answer(REQUEST_LOGON, ERROR_SYSTEM_SUSPENDED);
    // This handler records its own request and swaps in the good log-on answer before it returns,
    // so a log-on repeated after the start succeeds. The swap happens for a failing startResult
    // too; there the expected codes show that no second log-on follows.
    manager_->SetHandler(REQUEST_START_RVSYSTEM, [this, startResult](const TRVUserID&, TStream&, TStream&) {
      std::lock_guard guard(mutex_);
      sent_.push_back({REQUEST_START_RVSYSTEM, "", ""});
      answers_[REQUEST_LOGON] = {RESULT_OK, LogonReply(true)};
      return startResult;
    });
  }

  std::unique_ptr<TAdminSettings> settings_;
  std::unique_ptr<TdmClient> client_;
};

TEST_F(AdminLogonTest, EachReplyOfTheServerEndsTheLogOnAsTheUserExpects) {
  struct TCase {
    const char* Name;
    TAdminLoginFields Typed;
    std::function<void()> Script;
    TAdminLogonResult Result;
    std::vector<std::uint16_t> Sent;
    std::vector<std::string> Errors;
    // Empty means that no settings file may exist after the log-on.
    std::optional<TAdminConnection> Saved;
    // Result code of the exception expected from Run; 0 means that Run returns, and only then is
    // Result compared.
    int Raised = 0;
  };
  // The port text "abc" falls back to 11000, and " boss " is saved as "boss". The clerk's log-on
  // succeeds at the server, so the refusal has to send a log-off as well.
  const std::vector<TCase> cases = {
      {"a port that is no number",
       {"boss", "pw", "hostA", "abc"},
       [&] { Answer(REQUEST_LOGON, RESULT_OK, LogonReply(true)); },
       TAdminLogonResult::LoggedOn,
       {REQUEST_LOGON},
       {},
       TAdminConnection{"boss", "hostA", 11000}},
      {"a server out of reach",
       {"boss", "pw", "hostB", "12000"},
       [&] { Answer(REQUEST_LOGON, ERROR_REMOTECONNECT); },
       TAdminLogonResult::NotConnected,
       {REQUEST_LOGON},
       {"Cannot connect to server on hostB\r\n\r\nCheck to see if it is running."},
       std::nullopt},
      {"a stopped engine",
       {" boss ", "pw", "hostC", "12001"},
       [&] { StoppedUntilStart(RESULT_OK); },
       TAdminLogonResult::LoggedOn,
       {REQUEST_LOGON, REQUEST_START_RVSYSTEM, REQUEST_LOGON},
       {},
       TAdminConnection{"boss", "hostC", 12001}},
      {"a refused start",
       {"boss", "pw", "hostD", "12002"},
       [&] { StoppedUntilStart(ERROR_DLL_UNINITIALIZED); },
       TAdminLogonResult::Cancelled,
       {REQUEST_LOGON, REQUEST_START_RVSYSTEM},
       {},
       std::nullopt,
       ERROR_DLL_UNINITIALIZED},
      {"no administrator rights",
       {"clerk", "pw", "hostE", "12003"},
       [&] { Answer(REQUEST_LOGON, RESULT_OK, LogonReply(false)); },
       TAdminLogonResult::Refused,
       {REQUEST_LOGON, REQUEST_LOGOFF},
       {"clerk does not have the necessary Administration rights to login to the server."},
       std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Removing the file and loading again makes every row a first start; otherwise the connection
    // saved by an earlier row would turn up in Shown.
    std::filesystem::remove(settings_->FileName());
    client_->LoadConnectionSettings();
    ClearSent();
    answers_.clear();
    c.Script();
    TFakeLogin prompts;
    prompts.Typed = c.Typed;
    TAdminLogon logon(*client_, prompts);
    int raised = 0;
    TAdminLogonResult result = TAdminLogonResult::Cancelled;
    try {
      result = logon.Run();
    } catch (const ERVServerError& e) {
      raised = e.ResultCode;
    }
    // A first start shows no user, no host and the default port.
    EXPECT_EQ(prompts.Shown.UserName, "");
    EXPECT_EQ(prompts.Shown.HostName, "");
    EXPECT_EQ(prompts.Shown.HostPort, "11000");
    EXPECT_EQ(raised, c.Raised);
    // A refusal reaches the program's error report as the port raised it.
    if (!c.Raised) {
      EXPECT_EQ(result, c.Result);
    }
    EXPECT_EQ(Codes(), c.Sent);
    EXPECT_EQ(prompts.Errors, c.Errors);
    // A connection is saved only by a log-on that went through, not by one that failed, was
    // refused or raised.
    EXPECT_EQ(std::filesystem::exists(settings_->FileName()), c.Saved.has_value());
    if (c.Saved) {
      EXPECT_EQ(settings_->LoadConnection(), *c.Saved);
    }
    // The port takes the typed number even when the log-on fails, as with 12000 for hostB.
    EXPECT_EQ(client_->Port().Port, PortFromText(c.Typed.HostPort));
    // Ends a session left by this row; the next row's ClearSent keeps this request out of its
    // codes.
    AdminLogOff(*client_);
  }
}

TEST_F(AdminLogonTest, CancelSendsNothingAndThePasswordIsOfferedAgain) {
  Answer(REQUEST_LOGON, RESULT_OK, LogonReply(true));
  TFakeLogin prompts;
  prompts.Typed = {"boss", "secret", "h", "1"};
  TAdminLogon logon(*client_, prompts);
  ASSERT_EQ(logon.Run(), TAdminLogonResult::LoggedOn);
  // The second run uses the same client, whose fields from the first are offered again, password
  // included.
  prompts.Press = false;
  EXPECT_EQ(logon.Run(), TAdminLogonResult::Cancelled);
  EXPECT_EQ(prompts.Shown.Password, "secret");
  EXPECT_EQ(prompts.Shown.UserName, "boss");
  EXPECT_EQ(Codes(), std::vector<std::uint16_t>{REQUEST_LOGON});
  // grep -c prints 0 only for a file it can read, so this shows both that the connection was saved
  // and that the password is not in it.
  EXPECT_EQ(test::RunCommand("grep -c secret " + test::ShellQuote(settings_->FileName())).output, "0\n");
}

TEST_F(AdminLogonTest, ALockedRequestIsSentOnceMore50msLater) {
  test::TLoopbackServer server;
  TRVClientPort& port = client_->Port();
  // This test leaves the linked engine and goes through a real socket to the loopback server.
  port.SetIsRemote(true);
  port.Host = "127.0.0.1";
  port.Port = server.Port();
  test::TTestClock clock;
  // The clock records the waits the port asks for, which lets the test check their length and
  // number.
  port.RetryClock = &clock;
  Answer(REQUEST_GETSYSTEMINFO, ERROR_USER_LOCKED, Packed("Database locked by ann"));
  std::vector<std::string> lines;
  // The lock outlasts the retry, so the call ends in an exception after two requests with one wait
  // between them.
  try {
    port.GetSystemInfo(lines, 0);
    ADD_FAILURE() << "no failure";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_USER_LOCKED);
  }
  EXPECT_EQ(Codes(), (std::vector<std::uint16_t>{REQUEST_GETSYSTEMINFO, REQUEST_GETSYSTEMINFO}));
  EXPECT_EQ(clock.Sleeps(), std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(50)});

  // A lock that has gone by the retry: the request succeeds, and the end
  // of the lock (retry number -1) changes nothing.
  ClearSent();
  int calls = 0;
  // The first call is answered as suspended and the second with a line, so this code must be
  // retried just like the locked one. The int{} on both returns gives the lambda a single return
  // type.
  manager_->SetHandler(REQUEST_GETSYSTEMINFO, [&](const TRVUserID&, TStream&, TStream& reply) {
    std::lock_guard guard(mutex_);
    sent_.push_back({REQUEST_GETSYSTEMINFO, "", ""});
    if (++calls == 1) return int{ERROR_SYSTEM_SUSPENDED};
    reply.WriteBytes(Reply(TLinesReply{.Lines = {"ok"}}));
    return int{RESULT_OK};
  });
  lines.clear();
  EXPECT_EQ(port.GetSystemInfo(lines, 0), RESULT_OK);
  EXPECT_EQ(lines, std::vector<std::string>{"ok"});
  // The clock was not reset: one wait is from the failed call above and one from this call.
  EXPECT_EQ(clock.Sleeps().size(), 2u);
  port.Disconnect();
}

TEST_F(AdminLogonTest, TheApplicationTypeDecidesTheMasterEditCheck) {
  TAdminPageRegistry pages;
  TfmMain window(*settings_, pages);
  // Stopped so that no log-on starts by itself; every one here comes from the explicit call in the
  // loop.
  window.StartTimer()->stop();
  test::TRecordingPrompts prompts;
  window.Prompts = &prompts;
  window.AttachClient(*client_);
  Answer(REQUEST_LOGON, RESULT_OK, LogonReply(true));
  Answer(REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, RESULT_LIST_UPTODATE);
  Answer(REQUEST_TASKS_GETAVAILABLE, RESULT_OK, Reply(TTasksGetAvailableReply{.Names = {"Backup"}}));
  struct TCase {
    int Result;
    std::string Type;
    bool Shown;
  };
  // A failed type request must still leave the user logged on, with the check turned off as for
  // the second type.
  for (const TCase& c : std::vector<TCase>{{RESULT_OK, "brenwick", true},
                                           {RESULT_OK, "RVEnterprise", false},
                                           {ERROR_GENERICERROR, "", false}}) {
    Answer(REQUEST_SERVER_APPTYPE, c.Result, c.Result == RESULT_OK ? Reply(TTextReply{.Text = c.Type}) : "");
    // Queued before the call because LogontoServer waits in the login dialog; the timer fires from
    // the event loop running there, fills the fields and presses OK.
    QTimer::singleShot(0, &window, [&] {
      window.LoginDialog().SetFields({"boss", "pw", "h", "1"});
      window.LoginDialog().OkButton()->click();
    });
    window.LogontoServer();
    ASSERT_TRUE(window.LoggedOn());
    EXPECT_EQ(window.ServerTraits().AllowMasterEdit, c.Shown) << c.Type;
    // Logging off makes the next row log on anew and ask for the application type again.
    window.LogOff();
  }
}

}  // namespace
}  // namespace rv
