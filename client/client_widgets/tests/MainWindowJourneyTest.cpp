// The main window's start-up against the real engines: on a fresh install
// without databases the first database is made and the master sheet shows,
// stand-alone (the engine linked into this program) and connected (the
// server on a loopback port), the tables checked with the sqlite3 shell;
// on the demo install the product tree lists what sqlite3 lists.  Then the
// window's own behaviour: commands bound to its actions, the keep-alive on
// a clock of the test's own, the placement saved once after a burst of
// moves, and input dropped while the hourglass shows.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTreeView>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientApplication.h"
#include "client/client_widgets/ClientLogonHost.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/DlgSetStatus.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/client_widgets/tests/JourneyDatabase.h"
#include "client/tests/ClientJourney.h"
#include "core/codes/RequestCodes.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/pictures/Pictures.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Runs the client's main window through whole working sessions and checks the window, the recorded
// prompts and the database files they leave behind. A test sets the road in the preferences,
// builds a TClientRun, arms the answer to the database dialog and then calls Shell.Start, which
// blocks until that dialog is answered. Products are chosen through the tree model, and leaving an
// edited product is what saves it. The tests on MainWindowDemoTest share one server and its data,
// so changes made by one are seen by those after it; RetailerSheetJourneyTest builds a fresh
// install for each test.
constexpr double kSecond = 1.0 / 86400.0;

// Messages are recorded and answered with their first button.
class TRecordingPrompts : public TDialogPrompts {
public:
  // The whole options are kept, not just the captions, because some tests also read the message
  // text.
  std::vector<TMessageDlgOptions> Messages;
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options);
    // Every question thus gets its first choice: the "Product Locked" question, for example, is
    // answered by unlocking. A message without results gets 1.
    return options.Results.empty() ? 1 : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

using test::AnswerDatabaseDialog;
using test::AnswerModal;

// The rows sqlite3 counts in the table of the database's folder; -1 when
// no file there holds it.
int TableRows(const std::string& folder, const std::string& table) {
  // Checked first because the directory iterator throws on a missing folder. A missing folder or
  // table gives -1, while 0 means that the table exists and is empty.
  if (!std::filesystem::is_directory(folder)) return -1;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // Each file is simply tried: one that is no database, or lacks the table, makes sqlite3 fail
    // and is passed over, with its error text dropped. The first file that answers wins.
    const auto run = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(entry.path().string()) +
                                      " 'SELECT COUNT(*) FROM " + table + "' 2>/dev/null");
    if (run.exitCode == 0 && !run.output.empty()) return std::stoi(run.output);
  }
  return -1;
}

// One run of the client: the session on the road of the preferences, the
// main window and its session logic, logged on as the user given.
struct TClientRun {
  // The order of these members matters: Window is handed Session and Prompts, and Shell is handed
  // Window and User and reads ClockSeconds through its clock. Destruction runs the other way, so
  // Shell goes before what it refers to.
  TRecordingPrompts Prompts;
  TClientSession Session;
  TClientMainWindow Window;
  TRVUserDef User;
  // Seconds added to day 46000 on the clock given to Shell. Times count in days, so 100 here reads
  // as 46000 + 100/86400, about 46000.00116. Time stands still for Shell until a test moves it.
  double ClockSeconds = 0;
  TMainWindowSession Shell;

  TClientRun(TRVPrefs& prefs, const std::string& user, const std::string& password)
      : Session(prefs),
        Window(Session, Prompts),
        Shell(Window, User, [this] { return 46000.0 + ClockSeconds * kSecond; }) {
    // Opened in the body rather than in the initialiser list, because the busy callback reaches
    // Window, which is built after Session.
    Session.Open([this](bool busy) { Window.SetBusy(busy); });
    Shell.Arguments = {"RVClient", "-RVLaunchPermit"};
    // Stands in for the log-on form and logs on directly through the port. User and password are
    // captured by value, since the function is called after the constructor's arguments are gone.
    Shell.RunLogonForm = [this, user, password] {
      Session.Port.SetUserName(user);
      bool administrator = false;
      if (Session.Port.Logon(password, administrator) != RESULT_OK) return false;
      Session.EventLog.UserName = user;
      return true;
    };
    // The blanks around the name must not survive: the fresh install is expected to open a
    // database called plain "Main".
    Shell.AskDatabaseName = [](const std::vector<std::string>&, std::string& name) {
      name = "  Main ";
      return true;
    };
  }
  ~TClientRun() {
    // The window closes while the session is still there, and the log-off comes after. It is
    // conditional because a test may have ended the session already.
    Window.close();
    if (Session.Port.LoggedOn()) Session.Port.Logoff();
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TMessageDlgOptions& m : Prompts.Messages) captions.push_back(m.Caption);
    return captions;
  }
};

// The window as the desktop shows it: a title bar with its caption above
// what it draws (the offscreen platform draws no frame).
QImage WithCaption(QWidget& window) {
  // A window of 800 by 400 gives an image of 800 by 424: the caption takes rows 0 to 23 and the
  // contents start at row 24.
  const QImage content = window.grab().toImage();
  QImage framed(content.width(), content.height() + 24, QImage::Format_ARGB32);
  framed.fill(QColor(60, 90, 140));
  QPainter p(&framed);
  p.setPen(Qt::white);
  p.drawText(QRect(8, 0, content.width() - 16, 24), Qt::AlignVCenter | Qt::AlignLeft, window.windowTitle());
  p.drawImage(0, 24, content);
  return framed;
}

