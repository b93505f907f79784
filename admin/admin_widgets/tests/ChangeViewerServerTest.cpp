// The change viewer's pages against the real server program, offscreen:
// the "Changes Report" test task beside it, two report archives (made by
// Python's sqlite3 and zipfile) in the server's Admin\Change Reports\, and
// RVAdmin's window logged on as an administrator.  The report list, a
// report fetched once and shown again from the cache after the server lost
// it, the preferences page and a field page saved into the task's values,
// the Changes menu's mails (to a local SMTP sink) and workbooks (read back
// by openpyxl), and a server without reports.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_core/ChangeReportPrefs.h"
#include "admin/admin_core/tests/ChangeReportFixture.h"
#include "admin/admin_widgets/AdminMainWindow.h"
#include "admin/admin_widgets/ChangeFieldsPage.h"
#include "admin/admin_widgets/ChangePrefsPage.h"
#include "admin/admin_widgets/ChangeReportDesk.h"
#include "admin/admin_widgets/ChangeTreeView.h"
#include "admin/admin_widgets/ChangesViewerPage.h"
#include "admin/admin_widgets/LoginDialog.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/TaskParams.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateText.h"
#include "testsupport/LocalSmtpSink.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Records like the window's test prompts, but answers each question with
// its first button (Yes).
class TYesPrompts : public test::TRecordingPrompts {
public:
  // The base call is made only for its record in Shown; its fixed result of 1 is dropped, because
  // the answer must be one of the results the dialog offers. A message that offers none answers
  // mrOk.
  int Message(const TMessageDlgOptions& options) override {
    test::TRecordingPrompts::Message(options);
    return options.Results.empty() ? mrOk : options.Results.front();
  }
};

// The time in the name is what the report list displays: 20261227_091500 appears as "December 27,
// 2026 9:15 am" and 20261228_171500 as "December 28, 2026 5:15 pm". The older report comes first,
// so kFirst is index 0 and kSecond index 1.
constexpr const char* kFirst = "Changes_20261227_091500.zip";
constexpr const char* kSecond = "Changes_20261228_171500.zip";

// Each test gets its own temp folder, server process and logged-on window. own_ is a second
// connection to the same server, through which the tests read and write the task's values without
// going through the window.
class ChangeViewerServerTest : public ::testing::Test, public test::TAppFirst {
protected:
  // The order matters: programs, user file and reports are in place before the server starts, and
  // the window logs on last. A failed ASSERT in MakeReports or LogOn returns only from that
  // helper, but it still counts as a fatal failure, so gtest skips the test body.
  void SetUp() override {
    const fs::path programs = temp_ / "programs";
    fs::create_directories(programs);
    fs::copy_file(RV_SERVER_PROGRAM, programs / "RVEnterpriseServer");
    fs::copy_file(RV_ENGINE_LIBRARY, programs / fs::path(RV_ENGINE_LIBRARY).filename());
    // The plugin is copied under a fixed name beside the server, while the engine library keeps
    // the file name it was built with.
    fs::copy_file(RV_CHANGES_PLUGIN, programs / "rv_task_changes_report.rtp");
    fs::create_directories(temp_ / "root/Admin/Change Reports");
    // Both own_ and the window log on as this user, so the file must exist, with the administrator
    // flag set, before the server process is started.
    TRVUserDefList users;
    users.AddUser("boss", "Boss-pw1");
    users.FindName("boss")->Administrator = true;
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    if (WithReports()) MakeReports();
    server_ = std::make_unique<test::TServerProcess>(programs / "RVEnterpriseServer", temp_.path());
    // The port is asked of the running process rather than fixed here; LogOn() types the same
    // number into the dialog.
    own_.Port = server_->Port();
    own_.SetUserName("boss");
    own_.InstanceID = "test";
    bool administrator = false;
    ASSERT_EQ(own_.Logon("Boss-pw1", administrator), RESULT_OK);
    fs::create_directories(temp_ / "admin");
    settings_ = std::make_unique<TAdminSettings>(temp_ / "admin/");
    window_ = std::make_unique<TfmMain>(*settings_, pages_);
    client_ = std::make_unique<TdmClient>(*settings_);
    // Stopped so that the timer cannot fire while the test drives the logon itself through
    // LogOn().
    window_->StartTimer()->stop();
    // Set before the logon so that messages from then on are recorded and answered; a real message
    // box would wait for a user who is not there.
    window_->Prompts = &prompts_;
    window_->AttachClient(*client_);
    LogOn();
  }
  // Asked from SetUp(), which gtest calls after construction, so an override in a derived fixture
  // takes effect. The same call in a constructor would not reach it.
  virtual bool WithReports() const { return true; }

