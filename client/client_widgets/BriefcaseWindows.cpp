/*
 * Shows the user interface for two briefcase jobs, the options offered when the program closes and
 * the comparison of briefcase and server data. OfferExitOptions and CompareBriefcases each build a
 * port over the session and a host on the stack, hand both to the logic that runs the job, and
 * reduce its answer to a bool. The hosts ask through modal dialogs and write their results to
 * reference parameters once a dialog is accepted. Both use the main window's one progress window,
 * so each run sets the mode it needs at its start and sends an end state before the window is
 * hidden.
 */
#include "client/client_widgets/BriefcaseWindows.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include "client/BriefcasePort.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgChecklist.h"
#include "client/client_widgets/DlgCompareProducts.h"
#include "client/client_widgets/DlgMultipleErrors.h"
#include "client/client_widgets/DlgSelectConnection.h"
#include "client/client_widgets/DlgSyncProducts.h"
#include "core/base/CommunicationMode.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// A step without a position (count 0) reports position 0 of 0: the bar
// stays active with nothing filled.  A position of -1 would end the bar,
// and with it the window's continue flag, so the work would stop as if
// the user had aborted it.
void Report(TdlgClientProgress& window, const std::string& text, int position, int count, std::uint8_t state) {
  TProgressArgs args;
  args.Title = text;
  args.Position = count > 0 ? position : 0;
  // A negative count is raised to 0, so the maximum cannot drop below the position, which is 0 in
  // that case as well.
  args.MaxPosition = std::max(count, 0);
  args.State = state;
  window.Progress(args);
}

// Sends psEnd before hiding, so the window is told that the run is over and does not merely
// disappear. Both hosts end their runs through here.
void EndProgressWindow(TdlgClientProgress& window) {
  TProgressArgs args;
  args.State = psEnd;
  window.Progress(args);
  window.hide();
}

}  // namespace

// ---- the exit options ---------------------------------------------------------

int TWindowExitHost::ShowMessage(const TClientMessage& message) { return AskClientMessage(window_.Prompts(), message); }

void TWindowExitHost::LogProcess(const std::string& text) { window_.Session().EventLog.Add(text, lkProcess); }

bool TWindowExitHost::SelectConnection(bool& briefcase) {
  TDlgSelectConnection dialog(&window_);
  dialog.BriefcaseChosen = false;  // the exit wording
  dialog.HostName = window_.Session().Prefs.ClientPrefs.HostName;
  // On cancel the caller's briefcase flag keeps its old value, so the return value has to be
  // checked before the flag is read.
  if (dialog.exec() != QDialog::Accepted) return false;
  briefcase = dialog.BriefcaseChosen;
  return true;
}

bool TWindowExitHost::ChooseDatabases(const TRVDatabaseSizeList& sizes, std::vector<bool>& checked,
                                      bool& withPictures) {
  TDlgChecklist dialog(&window_);
  dialog.Mode = cmBriefcase;
  dialog.DatabaseSizes = sizes;
  dialog.DatabaseFolder = window_.Session().Prefs.Dirs.DatabaseDir();
  dialog.PictureFolder = window_.Session().Prefs.Dirs.PictureDir();
  // Filling comes after the mode, sizes and folders have been assigned, so that the list is built
  // from this call's values.
  dialog.FillDatabaseSizes();
  // Neither checked nor withPictures is written on cancel. Once accepted, both are read while the
  // dialog still exists, as it is destroyed on return.
  if (dialog.exec() != QDialog::Accepted) return false;
  checked = dialog.Checked();
  withPictures = dialog.ChkIncludePics()->isChecked();
  return true;
}

void TWindowExitHost::ShowErrors(const std::string& caption, const std::string& instruction,
                                 const std::vector<std::string>& names, const std::vector<std::string>& messages) {
  // The names become the list rows in the order given, while the messages are handed over
  // separately as Details in their own order. A caller should therefore keep the two vectors in
  // step.
  TDlgMultipleErrors dialog(&window_);
  dialog.setWindowTitle(ToQString(caption));
  dialog.LblInstructions()->setText(ToQString(instruction));
  for (const std::string& name : names) dialog.ListBoxErrors()->addItem(ToQString(name));
  dialog.Details = messages;
  dialog.exec();
}