// Must run before a TClientRun is built, because its constructor opens the session on the road
// found in the preferences.
void UseRoad(TRVPrefs& prefs, bool connected, int port) {
  prefs.ClientPrefs.CommunicationMode = connected ? cmRemote : cmStandAlone;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = port;
}

TEST(MainWindowJourneyTest, AFreshInstallMakesItsFirstDatabaseAndShowsTheMasterSheet) {
  test::App();
  test::TClientJourney journey({"adm:pwa:admin"}, true);
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  // Both cases use one journey but different roots, so the database made by the first does not
  // count as present for the second.
  struct TCase {
    const char* Name;
    bool Connected;
    std::string Root;  // where the database is made
  } cases[] = {
      {"stand-alone", false, journey.ClientRoot()},
      {"connected", true, journey.ServerRoot()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    UseRoad(*RVPrefs(), c.Connected, journey.Port());
    // Guards the premise: the table must not exist yet, or finding it after the start would prove
    // nothing.
    ASSERT_EQ(TableRows(c.Root + "Databases/Main.RV5", "Master_General"), -1);
    TClientRun run(*RVPrefs(), "adm", "pwa");
    // The session must really have taken the road asked for; otherwise the connected case could
    // pass on the linked engine.
    ASSERT_EQ(run.Session.Port.IsRemote(), c.Connected);
    run.Window.show();
    // Armed before Start, which does not return while the dialog is open.
    AnswerDatabaseDialog("Main");
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
    EXPECT_TRUE(run.Prompts.Messages.empty()) << ::testing::PrintToString(run.Captions());
    EXPECT_EQ(run.Session.Port.CurrentDatabase, "Main");
    EXPECT_EQ(RVPrefs()->ClientPrefs.LastDatabase, "Main");
    ASSERT_NE(run.Window.SheetView(), nullptr);
    EXPECT_TRUE(run.Window.SheetView()->isVisible());
    ASSERT_NE(run.Shell.MasterSheet(), nullptr);
    EXPECT_GT(run.Shell.MasterSheet()->PageCount(), 0);
    // The version the engine reports and the version in the sheet on screen must agree, on both
    // roads.
    EXPECT_EQ(run.Session.Port.MasterVersion(),
              static_cast<std::int64_t>(run.Shell.MasterSheet()->QuoteInfo().GetFileVersion()));
    // 0 and not -1: the table has been created and holds no product yet.
    EXPECT_EQ(TableRows(c.Root + "Databases/Main.RV5", "Master_General"), 0);
    const std::string caption = run.Window.windowTitle().toStdString();
    EXPECT_NE(caption.find(c.Connected ? "   [Main on 127.0.0.1]" : "   [Database: Main]"), std::string::npos)
        << caption;
    // Comparing the position with 0 demands that the hint begins with this text; more may follow.
    EXPECT_EQ(run.Shell.ConnectionHintText().find("Database: Main\rUser: adm"), 0u);
    const auto* network = run.Window.findChild<TRVToolButton*>("RVToolBtnNetworkStatus");
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->ImageIndex(), c.Connected ? 0 : 4);
    EXPECT_FALSE(run.Window.Actions().Action(TClientAction::ConnectionStatus)->icon().isNull());
    // Only a connection to a server has to be kept alive, so the timer rests when stand-alone.
    EXPECT_EQ(run.Shell.KeepAliveTimer().isActive(), c.Connected);
    // Gives the event loop time for pending layout and painting before the picture is taken.
    QTest::qWait(50);
    test::SaveScreenshot(WithCaption(run.Window), std::string("ClientMainWindow_MasterSheet_") + (c.Connected ? "Connected" : "StandAlone"));
  }
  FreeRVPrefs();
}

// Starts the server and the demo install once for the whole suite. Files and rows changed by one
// test stay changed for the next, which is why checks such as the backup count compare with a
// value read beforehand.
class MainWindowDemoTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    test::App();
    journey_ = new test::TClientJourney({"adm:pwa:admin", "pat:pwp"});
    ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  }
  static void TearDownTestSuite() {
    // The preferences were loaded from the journey's client folder, so they are freed before the
    // journey is deleted.
    FreeRVPrefs();
    delete journey_;
  }
  void SetUp() override { UseRoad(*RVPrefs(), true, journey_->Port()); }
  static test::TClientJourney* journey_;
};
test::TClientJourney* MainWindowDemoTest::journey_ = nullptr;

TEST_F(MainWindowDemoTest, TheProductTreeListsTheProductsOfTheOpenedDatabase) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
  const int rows = TableRows(journey_->ServerRoot() + "Databases/Demo.RV5", "Master_General");
  // Rules out -1 for a missing table and 0 for an empty one, so that the equal counts below mean
  // something.
  ASSERT_GT(rows, 0);
  EXPECT_EQ(run.Window.ProductTree().Model().MasterList.Count(), rows);
  EXPECT_EQ(run.Shell.MasterProductCount(), rows);
  EXPECT_GT(run.Window.RetailerTree().Model().QuoteInfoList.Count(), 0);

  // Client III's commands run from the window's actions.
  run.Window.Actions().Action(TClientAction::ConnectionStatus)->trigger();
  ASSERT_FALSE(run.Prompts.Messages.empty());
  EXPECT_NE(run.Prompts.Messages.back().Msg.find("Demo"), std::string::npos) << run.Prompts.Messages.back().Msg;
}

