// TMainWindowSession: the main window's session as the client's logic sees
// it.  It owns the master sheet and the database activation, carries out
// the first showing, keeps the connection alive, handles the exceptions
// that reach the event loop, and implements the hosts that the headless
// logic works through (TFirstShowingHost, TActivationHost,
// TClientCommandHost), binding Client III's commands to the window's
// actions.  The window keeps only what it shows.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/AppException.h"
#include "client/DatabaseActivation.h"
#include "client/DefaultsSwitch.h"
#include "client/FirstShowing.h"
#include "client/KeepAlive.h"
#include "client/SessionCommands.h"
#include "client/client_widgets/CustomQuoteCommands.h"
#include "client/client_widgets/FormsReports.h"
#include "client/client_widgets/MainWindowSideBar.h"
#include "core/data/Addresses.h"

namespace rv {

class TBatchCommandWindows;
class TClientMainWindow;
class TProductListCommands;
class TProductMaintenanceCommands;
class TSheetProductBinding;
class TWindowProductCommands;
class TWindowProductSelection;
class TWindowOutput;
class TWindowReports;
class TWindowSheetEvents;
class TDlgSelectDatabase;
class TPortRetryWindows;
class TRVForm;
class TRVUserDef;
class TWindowBulkFrame;
class TWindowMasterUpdate;
class TWindowStatusCommands;

class TMainWindowSession : public QObject,
                           public TFirstShowingHost,
                           public TActivationHost,
                           public TClientCommandHost {
  Q_OBJECT
public:
  // Made before the log-on: the port gets its instance identity here.
  // user: the logged-on user (the log-on host's record).  clock: the
  // keep-alive's clock (the system's when empty).
  TMainWindowSession(TClientMainWindow& window, TRVUserDef& user, TKeepAlive::TClock clock = {});
  ~TMainWindowSession() override;

  // The program's parts of the first showing.
  std::vector<std::string> Arguments;
  std::function<bool()> RunLogonForm;
  std::function<bool()> CompareReturn;
  std::vector<std::string> UpdatedFiles;  // the log-on's downloads
  std::function<bool(const std::vector<std::string>& existing, std::string& name)> AskDatabaseName;
  // Runs the update plug-in for the update command (the program binds it).
  std::function<std::int32_t(const std::string& altSite, std::vector<std::string>& lines)> RunUpdate;

  // The select-alternate-defaults dialog: 0 none to offer, 1 cancelled, 2
  // chosen (user and display text filled); the real dialog when unset.
  std::function<int(std::string& user, std::string& display)> AskAlternateDefaults;

  // "Update from Internet", also for the log-on's reminder and first start
  // (before a database enables the command's action).
  void UpdateFromInternet();

  // Runs the first showing; false when the window closes.
  bool Start();
  bool ForcedClose() const { return forcedClose_; }
  TRVForm* MasterSheet() const { return master_.get(); }
  TWindowProductCommands& ProductCommands() { return *productCommands_; }
  TDatabaseActivation& Activation() { return activation_; }
  TSessionCommands& Commands() { return commands_; }
  // Printing and exporting products.
  TWindowOutput& Output() { return *output_; }
  // The answers to the sheets' events.
  TWindowSheetEvents& SheetEvents() { return *sheetEvents_; }
  QTimer& KeepAliveTimer() { return keepAliveTimer_; }
  QTimer& AutoLoadTimer() { return autoLoadTimer_; }
  // One keep-alive tick, as the timer runs it.
  bool KeepAliveTick();
  // The exception table carried out.
  void HandleException(std::exception_ptr error);
  void UpdateCaption();
  void SetConnectionInfo();
  std::string ConnectionHintText() const { return connectionHint_; }
  void AutoLoadSheet();
  // The database dialog's backup (quiet) and the exit options' (not quiet).
  void BackupDatabase(const std::string& name, bool quiet);
  // The sheets' defaults targets: the master sheet and the retailer sheet.
  std::vector<TSheetDefaultsTarget> SheetDefaults() const;
  void UseMyOwnDefaults();
  // "Create Change Report": the chosen sheets' changes into the side bar.
  void CreateChangeReport();
  // The multi-sheet dialog; the real one when unset.  False: cancelled.
  std::function<bool(const TRVQuoteInfoList& offered, std::string& filter, std::vector<std::string>& chosen)>
      AskChangeReportSheets;
  void UseOtherDefaults();
  // The product list's views, the product maintenance and the batches.
  TProductListCommands& ListCommands() { return *listCommands_; }
  TProductMaintenanceCommands& Maintenance() { return *maintenance_; }
  TBatchCommandWindows& Batches() { return *batches_; }
  TWindowProductSelection& ProductSelection() { return *selection_; }

  // TFirstShowingHost
  int ShowMessage(const TClientMessage& message) override;
  void LogProcess(const std::string& text) override;
  void ForceClose() override;
  bool RunLogon() override;
  void ResetAlternateUpdateSite() override;
  bool CompareOnReturn() override;
  void SyncUserFiles() override;
  void ShowChangeReport(bool visible) override;
  void LoadReportList() override;
  bool SelectFirstDatabase() override;
  void ShowFormsUpdated() override;
  void RestoreWindowPosition() override;
  void StartTimers() override;
  bool IsRemote() const override;

  // TActivationHost
  void CloseMain() override;
  void PostEdits() override;
  void SaveUserOptions() override;
  int RunDatabaseDialog(const TDatabaseDialogSetup& setup) override;
  bool AskNewDatabaseName(const std::vector<std::string>& existing, std::string& name) override;
  void SetGroup(const std::string& group, bool on) override;
  void ShowStatusProgress(const std::string& caption, const std::string& title) override;
  void ClearSheets() override;
  bool LoadMasterForm() override;
  std::int64_t PrepareMasterSheet(bool readOnly, bool picturesLocked) override;
  void LoadUserOptions() override;
  void ClearDatabaseViews() override;
  int FillSheetList() override;
  void DatabaseActivated(const std::string& name) override;
  bool HistoryTracked() override;

  // TClientCommandHost
  TSessionRoad Road() const override;
  std::string HostName() const override;
  std::string DatabaseName() const override;
  int MasterProductCount() const override;
  std::string UserName() const override;
  std::string ServerVersion() override;
  TDateTime ServerTime() override;
  const TRVQuoteInfo* ActiveSheet() const override;
  const TRVInternalRateList* ActiveSheetRates() const override;
  std::vector<const TRVQuoteInfo*> RetailerSheets() const override;
  const TRVDirs& Dirs() const override;
  void LogEvent(const std::string& text) override;
  bool OpenDocument(const std::string& pathOrUrl) override;
  void SetDebugUi(bool on) override;
  void SetLogProcesses(bool on) override;
  void SaveEdits() override;
  void RecalculateActiveSheet() override;
  void ShowDebugger() override;
  void RefreshRetailerSheet() override;
  void ShowInternetSettings() override;
  bool SelectRetailerSheet(const std::string& fileName) override;
  void ShowSheetNotFound(const std::string& fileName) override;
  void ShowProfitCalculator() override;
  std::vector<std::string> ManageDatabases() override;
  void SelectDatabase() override;

private:
  void BindCommands();
  void BindProductCommands();
  void FillProductTree();
  void ShowAlternateDefaultsAction(const TAlternateDefaultsAction& action);
  std::string Title() const;

  TClientMainWindow& window_;
  TMainWindowSideBarHost sideBarHost_{window_};
  TRVUserDef& user_;
  TDatabaseActivation activation_;
  TSessionCommands commands_;
  TKeepAlive keepAlive_;
  std::unique_ptr<TRVForm> master_;
  std::unique_ptr<TDlgSelectDatabase> databaseDialog_;
  std::unique_ptr<TPortRetryWindows> retryWindows_;
  TRVAddressList companies_, contacts_;
  TReportListPtr reports_;
  QTimer keepAliveTimer_, autoLoadTimer_;
  std::string connectionHint_;
  std::vector<std::string> obsoleteSheets_;
  bool forcedClose_ = false;
  bool handling_ = false;
  TWindowCustomSheetHost customSheets_;
  std::unique_ptr<TSheetProductBinding> products_;
  std::unique_ptr<TWindowProductCommands> productCommands_;
  std::unique_ptr<TWindowReports> reportMenus_;
  std::unique_ptr<TWindowProductSelection> selection_;
  std::unique_ptr<TProductListCommands> listCommands_;
  std::unique_ptr<TProductMaintenanceCommands> maintenance_;
  std::unique_ptr<TBatchCommandWindows> batches_;
  std::unique_ptr<TWindowOutput> output_;
  std::unique_ptr<TWindowSheetEvents> sheetEvents_;
  // The status and master-update commands and their frame (they use
  // products_ and selection_).
  std::unique_ptr<TWindowBulkFrame> bulkFrame_;
  std::unique_ptr<TWindowStatusCommands> statusCommands_;
  std::unique_ptr<TWindowMasterUpdate> masterUpdate_;
};

}  // namespace rv
