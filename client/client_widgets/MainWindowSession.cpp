/*
 * Ties one main window to its client session: the constructor makes the command objects, wires
 * their callbacks and binds the menu actions. Start hands the session to RunFirstShowing as its
 * host, and activation_ likewise calls back into it while a database is opened. Once a database is
 * active, selecting a sheet in the retailer tree goes to products_, which reports sheets and
 * products back through its On... callbacks. The master sheet, the report list and the address
 * lists are held here and reach the command objects as callbacks or addresses, because their
 * contents arrive after construction. Forced endings set forcedClose_ and drop the window's
 * CanClose question before closing it.
 */
#include "client/client_widgets/MainWindowSession.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/ChangeReportDefinitions.h"
#include "client/ChangeReportSheets.h"
#include "client/ChangeReporter.h"
#include "client/DatabaseBackup.h"
#include "client/SheetList.h"
#include "client/UpdatePlugin.h"
#include "client/client_widgets/ChangeReportRun.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/ConnectionImages.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/PortRetryWindows.h"
#include "output/output_widgets/SheetPickerDlgs.h"
#include "client/client_widgets/BatchCommandWindows.h"
#include "client/client_widgets/BriefcaseWindows.h"
#include "client/client_widgets/ProductListCommands.h"
#include "client/client_widgets/ProductMaintenanceCommands.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgCreateDatabase.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowProductCommands.h"
#include "client/RatesEvents.h"
#include "client/client_widgets/PreferencesCommand.h"
#include "client/client_widgets/WindowOutput.h"
#include "client/client_widgets/WindowReports.h"
#include "client/client_widgets/WindowBulkFrame.h"
#include "client/client_widgets/WindowMasterUpdate.h"
#include "client/client_widgets/WindowSheetEvents.h"
#include "client/client_widgets/WindowStatusCommands.h"
#include "core/widgets/ProgressBar.h"
#include "output/output_widgets/SelectAltDefaultsDlg.h"
#include <QLineEdit>
#include "core/base/CommandLine.h"
#include "core/base/DebugMode.h"
#include "core/base/Guid.h"
#include "core/base/TextFields.h"
#include "core/base/ValueScope.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/win/TraceSink.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace rv {

namespace {

// The hourglass for a scope.
class TBusyGuard {
public:
  explicit TBusyGuard(TClientMainWindow& window) : window_(window) { window_.SetBusy(true); }
  // The destructor also runs when the guarded work throws, so the window does not stay busy after
  // an error.
  ~TBusyGuard() { window_.SetBusy(false); }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
  TClientMainWindow& window_;
};

TKeepAlive::TClock SystemClock(TKeepAlive::TClock clock) {
  // A caller may supply its own clock for the keep-alive; an empty function is replaced by one
  // that reads Now().
  if (clock) return clock;
  return [] { return Now(); };
}

std::string FormFilePath(const TRVDirs& dirs, const std::string& sheet) { return dirs.GetFormsDir() + sheet + ".rvx"; }

// The further master sheets whose files exist, in their order.
std::vector<std::string> MasterAddOns(const TRVDirs& dirs) {
  std::vector<std::string> names;
  const std::string list = RVVersionInfo().MasterSheetAddOns;
  std::size_t start = 0;
  // The test is <= so that the last name, which has no semicolon after it, is still taken. For
  // "A;;B" the loop finds A at 0 to 1, an empty name at 2 that is skipped, and B at 3 to 4; start
  // then becomes 5, past the size of 4, and the loop ends. An empty list makes one pass and adds
  // nothing.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    const std::string name = Trim(std::string_view(list).substr(start, end - start));
    if (!name.empty() && std::filesystem::exists(FormFilePath(dirs, name))) names.push_back(name);
    start = end + 1;
  }
  return names;
}

}  // namespace

