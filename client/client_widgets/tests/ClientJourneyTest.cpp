// The client's journey against the real server: the main window on a
// session of each communication mode, a log-on as a fixture user, the demo
// database opened, and the window closed.  The log the window saves on
// closing arrives byte for byte where the road leads: the server's
// Admin/UserEventLogs/ when the requests went over the socket, the client's
// own install when they went into the linked engine.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/tests/ClientJourney.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Errors a test did not expect fail it instead of waiting for a click.
class TFailingPrompts : public TDialogPrompts {
public:
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

class ClientJourneyTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::App();
    journey_ = new test::TClientJourney({"pat0:pw0", "pat1:pw1", "pat2:pw2", "pat3:pw3", "pat4:pw4"});
    ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  }
  static void TearDownTestSuite() {
    FreeRVPrefs();
    delete journey_;
  }
  static test::TClientJourney* journey_;
};
test::TClientJourney* ClientJourneyTest::journey_ = nullptr;

TEST_F(ClientJourneyTest, EachModeCarriesTheSessionOnItsRoad) {
  struct TCase {
    const char* User;
    TRVCommunicationMode Mode;
    bool ServerUp;  // the preferences name the running server
    bool Remote;    // the road taken
  } cases[] = {
      {"pat0", cmRemote, true, true},
      {"pat1", cmStandAlone, true, false},
      {"pat2", cmBoth, true, true},
      {"pat3", cmBoth, false, false},
  };
  TFailingPrompts prompts;
  TRVPrefs& prefs = *RVPrefs();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.User);
    prefs.ClientPrefs.CommunicationMode = c.Mode;
    prefs.ClientPrefs.HostName = "127.0.0.1";
    // A port where nothing listens stands for a server that is away.
    prefs.ClientPrefs.HostPort = c.ServerUp ? journey_->Port() : 1;
    TClientSession session(prefs);
    TClientMainWindow window(session, prompts);
    session.Open([&window](bool busy) { window.SetBusy(busy); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(session.Port.IsRemote(), c.Remote);
    EXPECT_EQ(session.Road(), c.Remote ? cmRemote : cmStandAlone);

    const std::string user = c.User;
    session.Port.SetUserName(user);
    bool administrator = true;
    ASSERT_EQ(session.Port.Logon("pw" + user.substr(3), administrator), RESULT_OK);
    EXPECT_FALSE(administrator);
    session.EventLog.UserName = user;
    session.EventLog.Load();
    session.EventLog.Add("***** BOOTED ***** Client Log In Success", lkProcess);
    EXPECT_EQ(session.Port.ChangeDatabase("Demo"), RESULT_OK);
    session.EventLog.Add("Load Database", lkProcess);
    EXPECT_EQ(session.Port.Connected(), c.Remote);
    window.close();

    const std::string local = journey_->ClientRoot() + "Admin/UserEventLogs/" + user + ".log";
    const std::string served = journey_->ServerRoot() + "Admin/UserEventLogs/" + user + ".log";
    ASSERT_TRUE(std::filesystem::exists(local));
    EXPECT_EQ(std::filesystem::exists(served), c.Remote);
    if (c.Remote) {
      EXPECT_EQ(test::RunCommand("cmp " + test::ShellQuote(local) + " " + test::ShellQuote(served)).exitCode, 0);
    }
    EXPECT_EQ(test::RunCommand("wc -l < " + test::ShellQuote(local)).output, "3\n");
    session.Port.Logoff();
  }
}

// The product list's order chosen in a first run travels with the user:
// the server's copy of the options file equals the local one, and a second
// run that has lost its local copy shows the same check marks.
TEST_F(ClientJourneyTest, TheOptionsFollowTheUserThroughTheServer) {
  TFailingPrompts prompts;
  TRVPrefs& prefs = *RVPrefs();
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey_->Port();
  const std::string local = prefs.Dirs.GetPreferencesDir() + "pat4_Options.ini";
  const std::string served = journey_->ServerRoot() + "System/Preferences/pat4_Options.ini";
  const auto run = [&](const std::function<void(TClientMainWindow&)>& work) {
    TClientSession session(prefs);
    TClientMainWindow window(session, prompts);
    session.Open();
    window.show();
    session.Port.SetUserName("pat4");
    bool administrator = false;
    ASSERT_EQ(session.Port.Logon("pw4", administrator), RESULT_OK);
    session.EventLog.UserName = "pat4";
    ASSERT_EQ(session.Port.ChangeDatabase("Demo"), RESULT_OK);
    window.LoadUserOptions();
    work(window);
    window.close();
    session.Port.Logoff();
  };
  run([](TClientMainWindow& window) {
    window.Actions().Action(TClientAction::ProductSortName)->trigger();
    window.Actions().Action(TClientAction::ProductGroupCategory)->trigger();
  });
  ASSERT_TRUE(std::filesystem::exists(served));
  EXPECT_EQ(test::RunCommand("cmp " + test::ShellQuote(local) + " " + test::ShellQuote(served)).exitCode, 0);

  std::filesystem::remove(local);
  run([](TClientMainWindow& window) {
    EXPECT_TRUE(window.Actions().Action(TClientAction::ProductSortName)->isChecked());
    EXPECT_TRUE(window.Actions().Action(TClientAction::ProductGroupCategory)->isChecked());
    EXPECT_TRUE(window.Actions().Action(TClientAction::ProductArrangeNone)->isChecked());
  });
  EXPECT_TRUE(std::filesystem::exists(local)) << "fetched from the server";
}

}  // namespace
}  // namespace rv