  // Seven changes by three users in the first report (and one older than
  // the task's seven days); one in the second.
  void MakeReports() {
    // Dates are days with the time as a fraction, so recent is yesterday at noon, well inside the
    // task's seven days whatever the time of the run, and old lies 30 days back, outside them.
    const double recent = DateOf(Now()) - 1 + 0.5, old = DateOf(Now()) - 30;
    const std::string first = temp_ / "first", second = temp_ / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    // Each change row opens with a user number and a sheet number that refer to the two lists
    // before it: {2, 10, "M4", ...} is bob's change in Spring Quote. Alice's Spring Quote rows
    // come before her Autumn Quote row, while the tree is expected to show Autumn first, so the
    // sorting is tested as well.
    test::MakeChangeReport(
        first,
        {{1, "alice", "Alice Archer", "alice@example.com"}, {2, "bob", "Bob Baker", "bob@example.com"},
         {3, "carol", "Carol Cole", "carol@example.com"}},
        {{10, "Demo", "Spring Quote"}, {11, "Demo", "Autumn Quote"}, {12, "Demo", "Lamps Quote"}},
        {{1, 10, "M1", "01", "Bolt", recent, recent, "PRICE", "F"},
         {1, 10, "M2", "02", "Nut", recent, recent, "Weight", "F"},
         {1, 11, "M3", "03", "Washer", recent, recent, "Price", "F"},
         {2, 10, "M1", "01", "Bolt", recent, recent, "PRICE", "F"},
         {2, 10, "M4", "04", "Screw", recent, recent, "Cost", "F"},
         {3, 12, "L1", "01", "Lamp", recent, recent, "PRICE", "F"},
         {3, 12, "L1", "01", "Lamp", recent, recent, "COLOR", "F"},
         {3, 12, "L2", "02", "Shade", recent, recent, "BillTo", "A"},
         {3, 12, "L3", "03", "Bulb", old, old, "PRICE", "F"}});
    // User number 1 is alice in the first report and dave here, so a view that mixed the two
    // databases would show the wrong name.
    test::MakeChangeReport(second, {{1, "dave", "Dave Dunn", "dave@example.com"}}, {{10, "Demo", "Spring Quote"}},
                           {{1, 10, "M9", "09", "Hook", recent, recent, "PRICE", "F"}});
    const fs::path reports = temp_ / "root/Admin/Change Reports";
    for (const auto& [folder, name] : {std::pair{first, kFirst}, std::pair{second, kSecond}}) {
      // The archive holds the single entry Changes.db, the name the first test looks for in the
      // unpack folder. Standard error is joined to the output so that a failing Python run
      // explains itself in the assertion message.
      const test::TCommandResult r =
          test::RunCommand("cd " + test::ShellQuote(folder) + " && /usr/bin/python3 -m zipfile -c " +
                           test::ShellQuote((reports / name).string()) + " Changes.db 2>&1");
      ASSERT_EQ(r.exitCode, 0) << r.output;
    }
  }

