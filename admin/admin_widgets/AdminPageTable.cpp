// The pages of the administration window, one line each: the kind a tree
// node routes to and the page class that shows it.
#include "admin/admin_widgets/AccountPages.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "admin/admin_widgets/ChangeFieldsPage.h"
#include "admin/admin_widgets/ChangePrefsPage.h"
#include "admin/admin_widgets/ChangesViewerPage.h"
#include "admin/admin_widgets/LogPage.h"
#include "admin/admin_widgets/ServerPage.h"
#include "admin/admin_widgets/TaskPage.h"

namespace rv {

void RegisterAdminPages(TAdminPageRegistry& registry) {
  registry.Add<TUserAdminPage>(TAdminPage::User);
  registry.Add<TRightsAdminPage>(TAdminPage::UserDatabase);
  registry.Add<TTaskAdminPage>(TAdminPage::Task);
  registry.Add<TServerPage>(TAdminPage::Server);
  registry.Add<TLogPage>(TAdminPage::Log);
  registry.Add<TChangesViewerPage>(TAdminPage::Changes);
  registry.Add<TChangePrefsPage>(TAdminPage::ChangesPrefs);
  registry.Add<TChangeFieldsPage>(TAdminPage::ChangeDatabasePrefs);
}

}  // namespace rv
