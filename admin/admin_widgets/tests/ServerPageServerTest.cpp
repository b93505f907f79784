// The server and log pages against the real server program on a root of
// its own, logged on as an administrator, with two client sessions in the
// "Demo" database: the users grid and a disconnection, Stop and Start
// with what the server's log records of them, a stopped engine's
// connection outliving the server's silence limit, and the "Server Log"
// page's day blocks, print-out and clearing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <filesystem>
#include <regex>

#include "admin/admin_core/AdminClient.h"
#include "core/codes/RequestCodes.h"
#include "admin/admin_widgets/LogPage.h"
#include "admin/admin_widgets/ServerPage.h"
#include "admin/admin_widgets/tests/PageWindowFixture.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Builds a complete server root in a temporary folder, starts the server program on it and
// connects three ports, so that the pages are tested over real connections. The tests press the
// pages' own buttons and actions, then confirm the effect a second way: in the server's log file,
// through another session or by a request on the affected port. Users and log must be on disk
// before the server starts, and the ports logged on before a page is opened. The seeded log has
// two lines on its first day, which lets the tests tell a break between days from a break between
// lines.
const char* const kSeededLog =
    "20231208 09:00:00:000 Seeded first day\r\n"
    "20231208 17:30:00:000 Seeded first day again\r\n"
    "20231209 09:00:00:000 Seeded second day\r\n"
    "20231210 09:00:00:000 Seeded third day\r\n";

// Member order matters, as destruction runs backwards: the page goes first, then the window that
// refers to boss_, the connections, the server process and last the folder it runs in.
class ServerPageServerTest : public ::testing::Test, public test::TAppFirst {
protected:
  void SetUp() override {
    fs::create_directories(temp_ / "root/Admin/Server Logs");
    WriteFileAtomic(temp_ / "root/Admin/Server Logs/Server.log", kSeededLog);
    TRVUserDefList users;
    for (const char* name : {"boss", "ann", "bob"}) users.AddUser(name, "pw");
    // The flag has to be set before SaveToFile, because the server learns of the users from that
    // file alone.
    users.FindName("boss")->Administrator = true;
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    ConfigureAdminPort(boss_);
    LogOn(boss_, "boss", "boss-1");
    for (auto [port, name] : {std::pair{&ann_, "ann"}, std::pair{&bob_, "bob"}}) {
      // The instance name, such as "ann-1", comes back in the grid's third column and tells one
      // session of a user from another.
      LogOn(*port, name, std::string(name) + "-1");
      // Choosing a database here is what gives the grid's database column something to show for
      // ann and bob.
      ASSERT_EQ(port->ChangeDatabase("Demo"), RESULT_OK) << name;
    }
    // Prompts go to this recorder instead of opening message boxes, which would block the test.
    page_.Prompts = &prompts_;
    page_.resize(560, 420);
  }

  // Port, user name and instance must be set before Logon uses them. The password is the one SetUp
  // gave to all three users. ASSERT_EQ needs a function that returns void.
  void LogOn(TRVClientPort& port, const std::string& user, const std::string& instance) {
    port.Port = server_->Port();
    port.SetUserName(user);
    port.InstanceID = instance;
    bool administrator = false;
    ASSERT_EQ(port.Logon("pw", administrator), RESULT_OK) << user;
  }

  // Starts at row 1 because row 0 holds the headings. The grid shows user names in capitals, so
  // "ann" has to be looked up as "ANN"; a missing user gives -1.
  int RowOf(const std::string& user) const {
    const QTableWidget& grid = *page_.UsersGrid();
    for (int row = 1; row < grid.rowCount(); ++row)
      if (grid.item(row, 0) && grid.item(row, 0)->text().toStdString() == user) return row;
    return -1;
  }
  // item() is null outside the grid, so callers first assert that RowOf found a row.
  std::string Cell(int row, int column) const { return page_.UsersGrid()->item(row, column)->text().toStdString(); }
  // Reads the file anew at each call, so it includes what the server has written since the last
  // one.
  std::string ServerLog() const { return ReadWholeFile(temp_ / "root/Admin/Server Logs/Server.log"); }

