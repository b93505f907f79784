/*
 * Joins the change report's work object to the administration window. The desk owns work_,
 * supplies it with the window's port and database list, and runs the mail and Excel commands of
 * the menu. Pages find the one desk through Of and share its loaded preferences.
 */
#include "admin/admin_widgets/ChangeReportDesk.h"

#include <QFileDialog>
#include <QMenu>

#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "admin/admin_widgets/WaitCursor.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "platform/check/Invariant.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

std::string SaveExcelFolder(QWidget* parent) {
  QFileDialog dialog(parent, "Save Excel Change Reports", QString(), "All Files (*.*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("xlsx");
  dialog.selectFile("Open the folder in which to save...");
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const std::string name = FromQString(dialog.selectedFiles().front());
  // Keeps the folder and drops the file name, which only serves to get the dialog accepted:
  // "C:/Reports/any.xlsx" gives "C:/Reports/". Qt returns paths with forward slashes on every
  // platform.
  return IncludeTrailingSeparator(name.substr(0, name.rfind('/') + 1));
}

}  // namespace

TChangeReportDesk::TChangeReportDesk(TAdminWindowServices& window, TDialogPrompts* const& prompts)
    : QObject(window.Window()), window_(window), prompts_(prompts),
      work_(window.Settings().Folder(), window.Settings().ChangeReportPassPhrase()) {
  setObjectName("ChangeReportDesk");
  // Held in a member so that the folder question can be replaced; an empty answer means cancelled.
  AskExcelFolder = [this] { return SaveExcelFolder(window_.Window()); };
  connect(window.Action(TAdminAction::ChangesEmail), &QAction::triggered, this, [this] { EmailChanges(); });
  connect(window.Action(TAdminAction::ChangesExportExcel), &QAction::triggered, this, [this] { ExportToExcel(); });
}

// Looks among the window's direct children, where the constructor puts the desk. It must therefore
// exist before a page asks for it.
TChangeReportDesk& TChangeReportDesk::Of(TAdminWindowServices& window) {
  auto* desk = window.Window()->findChild<TChangeReportDesk*>(QString(), Qt::FindDirectChildrenOnly);
  RV_ASSERT(desk != nullptr);
  return *desk;
}

const TTaskParamList& TChangeReportDesk::LoadPrefs() {
  // The list is copied from the server traits before each operation that sets it, so the work
  // follows the server's current state.
  work_.Databases = window_.ServerTraits().ChangeDatabases;
  return work_.LoadPrefs(window_.Port());
}

void TChangeReportDesk::SavePrefs() { work_.SavePrefs(window_.Port()); }

void TChangeReportDesk::LoggedOn() { work_.PrepareMasterFields(window_.Port()); }

void TChangeReportDesk::UpdateMenu() {
  // The menu opens only for an open query with at least one record.
  window_.Menu(TAdminMenu::Changes)->setEnabled(work_.Admin.QueryOpen() && work_.Admin.RecordCount() > 0);
  for (TAdminAction action : {TAdminAction::ChangesEmail, TAdminAction::ChangesExportExcel})
    window_.Action(action)->setEnabled(true);
}

void TChangeReportDesk::EmailChanges() {
  TMessageDlgOptions options;
  options.Msg = EscapeMarkupText("Are you sure you want to send emails?");
  options.Kind = mkConfirmation;
  options.Captions = {"Yes", "No"};
  options.Results = {mrYes, mrNo};
  // Any answer but Yes, including closing the box, sends nothing.
  if (prompts_->Message(options) != mrYes) return;
  TWaitCursor wait;
  work_.Databases = window_.ServerTraits().ChangeDatabases;
  work_.EmailChanges(window_.Port());
}

void TChangeReportDesk::ExportToExcel() {
  const std::string folder = AskExcelFolder();
  if (folder.empty()) return;
  TWaitCursor wait;
  work_.Databases = window_.ServerTraits().ChangeDatabases;
  work_.ExportToExcel(window_.Port(), folder);
}

}  // namespace rv
