/*
 * Runs the alternate-defaults dialog against a test engine server and against a scripted reply.
 * The server tests place defaults files, log a port on and call Execute, which is expected to give
 * 2 after OK, 1 after Cancel and 0 when nobody can be offered. Execute waits while the dialog is
 * open, so the clicks are queued with a zero timer beforehand.
 */
#include "output/output_widgets/SelectAltDefaultsDlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/tests/ClientPortFixture.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/protocol/ServerError.h"

namespace rv {
namespace {

// The server holds defaults files of boss (the caller, an administrator,
// who sees full names), clerk, ann (no full name), off (disabled) and ghost
// (no such user).
void PlaceUsersAndDefaults(const std::string& serverSystem) {
  // The paths are built by plain appending, so serverSystem has to end in a separator.
  const std::string usersFile = serverSystem + "../Admin/RVUsers.bin";
  TRVUserDefList defs;
  // Loading first keeps the users already in the file; clerk must be among them, since the code
  // below changes that entry.
  defs.LoadFromFile(usersFile);
  defs.AddUser("ann", "pw3");
  defs.AddUser("off", "pw4");
  defs.FindName("off")->Enabled = false;
  // The blanks around the name must be gone when the dialog shows it: the test expects "Carl
  // Clerk".
  defs.FindName("clerk")->FullName = " Carl Clerk ";
  defs.SaveToFile(usersFile);
  for (const char* user : {"ann", "clerk", "boss", "off", "ghost"})
    test::WriteFileIn(serverSystem + "Preferences/" + user + "_defaults.ini", "[Defaults]\r\n");
}

class SelectAltDefaultsDlgTest : public ::testing::Test, public test::TAppFirst {
protected:
  TdlgSelectAltDefaults dialog_;
};

TEST_F(SelectAltDefaultsDlgTest, OffersTheEnabledOtherUsersSorted) {
  test::TEngineServer server(PlaceUsersAndDefaults);
  auto port = server.LoggedOnPort("boss", "pw2");
  QTimer::singleShot(0, [this] {
    // Of the five files, boss belongs to the caller, off is disabled and ghost is no user, which
    // leaves ann and clerk.
    ASSERT_EQ(dialog_.sgUsers->rowCount(), 2);
    EXPECT_EQ(dialog_.sgUsers->item(0, 0)->text(), "ann");
    EXPECT_EQ(dialog_.sgUsers->item(0, 1)->text(), "");
    EXPECT_EQ(dialog_.sgUsers->item(1, 0)->text(), "clerk");
    EXPECT_EQ(dialog_.sgUsers->item(1, 1)->text(), "Carl Clerk");
    test::SaveScreenshot(dialog_, "select-alternate-defaults");
    dialog_.btnOK->click();  // the first row is selected
  });
  EXPECT_EQ(dialog_.Execute(*port), 2);
  EXPECT_EQ(dialog_.SelectedUser, "ann");
  EXPECT_EQ(dialog_.SelectedFullName, "ann") << "no full name: the user name";

  QTimer::singleShot(0, [this] {
    dialog_.sgUsers->selectRow(1);
    dialog_.btnOK->click();
  });
  EXPECT_EQ(dialog_.Execute(*port), 2);
  EXPECT_EQ(dialog_.SelectedFullName, "Carl Clerk");

  QTimer::singleShot(0, [this] { dialog_.btnCancel->click(); });
  EXPECT_EQ(dialog_.Execute(*port), 1);
  // The call before this one chose Carl Clerk, so the empty name shows that Cancel does not keep
  // an earlier choice.
  EXPECT_EQ(dialog_.SelectedUser, "");
}

TEST_F(SelectAltDefaultsDlgTest, NoCandidateGivesZeroWithoutAWindow) {
  test::TEngineServer server([](const std::string& system) {
    test::WriteFileIn(system + "Preferences/clerk_defaults.ini", "");
    test::WriteFileIn(system + "Preferences/ghost_defaults.ini", "");
  });
  auto port = server.LoggedOnPort("clerk", "pw1");
  bool shown = false;
  QTimer::singleShot(0, [&shown] {
    shown = QApplication::activeModalWidget() != nullptr;
    if (shown) QApplication::activeModalWidget()->close();
  });
  EXPECT_EQ(dialog_.Execute(*port), 0);
  // If Execute opened no window, the timer is still pending. Running it here lets it look for a
  // window while shown, which it captures by reference, still exists.
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST_F(SelectAltDefaultsDlgTest, AnErrorReplyRaises) {
  test::TEngineServer server(PlaceUsersAndDefaults);
  auto port = server.LoggedOnPort("ann", "pw3");
  EXPECT_THROW(
      {
        try {
          port->Host = "";
          // A port that lost its session: the server refuses the request.
          port->Logoff();
          dialog_.Execute(*port);
        } catch (const ERVServerError& e) {
          // The handler checks the code and then rethrows, because EXPECT_THROW has to see the
          // exception as well.
          EXPECT_NE(e.ResultCode, RESULT_OK);
          throw;
        }
      },
      ERVServerError);
}

// A reply that is no error but no list either must not read as "no users".
class SelectAltDefaultsScripted : public test::ScriptedPortFixture, public test::TAppFirst {};

TEST_F(SelectAltDefaultsScripted, AResultOtherThanOkRaises) {
  TdlgSelectAltDefaults dialog;
  Answer(REQUEST_RETRIEVEFILELIST, RESULT_NOT_IMPLEMENTED);
  EXPECT_THROW(dialog.Execute(port_), ERVServerError);
}

}  // namespace
}  // namespace rv