  test::TempFolder temp_{"rv_serverpage_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort boss_, ann_, bob_;
  test::TPageWindow window_{boss_};
  test::TPagePrompts prompts_;
  TServerPage page_{window_};
};

TEST_F(ServerPageServerTest, TheGridListsTheSessionsAndDisconnectsOne) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  page_.show();
  const int ann = RowOf("ANN"), bob = RowOf("BOB");
  ASSERT_GT(ann, 0);
  ASSERT_GT(bob, 0);
  EXPECT_EQ(Cell(ann, 1), "127.0.0.1");
  EXPECT_EQ(Cell(ann, 2), "ann-1");
  EXPECT_EQ(Cell(bob, 2), "bob-1");
  EXPECT_EQ(Cell(bob, 3), "Demo");
  EXPECT_FALSE(Cell(bob, 5).empty());
  EXPECT_EQ(page_.PortLabel()->text().toStdString(), "Server Port: " + std::to_string(server_->Port()));

  QTableWidget& grid = *page_.UsersGrid();
  // Asking for the pop-up at a point also picks the row that DisconnectUser acts on. The 3 pixels
  // put the point inside bob's row.
  ASSERT_NE(page_.UsersPopupAt({10, grid.rowViewportPosition(bob) + 3}), nullptr);
  page_.DisconnectUser();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(prompts_.Errors.empty()) << prompts_.Errors.front();
  EXPECT_EQ(RowOf("BOB"), -1);
  try {
    std::string value;
    // Asks over bob's own port: the server must answer with an error, which arrives as an
    // exception. Returning normally would mean that the session is still alive.
    bob_.GetServerVar("ServerPrefs.TrackHistory", value);
    ADD_FAILURE() << "the disconnected session was still served";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_USER_NOTLOGGEDON);
  }

  // Disconnecting one's own connection is refused, and the refusal shown.
  ASSERT_NE(page_.UsersPopupAt({10, grid.rowViewportPosition(RowOf("BOSS")) + 3}), nullptr);
  page_.DisconnectUser();
  ASSERT_EQ(prompts_.Errors.size(), 1u);
  // The message shown contains the number of the server's result code.
  EXPECT_NE(prompts_.Errors[0].find("3048"), std::string::npos) << prompts_.Errors[0];
}

TEST_F(ServerPageServerTest, StopAndStartReachTheEngineAndTheServersLog) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  page_.show();
  // One button serves both ways, and its text tells which comes next: "Stop" while the engine
  // runs, "Start" once it is stopped.
  page_.StopButton()->click();
  EXPECT_TRUE(prompts_.Errors.empty()) << prompts_.Errors.front();
  EXPECT_EQ(page_.StopButton()->text().toStdString(), "Start");
  EXPECT_EQ(page_.Memo()->toPlainText().toStdString(), "Server is stopped.");
  page_.StopButton()->click();
  EXPECT_TRUE(prompts_.Errors.empty()) << prompts_.Errors.front();
  EXPECT_EQ(page_.StopButton()->text().toStdString(), "Stop");
  EXPECT_EQ(page_.Memo()->toPlainText().toStdString(), "");
  // The grid is filled again after the start, over the connection that sent the stop.
  EXPECT_GT(RowOf("BOSS"), 0);

  const std::string log = ServerLog();
  std::size_t at = 0;
  // Each search begins where the previous word was found, so the four words must appear in this
  // order and not merely somewhere in the log.
  for (const char* step : {"Suspended", "Stopped", "Resumed", "Started"}) {
    const std::size_t found = log.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << " after " << at << " in\n" << log;
    at = found;
  }
}