// Without its definitions on the server the change report says so, and no
// sheet choice is offered.
TEST_F(MainWindowDemoTest, AChangeReportWhoseDefinitionsCannotBeFetchedSaysSo) {
  // The server is shared, so the definitions stay missing for the tests that run after this one.
  std::filesystem::remove(journey_->ServerRoot() + "Admin/ChangeReportDefinitions.xml");
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  bool offered = false;
  // Would be called if the report got as far as offering sheets; it answers as a cancelled choice.
  run.Shell.AskChangeReportSheets = [&offered](const TRVQuoteInfoList&, std::string&, std::vector<std::string>&) {
    offered = true;
    return false;
  };
  run.Shell.CreateChangeReport();
  EXPECT_FALSE(offered);
  ASSERT_EQ(run.Captions(), std::vector<std::string>{"Change Report"});
  EXPECT_EQ(run.Prompts.Messages[0].Msg.find("<fs9>The change report definitions cannot be fetched:<Bfs9>"), 0u);
}

// Step 6: a local option file the server lacks is sent to it.
TEST_F(MainWindowDemoTest, TheStartUpSendsTheServerTheOptionFilesItLacks) {
  const std::string local = RVPrefs()->Dirs.GetPreferencesDir() + "pat_Defaults.ini";
  const std::string served = journey_->ServerRoot() + "System/Preferences/pat_Defaults.ini";
  std::filesystem::create_directories(RVPrefs()->Dirs.GetPreferencesDir());
  // Clears a copy that an earlier run may have left, so that the file found after Start was sent
  // by Start.
  std::filesystem::remove(served);
  {
    // The inner block closes the stream, so the text is on disk before Start looks for it. Binary
    // mode keeps the line ends exactly as written, for the byte comparison below.
    std::ofstream(local, std::ios::binary) << "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=3\r\n\r\n[Other>Acme]\r\nA=1\r\n";
  }
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  ASSERT_TRUE(std::filesystem::exists(served));
  // cmp exits with 0 only when both files are equal byte for byte.
  EXPECT_EQ(test::RunCommand("cmp " + test::ShellQuote(local) + " " + test::ShellQuote(served)).exitCode, 0);
  // Removed so that later runs of the same user do not find it; the server keeps its copy.
  std::filesystem::remove(local);
}

// The exception table carried out: a picture error is shown and the
// program goes on; any other error ends it.
TEST_F(MainWindowDemoTest, AnEscapingErrorIsShownAndEndsTheProgramUnlessItIsAPicture) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  // The handler decides by the exception's type, so the error can be handed over without being
  // thrown through the event loop.
  run.Shell.HandleException(std::make_exception_ptr(ERVPictureError("bad jpeg")));
  EXPECT_EQ(run.Captions(), std::vector<std::string>{"Error Loading Picture"});
  EXPECT_TRUE(run.Window.isVisible());
  EXPECT_FALSE(run.Shell.ForcedClose());
  run.Shell.HandleException(std::make_exception_ptr(std::logic_error("broken")));
  EXPECT_EQ(run.Captions().back(), "Ravlen Enterprise Error");
  EXPECT_TRUE(run.Shell.ForcedClose());
  EXPECT_FALSE(run.Window.isVisible());
  // Once closing, nothing more is shown.
  run.Shell.HandleException(std::make_exception_ptr(std::logic_error("again")));
  // Two messages from three errors: the third came after the forced close and was swallowed.
  EXPECT_EQ(run.Prompts.Messages.size(), 2u);
}

// The wheel over the master sheet scrolls its page 25 pixels a notch,
// finer deltas summed until they make one.
TEST_F(MainWindowDemoTest, TheWheelScrollsTheSheetByWholeNotches) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  // Made low enough for the page not to fit, since without a visible scroll bar there would be
  // nothing to measure.
  run.Window.resize(800, 400);
  QTest::qWait(50);
  ASSERT_NE(run.Window.SheetView(), nullptr);
  TRVPageView& page = run.Window.SheetView()->PageView(0);
  QScrollBar* bar = page.verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  // Sends a wheel event straight to the page's viewport. Qt counts 120 to a notch, and a negative
  // delta turns the wheel down.
  auto turn = [&page](int delta) {
    const QPointF at(10, 10);
    QWheelEvent wheel(at, page.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.viewport(), &wheel);
  };
  bar->setValue(0);
  // Two turns of -40 add up to -80, short of a notch, so the bar stays at 0; the third makes -120
  // and moves it by 25.
  turn(-40);
  turn(-40);
  EXPECT_EQ(bar->value(), 0);
  turn(-40);
  EXPECT_EQ(bar->value(), 25);
  // -240 in a single event is two notches, from 25 to 75; turning back by 120 then takes off one,
  // leaving 50.
  turn(-240);
  EXPECT_EQ(bar->value(), 75);
  turn(120);
  EXPECT_EQ(bar->value(), 50);
}

// The port retries through the window's handler, and a connected backup
// the database dialog asks for is written on the server.
TEST_F(MainWindowDemoTest, TheSessionRetriesThroughItsWindowsAndBacksUpOnTheServer) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  // The retry handler and its delay must be in place from construction and Open alone, since Start
  // has not run yet.
  EXPECT_TRUE(static_cast<bool>(run.Session.Port.OnRetry));
  EXPECT_EQ(run.Session.Port.RetryDelay, 3000u);
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  const std::string backups = journey_->ServerRoot() + "Admin/Backups";
  // The error-code form of the iterator gives an empty loop when the backup folder does not exist
  // yet, so the count is then 0 instead of an exception.
  auto count = [&backups] {
    std::error_code ec;
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(backups, ec)) n += entry.is_regular_file();
    return n;
  };
  const int before = count();
  run.Shell.BackupDatabase("Demo", true);
  EXPECT_TRUE(run.Prompts.Messages.empty()) << ::testing::PrintToString(run.Captions());
  EXPECT_EQ(count(), before + 1);
}

