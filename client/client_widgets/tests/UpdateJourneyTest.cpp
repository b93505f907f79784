// The update command's journey: a log-on to the real server, the real
// Update task taken from the install's staging folder (signed), run in the
// client's process with its progress window against a loopback update site
// that publishes a news article, then the log and the preferences it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>

#include "client/ClientSession.h"
#include "client/NewsArticle.h"
#include "client/SessionCommands.h"
#include "client/UpdatePlugin.h"
#include "client/client_widgets/UpdateRunWindow.h"
#include "client/tests/ClientJourney.h"
#include "core/codes/RequestCodes.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/win/Digest.h"
#include "platform/win/Registry.h"
#include "plugins/update/widgets/UpdateDlg.h"
#include "testsupport/LocalWebServer.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/SignedSiteList.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Runs one shell command and fails with its text and output when the exit code is not 0; the
// redirection added at the end brings error text into that output. ASSERT_EQ leaves only this
// helper, so a failed step does not by itself end the calling test.
void Shell(const std::string& command) {
  const test::TCommandResult r = test::RunCommand(command + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
}

// The main window as the update command sees it, over a real session.
class TSessionHost : public TClientCommandHost {
public:
  // Holds the session by reference, so the session must be declared before the host and outlive
  // it.
  explicit TSessionHost(TClientSession& session) : session_(session) {}
  TSessionRoad Road() const override { return TSessionRoad::Connected; }
  std::string HostName() const override { return session_.Prefs.ClientPrefs.HostName; }
  std::string DatabaseName() const override { return session_.Port.CurrentDatabase; }
  int MasterProductCount() const override { return 0; }
  std::string UserName() const override { return session_.EventLog.UserName; }
  std::string ServerVersion() override { return {}; }
  // Keeps the time it hands out, so the test can later compare the recorded update date with the
  // very value the command was given, not with a second reading of a moving clock.
  TDateTime ServerTime() override { return ServerTimeSeen = session_.Port.GetServerTime(); }
  const TRVQuoteInfo* ActiveSheet() const override { return nullptr; }
  const TRVInternalRateList* ActiveSheetRates() const override { return nullptr; }
  std::vector<const TRVQuoteInfo*> RetailerSheets() const override { return {}; }
  const TRVDirs& Dirs() const override { return session_.Prefs.Dirs; }
  void LogEvent(const std::string& text) override { Events.push_back(text); }
  // Answers 0 at once instead of opening a dialog, which would wait for a user; only the caption
  // is kept for the checks.
  int ShowMessage(const TClientMessage& message) override {
    Captions.push_back(message.Caption);
    return 0;
  }
  bool OpenDocument(const std::string&) override { return false; }
  // Only raises a flag: the process must live on for the checks that follow the command.
  void ForceClose() override { Closed = true; }
  void SetDebugUi(bool) override {}
  void SetLogProcesses(bool) override {}
  void SaveEdits() override {}
  void RecalculateActiveSheet() override {}
  void ShowDebugger() override {}
  void RefreshRetailerSheet() override {}
  void ShowInternetSettings() override {}
  bool SelectRetailerSheet(const std::string&) override { return false; }
  void ShowSheetNotFound(const std::string&) override {}
  void ShowProfitCalculator() override {}
  std::vector<std::string> ManageDatabases() override { return {}; }
  void SelectDatabase() override {}

  // Starts at 0, so a value above 0 at the end shows that the command did ask for the server's
  // time.
  TDateTime ServerTimeSeen = 0;
  std::vector<std::string> Events, Captions;
  bool Closed = false;

private:
  TClientSession& session_;
};

// Sets up in dependency order: preferences and key, the signed staged task, the signed site, then
// the log-on. After that one UpdateFromInternet call does all the work, and the rest of the test
// looks at what it left in the host, the folders, the log and the preferences.
TEST(UpdateJourneyTest, UpdateFromInternetRunsTheSignedTaskAndRecordsTheServersTime) {
  // Qt needs its application object before any widget is constructed, and TdlgUpdate is one.
  test::App();
  test::TClientJourney journey({"pat0:pw0"});
  // An empty string means success. The check has to come before RVPrefs() is dereferenced on the
  // next line.
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  TRVPrefs& prefs = *RVPrefs();
  const std::string keys = journey.Folder() + "/keys";
  fs::create_directories(keys);
  // One key pair serves both lists: its private half in the keys folder signs the staged task's
  // list and the site's file list, and its public half goes into the registry.
  const std::string publicKey = test::MakeUpdateKey(keys);
  {
    // The inner block ends the registry object's life before the update runs.
    TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\" + std::string(kProductRegistryKey), true));
    reg.WriteString(kUpdatePublicKeyValue, publicKey);
  }

  // The task staged as an update leaves it, vouched for by the signed list.
  const TUpdatePluginPlace place = UpdatePluginPlace(prefs.Dirs);
  fs::create_directories(place.StagingDir);
  fs::create_directories(place.ProgramsDir);
  fs::copy_file(RV_UPDATE_PLUGIN, place.StagingDir + kUpdatePluginFile, fs::copy_options::overwrite_existing);
  // The digest is taken from the staged copy, so the copy has to be in place first; changing the
  // file afterwards would leave the signed list with the wrong digest.
  ASSERT_TRUE(test::WriteSignedSiteList(place.StagingDir, keys,
                                        {{kUpdatePluginFile, FileSha256Hex(place.StagingDir + kUpdatePluginFile)}}));

  // The site publishes one article for the client's edition.
  const std::string www = journey.Folder() + "/www/";
  test::LocalWebServer site(www, journey.Folder() + "/site.log");
  const std::string lists = www + "2024/_lists/rventerprise/";
  // The published name joins the name, version and extension that files.xml gives: Welcome,
  // 7FFFFFFF00000000 and .htm. The version is written out in both places and must be changed in
  // both. The client later finds the article as plain Welcome.htm.
  const std::string article = www + "2024/News/Welcome(7FFFFFFF00000000).htm";
  fs::create_directories(lists);
  fs::create_directories(www + "2024/News");
  // The stream is a temporary, so it is flushed and closed at the end of this statement. That
  // matters because the next statement reads the file back for its digest.
  std::ofstream(article, std::ios::binary) << "<!--TITLE=Welcome-->\n<html><body>Welcome.</body></html>\n";
  // The file entry refers to its path, URL and extension by 0, and each of those lists holds a
  // single entry. This temporary stream too is closed at the semicolon, before openssl reads the
  // file.
  std::ofstream(lists + "files.xml", std::ios::binary)
      << "<?xml version=\"1.0\"?>\n<Filelist>\n<Paths><Path value=\"News/\"/></Paths>\n<URLs><URL value=\""
      << site.Url("2024") << "\"/></URLs>\n<Extensions><Extension value=\".htm\"/></Extensions>\n<Files>\n"
      << "<File name=\"Welcome\" version=\"7FFFFFFF00000000\" path=\"0\" url=\"0\" ext=\"0\" sha256=\""
      << FileSha256Hex(article) << "\"/>\n</Files>\n</Filelist>\n";
  // Signs the finished files.xml; any byte changed after this step would no longer match the
  // signature.
  Shell("openssl pkeyutl -sign -rawin -inkey " + test::ShellQuote(keys + "/key.pem") + " -in " +
        test::ShellQuote(lists + "files.xml") + " -out " + test::ShellQuote(lists + "files.xml.sig"));
  // Comes last because the archive packs both the list and its signature. The cd lets the three
  // relative names resolve in the lists folder.
  Shell("cd " + test::ShellQuote(lists) + " && /usr/bin/python3 -m zipfile -c files.zip files.xml files.xml.sig");

  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey.Port();
  TClientSession session(prefs);
  session.Open();
  // Logon takes only the password, so the user name has to be set on the port beforehand.
  session.Port.SetUserName("pat0");
  bool administrator = false;
  ASSERT_EQ(session.Port.Logon("pw0", administrator), RESULT_OK);
  session.EventLog.UserName = "pat0";
  fs::create_directories(prefs.Dirs.GetUserEventLogsDir());

  TSessionHost host(session);
  TSessionCommands commands(host);
  TdlgUpdate window;
  bool windowShown = false;
  // Follows the client's own steps: run the task in the window, append its lines to the log
  // whatever the code was, and hand the code back unchanged for the command to judge.
  const auto runUpdate = [&](const std::string& altSite, std::vector<std::string>& lines) {
    TUpdateRun run;
    run.AltUpdateSite = altSite;
    run.AppType = RVVersionInfo().AppType;
    run.PrefsXml = prefs.GetXMLText();
    // Connected before the run starts, so that a title set during it is noticed. The flag
    // therefore records a title change, not a visibility check.
    QObject::connect(&window, &QDialog::windowTitleChanged, [&] { windowShown = true; });
    const std::int32_t code = RunUpdateInWindow(place, run, lines, nullptr, &window);
    AppendUpdateLog(prefs.Dirs.GetUserEventLogsDir(), lines);
    return code;
  };
  // The command is given the runner, the loopback site as host and port, and a callback that
  // stores the update's time in the client preferences.
  const auto result = commands.UpdateFromInternet(runUpdate, "127.0.0.1:" + std::to_string(site.Port()),
                                                  [&](TDateTime t) { RecordUpdate(prefs.ClientPrefs, t, RVVersionInfo()); });

  // Files were replaced: the client reports it and closes.
  EXPECT_EQ(result.Code, -3) << window.Memo()->toPlainText().toStdString() << site.Log();
  EXPECT_EQ(host.Captions, std::vector<std::string>{"Update Complete"});
  EXPECT_TRUE(host.Closed);
  EXPECT_EQ(LoadNewsArticle(prefs.Dirs.SystemDir(), "Welcome.htm").Title, "Welcome");
  EXPECT_TRUE(windowShown);
  EXPECT_FALSE(window.isVisible());
  // The test put the task only into the staging folder, so an identical file in the programs
  // folder shows that the run installed it; cmp -s exits with 0 only for equal files.
  EXPECT_EQ(test::RunCommand("cmp -s " + test::ShellQuote(place.StagingDir + kUpdatePluginFile) + " " +
                             test::ShellQuote(place.ProgramsDir + kUpdatePluginFile)).exitCode, 0);
  const std::string log = prefs.Dirs.GetUserEventLogsDir() + kUpdateLogFile;
  // The log must end with its closing rule: 32 equals signs and two CR LF pairs, 32 + 4 = 36
  // bytes.
  EXPECT_EQ(test::RunCommand("tail -c 36 " + test::ShellQuote(log)).output, std::string(32, '=') + "\r\n\r\n");
  EXPECT_NE(test::RunCommand("cat " + test::ShellQuote(log)).output.find("Successfully Updated"), std::string::npos);
  EXPECT_GT(host.ServerTimeSeen, 0);
  EXPECT_DOUBLE_EQ(prefs.ClientPrefs.LastUpdate, host.ServerTimeSeen);
  EXPECT_EQ(host.Events, (std::vector<std::string>{"Update from Internet"}));
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
