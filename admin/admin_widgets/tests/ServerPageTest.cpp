// The server and log pages offscreen over a scripted port: the grid, tree
// and memo as the page lays them out, the grid's pop-up menu, the hidden
// port and history commands, a stopped engine, and a log's day blocks in
// bold without any mark-up read from its lines.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "admin/admin_core/tests/ScriptedAdminPort.h"
#include "admin/admin_widgets/LogPage.h"
#include "admin/admin_widgets/ServerPage.h"
#include "admin/admin_widgets/tests/PageWindowFixture.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/protocol/CommonBodies.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/protocol/TaskBodies.h"
#include "testsupport/TestClock.h"

namespace rv {
namespace {

// Runs the pages against a scripted port that gives a prepared body or result code for each
// request and records what was sent. A test sets the answers first, works the page through its
// buttons, menu actions or methods, and then checks both the display and the exact requests.
// Setting an answer again replaces the earlier one, which is how a test moves the server from
// running to stopped and back. Sent keeps growing until it is cleared, so tests clear it before
// the step they want to measure. Time comes from a test clock, so nothing has to wait.
const char* const kTwoUsers =
    "<RVSysInfo><Users>"
    "<User><Name>ANN</Name><IPAddress>10.0.0.2</IPAddress><InstanceID>a-1</InstanceID><CurrentDB>Demo</CurrentDB>"
    "<CurrentRetailForm>Retail.rvx</CurrentRetailForm><LastAccess>45269.5</LastAccess></User>"
    "<User><Name>BOB</Name><IPAddress>10.0.0.3</IPAddress><InstanceID>b-1</InstanceID><CurrentDB>Demo</CurrentDB>"
    "</User></Users><Databases><Database Name=\"Demo\"/></Databases><Forms/></RVSysInfo>";

// page_ is declared last because it is given the window, the prompts and the clock; it is
// therefore destroyed before them.
class ServerPageTest : public ::testing::Test, public test::TAppFirst {
protected:
  // These are the three answers that opening the page needs: port, version and system information.
  // Tests that want a failing server override them later.
  void SetUp() override {
    script_.AnswerBody(REQUEST_GET_SERVERPORT, TGetServerPortReply{.Port = 11000});
    script_.AnswerBody(REQUEST_GETVERSION, TGetVersionReply{.Text = "5.1.0.7"});
    script_.AnswerBody(REQUEST_GETSYSTEMINFO, TLinesReply{.Lines = {kTwoUsers}});
    page_.Prompts = &prompts_;
    page_.Clock = &clock_;
    page_.resize(520, 420);
  }
  std::string Cell(int row, int column) const {
    const QTableWidgetItem* item = page_.UsersGrid()->item(row, column);
    return item ? item->text().toStdString() : std::string("<none>");
  }
  // Counts requests with this code since Sent was last cleared; each comparison adds 0 or 1.
  int Sent(std::uint16_t code) const {
    int count = 0;
    for (std::uint16_t sent : script_.Codes()) count += sent == code;
    return count;
  }

  test::TScriptedAdminPort script_;
  test::TPageWindow window_{script_.Port};
  test::TPagePrompts prompts_;
  test::TTestClock clock_;
  TServerPage page_{window_};
};

TEST_F(ServerPageTest, ThePageShowsPortVersionUsersAndWhatIsInUse) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  page_.show();
  EXPECT_EQ(page_.PortLabel()->text().toStdString(), "Server Port: 11000");
  EXPECT_EQ(page_.TitleBar()->Caption(), "Server Information: 5.1.0.7");
  QTableWidget& grid = *page_.UsersGrid();
  // Two users and the heading row, which is an ordinary row of the grid.
  ASSERT_EQ(grid.rowCount(), 3);
  EXPECT_EQ(Cell(0, 0), "User");
  EXPECT_EQ(Cell(0, 5), "Last Access");
  EXPECT_EQ(Cell(1, 0), "ANN");
  EXPECT_EQ(Cell(1, 2), "a-1");
  // The reply's 45269.5 counts days from 30 December 1899: 45269 is 9 December 2023 and the half
  // is noon. BOB's entry has no LastAccess, so his cell stays empty.
  EXPECT_EQ(Cell(1, 5), "Dec 9, 2023 12:00:00");
  EXPECT_EQ(Cell(2, 1), "10.0.0.3");
  EXPECT_EQ(Cell(2, 5), "");
  ASSERT_EQ(page_.InfoTree()->topLevelItemCount(), 2);
  EXPECT_EQ(page_.InfoTree()->topLevelItem(0)->text(0).toStdString(), "1 Databases in use");
  // The reply's Forms element is empty, yet its node is still listed, with a count of 0.
  EXPECT_EQ(page_.InfoTree()->topLevelItem(1)->text(0).toStdString(), "0 Quotesheets in use");