  // LogontoServer() returns only when the login dialog is finished, so the typing has to be queued
  // beforehand. The zero timer fires once the dialog's event loop runs. With the window as its
  // context object, the call is dropped if the window is destroyed first.
  void LogOn() {
    QTimer::singleShot(0, window_.get(), [this] {
      TdlgLogin& dialog = window_->LoginDialog();
      const std::pair<QLineEdit*, std::string> typed[] = {{dialog.UserNameEdit(), "boss"},
                                                          {dialog.HostNameEdit(), "127.0.0.1"},
                                                          {dialog.HostPortEdit(), std::to_string(server_->Port())},
                                                          {dialog.PasswordEdit(), "Boss-pw1"}};
      for (const auto& [edit, text] : typed) {
        // keyClicks() inserts into the text already there, so a field that came up filled in must
        // be emptied first.
        edit->clear();
        QTest::keyClicks(edit, ToQString(text));
      }
      QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Return);
    });
    window_->LogontoServer();
    ASSERT_TRUE(window_->LoggedOn());
  }

  // With no parent given, only a top-level item matches; otherwise the caption of the item's
  // direct parent must match too. This separates equal captions in different branches, such as
  // "Demo" under "Changes Viewer". Returns null when nothing fits.
  QTreeWidgetItem* Node(const std::string& text, const std::string& parent = {}) {
    for (QTreeWidgetItem* item : window_->Tree()->findItems(ToQString(text), Qt::MatchExactly | Qt::MatchRecursive))
      if (parent.empty() ? item->parent() == nullptr
                         : item->parent() && FromQString(item->parent()->text(0)) == parent)
        return item;
    return nullptr;
  }
  template <class TPage>
  TPage& Select(const std::string& text, const std::string& parent = {}) {
    QTreeWidgetItem* node = Node(text, parent);
    EXPECT_NE(node, nullptr) << text;
    // Setting the current item to the one already current emits no signal. Clearing it first makes
    // every Select() a real selection, even of the node that is showing.
    window_->Tree()->setCurrentItem(nullptr);
    window_->Tree()->setCurrentItem(node);
    auto* page = dynamic_cast<TPage*>(window_->Pages().Current());
    EXPECT_NE(page, nullptr) << text;
    return *page;
  }
  // This is an action as much as a lookup: each call selects the node anew, and the viewer reacts
  // to that, for example by warning again when there are no reports.
  TChangesViewerPage& Viewer() { return Select<TChangesViewerPage>("Changes Viewer"); }

  // Asks the server on every call, so the tests see what was really saved and not what a page
  // still holds. The schedule is handed out as well because SetValues() has to send it back.
  TTaskParamList Values(std::string* schedule = nullptr) {
    std::string descriptions, values, timer;
    own_.TasksGetInfo("Changes Report", descriptions, values, timer);
    if (schedule) *schedule = timer;
    TTaskParamList list;
    list.LoadFromXML(values);
    return list;
  }
  // The change call takes the whole value list and the schedule together. Both are therefore read
  // first and only the named values replaced; sending just the new ones would not carry the rest
  // along.
  void SetValues(const std::vector<std::pair<std::string, std::string>>& values) {
    std::string schedule;
    TTaskParamList list = Values(&schedule);
    for (const auto& [name, value] : values) list.SetString(name, value);
    own_.TasksChangeInfo("Changes Report", list.GetXML(false, false), schedule);
  }

  std::vector<std::string> ComboTexts(const QComboBox& combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo.count(); ++i) texts.push_back(FromQString(combo.itemText(i)));
    return texts;
  }
  // Picking the index that is already current emits no change signal and so loads nothing; a test
  // that wants a report loaded again must pick another one in between.
  void Pick(TChangesViewerPage& page, int index) {
    page.Reports()->setCurrentIndex(index);
    QApplication::processEvents();
  }

  // The first report has nine rows. One is too old, and L1's PRICE and COLOR rows share one
  // product line, which leaves seven: three for alice, two for bob and two for carol.
  std::string ExpectedFirstStatus() const { return "Report Created: 7 changes"; }

  // Declared first and so destroyed last: members go in reverse order, and the server and the
  // window, which both work inside this folder, are gone before it is removed.
  test::TempFolder temp_{"rv_changeviewer_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort own_;
  // Filled in its initializer, so the registry is complete before SetUp() builds the window from
  // it.
  TAdminPageRegistry pages_ = [] {
    TAdminPageRegistry registry;
    RegisterAdminPages(registry);
    return registry;
  }();
  std::unique_ptr<TAdminSettings> settings_;
  std::unique_ptr<TfmMain> window_;
  std::unique_ptr<TdmClient> client_;
  TYesPrompts prompts_;
};

