/*
 * Builds the texts of the main window's small commands and runs those commands against the host.
 * The free functions turn sheet, database and edition facts into marked-up text without showing
 * anything; the TSessionCommands methods log, ask the host and show the result. Two pieces of
 * state link the commands: the site stored by ConfirmUpgrade, which later update runs use, and the
 * program-wide debug flag, which DebugMode flips and the other Debug menu commands test before
 * acting.
 */
#include "client/SessionCommands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/base/DebugMode.h"
#include "core/base/MessageMarkup.h"
#include "core/data/QuoteInfo.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/PathGuard.h"
#include "platform/win/IniFile.h"
#include "platform/win/ProgramNames.h"
#include "sheets/controls/RVRateList.h"

namespace rv {
namespace {

constexpr int kConnectedPicture = 56;
constexpr int kNotConnectedPicture = 57;
constexpr std::uint8_t kError = 0, kWarning = 1, kInformation = 3, kConfirmation = 4;

// Names from databases, sheets and users go through here before they join a message, so that
// characters in them are not read as mark-up.
std::string Esc(const std::string& text) { return EscapeMessageMarkup(text); }

std::string DatabaseLine(TClientCommandHost& host) {
  return "Database: " + Esc(host.DatabaseName()) + "  [" + std::to_string(host.MasterProductCount()) +
         " products]" + "<>User: " + Esc(host.UserName());
}

// The fixed settings: the texts never follow the process locale.
std::string FixedDate(const char* pattern, TDateTime date) {
  // In these patterns n stands for minutes and m for months, hence "h:nn" beside "mmm d".
  return FormatDateTime(pattern, date, StoredFormatSettings());
}

void AddFormats(std::string& text, std::uint32_t set) {
  // Indexed by the enum's value, so the names must stay in the order of TRVSubmissionFormat from
  // sfPrint to sfTextFiles. A format added there needs its name here as well as a new loop end.
  static const char* const kNames[] = {"Print", "Excel", "PDF", "XML", "Direct", "Text Files"};
  for (int f = sfPrint; f <= sfTextFiles; ++f)
    if (set & FormatBit(static_cast<TRVSubmissionFormat>(f))) text += std::string("<fs8>") + kNames[f];
}

// The fallback serves the tab dump, where the second column would otherwise be blank; the colon
// dump handles a missing name itself.
std::string SheetDisplayName(const TRVQuoteInfo& sheet) { return sheet.Name.empty() ? "Quote Sheet" : sheet.Name; }

}  // namespace

// For example, major 10 and minor 26 give "000A-001A  (10.26)". The longest result, with both at
// 65535, has 24 characters, so the buffer cannot cut it.
std::string SheetVersionText(std::uint16_t major, std::uint16_t minor) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04X-%04X  (%u.%u)", major, minor, unsigned{major}, unsigned{minor});
  return buffer;
}

namespace {

// A file the list could not resolve (it was read, so this is rare) shows
// the zero date, as a file without a version does.
std::string RatesUpdatedText(const TRVInternalRateList& rates) {
  // Without external files even the heading is left out.
  if (rates.ExternalFiles.empty()) return {};
  std::string text = "<Bfs8>Rates updated:";
  for (const std::string& name : rates.ExternalFiles) {
    // Declared inside the loop so that a file that fails starts from zero and does not show the
    // date of the file before it.
    double version = 0;
    // Caught per file: one name that cannot be resolved costs its own date, and the remaining
    // files are still listed.
    try {
      version = TRVInternalRateList::GetFileVersionNumber(ResolveInside(rates.Folder, name, TNameCase::IgnoreCase));
    } catch (const std::exception&) {
    }
    text += "<fs8> " + Esc(std::filesystem::path(name).stem().string()) + ": " +
            FixedDate("mmm d, yyyy h:nn am/pm", version);
  }
  return text + "<fs9>";
}

}  // namespace