// The log-on's reminder and first start update before any database has
// enabled the command's action; an update that must shut down ends the
// session.
TEST_F(MainWindowDemoTest, TheLogonsUpdateRunsTheWindowsUpdateCommand) {
  // Code is what the replaced updater returns. 0 completes and goes on, -3 completes but must shut
  // down, and 5 is an error after which the program still goes on.
  struct TCase {
    std::int32_t Code;
    bool GoesOn;
    const char* Caption;
  } cases[] = {
      {0, true, "Update Complete"},
      {-3, false, "Update Complete"},
      {5, true, "Update Error"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    // A new run for each case, because the one with -3 ends its session.
    TClientRun run(*RVPrefs(), "pat", "pwp");
    // Only the log-on runs, not Start, so no database is open and the update action is still
    // disabled.
    ASSERT_TRUE(run.Shell.RunLogonForm());
    TClientLogonHost host(run.Window);
    host.BindUpdateCommand(run.Shell);
    int runs = 0;
    // Replaces the real update, so that nothing is downloaded and the case's code comes back at
    // once.
    run.Shell.RunUpdate = [&](const std::string&, std::vector<std::string>&) {
      ++runs;
      return c.Code;
    };
    // A disabled QAction ignores trigger, so the host has to reach the command by a way other than
    // its action; the single counted run shows that it does.
    EXPECT_FALSE(run.Window.Actions().Action(TClientAction::UpdateFromInternet)->isEnabled());
    EXPECT_EQ(host.UpdateFromInternet(), c.GoesOn);
    EXPECT_EQ(runs, 1);
    ASSERT_FALSE(run.Captions().empty());
    EXPECT_EQ(run.Captions().front(), c.Caption) << ::testing::PrintToString(run.Captions());
  }
}

TEST_F(MainWindowDemoTest, CancellingTheFirstDatabaseEndsTheProgram) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  // An empty name stands for cancelling the dialog.
  AnswerDatabaseDialog("");
  EXPECT_FALSE(run.Shell.Start());
  EXPECT_TRUE(run.Shell.ForcedClose());
  EXPECT_FALSE(run.Window.isVisible());
  // The log-on had succeeded, but no database may count as opened after the cancel.
  EXPECT_TRUE(run.Session.Port.CurrentDatabase.empty());
}

TEST_F(MainWindowDemoTest, TheKeepAliveGoesOutAfterNinetyQuietSecondsOnTheTestsClock) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  const TDateTime before = run.Session.Port.LastSendTime();
  // Ticks at 25, 50 and 75 seconds, all below the limit of 90, so none may send and the last send
  // time must stand still.
  for (double t = 25; t < 90; t += 25) {
    run.ClockSeconds = t;
    EXPECT_FALSE(run.Shell.KeepAliveTick()) << t;
  }
  EXPECT_EQ(run.Session.Port.LastSendTime(), before);
  // Past the limit: this tick has to send, and the port's changed send time shows that something
  // really went out.
  run.ClockSeconds = 100;
  EXPECT_TRUE(run.Shell.KeepAliveTick());
  EXPECT_GT(run.Session.Port.LastSendTime(), before);
  // Only 25 seconds after the send at 100, so the quiet time must be counted afresh from there and
  // not from the start.
  run.ClockSeconds = 125;
  EXPECT_FALSE(run.Shell.KeepAliveTick());
}

TEST_F(MainWindowDemoTest, ABurstOfMovesSavesThePlacementOnceASecondAfterTheLast) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  RVPrefs()->ClientPrefs.WindowMaximized = false;
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start());
  int saves = 0;
  // Set after Start, so saves made during start-up are not counted.
  run.Window.SavePlacement = [&saves] { ++saves; };
  // Five moves to x = 10, 20, 30, 40 and 50, 100 ms apart. Each must restart the one-second wait;
  // if only the first started it, the save would still come, but too early and with an older
  // place.
  for (int i = 0; i < 5; ++i) {
    run.Window.move(10 + 10 * i, 20);
    QTest::qWait(100);
  }
  EXPECT_EQ(saves, 0);
  // Longer than the second that has to pass after the last move, so exactly one save is due by
  // now.
  QTest::qWait(1300);
  EXPECT_EQ(saves, 1);
  // SavePlacement only counts here, so the window must put its place into the preferences itself,
  // outside that call.
  EXPECT_EQ(RVPrefs()->ClientPrefs.WindowX, run.Window.geometry().x());
}