void TWindowExitHost::BeginProgress(const std::string& caption) {
  TdlgClientProgress& progress = window_.ProgressWindow();
  // The progress window is shared with the comparison, which uses mode 1, so the mode has to be
  // set again for each run and not assumed from the last one.
  progress.SetMode(0);
  progress.setWindowTitle(ToQString(caption));
  progress.show();
  Report(progress, "", 0, 0, psStart);
}

void TWindowExitHost::Progress(const std::string& text, int position, int count) {
  Report(window_.ProgressWindow(), text, position, count, psUpdate);
}

bool TWindowExitHost::ContinueFlag() { return window_.ProgressWindow().ContinueFlag(); }

void TWindowExitHost::EndProgress() { EndProgressWindow(window_.ProgressWindow()); }

void TWindowExitHost::BackupCurrentDatabase() {
  // Qt keeps override cursors on a stack, so this call needs exactly one restore on each way out.
  // The catch block does it for a throwing backup and then passes the exception on; without it the
  // wait cursor would stay for the whole application.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    // Calling an empty std::function throws std::bad_function_call, so a host built without a
    // backup does nothing here.
    if (backup_) backup_();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

bool OfferExitOptions(TClientMainWindow& window, TRVUserDef& user, std::function<void()> backup) {
  TClientSession& session = window.Session();
  const TRVClientPrefs& prefs = session.Prefs.ClientPrefs;
  const TExitOption option = ChooseExitOption(session.Port.IsRemote(), prefs.CommunicationMode, prefs.BackupEnabled);
  // With nothing to offer, the close goes ahead and neither a port nor a host is built.
  if (option == TExitOption::None) return true;
  TClientBriefcasePort port(session.Port);
  TWindowExitHost host(window, std::move(backup));
  // The context holds plain pointers to the local port, the session's folders and the caller's
  // user, so it must not be kept beyond this call. Designated initializers have to follow the
  // declaration order of the members.
  const TExitContext context{.Port = &port,
                             .Dirs = &session.Prefs.Dirs,
                             .User = &user,
                             .Title = RVVersionInfo().ProductTitle,
                             .Database = session.Port.CurrentDatabase,
                             .BackupPath = prefs.BackupPath};
  // KeepOpen is the one outcome that stops the close; any other outcome returns true.
  return RunExitOptions(option, host, context) != TExitOutcome::KeepOpen;
}

// ---- the comparison on return -------------------------------------------------

TWindowCompareHost::TWindowCompareHost(TClientMainWindow& window)
    : window_(window),
      view_(std::make_unique<TDlgCompareProducts>(&window)),
      sync_(std::make_unique<TDlgSyncProducts>(&window)) {
  // Both dialogs have the window as Qt parent but belong to the unique_ptrs. Deleting a child
  // takes it off its parent's list, so there is no double delete as long as the host goes before
  // the window.
  TClientSession& session = window.Session();
  const std::string forms = session.Prefs.Dirs.GetFormsDir();
  view_->FormsFolder = forms;
  // The folder is captured by value because forms is a local of this constructor, while the
  // callback lives on in the dialog. The session is captured by reference and has to outlive the
  // host.
  view_->FetchSheet = [&session, forms](const std::string& sheet) { session.Port.RetrieveForm(sheet, forms); };
  view_->ViewItem = [&session](const std::string& table, const std::string& token, const TRVProduct& product,
                               TRVDataGrid& briefcase, TRVDataGrid& server, const std::vector<std::string>& fields) {
    session.Port.SyncViewItem(table, token, product, briefcase, server, fields);
  };
  sync_->FormsFolder = forms;
  sync_->HostName = session.Prefs.ClientPrefs.HostName;
  sync_->Title = RVVersionInfo().ProductTitle;
}

// Defaulted here and not in the header, where the dialogs are only forward-declared: the
// unique_ptrs need the complete types to delete them.
TWindowCompareHost::~TWindowCompareHost() = default;

int TWindowCompareHost::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}