// The order of the steps in the body matters, since later objects are built from references to
// earlier ones. The lambdas read master_, reports_ and the command objects when they are called,
// so they may be set up while those pointers are still null. The master sheet itself is not made
// here but on the first LoadMasterForm.
TMainWindowSession::TMainWindowSession(TClientMainWindow& window, TRVUserDef& user, TKeepAlive::TClock clock)
    : QObject(&window),
      window_(window),
      user_(user),
      activation_(window.Session().Port, user, window.Session().Prefs.ClientPrefs, *this),
      commands_(*this),
      keepAlive_(SystemClock(std::move(clock))),
      customSheets_(&window, *this, window.Session().Port, user, [this] { FillSheetList(); }),
      products_(std::make_unique<TSheetProductBinding>(
          window, user, [this] { return master_.get(); }, [this] { FillSheetList(); })) {
  // The sheets' events are answered from the moment each sheet is made.
  sheetEvents_ = std::make_unique<TWindowSheetEvents>(window_, [this] { return master_.get(); }, *products_);
  // Retailer sheets get the same three bindings as the master sheet gets in LoadMasterForm, with
  // false in place of true for Bind. productCommands_ and statusCommands_ are made further down,
  // so no retailer sheet may be made before the constructor has finished.
  products_->OnRetailerMade = [this](TRVForm& sheet) {
    sheetEvents_->Bind(sheet, false);
    BindRatesEvents(sheet, *productCommands_);
    statusCommands_->Attach(sheet);
  };
  TRVClientPort& port = window_.Session().Port;
  const TRVClientPrefs& prefs = window_.Session().Prefs.ClientPrefs;
  port.RetryDelay = 3000;
  port.ClientEXEVersion = -1;
  port.Tracing = prefs.TraceConnection;
  // Each session object gets a fresh GUID, so two programs run by the same user still carry
  // different ids.
  port.InstanceID = GUIDToHexDigits(CreateGUID());
  // The retry windows ask for forcedClose_ through a function, because the flag can change while
  // they are in use.
  retryWindows_ = std::make_unique<TPortRetryWindows>(
      window_.ProgressWindow(),
      TPortRetryWindows::TSession{.ForcedClose = [this] { return forcedClose_; },
                                  .ForceClose = [this] { ForceClose(); },
                                  .ShowMessage = [this](const TClientMessage& message) { ShowMessage(message); },
                                  .RouteProgress = {}});
  port.OnRetry = PortRetryHandler(*retryWindows_);
  activation_.Title = Title();
  keepAliveTimer_.setInterval(kKeepAliveTickMs);
  connect(&keepAliveTimer_, &QTimer::timeout, this, [this] { KeepAliveTick(); });
  // One shot, 250 ms after StartTimers: the sheet and model named on the command line are selected
  // once, from the event loop and not from within the start itself.
  autoLoadTimer_.setSingleShot(true);
  autoLoadTimer_.setInterval(250);
  connect(&autoLoadTimer_, &QTimer::timeout, this, [this] { AutoLoadSheet(); });
  window_.SheetDefaultsTargets = [this] { return SheetDefaults(); };
  window_.SavePlacement = [this] { window_.Session().Prefs.ClientPrefs.Save(); };
  // Edits are posted before the exit options are offered, so a backup started from there already
  // holds them. ForceClose and CloseMain clear this function, and the window then closes without
  // the question.
  window_.CanClose = [this] {
    LogProcess("Client Exit Options");
    PostEdits();
    return OfferExitOptions(window_, user_,
                            [this] { BackupDatabase(window_.Session().Port.CurrentDatabase, false); });
  };
  // The session can outlive the closing of its window, so the timers are stopped here; otherwise a
  // later tick could still talk to the server or select a sheet.
  window_.Closed = [this] {
    keepAliveTimer_.stop();
    autoLoadTimer_.stop();
  };
  productCommands_ = std::make_unique<TWindowProductCommands>(window_, *products_, user_,
                                                               [this] { return master_.get(); });
  // Set only after productCommands_ exists, since the callback dereferences it without a check.
  products_->OnProductLoaded = [this](const TRVProduct& product, bool same) {
    productCommands_->ReviewLoaded(product, same);
  };
  products_->OnNoProduct = [this] { productCommands_->NoProductShown(); };
  // The master sheet and the reports are passed as functions because both are still null at this
  // point. The address lists are members that are filled and cleared in place, so their addresses
  // stay valid for the life of the session.
  output_ = std::make_unique<TWindowOutput>(
      window_, user_, *products_,
      TWindowOutputSources{.MasterSheet = [this] { return master_.get(); },
                           .Reports = [this] { return reports_.get(); },
                           .Companies = &companies_,
                           .Contacts = &contacts_,
                           .ExportDatabaseToXML = [this] {
                             // The dialog is made on first use and shared with RunDatabaseDialog;
                             // whichever runs first creates it.
                             if (!databaseDialog_) databaseDialog_ = std::make_unique<TDlgSelectDatabase>(&window_);
                             databaseDialog_->OutputDatabaseToXML(DatabaseName(), false, false);
                           }});
  // Has to come before the next objects: it ends in BindProductCommands, which makes selection_
  // and listCommands_, and statusCommands_ and masterUpdate_ are built from *selection_.
  BindCommands();
  // Made before statusCommands_ and masterUpdate_, which both take a reference to it.
  bulkFrame_ = std::make_unique<TWindowBulkFrame>(window_, *products_);
  statusCommands_ = std::make_unique<TWindowStatusCommands>(window_, *products_, *selection_, *bulkFrame_);
  // A product set back to Work In Progress is reviewed as a loaded one is.
  statusCommands_->ReviewCurrentProduct = [this](TRVForm&, TRVRateDataGrid& rates) {
    productCommands_->ReviewShownProduct(rates);
  };
  masterUpdate_ = std::make_unique<TWindowMasterUpdate>(window_, *products_, *selection_, *bulkFrame_);
  products_->OnSheetShown = [this](TRVForm& sheet, bool master) {
    // A sheet can be shown before LoadReportList has made the menus. Nothing is lost then, because
    // LoadReportList builds them itself at its end.
    if (reportMenus_) reportMenus_->BuildMenus(&sheet.QuoteInfo(), master);
  };
  window_.RetailerTree().Model().OnSelectRetailer = [this](TRVQuoteInfo* sheet) {
    if (!sheet) return;
    // Debug mode passes true here, as RefreshRetailerSheet does in every mode.
    products_->SelectSheet(*sheet, RVDebugMode());
    // A retailer sheet now on screen joins the recent sheets.
    TRVForm* shown = products_->ActiveSheet();
    // Selecting a sheet does not prove that it is shown, so the active sheet's file name is
    // compared, ignoring case. In master mode, or when another sheet stayed on screen, the recent
    // list is left alone.
    if (!products_->MasterMode() && shown && SameText(shown->QuoteInfo().FileName, sheet->FileName))
      listCommands_->CorrectViewLastActions(sheet, false);
  };
}

TMainWindowSession::~TMainWindowSession() {
  // The view goes before the sheet it shows.
  window_.ShowSheet(nullptr);
  TRVClientPort& port = window_.Session().Port;
  // The handler works on retryWindows_, which is about to be destroyed. Clearing it before the
  // log-off also keeps a failing log-off from opening retry windows.
  port.OnRetry = nullptr;
  if (port.LoggedOn()) {
    // A destructor is noexcept by default, so an exception leaving it would terminate the program;
    // a failed log-off is only traced.
    try {
      port.Logoff();
    } catch (const std::exception& e) {
      TraceWrite(std::string("The log-off failed: ") + e.what());
    }
  }
}

std::string TMainWindowSession::Title() const { return RVVersionInfo().ProductTitle; }

// The steps of the first showing come back as calls to the host methods below, with the command
// line and the title as their input.
bool TMainWindowSession::Start() { return RunFirstShowing(Arguments, Title(), *this); }

// ---- the first showing -------------------------------------------------------

int TMainWindowSession::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}

void TMainWindowSession::LogProcess(const std::string& text) { window_.Session().EventLog.Add(text, lkProcess); }

void TMainWindowSession::ForceClose() {
  // The flag is set before close() because the retry windows and HandleException look at it, and
  // errors that arise during the closing are then ignored. With CanClose cleared, neither
  // PostEdits nor the exit options run.
  forcedClose_ = true;
  window_.CanClose = nullptr;
  window_.close();
}

// When no log-on form is bound, the step counts as done and the start goes on.
bool TMainWindowSession::RunLogon() { return RunLogonForm ? RunLogonForm() : true; }