// The first report's tree by user, as the viewer shows it without mark-up.
const std::vector<std::string> kFirstByUser = {
    "alice (Name: Alice Archer Email: alice@example.com) (1 Database)",
    "  Demo (2 QuoteSheets)",
    "    Autumn Quote (1 Product)",
    "      M3 (03) - Washer",
    "    Spring Quote (2 Products)",
    "      M1 (01) - Bolt",
    "      M2 (02) - Nut",
    "bob (Name: Bob Baker Email: bob@example.com) (1 Database)",
    "  Demo (1 QuoteSheet)",
    "    Spring Quote (2 Products)",
    "      M1 (01) - Bolt",
    "      M4 (04) - Screw",
    "carol (Name: Carol Cole Email: carol@example.com) (1 Database)",
    "  Demo (1 QuoteSheet)",
    "    Lamps Quote (2 Products)",
    "      L1 (01) - Lamp",
    "      L2 (02) - Shade",
};

TEST_F(ChangeViewerServerTest, TheListShowsTheReportsAndAReportIsFetchedOnceAndShownFromTheCache) {
  TChangesViewerPage& page = Viewer();
  EXPECT_EQ(ComboTexts(*page.Reports()),
            (std::vector<std::string>{"December 27, 2026 9:15 am", "December 28, 2026 5:15 pm"}));
  EXPECT_EQ(page.Reports()->currentIndex(), -1);
  EXPECT_EQ(FromQString(page.Summary()->text()), "Select a report.");
  // The Changes commands work on the report on show, so the menu stays disabled until one has been
  // picked.
  EXPECT_FALSE(window_->Menu(TAdminMenu::Changes)->isEnabled());

  Pick(page, 0);
  // Two separate results of the fetch: the archive kept under its own name is the cache, and the
  // database in the temp subfolder is its unpacked content.
  EXPECT_TRUE(fs::exists(temp_ / (std::string("admin/Change Reports/") + kFirst)));
  EXPECT_TRUE(fs::exists(temp_ / "admin/Change Reports/temp/Changes.db"));
  const std::vector<std::string> first = page.ChangesTree()->PlainTexts();
  EXPECT_EQ(first, kFirstByUser);
  EXPECT_EQ(FromQString(page.StatusText()->text()), ExpectedFirstStatus());
  EXPECT_TRUE(FromQString(page.Summary()->text()).find("1 databases.") != std::string::npos)
      << FromQString(page.Summary()->text());
  EXPECT_TRUE(window_->Menu(TAdminMenu::Changes)->isEnabled());
  window_->show();
  QApplication::processEvents();
  test::SaveScreenshot(*window_, "admin_change_viewer_report");

  // Selected again, the viewer shows the last report as it was.
  Select<TChangePrefsPage>("Prefs", "Changes Viewer");
  TChangesViewerPage& again = Viewer();
  EXPECT_EQ(again.Reports()->currentIndex(), 0);
  EXPECT_EQ(again.ChangesTree()->PlainTexts(), first);

  // The server loses the first report; the cache still has it.
  fs::remove(temp_ / (std::string("root/Admin/Change Reports/") + kFirst));
  // Report 1 is picked first because index 0 is still current. Only after this change does picking
  // 0 load the first report again, this time with no copy left on the server.
  Pick(page, 1);
  EXPECT_EQ(FromQString(page.StatusText()->text()), "Report Created: 1 changes");
  EXPECT_EQ(page.ChangesTree()->PlainTexts().front(), "dave (Name: Dave Dunn Email: dave@example.com) (1 Database)");
  Pick(page, 0);
  EXPECT_EQ(page.ChangesTree()->PlainTexts(), first);
  EXPECT_EQ(FromQString(page.StatusText()->text()), ExpectedFirstStatus());
  // Shown holds errors as well as messages, so an empty list means that the file missing on the
  // server was never reported as a problem.
  EXPECT_TRUE(prompts_.Shown.empty());
}