// The two pointers are tested separately: without a sheet the whole block is empty, without rates
// it ends after the file date.
std::string SessionSheetText(const TRVQuoteInfo* sheet, const TRVInternalRateList* rates) {
  if (!sheet) return {};
  return "<fs9><><Bfs8>Current Sheet Information:<fs8>Company:  " + Esc(sheet->Company) + "<fs8>Sheet Name:  " +
         Esc(sheet->Name) + "<fs8>File Name:  " + Esc(sheet->FileName) + "<fs8>Version:  " +
         SheetVersionText(sheet->GetVersionMajor(), sheet->GetVersionMinor()) + "<fs8>File Date:  " +
         FixedDate("mmm d, yyyy h:nn:ss am/pm", sheet->GetVersionDate()) + "<fs9>" +
         (rates ? RatesUpdatedText(*rates) : std::string());
}

// The message starts with the not-connected picture and the connected road replaces it, so a
// stand-alone session shows the not-connected one too. The server's version is asked for on the
// connected road alone, as it takes a request to the server.
TClientMessage SessionInformation(TClientCommandHost& host) {
  const std::string title = RVVersionInfo().ProductTitle;
  TClientMessage m{kInformation, "Session Information", {}, {"OK"}, kNotConnectedPicture};
  switch (host.Road()) {
    case TSessionRoad::Connected:
      m.Picture = kConnectedPicture;
      m.Text = "<Bfs9>Network Status: CONNECTED<fs9>" + DatabaseLine(host) + "<>Host: Connected to " +
               Esc(host.HostName()) + "<fs8><>You are currently connected to a " + title + " network (" +
               Esc(host.ServerVersion()) + ")";
      break;
    case TSessionRoad::Briefcase:
      m.Text = "<Bfs9>Network Status: NOT CONNECTED (Briefcase Mode)<fs9>" + DatabaseLine(host) +
               "<>Host: Not Connected<><fs8>You are in briefcase mode, and disconnected<fs8>from the " + title +
               " network.";
      break;
    case TSessionRoad::StandAlone:
      m.Text = "<Bfs9>Database Status:<fs9>" + DatabaseLine(host);
      break;
  }
  // Added after the switch so that each road ends with the same sheet block.
  m.Text += SessionSheetText(host.ActiveSheet(), host.ActiveSheetRates());
  return m;
}

std::string SheetFormatsText(const TRVQuoteInfo& sheet) {
  std::string text = "<Bfs9>OUTPUT:";
  AddFormats(text, sheet.OutputFormats);
  text += "<><><Bfs9>SUBMISSION:";
  AddFormats(text, sheet.SubmissionFormats);
  return text;
}

// Every pointer in the list is followed without a test, so it must hold no null. A sheet of
// company "A" without a name gives "A", a tab and "Quote Sheet".
std::string QuoteSheetListTabs(const std::vector<const TRVQuoteInfo*>& sheets) {
  std::string text;
  for (const TRVQuoteInfo* s : sheets) text += s->Company + "\t" + SheetDisplayName(*s) + "\r\n";
  return text;
}

// A sheet without a name is written as its company alone, with no colon: "A" rather than "A: ".
std::string QuoteSheetListColons(const std::vector<const TRVQuoteInfo*>& sheets) {
  std::string text;
  for (const TRVQuoteInfo* s : sheets) text += s->Name.empty() ? s->Company + "\r\n" : s->Company + ": " + s->Name + "\r\n";
  return text;
}

// The folder and the file name are joined directly, so GetProgramsDir has to end with a separator;
// the manuals' paths below depend on the same.
std::string HelpFilePath(const TRVDirs& dirs, const std::string& helpBaseName) {
  return dirs.GetProgramsDir() + LinuxProgramName(helpBaseName + ".chm");
}

std::string ContactInformationText() {
  return std::string("<Bfs9>For technical support contact:<fs9>") + RV_SUPPORT_COMPANY + "<fs9>" +
         RV_SUPPORT_ADDRESS + "<fs9>" + RV_SUPPORT_WEB + "<fs9>" + RV_SUPPORT_EMAIL + "<fs9>" + RV_SUPPORT_PHONE;
}

void TSessionCommands::ConnectionStatus() {
  host_.LogEvent("View Connection Status");
  host_.ShowMessage(SessionInformation(host_));
}

// One warning covers both a missing file and one the desktop could not open. The error_code form
// keeps the file test from throwing, and a directory of that name counts as missing.
void TSessionCommands::OpenProgramFile(const std::string& path, const std::string& missingCaption) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec) && host_.OpenDocument(path)) return;
  host_.ShowMessage({kWarning, missingCaption, "<Bfs9>Cannot find " + Esc(path), {"OK"}});
}