TEST_F(MainWindowDemoTest, WhileBusyInputIsDroppedExceptToTheProgressWindow) {
  TClientRun run(*RVPrefs(), "pat", "pwp");
  // The callback names the window whose input still passes while the main window is busy.
  TBusyInputFilter filter([&run] { return run.Window.ShownProgressWindow(); });
  // Installed on the application, so it sees the events of every widget; it is taken off again
  // before the filter goes out of scope.
  qApp->installEventFilter(&filter);
  run.Window.show();
  TdlgClientProgress& progress = run.Window.ProgressWindow();
  progress.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  int mainClicks = 0, abortClicks = 0;
  // A child of the main window that lives on the stack. It is declared after run and so destroyed
  // first, which takes it out of its parent before the parent would delete it.
  QPushButton target("Target", &run.Window);
  target.setGeometry(300, 300, 80, 24);
  target.show();
  QObject::connect(&target, &QPushButton::clicked, [&mainClicks] { ++mainClicks; });
  QObject::connect(progress.BtnCancel(), &QPushButton::clicked, [&abortClicks] { ++abortClicks; });
  run.Window.SetBusy(true);
  // While busy, the click on the main window must be lost and the one on the progress window's
  // button must arrive.
  QTest::mouseClick(&target, Qt::LeftButton);
  QTest::mouseClick(progress.BtnCancel(), Qt::LeftButton);
  run.Window.SetBusy(false);
  // The same click again, no longer busy. It counts, so the total of 1 shows that the earlier one
  // was dropped and not merely aimed badly.
  QTest::mouseClick(&target, Qt::LeftButton);
  qApp->removeEventFilter(&filter);
  EXPECT_EQ(mainClicks, 1);
  EXPECT_EQ(abortClicks, 1);
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

// The typing view of a sheet field on screen; nullptr when it has none.
QPlainTextEdit* FieldEditor(TRVForm& sheet, TRVFormView& view, const std::string& field) {
  // Goes from the field's name to its link, from there to the control, and from the control to its
  // widget. Each step may fail, and a widget that is no plain text edit also gives nullptr.
  TRVLink* link = sheet.GetLinks().FindLink(field, 0);
  auto* control = link ? dynamic_cast<TComponent*>(link->Control()) : nullptr;
  return control ? qobject_cast<QPlainTextEdit*>(view.ViewOf(*control)) : nullptr;
}

TEST_F(MainWindowDemoTest, AProductEditedOnTheMasterSheetIsSavedWhenAnotherIsChosen) {
  TClientRun run(*RVPrefs(), "adm", "pwa");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
  TRVProductTreeModel& tree = run.Window.ProductTree().Model();
  // A second product is needed, because only moving to another one saves the edit.
  ASSERT_GE(tree.MasterList.Count(), 2);
  // A choice in the tree selects its node and fires the select event.
  const auto choose = [&tree](auto select) {
    select();
    tree.DoSelectProduct(false);
  };
  choose([&] { tree.SelectNext(); });
  const std::shared_ptr<TRVProduct> first = tree.GetSelectedProduct();
  ASSERT_NE(first, nullptr);
  TRVForm& sheet = *run.Shell.MasterSheet();
  ASSERT_EQ(sheet.GetModelNumber(), first->ModelNumber);
  ASSERT_TRUE(sheet.Enabled());
  auto* status = run.Window.StatusPanel()->findChild<TRVToolButton*>("RVToolBtnStatus");
  ASSERT_NE(status, nullptr);
  test::SaveScreenshot(run.Window, "ClientMainWindow_MasterProduct");

  QPlainTextEdit* name = FieldEditor(sheet, *run.Window.SheetView(), "stdProductName");
  ASSERT_NE(name, nullptr);
  // Key events need an active window and a focused editor, so both are arranged before typing.
  run.Window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window));
  name->setFocus();
  // Selects the old name, so the typed text replaces it instead of being added to it.
  QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(name, "Journey Kettle");
  choose([&] { tree.SelectNext(); });  // leaving the product saves it without asking
  EXPECT_NE(sheet.GetModelNumber(), first->ModelNumber);
  EXPECT_TRUE(run.Prompts.Messages.empty()) << ::testing::PrintToString(run.Captions());

  std::string tables;
  // Finds the database file itself, so that the check reads what the server wrote and not what the
  // client holds.
  for (const auto& entry : std::filesystem::directory_iterator(journey_->ServerRoot() + "Databases/Demo.RV5"))
    if (entry.path().filename() == "Tables.sqlite") tables = entry.path().string();
  ASSERT_FALSE(tables.empty());
  // The status is the low byte of stdRVStatus, hence the mask with 255. A saved edit leaves 3
  // there, shown as Work In Progress in the tool tip below.
  const auto stored = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(tables) + " " +
                                       test::ShellQuote("SELECT stdProductName || '|' || (stdRVStatus & 255) FROM "
                                                        "Master_General WHERE ModelNumber = '" + first->ModelNumber +
                                                        "'"));
  EXPECT_EQ(stored.output, "Journey Kettle|3\n");

  // Back on the saved product: the status bar credits the user who saved it.
  choose([&] { tree.SelectProduct(first->ModelNumber, first->DashCode, false); });
  EXPECT_EQ(sheet.GetLinks().GetData("stdProductName", 0), "Journey Kettle");
  // rfind from position 0 tests only the beginning, because the date that follows changes from run
  // to run.
  EXPECT_EQ(status->toolTip().toStdString().rfind("Work In Progress by adm on ", 0), 0u)
      << status->toolTip().toStdString();
  test::SaveScreenshot(run.Window, "ClientMainWindow_MasterProductWorkInProgress");
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

using test::QueryDatabase;

