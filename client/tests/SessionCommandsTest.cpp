/*
 * Drives the session commands against a fake host rooted in a temporary folder and checks what the
 * user would see and what the host would be asked to do. Tests of commands set the fake's state,
 * such as the road, the active sheet or the pressed button, run a command, then compare the
 * messages, events and calls the fake collected. Dialogs and the updater are passed in as lambdas
 * that note their arguments and return a chosen answer. The fake's records build up during a test,
 * so expectations read the last entry, clear the calls first or list the whole history. The sheet,
 * version and format texts are built by free functions and are checked without the host.
 */
#include "client/SessionCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"
#include "core/base/DebugMode.h"
#include "core/data/QuoteInfo.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "sheets/controls/RVRateList.h"
#include "platform/win/IniFile.h"
#include "client/tests/FakeCommandHost.h"

namespace rv {
namespace {

class SessionCommandsTest : public ::testing::Test {
protected:
  // Debug mode is set through free functions and outlives the fixture, so it is switched off here
  // even when a failed assertion ends a test halfway.
  void TearDown() override { SetRVDebugMode(false); }
  // The preferences live in the temporary root's folder registry, as the
  // client's do: the registry store is one file shared by every process.
  void UseFolderRegistry(TRVPrefs& prefs) {
    prefs.SetFolderRoot(root_.path() + "/Admin/");
    prefs.SetUseRegistry(false);
  }
  // Declaration order matters: the host takes the folder's path and the commands take the host, so
  // each must be built before the next.
  test::TempFolder root_{"rvsession"};
  TFakeHost host_{root_.path()};
  TSessionCommands commands_{host_};
};

TEST_F(SessionCommandsTest, SessionTextFollowsTheRoad) {
  const struct {
    TSessionRoad Road;
    const char* Text;
    int Picture;
  } cases[] = {
      {TSessionRoad::StandAlone, "<Bfs9>Database Status:<fs9>Database: Main  [12 products]<>User: ann", 57},
      {TSessionRoad::Connected,
       "<Bfs9>Network Status: CONNECTED<fs9>Database: Main  [12 products]<>User: ann<>Host: Connected to srv1"
       "<fs8><>You are currently connected to a Ravlen Enterprise network (Server 1.2)",
       56},
      {TSessionRoad::Briefcase,
       "<Bfs9>Network Status: NOT CONNECTED (Briefcase Mode)<fs9>Database: Main  [12 products]<>User: ann"
       "<>Host: Not Connected<><fs8>You are in briefcase mode, and disconnected<fs8>from the Ravlen Enterprise "
       "network.",
       57},
  };
  // One host serves the three roads; only RoadValue changes between rounds, and the newest message
  // belongs to the current row.
  for (const auto& c : cases) {
    host_.RoadValue = c.Road;
    commands_.ConnectionStatus();
    // Fatal on purpose, because back() on an empty vector is undefined.
    ASSERT_FALSE(host_.Messages.empty());
    EXPECT_EQ(host_.Messages.back().Text, c.Text);
    EXPECT_EQ(host_.Messages.back().Picture, c.Picture);
    EXPECT_EQ(host_.Messages.back().Caption, "Session Information");
  }
  // Each ConnectionStatus call records one event whatever the road, so three rounds leave three
  // equal entries.
  EXPECT_EQ(host_.Events, std::vector<std::string>(3, "View Connection Status"));
}

TEST_F(SessionCommandsTest, SheetTextShowsAVersionZeroSheetInFixedFormat) {
  TRVQuoteInfo sheet;
  sheet.Company = "Acme <Ltd>";
  sheet.Name = "Spring";
  sheet.FileName = "ACME01";
  EXPECT_EQ(SheetVersionText(0, 0), "0000-0000  (0.0)");
  // Both halves appear first as four upper-case hex digits and then in decimal: 0x2A is 42 and
  // 0x1F is 31.
  EXPECT_EQ(SheetVersionText(0x2A, 0x1F), "002A-001F  (42.31)");
  // The angle brackets of the company name come out as the bytes 8F and 90, so they cannot be
  // taken for the tags of the message markup. The file date was not set, and day zero prints as
  // Dec 30, 1899 at midnight.
  const std::string text = SessionSheetText(&sheet);
  EXPECT_EQ(text, "<fs9><><Bfs8>Current Sheet Information:<fs8>Company:  Acme \x8FLtd\x90<fs8>Sheet Name:  Spring"
                  "<fs8>File Name:  ACME01<fs8>Version:  0000-0000  (0.0)<fs8>File Date:  Dec 30, 1899 12:00:00 am"
                  "<fs9>");
  EXPECT_EQ(SessionSheetText(nullptr), "");
}

TEST_F(SessionCommandsTest, SheetTextListsTheVersionDateOfEachRateFileRead) {
  TRVQuoteInfo sheet;
  sheet.Name = "Spring";
  const std::string forms = root_.path() + "/forms";
  // The folder has to exist first: an ofstream does not create directories and would fail without
  // a word. Each stream below is a temporary, so its file is closed and complete at the end of its
  // statement.
  std::filesystem::create_directories(forms);
  // Day 0xB0D9 (Dec 13, 2023), then 0x0A1B / 65535 of a day: 12:56 am.
  std::ofstream(forms + "/Freight.RTX") << "<RateList FileVersion=\"0A1BB0D9\"><RateSection Name=\"F\"/></RateList>";
  // Has no FileVersion, so its date stays at day zero in the expected text.
  std::ofstream(forms + "/Duty.rtx") << "<RateList><RateSection Name=\"D\"/></RateList>";
  TRVInternalRateList rates;
  // The ExternalFile entries are bare names; this is the folder that holds them.
  rates.Folder = forms;
  std::ofstream(forms + "/Sheet.rtx") << "<RateList><ExternalFile>Freight.RTX</ExternalFile>"
                                          "<ExternalFile>Duty.rtx</ExternalFile></RateList>";
  rates.LoadFromFile(forms + "/Sheet.rtx");
  const std::string text = SessionSheetText(&sheet, &rates);
  // 0x0A1B is 2587, and 2587 / 65535 of a day is about 56.8 minutes, so the expected 12:56 shows
  // minutes cut off rather than rounded. Names lose their extension in either letter case and keep
  // the order of the entries.
  const std::string expected = "<Bfs8>Rates updated:<fs8> Freight: Dec 13, 2023 12:56 am<fs8> Duty: Dec 30, 1899 12:00 am<fs9>";
  // Guards the subtraction below, which is unsigned: a shorter text would wrap round and make
  // substr throw.
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
  TRVInternalRateList none;
  // A rate list that has read nothing adds no heading either, so the text equals the one made
  // without a list.
  EXPECT_EQ(SessionSheetText(&sheet, &none), SessionSheetText(&sheet));
}

TEST_F(SessionCommandsTest, FormatsListBothSetsAndEmptySetsShowOnlyHeadings) {
  TRVQuoteInfo sheet;
  // sfQTX is set as well but has no line in the expected text, so a set bit does not have to
  // produce an entry.
  sheet.OutputFormats = FormatBit(sfPrint) | FormatBit(sfTextFiles) | FormatBit(sfQTX);
  sheet.SubmissionFormats = FormatBit(sfExcel) | FormatBit(sfXML);
  EXPECT_EQ(SheetFormatsText(sheet), "<Bfs9>OUTPUT:<fs8>Print<fs8>Text Files<><><Bfs9>SUBMISSION:<fs8>Excel<fs8>XML");
  // With no bits set, both headings and the gap between them remain.
  sheet.OutputFormats = sheet.SubmissionFormats = 0;
  EXPECT_EQ(SheetFormatsText(sheet), "<Bfs9>OUTPUT:<><><Bfs9>SUBMISSION:");
}

TEST_F(SessionCommandsTest, SheetListIsWrittenIntoTemp) {
  TRVQuoteInfo a, b;
  a.Company = "Acme";
  a.Name = "Spring";
  b.Company = "Bolt";
  // The host holds plain pointers to the two locals, which live until the test ends.
  host_.Sheets = {&a, &b};
  commands_.SaveQuoteSheetListText();
  const std::string temp = root_.path() + "/Temp/";
  EXPECT_EQ(test::RunCommand("cat -A '" + temp + "RVTemplates_Tabs.txt'").output,
            "Acme^ISpring^M$\nBolt^IQuote Sheet^M$\n");
  EXPECT_EQ(test::RunCommand("cat -A '" + temp + "RVTemplates_Colons.txt'").output, "Acme: Spring^M$\nBolt^M$\n");
}

TEST_F(SessionCommandsTest, HelpOpensTheHtmlFileOrWarns) {
  // The manual does not exist yet, so the command warns with the full path it looked for and opens
  // nothing.
  commands_.Help();
  ASSERT_EQ(host_.Messages.size(), 1u);
  EXPECT_EQ(host_.Messages[0].Caption, "Help File Not Found");
  const std::string help = root_.path() + "/Programs/RV_Manual.html";
  EXPECT_EQ(host_.Messages[0].Text, "<Bfs9>Cannot find " + help);
  std::filesystem::create_directories(root_.path() + "/Programs");
  std::ofstream(help) << "<html></html>";
  commands_.Help();
  // Comparing the whole vector also proves that the first, failed call opened nothing.
  EXPECT_EQ(host_.Opened, std::vector<std::string>{help});
  commands_.Manual2003();
  EXPECT_EQ(host_.Messages.back().Caption, "Document Not Found");
}

TEST_F(SessionCommandsTest, UpdateResultsAreActedOn) {
  // A negative code is not always a failure: -3 counts as complete and also forces the client to
  // close, while -6 and -1 lead to the internet settings. Edits are saved in all four cases.
  const struct {
    std::int32_t Code;
    const char* Caption;
    bool Recorded;
    std::vector<std::string> Calls;
  } cases[] = {
      {-3, "Update Complete", true, {"SaveEdits", "ForceClose"}},
      {0, "Update Complete", true, {"SaveEdits"}},
      {-6, "Update Error", false, {"SaveEdits", "InternetSettings"}},
      {-1, "Update Error", false, {"SaveEdits", "InternetSettings"}},
  };
  for (const auto& c : cases) {
    host_.Calls.clear();
    // Starts at 0 so that a recording callback that was not called can be told from one that was.
    TDateTime recorded = 0;
    std::string siteSeen;
    const auto r = commands_.UpdateFromInternet(
        [&](const std::string& site, std::vector<std::string>& lines) {
          siteSeen = site;
          lines.push_back("x");
          return c.Code;
        },
        "http://alt/", [&](TDateTime t) { recorded = t; });
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(siteSeen, "http://alt/");
    EXPECT_EQ(host_.Messages.back().Caption, c.Caption);
    EXPECT_EQ(r.Recorded, c.Recorded);
    EXPECT_DOUBLE_EQ(recorded, c.Recorded ? 45000.5 : 0);
    EXPECT_EQ(host_.Calls, c.Calls);
  }
  // The loop ends with code -1, so this is that row's message, with the code written into the
  // text.
  EXPECT_EQ(host_.Messages.back().Text,
            "<Bfs9>Update Error (-1) <fs9>Ravlen Enterprise could not be updated.<><fs8>Please confirm your internet "
            "settings, or contact your network<fs8>administrator for further assistance.");
}

TEST_F(SessionCommandsTest, DebugCommandsDoNothingWhileDebugModeIsOff) {
  TRVQuoteInfo sheet;
  host_.Sheet = &sheet;
  std::string picked = "ACME01";
  // Runs the same six commands with debug mode off and on, so the two halves differ in nothing but
  // the mode.
  const auto runAll = [&] {
    commands_.DebugOpenSheet([&](std::string& fileName) {
      fileName = picked;
      return true;
    });
    commands_.DebugLogProcesses(true);
    commands_.DebugRecalc();
    commands_.DebugShowFormats();
    commands_.ViewDebugger();
    commands_.RefreshSheet();
  };
  runAll();
  EXPECT_TRUE(host_.Calls.empty());
  EXPECT_TRUE(host_.Messages.empty());

  // DebugMode is a toggle; this first call turns the mode on and is itself recorded as DebugUi on.
  commands_.DebugMode();
  EXPECT_TRUE(RVDebugMode());
  runAll();
  // DebugShowFormats leaves no entry here because its result is a message, checked next. Edits are
  // saved before the recalculation.
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"DebugUi on", "Select ACME01", "LogProcesses on", "SaveEdits",
                                                   "Recalculate", "Debugger", "Refresh"}));
  EXPECT_EQ(host_.Messages.back().Caption, "Sheet Formats");
  host_.Sheet = nullptr;
  commands_.DebugShowFormats();
  EXPECT_EQ(host_.Messages.back().Text, "Error: No active sheet!");
  // The picker still reports success, but for a name the host cannot find, so the command has to
  // report that instead of selecting.
  picked = "GONE";
  commands_.DebugOpenSheet([&](std::string& fileName) {
    fileName = picked;
    return true;
  });
  EXPECT_EQ(host_.Calls.back(), "NotFound GONE");
  commands_.DebugMode();
  EXPECT_FALSE(RVDebugMode());
  EXPECT_EQ(host_.Calls.back(), "DebugUi off");
}