void TSessionCommands::Help() {
  OpenProgramFile(HelpFilePath(host_.Dirs(), RVVersionInfo().HelpFileName), "Help File Not Found");
}

void TSessionCommands::ManualEnterprise() {
  OpenProgramFile(host_.Dirs().GetProgramsDir() + "rvEnterpriseGuide.html", "Document Not Found");
}

void TSessionCommands::Manual2003() {
  OpenProgramFile(host_.Dirs().GetProgramsDir() + "rv2003manual.html", "Document Not Found");
}

void TSessionCommands::ContactInfo() {
  host_.ShowMessage({kInformation, "Contact Information", ContactInformationText(), {"OK"}});
}

void TSessionCommands::InternetSettings() {
  host_.LogEvent("Internet Settings");
  host_.ShowInternetSettings();
}

void TSessionCommands::ProfitCalculator() {
  host_.LogEvent("Show Profit Calculator");
  host_.ShowProfitCalculator();
}

void TSessionCommands::DatabaseManagement() {
  host_.LogEvent("Database Management");
  const std::vector<std::string> listed = host_.ManageDatabases();
  // Read after management has run, so it is compared with the list as it now stands. An empty list
  // also leads to the selection, because none_of is true for it.
  const std::string current = host_.DatabaseName();
  if (std::none_of(listed.begin(), listed.end(), [&](const std::string& name) { return SameText(name, current); }))
    host_.SelectDatabase();
}

void RecordUpdate(TRVClientPrefs& prefs, TDateTime serverTime, const TRVVersionInfo& edition) {
  prefs.LastUpdate = serverTime;
  // TDateTime counts in days. With a server time of 45000.5 the retail-specific edition is
  // reminded at 45001.5, and others with an interval of 14 at 45014.5.
  prefs.UpdateReminder = serverTime + (edition.VersionType == vtRetailSpecific ? 1 : prefs.UpdateReminderInterval);
  prefs.Save();
}

TUpgradeCommandState UpgradeCommandState(const TRVVersionInfo& edition, TDateTime now) {
  TUpgradeCommandState state;
  if (edition.AppType != "RVEnterprise" && edition.AppType != "Kirrow") return state;
  // With a version date of 45100 the retail-specific edition shows the command from 45070 on. The
  // caption is set even while the command is hidden; other editions return earlier with an empty
  // one.
  state.Visible = edition.VersionType != vtRetailSpecific || now >= edition.VersionDate - 30;
  state.Caption = std::string("Easy Upgrade to ") + RV_UPGRADE_YEAR + " Version...";
  return state;
}

bool TSessionCommands::ConfirmUpgrade() {
  const int pressed = host_.ShowMessage(
      {kConfirmation, "", std::string("Are you sure you would like to upgrade to ") + RV_UPGRADE_YEAR + " Version.",
       {"Yes", "No"}});
  // 0 is the index of "Yes". Closing the box answers -1 and counts as a no, which leaves a site
  // stored by an earlier yes in place.
  if (pressed != 0) return false;
  upgradeSite_ = RV_UPGRADE_SITE;
  return true;
}

