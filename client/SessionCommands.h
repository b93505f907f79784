// The small commands of the main window: session information, help and the
// guides, the contact box, the internet update, the sheet list dump and the
// Debug menu.  They work on the window through TClientCommandHost, so each
// is tested with a fake host, and the window binds them to its actions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/text/DateTime.h"

namespace rv {

class TCustomIniFile;
class TRVClientPrefs;
class TRVDirs;
struct TRVVersionInfo;
class TRVQuoteInfo;
class TRVInternalRateList;

// A message for the window's message dialog (kinds and results as the
// dialog numbers them: 0 error, 1 warning, 3 information; 1 OK, 2 Cancel).
struct TClientMessage {
  std::uint8_t Kind = 3;
  std::string Caption;
  std::string Text;  // line mark-up
  std::vector<std::string> Buttons;
  int Picture = -1;  // toolbar image shown in place of the icon; -1 none
};

enum class TSessionRoad { StandAlone, Connected, Briefcase };

class TClientCommandHost {
public:
  virtual ~TClientCommandHost() = default;
  virtual TSessionRoad Road() const = 0;
  virtual std::string HostName() const = 0;
  virtual std::string DatabaseName() const = 0;
  virtual int MasterProductCount() const = 0;
  virtual std::string UserName() const = 0;
  // The server's version text (request 1002) and clock (request 1015).
  virtual std::string ServerVersion() = 0;
  virtual TDateTime ServerTime() = 0;
  // The active sheet; null when none is open.
  virtual const TRVQuoteInfo* ActiveSheet() const = 0;
  // The active sheet's rate list; null when no sheet is open.
  virtual const TRVInternalRateList* ActiveSheetRates() const = 0;
  virtual std::vector<const TRVQuoteInfo*> RetailerSheets() const = 0;
  virtual const TRVDirs& Dirs() const = 0;
  virtual void LogEvent(const std::string& text) = 0;
  // Answers the index of the button pressed (-1 when closed).
  virtual int ShowMessage(const TClientMessage& message) = 0;
  // Opens a file or address in the desktop's default program; false when it could not.
  virtual bool OpenDocument(const std::string& pathOrUrl) = 0;
  virtual void ForceClose() = 0;
  // The window's parts the Debug menu works on.
  virtual void SetDebugUi(bool on) = 0;
  virtual void SetLogProcesses(bool on) = 0;
  virtual void SaveEdits() = 0;
  virtual void RecalculateActiveSheet() = 0;
  virtual void ShowDebugger() = 0;
  virtual void RefreshRetailerSheet() = 0;
  virtual void ShowInternetSettings() = 0;
  // Selects the sheet in the retailer tree; false when the tree lacks it.
  virtual bool SelectRetailerSheet(const std::string& fileName) = 0;
  virtual void ShowSheetNotFound(const std::string& fileName) = 0;
  // The windows of other parts of the client, opened through the host.
  virtual void ShowProfitCalculator() = 0;
  // Runs database management; answers the databases listed afterwards.
  virtual std::vector<std::string> ManageDatabases() = 0;
  virtual void SelectDatabase() = 0;
};

// The options file's section of the sheets' export file-name templates.
inline constexpr const char* kExportFilenamesSection = "EXPORT_FILENAMES";

// The version as "0000-0000  (0.0)": hexadecimal then decimal, major first.
std::string SheetVersionText(std::uint16_t major, std::uint16_t minor);
// The sheet part of session information ("" without a sheet), with the
// version date of each rate file the sheet's rate list reads.
std::string SessionSheetText(const TRVQuoteInfo* sheet, const TRVInternalRateList* rates = nullptr);
// The whole session information message for the host's road.
TClientMessage SessionInformation(TClientCommandHost& host);
// The "Show Submission Formats" text of a sheet.
std::string SheetFormatsText(const TRVQuoteInfo& sheet);

// The two dumps of the sheet list, as written into the Temp folder.
std::string QuoteSheetListTabs(const std::vector<const TRVQuoteInfo*>& sheets);
std::string QuoteSheetListColons(const std::vector<const TRVQuoteInfo*>& sheets);

// The help file of the Programs folder ("RV_Manual" -> "RV_Manual.html").
std::string HelpFilePath(const TRVDirs& dirs, const std::string& helpBaseName);

// The build's support block: heading, company, address, site, e-mail, phone.
std::string ContactInformationText();

// Records a finished update: LastUpdate is the server's time, the next
// reminder a day later in the retail-specific edition, else the interval.
void RecordUpdate(TRVClientPrefs& prefs, TDateTime serverTime, const TRVVersionInfo& edition);

// The upgrade command: shown only for the two editions that upgrade, in the
// retail-specific one from 30 days before its version date on.
struct TUpgradeCommandState {
  bool Visible = false;
  std::string Caption;
};
TUpgradeCommandState UpgradeCommandState(const TRVVersionInfo& edition, TDateTime now);

// What the update command does with a run's result; the run itself and
// the log lines come from runUpdate.
struct TUpdateCommandResult {
  std::int32_t Code = 0;
  bool Recorded = false;  // LastUpdate and UpdateReminder were set
};

class TSessionCommands {
public:
  explicit TSessionCommands(TClientCommandHost& host) : host_(host) {}

  void ConnectionStatus();
  void Help();
  void ManualEnterprise();
  void Manual2003();
  void ContactInfo();
  // runUpdate runs the plug-in with the alternate site and fills the lines.
  // record sets LastUpdate and UpdateReminder from the server's time.
  TUpdateCommandResult UpdateFromInternet(
      const std::function<std::int32_t(const std::string& altSite, std::vector<std::string>& lines)>& runUpdate,
      const std::string& altSite, const std::function<void(TDateTime serverTime)>& record);
  void InternetSettings();
  void ProfitCalculator();
  // Selects another database when management removed the current one.
  void DatabaseManagement();
  // Upgrade: after a yes the next version's site replaces the alternate
  // site for this and later runs; answers whether the user said yes.
  bool ConfirmUpgrade();
  const std::string& UpgradeSite() const { return upgradeSite_; }
  // Writes both dumps into the Temp folder (made when missing); raises on failure.
  void SaveQuoteSheetListText();

  // Set Export Filename: edit gets the active sheet's company and its
  // template and answers whether it was changed (OK); the template is kept
  // under the sheet's file name.  Nothing without an active sheet.
  void SetTemplateExportName(TCustomIniFile& options,
                             const std::function<bool(const std::string& company, std::string& name)>& edit);

  void DebugLogProcesses(bool checked);
  // Find a Retailer: pick chooses a sheet of the retailer list (false: cancelled).
  void DebugOpenSheet(const std::function<bool(std::string& fileName)>& pick);
  void DebugMode();
  void DebugRecalc();
  void DebugShowFormats();
  void ViewDebugger();
  void RefreshSheet();

private:
  void OpenProgramFile(const std::string& path, const std::string& missingCaption);

  TClientCommandHost& host_;
  std::string upgradeSite_;
};

}  // namespace rv