// A retailer sheet of its own on the server: a price twice the master's.
void WriteShopSheet(const std::string& formsFolder) {
  TRVForm sheet;
  sheet.QuoteInfo().Company = "Shop";
  sheet.QuoteInfo().Name = "demo shop";
  sheet.QuoteInfo().MainTable = "DemoShop_General";
  TRVPage& page = sheet.AddPage("Page");
  // The page takes ownership of the edit, so the link to column and table is set up before the
  // move.
  auto edit = std::make_unique<TRvcFloatEdit>();
  edit->Name = "edPrice";
  edit->RVLink().SetDataName("Price");
  edit->RVLink().SetDataTable("DemoShop_General");
  page.AddControl(std::move(edit));
  // The calculation that fills the retailer's price from the master: a master price of 10 would
  // give 20.
  sheet.CalcBlocks().GetBlock(sheet.CalcBlocks().IndexOf("Translations")).SetText("Q.Price = M.Price * 2\n");
  sheet.SaveToFile(formsFolder + "DemoShop.rvx", false, true);
}

// The demo install with the shop's sheet written on the server.
class RetailerSheetJourneyTest : public ::testing::Test {
protected:
  // The journey is a member and so already running when this body starts. EXPECT is used because a
  // constructor cannot contain a fatal ASSERT.
  RetailerSheetJourneyTest() {
    test::App();
    EXPECT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
    UseRoad(*RVPrefs(), true, journey.Port());
    WriteShopSheet(journey.ServerRoot() + "System/Forms/");
  }
  // Runs before the journey member is destroyed, so the preferences go while their folder still
  // exists.
  ~RetailerSheetJourneyTest() override { FreeRVPrefs(); }

  // Logs on, opens "Demo" and chooses the shop's sheet.
  static void OpenShopSheet(TClientRun& run) {
    // The log-on's check of the system files makes the server list the
    // sheet written after it started.
    run.Shell.RunLogonForm = [&run, logon = run.Shell.RunLogonForm] {
      std::vector<std::string> files;
      return logon() && run.Session.Port.RetrieveSystemVersionList(files) == RESULT_OK;
    };
    run.Window.show();
    AnswerDatabaseDialog("Demo");
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
    ASSERT_TRUE(run.Window.RetailerTree().Model().SelectSheet("DemoShop"));
  }

  test::TClientJourney journey{{"adm:pwa:admin"}};
};

TEST_F(RetailerSheetJourneyTest, AMasterProductChosenOnARetailerSheetIsCreatedThereAndItsEditSaved) {
  {
    TClientRun run(*RVPrefs(), "adm", "pwa");
    OpenShopSheet(run);
    // An ASSERT inside OpenShopSheet leaves only that helper, so the test has to stop itself when
    // the sheet did not open.
    if (HasFatalFailure()) return;
    ASSERT_NE(run.Shell.ActiveSheet(), nullptr);
    EXPECT_EQ(run.Shell.ActiveSheet()->FileName, "DemoShop");
    TRVProductTreeModel& tree = run.Window.ProductTree().Model();
    // The tree now works for the retailer sheet, though it still offers the master's products.
    EXPECT_FALSE(tree.IsMasterTree);
    tree.SelectNext();
    tree.DoSelectProduct(false);
    const std::shared_ptr<TRVProduct> first = tree.GetSelectedProduct();
    ASSERT_NE(first, nullptr);
    const std::string folder = journey.ServerRoot() + "Databases/Demo.RV5";
    const std::string where = " FROM DemoShop_General WHERE ModelNumber = '" + first->ModelNumber + "'";
    // Missing on the sheet: created there at once with Work In Progress.
    EXPECT_EQ(QueryDatabase(folder, "SELECT stdRVStatus & 255" + where), "3");
    // The price as calculated on creation, kept so that the edit can be shown to have changed it.
    const std::string created = QueryDatabase(folder, "SELECT Price" + where);
    test::SaveScreenshot(run.Window, "ClientMainWindow_RetailerProduct");

    TRVFormView* view = run.Window.SheetView();
    ASSERT_NE(view, nullptr);
    QPlainTextEdit* price = FieldEditor(view->Form(), *view, "Price");
    ASSERT_NE(price, nullptr);
    run.Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window));
    price->setFocus();
    QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(price, "77");
    tree.SelectNext();
    tree.DoSelectProduct(false);
    EXPECT_NE(QueryDatabase(folder, "SELECT Price" + where), created);
    // The column holds a real number, so the typed 77 comes back as 77.0; the status stays at 3.
    EXPECT_EQ(QueryDatabase(folder, "SELECT Price || '|' || (stdRVStatus & 255)" + where), "77.0|3");
    EXPECT_TRUE(run.Prompts.Messages.empty()) << ::testing::PrintToString(run.Captions());
  }
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

QAction* StatusItem(TClientMainWindow& window, const char* caption) {
  // Finds hidden items too, which lets a test ask whether "Quoted" is visible.
  for (QAction* action : window.Actions().Popup("PopupProductStatus")->actions())
    if (action->text() == caption) return action;
  ADD_FAILURE() << "no status item " << caption;
  return nullptr;
}

// The status bar's panels as they stand now, before any layout runs again:
// none may cover another.
void ExpectPanelsApart(QWidget& bar) {
  std::vector<QRect> panels;
  for (const char* name : {"RVToolBtnStatus", "RVToolBtnDecimalPrecision", "RVToolBtnNetworkStatus"})
    if (auto* panel = bar.findChild<QWidget*>(name)) panels.push_back(panel->geometry());
  // A panel that was not found is left out of the list, so without this count a missing one would
  // pass unnoticed.
  ASSERT_EQ(panels.size(), 3u);
  // QRect::right() is the last column inside the panel: one 100 wide at 0 ends at 99, so a
  // neighbour starting at 100 passes.
  for (std::size_t i = 0; i + 1 < panels.size(); ++i)
    EXPECT_LE(panels[i].right(), panels[i + 1].left()) << i;
}