void TMainWindowSession::ResetAlternateUpdateSite() {
  // A failed check of the update site is logged and does not stop the work: the Upgrade action
  // below is still brought up to date.
  try {
    // The rv:: prefix is needed, since the bare name would find this method and not the free
    // function. The same holds for SyncUserFiles, BackupDatabase, FillSheetList and
    // UseOtherDefaults.
    rv::ResetAlternateUpdateSite(UpdatePluginPlace(window_.Session().Prefs.Dirs));
  } catch (const std::exception& e) {
    window_.Session().EventLog.Add(std::string("The alternate update site cannot be checked: ") + e.what(), lkError);
  }
  const TRVVersionInfo& edition = RVVersionInfo();
  // For every other edition the Upgrade action keeps the visibility and the text it already has.
  if (edition.AppType != "RVEnterprise" && edition.AppType != "Kirrow") return;
  const TUpgradeCommandState upgrade = UpgradeCommandState(edition, Now());
  QAction* action = window_.Actions().Action(TClientAction::Upgrade);
  action->setVisible(upgrade.Visible);
  // An empty caption means no change, so the action keeps its present text.
  if (!upgrade.Caption.empty()) action->setText(ToQString(upgrade.Caption));
}

bool TMainWindowSession::CompareOnReturn() {
  // An unbound comparison counts as complete. Only a bound one that returns false leads to the
  // forced close and the false result.
  if (!CompareReturn || CompareReturn()) return true;
  // An incomplete comparison ends the program: the user was told.
  ForceClose();
  return false;
}

void TMainWindowSession::SyncUserFiles() {
  TClientSession& session = window_.Session();
  // Without a server there is nothing to synchronize with. Problems are handed to the callback and
  // end up in the event log, not in a message.
  if (!session.Port.IsRemote()) return;
  rv::SyncUserFiles(session.Port, session.Prefs.Dirs,
                    [&session](const std::string& text) { session.EventLog.Add(text, lkError); });
}

void TMainWindowSession::ShowChangeReport(bool visible) {
  window_.Actions().SetActionVisible(TClientAction::ChangeReport, visible);
}

void TMainWindowSession::LoadReportList() {
  LogProcess("Client Load Report List");
  // The report list and its menus object are made on the first call and used again later, so
  // repeated calls refill the same list. The database name is set on every call because another
  // database may be open by then.
  if (!reports_) reports_ = NewReportList();
  bool preferences = false;
  {
    // The inner scope ends the busy state once the files are read, before the menus are built.
    const TBusyGuard busy(window_);
    preferences = LoadFormsReports(Dirs().GetFormsDir(), *reports_, [this](const std::string& text) {
      window_.Session().EventLog.Add(text, lkError);
    });
  }
  // LoadFormsReports answers whether the report preferences apply; the whole action group is shown
  // and enabled, or hidden and disabled, by that answer.
  SetGroup("ReportPrefs", preferences);
  if (!reportMenus_) reportMenus_ = std::make_unique<TWindowReports>(window_, *reports_);
  reportMenus_->Database = DatabaseName();
  reportMenus_->ActiveSheet = [this] { return products_->ActiveSheet(); };
  reportMenus_->Companies = &companies_;
  reportMenus_->Contacts = &contacts_;
  reportMenus_->BuildMenus(nullptr, true);
}

// Mode 0 is used for the first choice of a database, while SelectDatabase passes 1 and
// ManageDatabases passes 2.
bool TMainWindowSession::SelectFirstDatabase() { return activation_.ManageDatabases(0); }

void TMainWindowSession::ShowFormsUpdated() {
  const std::vector<std::string> captions = UpdatedFormCaptions(window_.RetailerTree().Model().QuoteInfoList, UpdatedFiles);
  // Nothing is shown when none of the updated files belongs to a listed sheet.
  if (captions.empty()) return;
  std::string text = "<fs9>The following forms have been updated:";
  // Each caption starts with its own <> mark, so captions A and B add "<>A<>B". They are escaped
  // because a caption holding markup characters would otherwise be read as markup.
  for (const std::string& caption : captions) text += "<>" + EscapeMarkupText(caption);
  ShowMessage({3, "Forms Updated", text, {"OK"}});
}

void TMainWindowSession::RestoreWindowPosition() { window_.RestoreWindowPosition(); }

void TMainWindowSession::StartTimers() {
  // The keep-alive clock starts afresh here, so the time spent on the log-on and on loading does
  // not count. The tick timer runs only with a server; the auto-load timer starts in both cases.
  keepAlive_.Restart();
  if (IsRemote()) keepAliveTimer_.start();
  autoLoadTimer_.start();
}

bool TMainWindowSession::IsRemote() const { return window_.Session().Port.IsRemote(); }

bool TMainWindowSession::KeepAliveTick() {
  TRVClientPort& port = window_.Session().Port;
  // Tick weighs the time of the last send and calls the function when a sign of life is due.
  // GetServerTime serves as that request, and its answer is dropped.
  return keepAlive_.Tick(port.IsRemote(), port.LastSendTime(), [&port] { port.GetServerTime(); });
}

void TMainWindowSession::AutoLoadSheet() {
  // A single-shot timer that has fired is already stopped; the call matters when this method is
  // run directly while the timer is still pending, as the selection would then happen twice.
  autoLoadTimer_.stop();
  const std::string sheet = Norv_GetParamValue("--sheet", Arguments);
  // The sheet is selected before the model, and either may be absent. A --dashcode is read only
  // when there is a --model for it to belong to.
  if (!sheet.empty()) window_.RetailerTree().Model().SelectSheet(sheet);
  const std::string model = Norv_GetParamValue("--model", Arguments);
  if (!model.empty())
    window_.ProductTree().Model().SelectProduct(model, Norv_GetParamValue("--dashcode", Arguments), false);
}

void TMainWindowSession::BackupDatabase(const std::string& name, bool quiet) {
  TClientSession& session = window_.Session();
  const TBackupOutcome outcome = rv::BackupDatabase(
      {.Port = &session.Port, .Prefs = &session.Prefs, .Database = name, .Quiet = quiet, .Log = &session.EventLog});
  // An empty caption is the sign that there is nothing to tell the user.
  if (!outcome.Error.Caption.empty()) ShowMessage(outcome.Error);
}

