// The CSV import against the real server: the database dialog in
// management mode imports a file of 200 products through the install's one
// import script into a new database, which sqlite3 then reads: every
// product, each company once, a quoted line break stored as CR LF.  Then
// the preferences: the user's own record changed without a password keeps
// the log-on working, and a changed backup count is there after a restart.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>

#include "client/ClientSession.h"
#include "client/Preferences.h"
#include "client/client_widgets/DlgCreateUser.h"
#include "client/client_widgets/DlgPreferences.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/tests/ClientJourney.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ShellCommand.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace rv {
namespace {

// Runs as one long test because the stages build on each other: log-on, import, change of the
// user's record, restart of the preferences. This script ties the CSV columns to product fields
// and to the vendor's address. The import's result is read past the client, straight from the
// server's table files, while the changed user record is read back through the session. The
// preferences are one global object, set up before the test, freed and loaded again inside it, and
// freed once more at the end.
constexpr char kScript[] =
    "Sub Data\n"
    "  SetRVData \"ModelNumber\", CSVData(\"Model\")\n"
    "  SetRVData \"DashCode\", \"A\"\n"
    "  SetRVData \"Master_General.stdProductName\", CSVData(\"Name\")\n"
    "  SetRVData \"Master_General.Description\", CSVData(\"Notes\")\n"
    "End Sub\n"
    "Sub Addresses\n"
    "  SetAddress VendorLC, \"CompanyName\", CSVData(\"Vendor\")\n"
    "  SetAddress VendorLC, \"CompanyCity\", CSVData(\"City\")\n"
    "  SetAddress VendorLC, \"ContactName\", CSVData(\"Contact\")\n"
    "End Sub\n";

// Answers each message with OK without opening a window, which would block the test, and keeps the
// captions so that the test can prove that none came up.
class TQuietPrompts : public TDialogPrompts {
public:
  std::vector<std::string> Captions;
  int Message(const TMessageDlgOptions& options) override {
    Captions.push_back(options.Caption);
    return mrOk;
  }
};

class CsvImportJourneyTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::App();
    journey_ = std::make_unique<test::TClientJourney>(std::vector<std::string>{"adm:pwa:admin"});
    // InitRVPrefsAt() reports success with an empty string. The client folder belongs to the
    // journey, so the journey has to be created first.
    ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  }
  void TearDown() override { FreeRVPrefs(); }

  // sqlite3's answer over the database's table files (the first that
  // answers), "" when none does.
  std::string Query(const std::string& database, const std::string& sql) const {
    const std::string folder = journey_->ServerRoot() + "Databases/" + database + ".RV5";
    // Goes through the files in turn because the caller need not know which one holds the table:
    // sqlite3 fails on the wrong file and the next is tried. The read-only switch keeps the query
    // from changing the server's data.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const auto run = test::RunCommand("sqlite3 -readonly " + test::ShellQuote(entry.path().string()) + " " +
                                        test::ShellQuote(sql) + " 2>/dev/null");
      if (run.exitCode == 0 && !run.output.empty()) return test::TrimLineBreaks(run.output);
    }
    return {};
  }

  std::unique_ptr<test::TClientJourney> journey_;
};