  const int widths[] = {64, 85, 67, 68, 126, 64};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid.columnWidth(c), widths[c]) << c;
  EXPECT_EQ(grid.rowHeight(1), 16);
  EXPECT_EQ(page_.InfoTree()->height(), 80);
  EXPECT_EQ(page_.Memo()->font().family().toStdString(), "Courier New");
  EXPECT_EQ(page_.Memo()->font().pixelSize(), 13);
  EXPECT_EQ(page_.Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
  // Two widths show that the buttons keep to their own edges: Refresh stays 10 pixels from the
  // left and Stop 10 from the right as the page grows.
  for (const int width : {520, 700}) {
    page_.resize(width, 420);
    // Lets the layout apply the new size before the positions are read.
    QApplication::processEvents();
    QWidget& panel = *page_.StopButton()->parentWidget();
    EXPECT_EQ(page_.RefreshButton()->x(), 10) << width;
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a panel 520
    // wide, a button ending at pixel 509 leaves 520 - 509 - 1 = 10.
    EXPECT_EQ(panel.width() - page_.StopButton()->geometry().right() - 1, 10) << width;
  }
  page_.resize(520, 420);
  test::SaveScreenshot(page_, "admin_server_page_running");
}

TEST_F(ServerPageTest, TheGridsPopupOpensOnlyOverARowAndDisconnectsThatRow) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  page_.show();
  QTableWidget& grid = *page_.UsersGrid();
  const int heading = grid.rowViewportPosition(0) + 2;
  const int second = grid.rowViewportPosition(2) + 2;
  // Four pixels under the last row, where the grid is empty and no pop-up may open.
  const int below = grid.rowViewportPosition(2) + grid.rowHeight(2) + 4;
  EXPECT_EQ(page_.UsersPopupAt({300, heading}), page_.UsersPopup());
  EXPECT_EQ(page_.UsersPopupAt({5, below}), nullptr);
  // This call comes last on purpose: the row it hits, BOB's, is the one that DisconnectUser then
  // asks about.
  EXPECT_EQ(page_.UsersPopupAt({400, second}), page_.UsersPopup());
  // Drops the requests made by Open, so that Sent[0] is the disconnection.
  script_.Sent.clear();
  page_.DisconnectUser();
  EXPECT_EQ(prompts_.Messages.back(), "Are you sure you want to disconnect \"BOB (10.0.0.3)\"?");
  ASSERT_FALSE(script_.Sent.empty());
  EXPECT_EQ(script_.Sent[0].Code, REQUEST_ADMIN_DISCONNECT_USER);
  // The request names the connection by its instance, as one user may be logged on more than once.
  EXPECT_NE(script_.Sent[0].Body.find("b-1"), std::string::npos);
  EXPECT_EQ(Sent(REQUEST_GETSYSTEMINFO), 1);  // the page was filled again

  // The engine refuses to disconnect one's own connection; the refusal is
  // shown, and a declined question sends nothing.
  script_.Answer(REQUEST_ADMIN_DISCONNECT_USER, ERROR_CANNOT_DISCONNECT_SELF);
  // One row height below the point in the heading, which picks the first user's row.
  page_.UsersPopupAt({5, heading + 16});
  page_.DisconnectUser();
  ASSERT_EQ(prompts_.Errors.size(), 1u);
  EXPECT_NE(prompts_.Errors[0].find("3048"), std::string::npos) << prompts_.Errors[0];
  script_.Sent.clear();
  // The row picked above still counts, so it is the cancelled question alone that keeps the
  // request from being sent.
  prompts_.Answer = mrCancel;
  page_.DisconnectUser();
  EXPECT_EQ(Sent(REQUEST_ADMIN_DISCONNECT_USER), 0);

  // Back to an answer that agrees, so that the next question goes through.
  prompts_.Answer = 0;
  window_.Action(TAdminAction::RemoveOrphanedUsers)->trigger();
  EXPECT_EQ(prompts_.Messages.back(), "Are you sure you want to delete orphaned users?");
  EXPECT_EQ(Sent(REQUEST_ADMIN_DISCONNECT_ORPHANS), 1);
  // Called directly, the method sends the same request as the menu action; Sent was not cleared in
  // between, so the count goes from 1 to 2.
  page_.ClearOldUsers();
  EXPECT_EQ(Sent(REQUEST_ADMIN_DISCONNECT_ORPHANS), 2);
}