void TMainWindowSession::UpdateCaption() {
  const TRVClientPort& port = window_.Session().Port;
  window_.setWindowTitle(ToQString(MainWindowCaption(Title(), ProgramVersionText(), port.IsRemote(),
                                                     port.CurrentDatabase, window_.Session().Prefs.ClientPrefs.HostName)));
}

void TMainWindowSession::SetConnectionInfo() {
  LogProcess("Client Set Connection Info");
  // The caption, the hint and the images all depend on the port's current database or its remote
  // state, so they are refreshed together whenever a database has been activated.
  UpdateCaption();
  const TClientSession& session = window_.Session();
  connectionHint_ = ConnectionHint(session.Port.IsRemote(), session.Prefs.ClientPrefs.CommunicationMode == cmStandAlone,
                                   session.Port.CurrentDatabase, UserName(), session.Prefs.ClientPrefs.HostName);
  const TConnectionImages images = ConnectionImages(session.Port.IsRemote());
  if (QAction* status = window_.Actions().Action(TClientAction::ConnectionStatus)) {
    status->setToolTip(ToQString(connectionHint_));
    status->setIcon(MenuImage(images.MenuImage));
  }
  // The button is looked up by its object name; if the window has none, only the menu action shows
  // the state.
  if (auto* button = window_.findChild<TRVToolButton*>("RVToolBtnNetworkStatus")) {
    button->SetImageList(StatusBarImageList());
    button->SetImageIndex(images.StatusButtonImage);
    button->setToolTip(ToQString(connectionHint_));
  }
}

void TMainWindowSession::HandleException(std::exception_ptr error) {
  // An error that arises while another is being handled, for instance from events that run while
  // its message is open, is dropped, so that messages do not pile up. Errors during a forced close
  // or the application's shutdown are dropped too, since the window is on its way out.
  if (forcedClose_ || handling_ || QCoreApplication::closingDown()) return;
  // The scope restores handling_ on every way out of the method, including the returns inside the
  // switch.
  const TValueScope<bool> guard(handling_, true);
  TAppExceptionContext context;
  context.Title = Title();
  context.ProductLoaded = window_.ProductTree().Model().GetSelectedProduct() != nullptr;
  if (const TRVQuoteInfo* sheet = ActiveSheet()) context.ActiveSheetCaption = sheet->GetCaption();
  context.Escape = [](std::string_view text) { return EscapeMarkupText(text); };
  const TAppExceptionAnswer answer = AppExceptionAnswer(error, context);
  TClientLogEvents& log = window_.Session().EventLog;
  log.Add(answer.LogText, lkError);
  // The log is saved before the message and the action, because the action may end the program. A
  // failure to save is only traced, so the user still gets the answer to the first error.
  try {
    log.Save();
  } catch (const std::exception& e) {
    TraceWrite(std::string("The event log cannot be saved: ") + e.what());
  }
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  // Some answers have no message; the action below is carried out either way.
  if (answer.Show) ShowMessage(answer.Message);
  switch (answer.Action) {
    case TAppExceptionAction::GoOn:
      return;
    case TAppExceptionAction::ReloadMaster:
      // Without a master form there is no sheet to go on with, so a failed reload ends the
      // program. After a good one the first sheet in the tree is selected again.
      if (!LoadMasterForm()) return ForceClose();
      window_.RetailerTree().Model().SelectFirst();
      return;
    case TAppExceptionAction::FetchProgram: {
      TRVClientPort& port = window_.Session().Port;
      port.ClientEXEVersion = -1;
      // The program closes whether or not the fetch worked. The exception is caught here because
      // it would otherwise leave the handler and skip the close.
      try {
        port.RetrieveFile(window_.Session().Prefs.Dirs.GetBinDir() + "RVClient", "RVSystem\\System\\Bin\\RVClient.exe",
                          false);
      } catch (const std::exception& e) {
        log.Add(std::string("The updated program cannot be fetched: ") + e.what(), lkError);
      }
      return ForceClose();
    }
    case TAppExceptionAction::ForceClose:
      return ForceClose();
  }
}

// ---- activation --------------------------------------------------------------

void TMainWindowSession::CloseMain() {
  // Set before close() for the same reason as in ForceClose: nothing raised during the closing
  // should open a message.
  forcedClose_ = true;
  window_.CanClose = nullptr;
  window_.close();
}

void TMainWindowSession::PostEdits() { products_->PostEdits(); }

void TMainWindowSession::SaveUserOptions() { window_.SaveUserOptions(); }

int TMainWindowSession::RunDatabaseDialog(const TDatabaseDialogSetup& setup) {
  if (!databaseDialog_) databaseDialog_ = std::make_unique<TDlgSelectDatabase>(&window_);
  // The dialog object is kept between runs, so every property and event it depends on is set anew
  // each time. The reference held by OnSelectDatabase stays valid after this method returns, as
  // databaseDialog_ keeps the dialog alive.
  TDlgSelectDatabase& dialog = *databaseDialog_;
  dialog.Mode = setup.Mode;
  dialog.Lists = setup.Lists;
  dialog.DefaultDatabase = setup.Preselect;
  dialog.AnyAvailable = !setup.Lists.Available.empty();
  dialog.VersionType = static_cast<std::uint8_t>(RVVersionInfo().VersionType);
  dialog.Edition = RVVersionInfo().AppType;
  dialog.Arguments = Arguments;
  dialog.SetUpdateHistoryVisible(setup.UpdateHistoryVisible);
  dialog.SetMaxRowsPerChunk(window_.Session().Prefs.ClientPrefs.MaxRowsPerChunk);
  // The database is activated while the dialog is still open, so its progress bar can show the
  // loading.
  dialog.Events.OnSelectDatabase = [this, &dialog](const std::string& name) {
    dialog.Progress()->setVisible(true);
    window_.SetBusy(true);
    const bool activated = activation_.LoadDatabase(name);
    window_.SetBusy(false);
    // Events that gathered during the long load are handled before the dialog's fate is decided.
    // Only a failed activation ends the dialog from here, with the cancelled result.
    QCoreApplication::processEvents();
    if (!activated) dialog.done(TDlgSelectDatabase::mrCancelled);
  };
  // Backups from this dialog run quietly, unlike the one offered on exit, which passes false.
  dialog.Events.OnBackupDatabase = [this](const std::string& name) { BackupDatabase(name, true); };
  dialog.Events.OnLogAction = [this](const std::string& text, int kind) { window_.Session().EventLog.Add(text, kind); };
  dialog.Events.OnDatabasesChanged = [this] {
    // The old stamp belongs to the list as it was before the change; with zero it is not carried
    // into the next RetrieveProductList.
    window_.ProductTree().Model().MasterList.SetTimeStamp(0);
  };
  return dialog.Execute(window_.Session().Port, user_);
}