TEST_F(SessionCommandsTest, UpgradeIsOfferedToItsEditionsAndSwitchesTheSite) {
  TRVVersionInfo edition;
  // Visibility is tested around this date: Kirrow appears from 45570, thirty days before, and not
  // yet at 45569.9. RVEnterprise shows even on day 1, and Brenwick not even on the date itself.
  edition.VersionDate = 45600;
  const struct {
    const char* AppType;
    TRVVersionType Type;
    TDateTime Now;
    bool Visible;
  } cases[] = {
      {"RVEnterprise", vtFull, 1, true},           {"Kirrow", vtRetailSpecific, 45570, true},
      {"Kirrow", vtRetailSpecific, 45569.9, false}, {"Brenwick", vtFull, 45600, false},
  };
  for (const auto& c : cases) {
    edition.AppType = c.AppType;
    edition.VersionType = c.Type;
    EXPECT_EQ(UpgradeCommandState(edition, c.Now).Visible, c.Visible) << c.AppType << " " << c.Now;
  }
  // The edition still holds the last row, Brenwick, whose hidden command has an empty caption.
  EXPECT_EQ(UpgradeCommandState(edition, 0).Caption, "");
  edition.AppType = "RVEnterprise";
  EXPECT_EQ(UpgradeCommandState(edition, 0).Caption, "Easy Upgrade to 2025 Version...");

  host_.Pressed = 1;  // No
  EXPECT_FALSE(commands_.ConfirmUpgrade());
  host_.Pressed = 0;
  EXPECT_TRUE(commands_.ConfirmUpgrade());
  EXPECT_EQ(host_.Messages.back().Text, "Are you sure you would like to upgrade to 2025 Version.");
  std::string siteSeen;
  // After a confirmed upgrade, the site passed by the caller is overridden by the upgrade site;
  // without one, UpdateResultsAreActedOn sees its own site arrive unchanged.
  commands_.UpdateFromInternet([&](const std::string& site, std::vector<std::string>&) {
    siteSeen = site;
    return 0;
  }, "http://alt/", [](TDateTime) {});
  EXPECT_EQ(siteSeen, commands_.UpgradeSite());
  EXPECT_FALSE(siteSeen.empty());
}