TEST_F(ServerPageTest, ThePortCommandSendsOnlyANewPortAndShowsTheRefusal) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  // The callback below captures this by reference, so changing it later changes what the next port
  // question returns.
  std::int32_t typed = 11000;
  page_.AskServerPort = [&](std::int32_t current) {
    EXPECT_EQ(current, 11000);
    return std::optional<std::int32_t>(typed);
  };
  script_.Sent.clear();
  // The port typed equals the current one, so nothing is asked and nothing is sent.
  window_.Action(TAdminAction::ChangeServerPort)->trigger();
  EXPECT_TRUE(script_.Sent.empty());
  EXPECT_TRUE(prompts_.Messages.empty());

  script_.Answer(REQUEST_CHANGE_SERVERPORT, ERROR_INVALIDREQUEST);
  typed = 12000;
  window_.Action(TAdminAction::ChangeServerPort)->trigger();
  ASSERT_EQ(prompts_.Messages.size(), 1u);
  // The whole list is compared: after the refusal the page must not send anything more.
  EXPECT_EQ(script_.Codes(), std::vector<std::uint16_t>{REQUEST_CHANGE_SERVERPORT});
  ASSERT_EQ(prompts_.Errors.size(), 1u);
  EXPECT_NE(prompts_.Errors[0].find("3004"), std::string::npos) << prompts_.Errors[0];
}

TEST_F(ServerPageTest, TrackHistoryFollowsTheServerEachTimeTheActionsMenuOpens) {
  QAction& track = *window_.Action(TAdminAction::TrackHistory);
  QMenu& actions = *window_.Menu(TAdminMenu::Actions);
  script_.AnswerBody(REQUEST_GET_SERVER_VAR, TGetServerVarReply{.Value = "-1"});
  // Emitted by hand, since the menu is not really opened. The page reads the variable at this
  // signal, where "-1" stands for on and "0" for off.
  emit actions.aboutToShow();
  EXPECT_TRUE(track.isChecked());
  track.trigger();
  EXPECT_FALSE(track.isChecked());
  script_.AnswerBody(REQUEST_GET_SERVER_VAR, TGetServerVarReply{.Value = "0"});
  emit actions.aboutToShow();
  EXPECT_FALSE(track.isChecked());
  track.trigger();
  std::vector<std::string> written;
  // Keeps the last two characters of each body, enough for "-1". For "0" the first of the two
  // belongs to whatever precedes the value, so only the last is compared.
  for (const test::TScriptedRequest& sent : script_.Sent)
    if (sent.Code == REQUEST_SET_SERVER_VAR) written.push_back(sent.Body.substr(sent.Body.size() - 2));
  // Each value is the body's last field: "0" after "-1" was read, then "-1".
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].back(), '0');
  EXPECT_EQ(written[1], "-1");
  script_.Answer(REQUEST_GET_SERVER_VAR, ERROR_INVALIDREQUEST);
  // The trigger before had checked the item, so finding it unchecked shows that a failed read
  // clears it.
  emit actions.aboutToShow();
  EXPECT_FALSE(track.isChecked());
}