bool TMainWindowSession::AskNewDatabaseName(const std::vector<std::string>& existing, std::string& name) {
  // A bound function replaces the dialog altogether. With the dialog, name is written only on
  // acceptance, so a cancelled run leaves the caller's text untouched.
  if (AskDatabaseName) return AskDatabaseName(existing, name);
  TDlgCreateDatabase dialog(&window_);
  dialog.Mode = 0;
  dialog.SetNames(existing);
  if (dialog.exec() != QDialog::Accepted) return false;
  name = FromQString(dialog.EditDBName()->text());
  return true;
}

void TMainWindowSession::SetGroup(const std::string& group, bool on) {
  TRvUIGroupManager& groups = window_.Actions().Groups();
  groups.SetGroupEnabled(group, on);
  groups.SetGroupVisible(group, on);
}

void TMainWindowSession::ShowStatusProgress(const std::string& caption, const std::string& title) {
  // Position 1 of 1 gives a full bar, as only the texts carry news here. A window without a
  // Progress function shows nothing.
  if (window_.Progress) window_.Progress({.Position = 1, .MaxPosition = 1, .Title = title, .Caption = caption});
}

void TMainWindowSession::ClearSheets() {
  // The retailer sheet is forgotten and the view let go before the master sheet is emptied, so no
  // view is left on contents that are being cleared. master_ itself is kept, because its events
  // are bound only once, when it is made.
  products_->ForgetRetailer();
  window_.ShowSheet(nullptr);
  if (master_) master_->Clear();
}

bool TMainWindowSession::LoadMasterForm() {
  LogProcess("Client Load Master Form");
  const TRVDirs& dirs = window_.Session().Prefs.Dirs;
  TRVClientPort& port = window_.Session().Port;
  const std::string masterName = RVVersionInfo().MasterSheetName;
  // The add-ons are chosen by the files present before anything is fetched, so RetrieveForm below
  // refreshes those and asks for no others.
  const std::vector<std::string> addOns = MasterAddOns(dirs);
  port.RetrieveForm(masterName);
  for (const std::string& name : addOns) port.RetrieveForm(name);
  // The view lets go of the sheet while its contents are replaced; it gets the sheet back only
  // after a successful load.
  window_.ShowSheet(nullptr);
  // The form is made and bound once. Later calls load into the same object, so its handlers are
  // not attached twice.
  if (!master_) {
    master_ = std::make_unique<TRVForm>(ScreenSheetEnvironment());
    sheetEvents_->Bind(*master_, true);
    BindRatesEvents(*master_, *productCommands_);
    statusCommands_->Attach(*master_);
  }
  const std::string file = FormFilePath(dirs, masterName);
  // The file on the disk decides, not the answer of RetrieveForm, so a copy fetched earlier is
  // enough to go on.
  bool loaded = std::filesystem::exists(file);
  if (loaded) {
    // Reset is true for the master alone, which replaces the former contents. The add-ons follow
    // with Reset false and are added to it; with true, each would wipe out what was loaded before.
    master_->LoadFromFile(file, {.WithGraphics = true, .Reset = true, .ScaleToScreen = false});
    // Taken before the add-ons are loaded, so the text comes from the master form itself.
    window_.RetailerTree().Model().MasterMatchText = master_->QuoteInfo().GetCaption();
    for (const std::string& name : addOns)
      master_->LoadFromFile(FormFilePath(dirs, name), {.WithGraphics = true, .Reset = false, .ScaleToScreen = false});
  } else {
    ShowMessage({0, "Cannot Find Master Form",
                 "<>Unable to locate the master form on your system<><>Please contact Norvane Software for assistance",
                 {"Abort"}});
  }
  // Runs after the last add-on, so the preparation covers the complete sheet, and before the view
  // shows it.
  master_->PrepareAfterLoad(true, false);
  if (loaded) window_.ShowSheet(master_.get());
  return loaded;
}

std::int64_t TMainWindowSession::PrepareMasterSheet(bool readOnly, bool picturesLocked) {
  // The settings go to the view on screen, so this has an effect only after a sheet has been
  // shown. The result is the master's file version, or 0 when no master sheet has been made.
  if (TRVFormView* view = window_.SheetView()) {
    view->SetReadOnly(readOnly);
    view->SetPicturesLocked(picturesLocked);
  }
  return master_ ? static_cast<std::int64_t>(master_->QuoteInfo().GetFileVersion()) : 0;
}

void TMainWindowSession::LoadUserOptions() {
  // The window's options come first; then the defaults are loaded for each sheet that products_
  // names as a target.
  window_.LoadUserOptions();
  for (const TSheetDefaultsTarget& sheet : SheetDefaults()) window_.OptionFiles().LoadSheetDefaults(sheet);
}

std::vector<TSheetDefaultsTarget> TMainWindowSession::SheetDefaults() const { return products_->SheetDefaultsTargets(); }

void TMainWindowSession::ShowAlternateDefaultsAction(const TAlternateDefaultsAction& action) {
  QAction* other = window_.Actions().Action(TClientAction::UseOtherDefaults);
  other->setText(ToQString(action.Caption));
  other->setEnabled(action.Enabled);
}