TEST_F(ChangeViewerServerTest, AHostileArchiveLeavesTheViewAndWritesNothingOutsideTheTempFolder) {
  TChangesViewerPage& page = Viewer();
  Pick(page, 0);
  const std::vector<std::string> shown = page.ChangesTree()->PlainTexts();
  // A newer report on the server that climbs out of the temp folder.
  const std::string evil = temp_ / "root/Admin/Change Reports/Changes_20261229_080000.zip";
  const std::string py = "import zipfile\nz = zipfile.ZipFile('" + evil +
                         "', 'w')\nz.writestr('Changes.db', b'x')\nz.writestr('../evil', b'evil')\nz.close()\n";
  // The archive's first entry has the expected name and only the second climbs out. Unpacking goes
  // to admin/Change Reports/temp, so "../evil" would land in admin/Change Reports, which is where
  // the last check looks.
  ASSERT_EQ(test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(py)).exitCode, 0);
  // Leaving the viewer and selecting it again makes it read the server's list anew; the count of 3
  // confirms that the added report, the newest and so index 2, has arrived.
  Select<TChangePrefsPage>("Prefs", "Changes Viewer");
  TChangesViewerPage& again = Viewer();
  ASSERT_EQ(again.Reports()->count(), 3);
  Pick(again, 2);
  // The failed load puts the selection back on the report that was showing, so list, tree and
  // status still agree with each other.
  EXPECT_EQ(again.Reports()->currentIndex(), 0);
  EXPECT_EQ(again.ChangesTree()->PlainTexts(), shown);
  EXPECT_EQ(FromQString(again.StatusText()->text()), ExpectedFirstStatus());
  ASSERT_EQ(prompts_.Shown.size(), 1u);
  EXPECT_NE(prompts_.Shown.front().Msg.find("../evil"), std::string::npos) << prompts_.Shown.front().Msg;
  EXPECT_FALSE(fs::exists(temp_ / "admin/Change Reports/evil"));
}

TEST_F(ChangeViewerServerTest, ThePreferencesPageSavesIntoTheTasksValues) {
  TChangePrefsPage& page = Select<TChangePrefsPage>("Prefs", "Changes Viewer");
  EXPECT_EQ(page.TitleBar()->Caption(), kChangePrefsTitle);
  EXPECT_FALSE(page.AdminEmail()->isEnabled());
  EXPECT_TRUE(page.RestrictDates()->isChecked());  // the task's default
  page.EditClick();
  EXPECT_TRUE(page.AdminEmail()->isEnabled());
  // Edit mode alone does not open the user ID; it also depends on the authentication box, which is
  // clicked further down.
  EXPECT_FALSE(page.UserID()->isEnabled());
  // The button's index stands for a stored word: button 1 is saved as "Sheet", checked below.
  page.SortButton(1)->setChecked(true);
  page.AdminEmail()->setText("admin@example.com");
  page.SMTPServer()->setText("mail.example.com:2525");
  page.Authentication()->click();
  EXPECT_TRUE(page.UserID()->isEnabled());
  page.UserID()->setText("mailer");
  // The blank at the end is deliberate: the stored password is expected without it, while the
  // blank inside stays.
  page.Password()->setText("Mail-secret 1 ");
  EXPECT_EQ(page.Password()->echoMode(), QLineEdit::Password);
  page.ViewPassword()->trigger();
  EXPECT_EQ(page.Password()->echoMode(), QLineEdit::Normal);
  page.ViewPassword()->trigger();
  EXPECT_EQ(page.Password()->echoMode(), QLineEdit::Password);
  // A line break is stored as the two characters backslash and n, and the one at the end is
  // dropped, so this text comes back as a single line.
  page.EmailText()->setPlainText("Hello,\nyour changes.\n");
  window_->show();
  QApplication::processEvents();
  test::SaveScreenshot(*window_, "admin_change_prefs_page");
  // The second EditClick() ends edit mode and saves; only after it can Values() show the new
  // settings.
  page.EditClick();
  EXPECT_FALSE(page.Editing());

  const TTaskParamList values = Values();
  EXPECT_EQ(values.GetString("SortBy", ""), "Sheet");
  EXPECT_EQ(values.GetString("AdminEmail", ""), "admin@example.com");
  EXPECT_EQ(values.GetString("SMTPServer", ""), "mail.example.com:2525");
  EXPECT_TRUE(values.GetBool("SMTPAuthentication", false));
  EXPECT_EQ(values.GetString("SMTPUserID", ""), "mailer");
  EXPECT_EQ(values.GetString("EmailBody", ""), "Hello,\\nyour changes.");
  // The server never sends a password back; it keeps it as RVAdmin wrote it.
  EXPECT_EQ(values.GetString("SMTPPassword", "?"), "");
  fs::path file;
  // Searches the whole server folder, so the test depends only on the task's folder name and the
  // value's file name, not on where the folder lies or which extension the file has.
  for (const auto& entry : fs::recursive_directory_iterator(temp_ / "root"))
    if (entry.path().parent_path().filename() == "Changes Report" && entry.path().stem() == "SMTPPassword")
      file = entry.path();
  ASSERT_FALSE(file.empty());
  // The value file: its type, its size, then the value.
  std::string stored = ReadWholeFile(file.string());
  // Removes the type and size lines. If a line break is missing, find() gives npos, npos + 1 wraps
  // to 0, and nothing is erased.
  for (int line = 0; line < 2; ++line) stored.erase(0, stored.find('\n') + 1);
  stored.erase(stored.find_last_not_of("\r\n") + 1);
  EXPECT_EQ(stored.find("secret"), std::string::npos);
  // The stored form, decoded as another program would read it.
  const std::string py =
      "import base64, hashlib, sys\n"
      "key = hashlib.sha256(b'Rw7#pLm2!xDq').digest()\n"
      "s = list(range(256)); j = 0\n"
      "for i in range(256):\n"
      "    j = (j + s[i] + key[i % len(key)]) % 256; s[i], s[j] = s[j], s[i]\n"
      "i = j = 0; out = bytearray()\n"
      "for c in base64.b64decode(sys.argv[1]):\n"
      "    i = (i + 1) % 256; j = (j + s[i]) % 256; s[i], s[j] = s[j], s[i]\n"
      "    out.append(c ^ s[(s[i] + s[j]) % 256])\n"
      "sys.stdout.write(out.decode('latin-1'))\n";
  // The decoder is written in Python apart from the program's own code, so a mistake shared by its
  // writer and reader would still show. It prints no line end, so the output can be compared
  // exactly.
  const test::TCommandResult decoded =
      test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(py) + " " + test::ShellQuote(stored) + " 2>&1");
  EXPECT_EQ(decoded.output, "Mail-secret 1") << stored;
  // The date restriction stays the task page's.
  EXPECT_TRUE(values.GetBool("RestrictDates", false));
  EXPECT_EQ(values.GetString("RestrictNumDays", ""), "7");
}