TEST_F(SessionCommandsTest, AFinishedUpdateIsRecordedFromTheServersTime) {
  TRVPrefs prefs;
  UseFolderRegistry(prefs);
  prefs.ClientPrefs.UpdateReminderInterval = 5;
  TRVVersionInfo edition;
  RecordUpdate(prefs.ClientPrefs, 45000.5, edition);
  EXPECT_DOUBLE_EQ(prefs.ClientPrefs.LastUpdate, 45000.5);
  // The reminder is the update time plus the interval: 45000.5 + 5 = 45005.5.
  EXPECT_DOUBLE_EQ(prefs.ClientPrefs.UpdateReminder, 45005.5);
  edition.VersionType = vtRetailSpecific;
  RecordUpdate(prefs.ClientPrefs, 45010, edition);
  // A retail-specific edition is reminded after one day, 45010 + 1, although the interval is still
  // 5.
  EXPECT_DOUBLE_EQ(prefs.ClientPrefs.UpdateReminder, 45011);
  // A second object reading the same folder shows that RecordUpdate stored the values and did not
  // just change them in memory.
  TRVPrefs reread;
  UseFolderRegistry(reread);
  reread.Load();
  EXPECT_DOUBLE_EQ(reread.ClientPrefs.LastUpdate, 45010);
}