void TMainWindowSession::UseMyOwnDefaults() {
  std::vector<TSheetDefaultsTarget> sheets = SheetDefaults();
  TAlternateDefaultsAction action;
  window_.SetBusy(true);
  const bool switched = UseOwnDefaults(window_.OptionFiles(), sheets, action);
  window_.SetBusy(false);
  // The action is filled in only by a real switch; otherwise the menu entry keeps its caption and
  // state.
  if (switched) ShowAlternateDefaultsAction(action);
}

void TMainWindowSession::UseOtherDefaults() {
  std::string user, display;
  // The answers are 0 for no users to choose from and 2 for a choice made; any other value leaves
  // the defaults as they are.
  int answer = 1;
  if (AskAlternateDefaults) {
    answer = AskAlternateDefaults(user, display);
  } else {
    TdlgSelectAltDefaults dialog(&window_);
    answer = dialog.Execute(window_.Session().Port);
    user = dialog.SelectedUser;
    // User "u1" with the full name "Sales Desk" is shown as "u1 (Sales Desk)", and without a full
    // name just as "u1".
    display = dialog.SelectedFullName.empty() ? user : user + " (" + dialog.SelectedFullName + ")";
  }
  if (answer == 0) {
    ShowMessage({3, "", "There are no alternate users to select from.", {"OK"}});
    return;
  }
  if (answer != 2) return;
  std::vector<TSheetDefaultsTarget> sheets = SheetDefaults();
  TAlternateDefaultsAction action;
  window_.SetBusy(true);
  rv::UseOtherDefaults(window_.OptionFiles(), sheets, user, display, action);
  window_.SetBusy(false);
  ShowAlternateDefaultsAction(action);
}

void TMainWindowSession::ClearDatabaseViews() {
  // These lists all belong to the database being left. The address lists are emptied in place, not
  // replaced, because the output and report objects hold their addresses.
  window_.ProductTree().Model().Clear();
  window_.RetailerTree().Model().Clear();
  companies_.Clear();
  contacts_.Clear();
  sheetEvents_->Handlers().ClearLists();
}

int TMainWindowSession::FillSheetList() {
  LogProcess("Client Fill Retailer Sheets");
  TRVRetailerTreeModel& tree = window_.RetailerTree().Model();
  TClientSession& session = window_.Session();
  TClientOptionFiles& files = window_.OptionFiles();
  // The list is filled directly in the tree's own QuoteInfoList. On a failure the user gets the
  // message and the result is passed on, without a Rebuild and with the former obsolete names
  // still in force.
  const TSheetListOutcome outcome = rv::FillSheetList(
      {.Dirs = &session.Prefs.Dirs, .Port = &session.Port, .SyncForms = session.Prefs.ClientPrefs.SyncForms,
       .User = &user_, .DatabaseName = session.Port.CurrentDatabase, .SheetsFile = files.SheetsFile(),
       .DefaultsFile = files.DefaultsFile(), .Log = &session.EventLog},
      tree.QuoteInfoList);
  if (outcome.Result != RESULT_OK) {
    ShowMessage(outcome.Error);
    return outcome.Result;
  }
  // Kept as a member because the tree asks IsObsolete after this method has returned; a reference
  // to the local outcome would dangle by then.
  obsoleteSheets_ = outcome.ObsoleteSheets;
  tree.IsObsolete = [this](const TRVQuoteInfo& sheet) {
    return std::find(obsoleteSheets_.begin(), obsoleteSheets_.end(), sheet.FileName) != obsoleteSheets_.end();
  };
  // Comes after the list and IsObsolete are both in place, since the tree is built from them.
  tree.Rebuild();
  return outcome.Result;
}

void TMainWindowSession::FillProductTree() {
  TRVProductTreeModel& model = window_.ProductTree().Model();
  model.IsMasterTree = true;
  // The master list has to be filled before UpdateTree builds the tree from it.
  window_.Session().Port.RetrieveProductList(true, model.MasterList);
  model.UpdateTree("", "");
}

void TMainWindowSession::DatabaseActivated(const std::string&) {
  // The recent sheets are read before the first sheet is selected, because that selection can
  // itself add to them through OnSelectRetailer. The name passed in is not used; the steps below
  // take the database from the port.
  listCommands_->LoadRecentSheets();
  window_.RetailerTree().Model().SelectFirst();
  SetConnectionInfo();
  window_.Session().Port.RetrieveAddressLists(companies_, contacts_);
  listCommands_->FilterProducts();
  FillProductTree();
  // Comes last, so the command is enabled only after all the lists of the new database have been
  // fetched without an exception.
  window_.Actions().SetActionEnabled(TClientAction::SelectDatabase, true);
}

bool TMainWindowSession::HistoryTracked() {
  TClientSession& session = window_.Session();
  // A local database is ruled by the server preferences held here. With a server its own setting
  // counts, and a request that fails is taken as no tracking.
  if (!session.Port.IsRemote()) return session.Prefs.ServerPrefs.TrackHistory;
  try {
    std::string value;
    session.Port.GetServerVar("ServerPrefs.TrackHistory", value);
    return Norv_StrToBool(value);
  } catch (const std::exception&) {
    return false;
  }
}

// ---- the commands' host --------------------------------------------------------

TSessionRoad TMainWindowSession::Road() const {
  const TClientSession& session = window_.Session();
  // A live connection wins over the preferences. Without one, mode cmBoth means Briefcase, and
  // every other mode means StandAlone.
  if (session.Port.IsRemote()) return TSessionRoad::Connected;
  return session.Prefs.ClientPrefs.CommunicationMode == cmBoth ? TSessionRoad::Briefcase : TSessionRoad::StandAlone;
}

std::string TMainWindowSession::HostName() const { return window_.Session().Prefs.ClientPrefs.HostName; }
std::string TMainWindowSession::DatabaseName() const { return window_.Session().Port.CurrentDatabase; }
int TMainWindowSession::MasterProductCount() const { return window_.ProductTree().Model().MasterList.Count(); }
// The name is the one the event log writes under, not a field of user_.
std::string TMainWindowSession::UserName() const { return window_.Session().EventLog.UserName; }

std::string TMainWindowSession::ServerVersion() {
  std::string text;
  window_.Session().Port.GetVersion(text);
  return text;
}

TDateTime TMainWindowSession::ServerTime() { return window_.Session().Port.GetServerTime(); }

