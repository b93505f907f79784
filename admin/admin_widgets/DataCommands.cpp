/*
 * Runs the administration window's commands for databases, rate files and defaults. The
 * constructor ties four menu actions to their methods; each asks its questions first, then does
 * the server work through the window's port under a wait cursor. Cancelling a question returns
 * before the work that depends on it. The two database dialogs are made once and reused, so every
 * run must set their state afresh. Exceptions from the port are mostly left to the caller, and the
 * scoped objects clean up on the way out.
 */
#include "admin/admin_widgets/DataCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <stdexcept>

#include "admin/admin_core/AdminUsers.h"
#include "admin/admin_core/DefaultsMerge.h"
#include "admin/admin_core/RateFiles.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "admin/admin_widgets/MergeDefaultsDialog.h"
#include "admin/admin_widgets/SelectDatabasesDialog.h"
#include "admin/admin_widgets/WaitCursor.h"
#include "client/client_widgets/DlgCreateDatabase.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/FileList.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// Lets windows repaint during a long transfer but leaves clicks and keys queued, so the user
// cannot start a second command inside the first.
void LetMessagesRun() { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

std::vector<std::string> OpenRateFiles(QWidget* parent) {
  QFileDialog dialog(parent, QString(), QString(), "Rates File (*.srt);;All Files (*.*)");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setDefaultSuffix("srt");
  std::vector<std::string> files;
  if (dialog.exec() == QDialog::Accepted)
    for (const QString& file : dialog.selectedFiles()) files.push_back(FromQString(file));
  return files;
}

std::string SaveRatesFolder(QWidget* parent) {
  QFileDialog dialog(parent, "Save Rates to which Folder...", QString(), "All Files (*.*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The placeholder name lets the user press Save without typing one; it is cut off again below.
  // "/home/rates/Save to folder..." has its last slash at position 11, so the first 12 characters,
  // "/home/rates/", remain.
  dialog.selectFile("Save to folder...");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const std::string name = FromQString(dialog.selectedFiles().front());
  return IncludeTrailingSeparator(name.substr(0, name.rfind('/') + 1));
}

}  // namespace

TAdminDataCommands::TAdminDataCommands(TAdminWindowServices& window, TDialogPrompts* const& prompts)
    : QObject(window.Window()), window_(window), prompts_(prompts) {
  // The parameter's type, a method without arguments, also picks the right one of the two
  // MergeDefaults overloads.
  const auto bind = [this](TAdminAction action, void (TAdminDataCommands::*command)()) {
    connect(window_.Action(action), &QAction::triggered, this, [this, command] { (this->*command)(); });
  };
  bind(TAdminAction::DatabaseManagement, &TAdminDataCommands::DatabaseManagement);
  bind(TAdminAction::ImportRates, &TAdminDataCommands::ImportRates);
  bind(TAdminAction::ExportRates, &TAdminDataCommands::ExportRates);
  bind(TAdminAction::MergeDefaults, &TAdminDataCommands::MergeDefaults);
}

TAdminDataCommands::~TAdminDataCommands() = default;

TDlgSelectDatabase& TAdminDataCommands::DatabaseDialog() {
  // The window is the dialog's parent and so owns it; the pointer here is only kept for reuse.
  if (!databaseDialog_) databaseDialog_ = new TDlgSelectDatabase(window_.Window());
  return *databaseDialog_;
}

TDlgCreateDatabase& TAdminDataCommands::CreateDialog() {
  if (!createDialog_) createDialog_ = new TDlgCreateDatabase(window_.Window());
  return *createDialog_;
}

void TAdminDataCommands::ShowMessage(const std::string& text, std::uint8_t kind) {
  TMessageDlgOptions options;
  options.Msg = text;
  options.Captions = {"OK"};
  options.Results = {mrOk};
  options.Kind = kind;
  prompts_->Message(options);
}

std::vector<std::string> TAdminDataCommands::AvailableDatabases() {
  std::vector<std::string> databases;
  window_.Port().GetAvailableDatabases(databases);
  return databases;
}

bool TAdminDataCommands::HistoryTracked() {
  // A failed request counts as "not tracked", so it hides the history command instead of stopping
  // database management.
  try {
    std::string value;
    window_.Port().GetServerVar("ServerPrefs.TrackHistory", value);
    return Norv_StrToBool(value);
  } catch (const std::exception&) {
    return false;  // hidden when the server cannot say
  }
}

void TAdminDataCommands::DatabaseManagement() {
  TDlgSelectDatabase& dialog = DatabaseDialog();
  dialog.Mode = 2;
  // The dialog still holds the lists of its previous run, so they are emptied before the current
  // names are added.
  dialog.Lists = {};
  std::vector<std::string> databases;
  {
    // The inner block ends the wait cursor before the dialog opens.
    TWaitCursor wait;
    databases = AvailableDatabases();
  }
  // With no databases the command ends without a dialog, and also without a tree rebuild, since
  // the guard below does not exist yet.
  if (databases.empty()) return;
  for (const std::string& database : databases) dialog.Lists.Add(database, true);
  dialog.AnyAvailable = true;
  const bool tracked = HistoryTracked();
  dialog.SetUpdateHistoryVisible(tracked);
  // Cleared first because the dialog is reused: a handler from an earlier run would otherwise
  // remain when history is not tracked now.
  dialog.Events.OnUpdateHistory = nullptr;
  if (tracked) dialog.Events.OnUpdateHistory = [this](const std::string& name) { UpdateHistoryForDatabase(name); };
  TRVUserDef admin;
  LoadUserDef(window_.Port(), window_.Port().UserName(), admin);
  // The tree is rebuilt however the dialog ends: databases may have been
  // made, renamed or removed.
  struct TRebuild {
    TAdminWindowServices& window;
    // Destructors are noexcept by default; noexcept(false) lets a failed RebuildTree reach the
    // caller when the scope ends normally.
    ~TRebuild() noexcept(false) { window.RebuildTree(); }
  };
  TRebuild rebuild{window_};
  // CreateDatabase runs while rebuild is still in scope, so the tree is rebuilt after the new
  // database has been requested, not before.
  if (dialog.Execute(window_.Port(), admin) == TDlgSelectDatabase::mrCreateDatabase) CreateDatabase();
}

void TAdminDataCommands::CreateDatabase() {
  TDlgCreateDatabase& dialog = CreateDialog();
  dialog.Mode = 0;
  // The names are fetched anew at each call, so the dialog knows of databases made or removed
  // since it was last shown.
  dialog.SetNames(AvailableDatabases());
  if (dialog.exec() != QDialog::Accepted) return;
  TWaitCursor wait;
  window_.Port().CreateDatabase(Trim(FromQString(dialog.EditDBName()->text())));
}

void TAdminDataCommands::UpdateHistoryForDatabase(const std::string& database) {
  TWaitCursor wait;
  window_.Port().UpdateHistory({database});
}

void TAdminDataCommands::ImportRates() {
  const std::vector<std::string> files = AskRateFiles ? AskRateFiles() : OpenRateFiles(window_.Window());
  if (files.empty()) return;
  TWaitCursor wait;
  TRateFileEvents events;
  events.Skipped = [this](const std::string& text) {
    // The wait cursor is lifted while the user reads the message and then set again. The pair must
    // stay balanced, because the enclosing TWaitCursor still expects its own cursor to be in
    // force.
    QApplication::restoreOverrideCursor();
    prompts_->ShowError(window_.Window(), text);
    QApplication::setOverrideCursor(Qt::WaitCursor);
  };
  events.Pump = LetMessagesRun;
  ImportRateFiles(window_.Port(), files, events);
}

void TAdminDataCommands::ExportRates() {
  TdlgSelectDBs& select = window_.Dialogs().Get<TdlgSelectDBs>();
  const std::vector<std::string> databases = AvailableDatabases();
  select.SetDatabases(databases, databases);
  if (select.exec() != QDialog::Accepted) return;
  // The folder is asked for only after the databases are accepted; Cancel at either question ends
  // the command before anything is exported.
  const std::string folder = AskRatesFolder ? AskRatesFolder() : SaveRatesFolder(window_.Window());
  if (folder.empty()) return;
  TWaitCursor wait;
  TRateFileEvents events;
  events.Pump = LetMessagesRun;
  ExportRateFiles(window_.Port(), select.CheckedDatabases(), folder, events);
}

void TAdminDataCommands::MergeDefaults() {
  const QTreeWidgetItem* node = window_.Tree()->currentItem();
  if (!node) return;
  // The text of the tree's current item is taken as the target user's name, so the command depends
  // on a user's node being selected.
  const std::string target = FromQString(node->text(0));
  TRVFileList files;
  window_.Port().RetrieveFileList(kDefaultsMask, false, files);
  TdlgMergeDefaults& dialog = window_.Dialogs().Get<TdlgMergeDefaults>();
  dialog.Users()->clear();
  for (const std::string& user : MergeSourceUsers(files, target)) dialog.Users()->addItem(ToQString(user));
  // The dialog can be accepted with no user chosen, so the current item is checked as well as the
  // result.
  if (dialog.Execute(target) != mrOk || !dialog.Users()->currentItem()) return;
  const std::string source = FromQString(dialog.Users()->currentItem()->text());
  TMessageDlgOptions question;
  question.Msg = "Are you sure you wish to merge " + source + "'s defaults into " + target + "'s?";
  question.Captions = {"Yes", "No"};
  question.Results = {mrYes, mrNo};
  question.Kind = mkConfirmation;
  if (prompts_->Message(question) != mrYes) return;
  {
    // The block ends the wait cursor before the closing message. If the merge throws, that message
    // is never reached.
    TWaitCursor wait;
    MergeDefaults(target, source);
  }
  ShowMessage("Merge completed.", mkInformation);
}

void TAdminDataCommands::MergeDefaults(const std::string& target, const std::string& source) {
  // A private folder (mode 0700) under a name nobody can guess.
  QTemporaryDir work;
  if (!work.isValid()) throw std::runtime_error("Cannot create a temporary folder: " + FromQString(work.errorString()));
  // work is destroyed when this method ends, by return or by exception, and QTemporaryDir then
  // removes the folder with its contents, so nothing in it can be used later.
  MergeUserDefaults(window_.Port(), target, source, IncludeTrailingSeparator(FromQString(work.path())));
}

}  // namespace rv