TUpdateCommandResult TSessionCommands::UpdateFromInternet(
    const std::function<std::int32_t(const std::string& altSite, std::vector<std::string>& lines)>& runUpdate,
    const std::string& altSite, const std::function<void(TDateTime serverTime)>& record) {
  host_.LogEvent("Update from Internet");
  // Edits are saved before the run because a result of -3 ends with the program being closed.
  host_.SaveEdits();
  std::vector<std::string> lines;
  TUpdateCommandResult result;
  // A site stored by ConfirmUpgrade takes precedence over the caller's altSite.
  result.Code = runUpdate(upgradeSite_.empty() ? altSite : upgradeSite_, lines);
  const std::string title = RVVersionInfo().ProductTitle;
  // Both codes mean success, -3 with a restart needed. The update is recorded before any message
  // appears, since after -3 the program closes; other codes leave the last update and the reminder
  // as they were.
  if (result.Code == -3 || result.Code == 0) {
    record(host_.ServerTime());
    result.Recorded = true;
  }
  if (result.Code == -3) {
    // The answer is not looked at, so closing the box shuts the program down just as the button
    // does.
    host_.ShowMessage({kInformation, "Update Complete",
                       "<Bfs9>Update successful<><Bfs8>To finish updating, the program must now shut down.<Bfs8>"
                       "Please run " + title + " again.",
                       {"Shut Down"}});
    host_.ForceClose();
  } else if (result.Code == 0) {
    host_.ShowMessage({kInformation, "Update Complete", "<Bfs9>" + title + " update successful", {"OK"}});
  } else {
    const int pressed = host_.ShowMessage(
        {kWarning, "Update Error",
         "<Bfs9>Update Error (" + std::to_string(result.Code) + ") <fs9>" + title + " could not be updated." +
             "<><fs8>Please confirm your internet settings, or contact your network"
             "<fs8>administrator for further assistance.",
         {"Internet Settings", "Cancel"}});
    // 0 is "Internet Settings"; Cancel and closing the box both go straight on to the result.
    if (pressed == 0) host_.ShowInternetSettings();
  }
  return result;
}

void TSessionCommands::SaveQuoteSheetListText() {
  const std::string temp = host_.Dirs().GetTempDir();
  std::filesystem::create_directories(temp);
  // Fetched once so that both dumps describe the same list. Each file is written on its own, so if
  // the second write fails the first one is already replaced.
  const auto sheets = host_.RetailerSheets();
  WriteFileAtomic(temp + "RVTemplates_Tabs.txt", QuoteSheetListTabs(sheets));
  WriteFileAtomic(temp + "RVTemplates_Colons.txt", QuoteSheetListColons(sheets));
}

void TSessionCommands::SetTemplateExportName(
    TCustomIniFile& options, const std::function<bool(const std::string& company, std::string& name)>& edit) {
  const TRVQuoteInfo* sheet = host_.ActiveSheet();
  if (!sheet) return;
  // A sheet without a stored template hands edit an empty name. The sheet is used again once edit
  // returns, so it must stay open while edit runs.
  std::string name = options.ReadString(kExportFilenamesSection, sheet->FileName, "");
  if (edit(sheet->Company, name)) options.WriteString(kExportFilenamesSection, sheet->FileName, name);
}

void TSessionCommands::DebugOpenSheet(const std::function<bool(std::string& fileName)>& pick) {
  if (!RVDebugMode()) return;
  std::string fileName;
  if (!pick(fileName)) return;
  if (!host_.SelectRetailerSheet(fileName)) host_.ShowSheetNotFound(fileName);
}

void TSessionCommands::DebugLogProcesses(bool checked) {
  if (RVDebugMode()) host_.SetLogProcesses(checked);
}

// The one Debug command that also works with the flag off, as it is the way to turn it on. The
// flag is flipped first, and the window then gets its new value.
void TSessionCommands::DebugMode() {
  SetRVDebugMode(!RVDebugMode());
  host_.SetDebugUi(RVDebugMode());
}

void TSessionCommands::DebugRecalc() {
  if (!RVDebugMode()) return;
  // Saved first so that the recalculation includes what the user has just typed.
  host_.SaveEdits();
  host_.RecalculateActiveSheet();
}

void TSessionCommands::DebugShowFormats() {
  if (!RVDebugMode()) return;
  const TRVQuoteInfo* sheet = host_.ActiveSheet();
  // Unlike SetTemplateExportName, which returns silently, this tells the user that no sheet is
  // open.
  if (!sheet) {
    host_.ShowMessage({kError, "Sheet Unavailable", "Error: No active sheet!", {"OK"}});
    return;
  }
  host_.ShowMessage({kInformation, "Sheet Formats", SheetFormatsText(*sheet), {"OK"}});
}

void TSessionCommands::ViewDebugger() {
  if (RVDebugMode()) host_.ShowDebugger();
}

void TSessionCommands::RefreshSheet() {
  // The flag is tested at the moment of the call, so an action still bound after debug mode is
  // switched off does nothing.
  if (RVDebugMode()) host_.RefreshRetailerSheet();
}

}  // namespace rv