const TRVQuoteInfo* TMainWindowSession::ActiveSheet() const {
  TRVForm* sheet = products_->ActiveSheet();
  // A sheet counts as active only while a view shows it. The pointer leads into the sheet itself,
  // so it must not be kept beyond that sheet's life; the same goes for ActiveSheetRates.
  return sheet && window_.SheetView() ? &sheet->QuoteInfo() : nullptr;
}

const TRVInternalRateList* TMainWindowSession::ActiveSheetRates() const {
  TRVForm* sheet = products_->ActiveSheet();
  return sheet && window_.SheetView() ? &sheet->RateList() : nullptr;
}

std::vector<const TRVQuoteInfo*> TMainWindowSession::RetailerSheets() const {
  const TRVQuoteInfoList& list = window_.RetailerTree().Model().QuoteInfoList;
  std::vector<const TRVQuoteInfo*> sheets;
  // The pointers refer to items of the tree's list and must not be kept across FillSheetList,
  // which fills that list again.
  for (int i = 0; i < list.Count(); ++i) sheets.push_back(&list.GetItem(i));
  return sheets;
}

const TRVDirs& TMainWindowSession::Dirs() const { return window_.Session().Prefs.Dirs; }
void TMainWindowSession::LogEvent(const std::string& text) { window_.Session().EventLog.Add(text, lkEvent); }

bool TMainWindowSession::OpenDocument(const std::string& pathOrUrl) {
  const QString target = ToQString(pathOrUrl);
  // Text with "://" is taken as a URL, anything else as a local path. "C:\docs\a.pdf" has a colon
  // but no "://", so it becomes a file URL.
  const QUrl url = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
  return QDesktopServices::openUrl(url);
}

void TMainWindowSession::SetDebugUi(bool on) { window_.Actions().SetDebugMode(on); }
void TMainWindowSession::SetLogProcesses(bool on) { window_.Session().EventLog.DebugFlag = on; }
void TMainWindowSession::SaveEdits() { PostEdits(); }

void TMainWindowSession::RecalculateActiveSheet() {
  TRVForm* sheet = products_->ActiveSheet();
  if (sheet && window_.SheetView()) sheet->Recalculate(false);
}

void TMainWindowSession::ShowDebugger() { sheetEvents_->ShowDebugger(); }

void TMainWindowSession::RefreshRetailerSheet() {
  if (TRVQuoteInfo* sheet = window_.RetailerTree().Model().SelectedSheet()) products_->SelectSheet(*sheet, true);
}

void TMainWindowSession::ShowInternetSettings() {
  // Triggering the menu action runs whatever is bound to it, and a disabled action does nothing.
  // ShowProfitCalculator works in the same way.
  window_.Actions().Action(TClientAction::InternetSettings)->trigger();
}

bool TMainWindowSession::SelectRetailerSheet(const std::string& fileName) {
  return window_.RetailerTree().Model().SelectSheet(fileName);
}

void TMainWindowSession::ShowSheetNotFound(const std::string& fileName) {
  ShowMessage({1, "Sheet Not Found", "<fs9>The sheet " + EscapeMarkupText(fileName) + " is not in the retailer list",
               {"OK"}});
}

void TMainWindowSession::ShowProfitCalculator() {
  window_.Actions().Action(TClientAction::ProfitCalculator)->trigger();
}

std::vector<std::string> TMainWindowSession::ManageDatabases() {
  // The names are read again afterwards, whatever the dialog's result was, because databases may
  // have been added or removed in it.
  activation_.ManageDatabases(2);
  std::vector<std::string> names;
  window_.Session().Port.GetAvailableDatabases(names);
  return names;
}

void TMainWindowSession::SelectDatabase() {
  LogEvent("Select Database");
  activation_.ManageDatabases(1);
}

void TMainWindowSession::CreateChangeReport() {
  TClientSession& session = window_.Session();
  const std::string temp = session.Prefs.Dirs.GetTempDir();
  const std::string definitionsFile = temp + "ChangeReportDefinitions.xml";
  try {
    std::filesystem::create_directories(temp);
    const int result = session.Port.RetrieveFile(definitionsFile, "RVSYSTEM\\Admin\\ChangeReportDefinitions.xml", false);
    // Matching file times mean the local copy is already current, which is as good as a fetch. Any
    // other answer is turned into an exception, so one handler reports both refused and failed
    // requests.
    if (result != RESULT_OK && result != RESULT_FILETIMES_MATCH)
      throw std::runtime_error("the server answered " + std::to_string(result));
  } catch (const std::exception& e) {
    // Ending silently would leave the user waiting for a report.
    ShowMessage({0, "Change Report", "<fs9>The change report definitions cannot be fetched:<Bfs9>" +
                                         EscapeMarkupText(e.what()), {"OK"}});
    return;
  }
  std::vector<std::string> tables;
  session.Port.GetTableNames(session.Port.CurrentDatabase, tables);
  TRVQuoteInfoList offered;
  // The user is offered sheets worked out from the tables of the current database and the retailer
  // list, not simply every sheet in the tree.
  ChangeReportSheets(tables, window_.RetailerTree().Model().QuoteInfoList, RVVersionInfo().MasterSheetName, offered);
  std::string filter = session.Prefs.ClientPrefs.ChangeReportLastQuery;
  std::vector<std::string> chosen;
  // Leaving on a cancel, by either road, happens before the filter is stored, so the last query
  // remains as it was.
  if (AskChangeReportSheets) {
    if (!AskChangeReportSheets(offered, filter, chosen)) return;
  } else {
    TdlgMultiSheetSelection dialog(&window_);
    dialog.edFilter->setText(ToQString(filter));
    if (dialog.Execute(offered) != QDialog::Accepted) return;
    filter = FromQString(dialog.edFilter->text());
    for (int i = 0; i < dialog.SelectedSheets().Count(); ++i) chosen.push_back(dialog.SelectedSheets().GetItem(i).FileName);
  }
  session.Prefs.ClientPrefs.ChangeReportLastQuery = filter;
  // The reporter starts with empty definitions, and LoadDefinitions then reads the fetched file.
  // The object is declared before the reporter and so outlives it.
  const TChangeReportDefinitions none;
  TRVChangeReporter reporter(session.Port, session.Port.Password(), session.Port.CurrentDatabase, none, chosen,
                             session.Prefs.Dirs.GetFormsDir());
  reporter.LoadDefinitions(definitionsFile);
  const int result = RunChangeReport(window_.SideBar(), reporter, window_.ProgressWindow());
  // Here -1 stands for an error and 0 for a run without changes; other results bring no message
  // from this method.
  if (result == -1) ShowMessage({0, "", "<fs9>Error running Change Report", {"OK"}});
  else if (result == 0) ShowMessage({3, "Change Report Finished", "<fs9>No Changes found.", {"OK"}});
}