TEST_F(ChangeViewerServerTest, AFieldPageSavesTheSelectedFieldsAndAnEmptyListStoresNone) {
  TChangeFieldsPage& page = Select<TChangeFieldsPage>("Demo", "Changes Viewer");
  EXPECT_EQ(page.TitleBar()->Caption(), "Selected Fields: Demo");
  QListWidget& master = *page.MasterList();
  ASSERT_GT(master.count(), 2);
  EXPECT_EQ(FromQString(master.item(0)->text()), "Addresses");
  EXPECT_EQ(page.SelectedList()->count(), 0);
  page.EditClick();
  // front() needs a match, so the test relies on the Demo database offering a field named exactly
  // "Price"; the same goes for "Addresses" below.
  master.findItems("Price", Qt::MatchExactly).front()->setSelected(true);
  page.SelectButton()->click();
  master.findItems("Addresses", Qt::MatchExactly).front()->setSelected(true);
  page.SelectButton()->click();
  EXPECT_TRUE(master.findItems("Price", Qt::MatchExactly).isEmpty());
  window_->show();
  QApplication::processEvents();
  test::SaveScreenshot(*window_, "admin_change_field_page");
  page.EditClick();
  // Fields are stored in the order they were selected, not sorted: each ends with a semicolon, and
  // the database's entry ends with a bar.
  EXPECT_EQ(Values().GetString("SelectedFields", ""), "Demo=Price;Addresses;|");

  page.EditClick();
  page.ClearButton()->click();
  EXPECT_EQ(page.SelectedList()->count(), 0);
  page.EditClick();
  // With no field left the database's entry goes as well: the value is empty, not "Demo=|".
  EXPECT_EQ(Values().GetString("SelectedFields", "?"), "");
}