TEST_F(CsvImportJourneyTest, ImportsANewDatabaseAndKeepsThePreferences) {
  {
  // This reference and the session built on it live inside the braces, so both are gone before
  // FreeRVPrefs() destroys the object below.
  TRVPrefs& prefs = *RVPrefs();
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey_->Port();
  TClientSession session(prefs);
  session.Open();
  session.Port.SetUserName("adm");
  bool administrator = false;
  ASSERT_EQ(session.Port.Logon("pwa", administrator), RESULT_OK);

  const std::string scripts = prefs.Dirs.SystemDir() + "Scripts/";
  std::filesystem::create_directories(scripts);
  WriteFileAtomic(scripts + "Generic.cis", kScript);
  std::string csv = "Model,Name,Vendor,City,Contact,Notes\r\n";
  // i % 10 spreads 200 products over ten vendors, 20 rows apiece, so the company table must end
  // with 10 rows and not 200. Row 7 becomes model CSV-1007 and carries the quoted line break,
  // which must not be taken for the end of a record.
  for (int i = 0; i < 200; ++i) {
    const std::string vendor = "Vendor " + std::to_string(i % 10);
    csv += "CSV-" + std::to_string(1000 + i) + ",Product " + std::to_string(i) + "," + vendor + ",Leeds,Ann," +
           (i == 7 ? "\"First line\r\nsecond line\"" : "plain") + "\r\n";
  }
  // The new database takes its name from the file: Csv.csv becomes Csv.
  const std::string file = journey_->Folder() + "/Csv.csv";
  WriteFileAtomic(file, csv);

  test::TScriptedPrompts prompts;
  TDlgSelectDatabase dialog;
  dialog.Mode = 2;
  dialog.Prompts = &prompts;
  std::vector<std::string> names;
  session.Port.GetAvailableDatabases(names);
  for (const std::string& name : names) dialog.Lists.Add(name, true);
  TClientPortDatabases port(session.Port);
  dialog.Prepare(port, true);
  // Makes the import go in several chunks: 200 rows at up to 64 each need at least four, such as
  // 64, 64, 64 and 8.
  dialog.SetMaxRowsPerChunk(64);
  prompts.FileName = file;
  QAction* import = dialog.MenuItem("Import Master Data from CSV");
  ASSERT_TRUE(import && import->isEnabled());
  import->trigger();
  ASSERT_EQ(prompts.Messages.size(), 1u) << prompts.Messages.front().Text;
  EXPECT_EQ(prompts.Messages.front().Text, "<Bfs9>Import from CSV completed");
  EXPECT_TRUE(dialog.Lists.IsAvailable("Csv"));

  EXPECT_EQ(Query("Csv", "SELECT COUNT(*) FROM Master_General"), "200");
  EXPECT_EQ(Query("Csv", "SELECT COUNT(*) FROM Master_Companies"), "10");
  // The total and the distinct count must agree; a vendor stored once per chunk would raise only
  // the total.
  EXPECT_EQ(Query("Csv", "SELECT COUNT(DISTINCT CompanyName) FROM Master_Companies"), "10");
  // hex() turns the line break into the readable digits 0D0A, which would otherwise be lost among
  // the line breaks of sqlite3's own output.
  EXPECT_NE(Query("Csv", "SELECT hex(Description) FROM Master_General WHERE ModelNumber='CSV-1007'").find("0D0A"),
            std::string::npos);

  // The own record, changed with the password left empty, still logs on.
  TQuietPrompts quiet;
  TClientPortOwnRecord own(session.Port);
  TPreferencesSetup setup{.UpdatePlace = UpdatePluginPlace(prefs.Dirs), .RemotePort = true, .OwnRecord = &own,
                          .Prompts = &quiet};
  prefs.ClientPrefs.CommunicationMode = cmStandAlone;  // the backup page is a stand-alone one
  {
    TDlgPreferences preferences(prefs, setup);
    preferences.show();
    // The edit dialog is answered once it is up (1010 comes first).
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      TDlgCreateUser& edit = preferences.CreateUserDialog();
      if (!edit.isVisible()) return;
      // Stopped before the fields are filled, so that a later tick cannot answer the dialog a
      // second time.
      answer.stop();
      edit.EditFullName->setText("Ada Min");
      edit.EditCompany->setText("Acme");
      edit.EditPhone->setText("555-0142");
      edit.EditEmail->setText("adm@example.com");
      EXPECT_TRUE(edit.EditPassword->text().isEmpty());
      EXPECT_TRUE(edit.BtnCreateNewUser->isEnabled());
      edit.BtnCreateNewUser->click();
      // A dialog still open after the click has refused the entry; closing it lets
      // ChangeOwnRecord() return and the test fail instead of hang.
      if (edit.isVisible()) edit.reject();
    });
    // Must be running before ChangeOwnRecord(), which holds control while the edit dialog is open.
    answer.start(10);
    preferences.ChangeOwnRecord();
    EXPECT_TRUE(quiet.Captions.empty()) << quiet.Captions.front();
    preferences.BackupCount()->setValue(12);
    preferences.accept();
  }
  session.Port.Logoff();
  // Logging on with the old password shows that the empty field left it unchanged.
  ASSERT_EQ(session.Port.Logon("pwa", administrator), RESULT_OK);
  TRVUserDef user;
  session.Port.RetrieveUserInfo(user);
  EXPECT_EQ(user.Telephone, "555-0142");
  session.Port.Logoff();
  }

  // Drops the preferences in memory and loads them from the same folder, so the 12 below can only
  // come from what was stored.
  FreeRVPrefs();
  ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  EXPECT_EQ(RVPrefs()->ClientPrefs.BackupCount, 12);
}

}  // namespace
}  // namespace rv