// The status commands on the master sheet: the pop-up locks the product,
// typing into the locked sheet asks to unlock it, the status reaches the
// engine with the product's save, and three chosen products are locked at
// once with only their status columns written.
TEST_F(MainWindowDemoTest, TheStatusCommandsChangeTheProductOnScreenAndChosenProducts) {
  TClientRun run(*RVPrefs(), "adm", "pwa");
  run.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
  TRVProductTreeModel& tree = run.Window.ProductTree().Model();
  tree.SelectNext();
  tree.DoSelectProduct(false);
  const std::shared_ptr<TRVProduct> product = tree.GetSelectedProduct();
  ASSERT_NE(product, nullptr);
  TRVForm& sheet = *run.Shell.MasterSheet();
  QWidget& bar = *run.Window.StatusPanel();
  auto* status = bar.findChild<TRVToolButton*>("RVToolBtnStatus");
  ASSERT_NE(status, nullptr);
  test::SaveScreenshot(bar, sheet.GetStatus() == 0 ? "client_status_bar_no_status" : "client_status_bar_as_loaded");

  // Emitted by hand so that the pop-up brings its items up to date without being opened on screen.
  emit run.Window.Actions().Popup("PopupProductStatus")->aboutToShow();
  EXPECT_FALSE(StatusItem(run.Window, "Quoted")->isVisible()) << "the master sheet has no Quoted status";
  StatusItem(run.Window, "Locked")->trigger();
  ASSERT_FALSE(run.Captions().empty());
  EXPECT_EQ(run.Captions().back(), "Set Status Locked");
  EXPECT_EQ(sheet.GetStatus(), 1);
  EXPECT_TRUE(sheet.Locked());
  EXPECT_EQ(status->Text().toStdString().rfind("Locked by adm on ", 0), 0u) << status->Text().toStdString();
  ExpectPanelsApart(bar);
  test::SaveScreenshot(bar, "client_status_bar_locked");

  ASSERT_TRUE(static_cast<bool>(sheet.Events.OnLockedControlClick));
  // Raises the event directly, as input into the locked sheet would. The recorded question is
  // answered with its first choice, which unlocks the product and turns status 1 into 3.
  sheet.Events.OnLockedControlClick(sheet, 0);
  EXPECT_EQ(run.Captions().back(), "Product Locked");
  EXPECT_EQ(sheet.GetStatus(), 3);
  EXPECT_FALSE(sheet.Locked());
  test::SaveScreenshot(bar, "client_status_bar_work_in_progress");

  // Locked once more, so that the save on leaving writes 1 and not the Work In Progress just set.
  StatusItem(run.Window, "Locked")->trigger();
  tree.SelectNext();
  tree.DoSelectProduct(false);  // leaving the product saves its status
  const std::string tables = journey_->ServerRoot() + "Databases/Demo.RV5";
  EXPECT_EQ(QueryDatabase(tables, "SELECT (stdRVStatus & 255) || '|' || stdLastAuthor FROM Master_General WHERE ModelNumber = '" +
                            product->ModelNumber + "'"),
            "1|adm");

  std::vector<std::string> chosen;
  // Both dialogs open within the single trigger below, so both answers have to be armed before it.
  AnswerModal<TDlgSelectProducts>([&chosen](TDlgSelectProducts& dialog) {
    // The product on screen comes checked; the choice starts afresh.
    dialog.SelectAll(false);
    for (int row : {0, 1, 2}) {
      dialog.Model().ClickRow(row, 0, false);
      // The model numbers are noted while the dialog is open, since the rows cannot be asked once
      // it has closed.
      chosen.push_back(dialog.Model().Product(row).ModelNumber);
    }
    dialog.accept();
  });
  AnswerModal<TDlgSetStatus>([](TDlgSetStatus& dialog) {
    EXPECT_TRUE(dialog.HideQuoted);
    dialog.Choose(1);
    dialog.OkButton()->click();
  });
  // The bytes above the status, taken for all rows before the change. Setting a status may touch
  // only the low byte: 1283 (5 * 256 + 3) would become 1281, and shifted by 8 both give 5.
  const std::string highBytes = QueryDatabase(tables, "SELECT group_concat(stdRVStatus >> 8) FROM Master_General");
  run.Window.Actions().Action(TClientAction::SetProductStatusMultiple)->trigger();
  ASSERT_EQ(chosen.size(), 3u);
  for (const std::string& model : chosen)
    EXPECT_EQ(QueryDatabase(tables, "SELECT (stdRVStatus & 255) || '|' || stdLastAuthor FROM Master_General WHERE ModelNumber "
                          "= '" + model + "'"),
              "1|adm")
        << model;
  EXPECT_EQ(QueryDatabase(tables, "SELECT group_concat(stdRVStatus >> 8) FROM Master_General"), highBytes);
  EXPECT_FALSE(run.Window.ShownProgressWindow()->isVisible());
}