TEST_F(ChangeViewerServerTest, TheChangesMenuMailsEachCheckedUserAndWritesOneWorkbookPerUser) {
  test::TempFolder sinkFolder{"rv_changeviewer_sink_"};
  test::LocalSmtpSink sink(sinkFolder.path());
  // Written before the viewer is opened. With bob unchecked, the three users of the report give
  // two user mails, and the summary to the administrator makes the third.
  SetValues({{"AdminEmail", "admin@example.com"}, {"SMTPServer", sink.HostPort()}, {"UncheckedEmails", "bob"}});
  TChangesViewerPage& page = Viewer();
  Pick(page, 0);
  ASSERT_TRUE(window_->Menu(TAdminMenu::Changes)->isEnabled());

  window_->Action(TAdminAction::ChangesEmail)->trigger();
  ASSERT_FALSE(prompts_.Shown.empty());
  // TYesPrompts answers this question with its first button, so the mails go out within trigger().
  EXPECT_EQ(prompts_.Shown.back().Msg, "Are you sure you want to send emails?");
  const std::vector<std::string> mails = sink.Messages();
  ASSERT_EQ(mails.size(), 3u);  // alice, carol, then the summary
  EXPECT_NE(mails[0].find("X-Envelope-To: alice@example.com"), std::string::npos);
  EXPECT_NE(mails[1].find("X-Envelope-To: carol@example.com"), std::string::npos);
  EXPECT_NE(mails[2].find("X-Envelope-To: admin@example.com"), std::string::npos);
  EXPECT_NE(mails[0].find("December 27, 2026 9:15 am"), std::string::npos);

  const std::string out = temp_ / "excel";
  fs::create_directories(out);
  // Takes the place of the question for a folder, which would wait for a user. The lambda refers
  // to the local out, which lives until the test ends.
  window_->ChangeReports().AskExcelFolder = [&] { return out + "/"; };
  window_->Action(TAdminAction::ChangesExportExcel)->trigger();
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path().filename().string());
  // A directory iterator gives files in no fixed order, so they are sorted before comparing. Bob
  // is among them: being unchecked for mail does not keep him out of the export.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"alice.xlsx", "bob.xlsx", "carol.xlsx"}));
  // Prints the sheet names, then up to three filled cells from each row of the last sheet. Empty
  // rows are skipped, and a quote's heading row prints as its single cell.
  const std::string py =
      "import openpyxl, sys\n"
      "wb = openpyxl.load_workbook(sys.argv[1])\n"
      "print(wb.sheetnames)\n"
      "for row in wb.worksheets[-1].iter_rows(values_only=True):\n"
      "    cells = [str(v) for v in row if v is not None][:3]\n"
      "    if cells: print('|'.join(cells))\n";
  EXPECT_EQ(test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(py) + " " + test::ShellQuote(out + "/alice.xlsx"))
                .output,
            "['Sheet1', 'Demo']\nModelNumber|DashCode|Product Name\nAutumn Quote\nM3|03|Washer\nSpring Quote\n"
            "M1|01|Bolt\nM2|02|Nut\n");
}

// The server's report folder still exists here but is empty, since SetUp() creates it before
// asking WithReports().
class ChangeViewerWithoutReportsTest : public ChangeViewerServerTest {
protected:
  bool WithReports() const override { return false; }
};

TEST_F(ChangeViewerWithoutReportsTest, TheWarningIsShownOncePerSelection) {
  for (int time = 1; time <= 2; ++time) {
    TChangesViewerPage& page = Viewer();
    EXPECT_EQ(page.Reports()->count(), 0);
    // The count must equal the pass number: one message after the first selection, two after the
    // second. Selecting the Prefs page in between adds none, or the second pass would find three.
    ASSERT_EQ(prompts_.Shown.size(), static_cast<std::size_t>(time));
    EXPECT_EQ(prompts_.Shown.back().Msg, "No Change Reports to process.  Please run the Change Report Event.");
    Select<TChangePrefsPage>("Prefs", "Changes Viewer");
  }
}

}  // namespace
}  // namespace rv