TEST_F(ServerPageTest, StopShowsAStoppedEngineAndKeepsTheConnectionAlive) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  page_.show();
  bool pollStopped = false;
  window_.OnTaskPolling = [&](bool on) { pollStopped = !on; };
  // Set before the click, because the page asks for version and system information again once the
  // engine has stopped, and must take this refusal as the stopped state.
  script_.Answer(REQUEST_GETVERSION, ERROR_SYSTEM_SUSPENDED);
  script_.Answer(REQUEST_GETSYSTEMINFO, ERROR_SYSTEM_SUSPENDED);
  page_.StopButton()->click();
  EXPECT_TRUE(pollStopped);
  EXPECT_EQ(prompts_.Messages.at(0), kStopQuestion);
  EXPECT_EQ(page_.StopButton()->text().toStdString(), "Start");
  EXPECT_EQ(page_.Memo()->toPlainText().toStdString(), "Server is stopped.");
  EXPECT_TRUE(page_.KeepAliveTimer()->isActive());
  ASSERT_NE(page_.KeepAlive(), nullptr);
  EXPECT_TRUE(page_.KeepAlive()->Stopped());
  test::SaveScreenshot(page_, "admin_server_page_stopped");

  script_.Sent.clear();
  // Moves the test clock past a minute without waiting, and the tick is then called directly. One
  // port request is the sign of life that keeps the connection open.
  clock_.SleepFor(std::chrono::seconds(61));
  page_.TickKeepAlive();
  EXPECT_EQ(Sent(REQUEST_GET_SERVERPORT), 1);

  // The good answers must be back before Start is clicked, or the refill after it would again find
  // a suspended system.
  script_.AnswerBody(REQUEST_GETVERSION, TGetVersionReply{.Text = "5.1.0.7"});
  script_.AnswerBody(REQUEST_GETSYSTEMINFO, TLinesReply{.Lines = {kTwoUsers}});
  page_.StopButton()->click();
  EXPECT_EQ(Sent(REQUEST_START_RVSYSTEM), 1);
  EXPECT_EQ(page_.StopButton()->text().toStdString(), "Stop");
  EXPECT_FALSE(page_.KeepAliveTimer()->isActive());
  EXPECT_EQ(page_.Memo()->toPlainText().toStdString(), "");
}

TEST_F(ServerPageTest, TheFileListingIsRewrittenLineByLine) {
  script_.AnswerBody(REQUEST_RETRIEVE_SYSTEMVERSIONLIST,
                     TLinesReply{.Lines = {"libRVSystem(0001000200030004).so", "notes.txt"}});
  page_.GetFileListing();
  EXPECT_EQ(page_.Memo()->toPlainText().toStdString(), "libRVSystem.so ............ 1.2.3.4\nnotes.txt");
}

// Reuses the scripted port and window of the server page's fixture. As a member of the derived
// class, log_ is destroyed before the window it was given.
class LogPageTest : public ServerPageTest {
protected:
  TLogPage log_{window_};
};

TEST_F(LogPageTest, ALogShowsDayBlocksInBoldAndNoMarkup) {
  script_.AnswerBody(REQUEST_TASKS_GETLOG,
                     TTasksGetLogReply{.Log = "20231208 10:00:00:000 <b>Started</b> <a href=\"x\">link</a>\r\n"
                                              "20231209 10:00:00:000 Second day\r\n"});
  log_.Prompts = &prompts_;
  log_.resize(520, 300);
  log_.Open({TAdminPage::Log, "Server Log", "", true});
  log_.show();
  EXPECT_EQ(log_.TitleBar()->Caption(), "Server Log: Server Log");
  const QString text = log_.LogEdit()->toPlainText();
  // The tags must appear as typed, which shows that the lines are inserted as plain text. The
  // blank line marks the change of day.
  EXPECT_EQ(text.toStdString(),
            "20231208 10:00:00:000 <b>Started</b> <a href=\"x\">link</a>\n\n20231209 10:00:00:000 Second day");
  EXPECT_TRUE(log_.LogEdit()->document()->allFormats().size() > 0);
  QTextCursor cursor(log_.LogEdit()->document());
  // The message starts at position 22, after a 21-character stamp and a space. charFormat() looks
  // at the character before the cursor, so the cursor is moved on to 23 to read it.
  cursor.setPosition(22);
  cursor.setPosition(23, QTextCursor::KeepAnchor);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
  // Without KeepAnchor the selection collapses, and the format read is that of the stamp's last
  // digit, which must not be bold.
  cursor.setPosition(21);
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(cursor.charFormat().isAnchor());
  EXPECT_TRUE(window_.Action(TAdminAction::LogRefresh)->isEnabled());

  // The pop-up holds the Log menu's own items.
  QMenu* popup = log_.BuildPopup();
  ASSERT_EQ(popup->actions().size(), 4);
  // Comparing pointers shows that the pop-up shares the menu's own action objects, so enabling or
  // disabling one there holds for both.
  EXPECT_EQ(popup->actions()[0], window_.Action(TAdminAction::LogPrint));
  EXPECT_EQ(popup->actions()[3]->shortcut(), QKeySequence(Qt::Key_F5));
  test::SaveScreenshot(log_, "admin_log_page");

  // The log actions are usable only while a log page is open, so leaving it has to disable them.
  log_.Leave();
  EXPECT_FALSE(window_.Action(TAdminAction::LogClear)->isEnabled());
}

}  // namespace
}  // namespace rv