// What one client saves, another sees once its list is fetched again.
TEST_F(MainWindowDemoTest, ASecondClientSeesTheChangeAfterItsListRefresh) {
  TClientRun second(*RVPrefs(), "pat", "pwp");
  second.Window.show();
  AnswerDatabaseDialog("Demo");
  ASSERT_TRUE(second.Shell.Start());
  TRVProductTreeModel& seen = second.Window.ProductTree().Model();
  seen.SelectNext();
  seen.DoSelectProduct(false);
  const std::shared_ptr<TRVProduct> product = seen.GetSelectedProduct();
  ASSERT_NE(product, nullptr);
  TRVForm& shown = *second.Shell.MasterSheet();
  // Guards the premise: with this name already stored, the refresh could not be seen to do
  // anything.
  ASSERT_NE(shown.GetLinks().GetData("stdProductName", 0), "Now Seen By Another");
  {
    // The first client lives only in this block; it has closed and logged off before the second
    // one refreshes.
    TClientRun first(*RVPrefs(), "adm", "pwa");
    first.Window.show();
    AnswerDatabaseDialog("Demo");
    ASSERT_TRUE(first.Shell.Start());
    TRVProductTreeModel& tree = first.Window.ProductTree().Model();
    tree.SelectProduct(product->ModelNumber, product->DashCode, false);
    tree.DoSelectProduct(false);
    TRVForm& sheet = *first.Shell.MasterSheet();
    ASSERT_EQ(sheet.GetModelNumber(), product->ModelNumber);
    QPlainTextEdit* name = FieldEditor(sheet, *first.Window.SheetView(), "stdProductName");
    ASSERT_NE(name, nullptr);
    first.Window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first.Window));
    name->setFocus();
    name->selectAll();
    // Replaces the selected text through the editor itself, without key events; leaving the
    // product below must still save it.
    name->insertPlainText("Now Seen By Another");
    tree.SelectNext();
    tree.DoSelectProduct(false);
  }
  // The change is not pushed to other clients: the second sheet keeps the old name until it
  // refreshes.
  EXPECT_NE(shown.GetLinks().GetData("stdProductName", 0), "Now Seen By Another");
  second.Shell.RefreshRetailerSheet();
  // The refresh must come back to the same product, not to the start of the list.
  EXPECT_EQ(shown.GetModelNumber(), product->ModelNumber);
  EXPECT_EQ(shown.GetLinks().GetData("stdProductName", 0), "Now Seen By Another");
  EXPECT_TRUE(second.Prompts.Messages.empty()) << ::testing::PrintToString(second.Captions());
}

// On a retailer sheet: Update from Master takes back a manual price, the
// pop-up offers Quoted, and a Quoted product is not updated.
TEST_F(RetailerSheetJourneyTest, UpdateFromMasterUndoesAManualPriceButNotOnAQuotedProduct) {
  {
    TClientRun run(*RVPrefs(), "adm", "pwa");
    OpenShopSheet(run);
    if (HasFatalFailure()) return;
    TRVProductTreeModel& tree = run.Window.ProductTree().Model();
    tree.SelectNext();
    tree.DoSelectProduct(false);
    const std::shared_ptr<TRVProduct> product = tree.GetSelectedProduct();
    ASSERT_NE(product, nullptr);
    const std::string folder = journey.ServerRoot() + "Databases/Demo.RV5";
    const std::string where = " FROM DemoShop_General WHERE ModelNumber = '" + product->ModelNumber + "'";
    // The price calculated when the product was created on the sheet, which the update has to
    // bring back.
    const std::string fromMaster = QueryDatabase(folder, "SELECT Price" + where);
    TRVForm& sheet = run.Window.SheetView()->Form();
    // The value is set without typing, so the link and the sheet are marked as modified by hand;
    // the price then counts as a manual edit.
    sheet.GetLinks().SetData("77", "Price", 0);
    sheet.GetLinks().FindLink("Price", 0)->SetModified(true);
    sheet.SetModified(true);

    run.Window.Actions().Action(TClientAction::UpdateFromMaster)->trigger();
    ASSERT_FALSE(run.Captions().empty());
    EXPECT_EQ(run.Captions().back(), "Update from Master");
    // The manual 77 is gone from the table, and the row is flagged for a review of its rates.
    EXPECT_EQ(QueryDatabase(folder, "SELECT Price || '|' || stdNeedRatesReview" + where), fromMaster + "|1");

    emit run.Window.Actions().Popup("PopupProductStatus")->aboutToShow();
    ASSERT_TRUE(StatusItem(run.Window, "Quoted")->isVisible());
    StatusItem(run.Window, "Quoted")->trigger();
    EXPECT_EQ(run.Captions().back(), "Set Status Quoted");
    ExpectPanelsApart(*run.Window.StatusPanel());
    test::SaveScreenshot(*run.Window.StatusPanel(), "client_status_bar_quoted");
    // The product is now Quoted, status 2, so the command must refuse with a message and leave
    // that status alone.
    run.Window.Actions().Action(TClientAction::UpdateMasterCurrent)->trigger();
    EXPECT_EQ(run.Captions().back(), "Update Prohibited");
    EXPECT_EQ(sheet.GetStatus(), 2);
  }
}

// The set-status dialog in each of its modes.
TEST(SetStatusDialogShotsTest, EachStatusOnBothSheets) {
  test::App();
  // Makes five pictures: three statuses on the retailer sheet and two on the master sheet, where
  // Quoted does not exist. Nothing is compared here.
  for (const bool master : {false, true})
    for (const int status : {1, 2, 3}) {
      if (master && status == 2) continue;
      TDlgSetStatus dialog;
      dialog.Status = status;
      dialog.HideQuoted = master;
      dialog.show();
      QApplication::processEvents();
      // Indexed by the status, so the entry at 0 only fills the place before 1.
      const char* names[] = {"", "locked", "quoted", "work_in_progress"};
      test::SaveScreenshot(dialog, std::string("client_dlg_set_status_") + (master ? "master_" : "retailer_") +
                                       names[status]);
    }
}

}  // namespace
}  // namespace rv