void TMainWindowSession::BindCommands() {
  TClientActionMap& map = window_.Actions();
  using A = TClientAction;
  map.Bind(A::ConnectionStatus, [this] { commands_.ConnectionStatus(); });
  map.Bind(A::Help, [this] { commands_.Help(); });
  map.Bind(A::ManualRVEnterprise, [this] { commands_.ManualEnterprise(); });
  map.Bind(A::ManualRV2003, [this] { commands_.Manual2003(); });
  map.Bind(A::ContactInfo, [this] { commands_.ContactInfo(); });
  map.Bind(A::DatabaseManagement, [this] { commands_.DatabaseManagement(); });
  map.Bind(A::SelectDatabase, [this] { SelectDatabase(); });
  map.Bind(A::Upgrade, [this] { commands_.ConfirmUpgrade(); });
  map.Bind(A::SaveQuoteSheetListText, [this] { commands_.SaveQuoteSheetListText(); });
  // The checked state is read at the time of the click, so the command gets the state the user has
  // just set.
  map.Bind(A::DebugLogProcesses, [this, &map] { commands_.DebugLogProcesses(map.Action(A::DebugLogProcesses)->isChecked()); });
  map.Bind(A::DebugMode, [this] { commands_.DebugMode(); });
  map.Bind(A::DebugRecalc, [this] { commands_.DebugRecalc(); });
  map.Bind(A::DebugShowFormats, [this] { commands_.DebugShowFormats(); });
  map.Bind(A::ViewDebugger, [this] { commands_.ViewDebugger(); });
  map.Bind(A::RefreshSheet, [this] { commands_.RefreshSheet(); });
  map.Bind(A::ChangeReport, [this] { CreateChangeReport(); });
  map.Bind(A::UseMyOwnDefaults, [this] { UseMyOwnDefaults(); });
  map.Bind(A::UseOtherDefaults, [this] { UseOtherDefaults(); });
  map.Bind(A::CreateCustomQuote, [this] { CreateCustomQuoteSheet(customSheets_); });
  map.Bind(A::RenameCustomQuote, [this] { RenameCustomQuoteSheet(customSheets_); });
  map.Bind(A::DeleteCustomQuote, [this] { DeleteCustomQuoteSheet(customSheets_); });
  map.Bind(A::Preferences, [this] { ShowPreferences(window_, user_); });
  map.Bind(A::UpdateFromInternet, [this] { UpdateFromInternet(); });
  map.Bind(A::UpdateRates, [this] { productCommands_->UpdateRates(); });
  map.Bind(A::CreateMultipleProducts, [this] { productCommands_->CreateMultiple(false); });
  map.Bind(A::CreateMultipleFromBatch, [this] { productCommands_->CreateMultiple(true); });
  map.Bind(A::ReviewMultipleProducts, [this] { productCommands_->ReviewMultiple(); });
  map.Bind(A::SetDecimalPrecision, [this] { productCommands_->DecimalPrecision(); });
  map.Bind(A::SetDecimalPrecisionMultiple, [this] { productCommands_->DecimalPrecisionMultiple(); });
  map.Bind(A::Notes, [this] { productCommands_->Notes(); });
  map.Bind(A::PrintQuotes, [this] { output_->PrintProducts(); });
  map.Bind(A::PrintBlankQuote, [this] { output_->PrintBlankQuoteSheet(); });
  map.Bind(A::PrinterSetup, [this] { output_->PrinterSetup(); });
  map.Bind(A::ExportQuotes, [this] { output_->ExportProducts(); });
  // Not only binds actions: it also makes selection_ and listCommands_, which the constructor and
  // later DatabaseActivated dereference.
  BindProductCommands();
}

void TMainWindowSession::BindProductCommands() {
  // The order follows the references: maintenance_ needs selection_, and batches_ needs both
  // listCommands_ and selection_. The Bind calls wait until all four objects exist.
  selection_ = std::make_unique<TWindowProductSelection>(window_, *products_, [this] { return master_.get(); });
  listCommands_ = std::make_unique<TProductListCommands>(window_, *products_, [this] { return master_.get(); });
  maintenance_ =
      std::make_unique<TProductMaintenanceCommands>(window_, *products_, [this] { return master_.get(); }, *selection_);
  batches_ = std::make_unique<TBatchCommandWindows>(window_, *listCommands_, *selection_);
  listCommands_->Bind();
  maintenance_->Bind();
  batches_->Bind();
  sideBarHost_.CreateBatchFromFindResults = [this] { batches_->Commands().Create(true); };
  // The button may be absent from the side bar, and then nothing is connected. With this as the
  // context object, Qt drops the connection when the session goes.
  if (auto* refine = window_.SideBar().findChild<QPushButton*>("BtnFindAgain"))
    connect(refine, &QPushButton::clicked, this, [this] { maintenance_->FindProduct(true); });
}

void TMainWindowSession::UpdateFromInternet() {
  // Without a bound updater the command only leaves a trace, and the update site is not touched.
  if (!RunUpdate) return TraceWrite("Update from Internet is not bound in this program");
  ResetAlternateUpdateSite();
  TRVClientPrefs& prefs = window_.Session().Prefs.ClientPrefs;
  // The record of the update is written to the preferences and saved at once, so it does not
  // depend on a later orderly exit.
  commands_.UpdateFromInternet(RunUpdate, "", [&prefs](TDateTime serverTime) {
    RecordUpdate(prefs, serverTime, RVVersionInfo());
    prefs.Save();
  });
}

}  // namespace rv