TEST_F(SessionCommandsTest, DatabaseManagementSelectsAgainOnlyWhenTheCurrentOneWent) {
  // The session's database is Main, so MAIN counts as still present: the names are compared
  // without regard to case.
  host_.Listed = {"Other", "MAIN"};
  commands_.DatabaseManagement();
  EXPECT_EQ(host_.Calls, std::vector<std::string>{"Manage"});
  host_.Listed = {"Other"};
  commands_.DatabaseManagement();
  EXPECT_EQ(host_.Calls, (std::vector<std::string>{"Manage", "Manage", "SelectDatabase"}));
  commands_.ProfitCalculator();
  commands_.InternetSettings();
  EXPECT_EQ(host_.Events, (std::vector<std::string>{"Database Management", "Database Management",
                                                    "Show Profit Calculator", "Internet Settings"}));
}

TEST_F(SessionCommandsTest, ExportFilenameIsKeptPerSheet) {
  TMemIniFile options("");
  options.WriteString(kExportFilenamesSection, "ACME01", "<company>_old");
  TRVQuoteInfo sheet;
  sheet.Company = "Acme";
  sheet.FileName = "ACME01";
  std::string seenCompany, seenName;
  // Makes an editor callback that notes what it was offered and then changes the name, whether or
  // not it accepts. The result is captured by value because the parameter is gone by the time the
  // callback runs.
  const auto edit = [&](bool ok) {
    return [&, ok](const std::string& company, std::string& name) {
      seenCompany = company;
      seenName = name;
      name = "<company>_new";
      return ok;
    };
  };
  commands_.SetTemplateExportName(options, edit(true));  // no active sheet: nothing
  EXPECT_EQ(seenCompany, "");
  host_.Sheet = &sheet;
  commands_.SetTemplateExportName(options, edit(false));
  EXPECT_EQ(seenName, "<company>_old");
  // The callback did change its copy of the name, so this shows that a refused edit is not written
  // back.
  EXPECT_EQ(options.ReadString(kExportFilenamesSection, "ACME01", ""), "<company>_old");
  commands_.SetTemplateExportName(options, edit(true));
  EXPECT_EQ(seenCompany, "Acme");
  EXPECT_EQ(options.ReadString(kExportFilenamesSection, "ACME01", ""), "<company>_new");
}

}  // namespace
}  // namespace rv