void TWindowCompareHost::BeginProgress(const std::vector<TBriefcaseLine>& lines) {
  TdlgClientProgress& progress = window_.ProgressWindow();
  progress.SetMode(1);
  // The lines are set before the window is shown, so it does not first appear with those of an
  // earlier run.
  ShowLines(lines);
  progress.show();
  Report(progress, "", 0, 0, psStart);
}

void TWindowCompareHost::Progress(const std::string& text, int position, int count, bool abortable) {
  // The state tells the window whether this stage may be aborted; position and count are treated
  // alike in both cases.
  Report(window_.ProgressWindow(), text, position, count, abortable ? psUpdate : psUpdateNoAbort);
}

void TWindowCompareHost::ShowLines(const std::vector<TBriefcaseLine>& lines) {
  std::vector<std::string> texts;
  for (const TBriefcaseLine& line : lines) texts.push_back(line.Text());
  window_.ProgressWindow().SetDatabaseLines(texts);
  // The work runs between these calls without returning to the event loop, so pending paints and
  // clicks are handled here. Other event handlers may therefore run before this returns.
  QApplication::processEvents();
}

bool TWindowCompareHost::ContinueFlag() { return window_.ProgressWindow().ContinueFlag(); }

void TWindowCompareHost::EndProgress() { EndProgressWindow(window_.ProgressWindow()); }

void TWindowCompareHost::ClearViewLists() { view_->ClearLists(); }

TRVClientPort::TSyncLists TWindowCompareHost::ViewLists() {
  // The lists lent out here remain the property of the view dialog. The caller fills or reads them
  // through raw pointers and must neither delete them nor use them after the host is gone.
  TRVClientPort::TSyncLists lists;
  lists.BriefcaseCompanies = view_->LocalCompanies.get();
  lists.BriefcaseContacts = view_->LocalContacts.get();
  lists.BriefcaseCategories = &view_->LocalCategories;
  lists.ServerCompanies = view_->ServerCompanies.get();
  lists.ServerContacts = view_->ServerContacts.get();
  lists.ServerCategories = &view_->ServerCategories;
  return lists;
}

// Hands the conflicts to the sync dialog and waits for the user's choice. While that dialog is
// open it can call ViewProduct to show both versions of one product in the view dialog, which
// reports back through keepLocal.
bool TWindowCompareHost::ResolveConflicts(const std::string& database, const std::string& token,
                                          const TRVProductList& conflicts, TRVProductList& kept) {
  sync_->DatabaseName = database;
  sync_->SyncId = token;
  sync_->Products.AssignChangedSince(conflicts, 0);
  // Clears any check marks that came along with the copied entries, so the user starts from an
  // unmarked list.
  sync_->Products.SetAllChecked(false);
  // Database and token are captured by value because the callback stays stored in sync_ after this
  // call returns. Capturing this is fine, since the host owns the dialog.
  sync_->ViewProduct = [this, database, token](const TRVProduct& entry, const std::string& serverText,
                                               const std::string& localText, bool& keepLocal) {
    // If the view cannot be prepared it is not opened, and false tells the sync dialog so.
    if (!view_->PrepareView(database, token, keepLocal, serverText, localText, entry)) return false;
    view_->showMaximized();
    view_->exec();
    // The version on display when the view closes counts as the choice, however it was closed,
    // because the result of exec is not looked at.
    keepLocal = view_->ShowingLocal;
    return true;
  };
  if (sync_->exec() != QDialog::Accepted) return false;
  // Copies are added because the dialog keeps its own entries. The loop takes every entry, checked
  // or not, and appends to whatever kept already holds.
  for (int i = 0; i < sync_->Products.Count(); ++i) kept.AddCopy(*sync_->Products.GetItem(i));
  return true;
}

bool CompareBriefcases(TClientMainWindow& window) {
  TClientSession& session = window.Session();
  TClientBriefcasePort port(session.Port);
  // Declared after the port, so the host and its dialogs are destroyed first.
  TWindowCompareHost host(window);
  return RunBriefcaseComparison(host, port, session.Prefs.Dirs, RVVersionInfo().ProductTitle);
}

}  // namespace rv