TEST_F(ServerPageServerTest, AStoppedEnginesConnectionOutlivesTheServersSilenceLimitSlow) {
  page_.Open({TAdminPage::Server, "Server Info", "", true});
  page_.show();
  page_.StopButton()->click();
  ASSERT_EQ(page_.StopButton()->text().toStdString(), "Start");
  // Longer than the two minutes after which the server closes a silent
  // connection; the page's keep-alive runs on its timer meanwhile.
  QTest::qWait(130'000);
  // Start goes out over the same connection, so it would fail had the server closed it.
  page_.StopButton()->click();
  EXPECT_TRUE(prompts_.Errors.empty()) << prompts_.Errors.front();
  EXPECT_EQ(page_.StopButton()->text().toStdString(), "Stop");
  EXPECT_EQ(page_.Memo()->toPlainText().toStdString(), "");
  EXPECT_NE(ServerLog().find("System Started"), std::string::npos);
}

TEST_F(ServerPageServerTest, TheServerLogPageShowsDaysPrintsAndClears) {
  TLogPage log(window_);
  log.Prompts = &prompts_;
  log.resize(560, 300);
  log.Open({TAdminPage::Log, "Server Log", "", true});
  log.show();
  const std::vector<std::string>& lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.front(), "20231208 09:00:00:000 Seeded first day");
  std::size_t last = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("Seeded third day") != std::string::npos) last = i;
  // Three days need two blank lines between them, and the two lines of the first day none. If the
  // third day were missing, last would stay 0 and the count would be 0, failing the check.
  EXPECT_EQ(std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(last), std::string()), 2);
  QTextCursor cursor(log.LogEdit()->document());
  // The time stamp takes 21 characters and a space follows, so position 22 is the first letter of
  // the message. charFormat() describes the character before the cursor, hence the move on to 23.
  cursor.setPosition(22);
  cursor.setPosition(23, QTextCursor::KeepAnchor);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);

  const std::string pdf = temp_ / "log.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  log.AskPrinter = [&](QPrinter&) { return true; };
  log.PrintTo(printer);
  // Needs the pdftotext tool on the machine; the final dash sends the text to standard output.
  const auto text = test::RunCommand("pdftotext " + test::ShellQuote(pdf) + " -");
  ASSERT_EQ(text.exitCode, 0) << text.output;
  // (The print-out joins "fi" into one glyph.)
  EXPECT_NE(text.output.find("Seeded second day"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("Seeded third day"), std::string::npos) << text.output;
  const auto boxes = test::RunCommand("pdftotext -bbox " + test::ShellQuote(pdf) + " -");
  std::smatch word;
  const std::regex firstWord(R"re(<word xMin="([0-9.]+)")re");
  ASSERT_TRUE(std::regex_search(boxes.output, word, firstWord)) << boxes.output;
  // The -bbox output is in points, 72 to the inch, so the first word must start one inch from the
  // left edge, give or take 2 points.
  EXPECT_NEAR(std::stod(word[1].str()), 72.0, 2.0) << boxes.output.substr(0, 600);

  const std::string saved = temp_ / "saved.txt";
  log.AskSaveFile = [&] { return saved; };
  window_.Action(TAdminAction::LogSaveAs)->trigger();
  const std::string file = ReadWholeFile(saved);
  // 88 is the first day exactly: 38 and 44 characters, each with a two-character line end, make
  // 86, and the blank line adds 2.
  EXPECT_EQ(file.substr(0, 88),
            "20231208 09:00:00:000 Seeded first day\r\n20231208 17:30:00:000 Seeded first day again\r\n\r\n");

  window_.Action(TAdminAction::LogClear)->trigger();
  EXPECT_TRUE(prompts_.Errors.empty()) << prompts_.Errors.front();
  EXPECT_EQ(prompts_.Messages.back(),
            "This will clear the Server Log log file on the server.\r\n\r\nAre you sure you want to clear the log?");
  // A second session reads the log from the server, which proves that it was cleared there and not
  // just on the page. The server may have logged new lines since, so the check looks for the
  // seeded text and not for an empty log.
  TRVClientPort other;
  LogOn(other, "boss", "boss-2");
  std::string remaining;
  EXPECT_EQ(other.TasksGetLog("Server Log", remaining), RESULT_OK);
  EXPECT_EQ(remaining.find("Seeded"), std::string::npos) << remaining;
  EXPECT_EQ(log.LogEdit()->toPlainText().indexOf("Seeded"), -1);
}

}  // namespace
}  // namespace rv
