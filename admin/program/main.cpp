// RVAdmin: the administration program.  It talks to one server through
// one client port in remote mode; the window comes first, then the data
// module with the port, and 100 ms later the log-on dialog.  Any failure
// a command lets through ends in one message box showing its text.
#include <QApplication>
#include <QStatusBar>
#include <iostream>

#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AdminMainWindow.h"
#include "admin/admin_widgets/LogPage.h"
#include "admin/admin_widgets/TaskCommands.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "platform/text/WinPath.h"

namespace {

// The program's default error report.
class TAdminApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      rv::UserPrompts().ShowError(activeWindow(), e.what());
    }
    return true;
  }
};

std::string ProgramFolder() {
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  return rv::IncludeTrailingSeparator(program.substr(0, program.rfind('/')));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rv;
  TAdminApplication app(argc, argv);
  QCoreApplication::setApplicationName("Admin - RV Enterprise");
  std::string folder;
  try {
    folder = AdminFolder();
  } catch (const std::exception& e) {
    std::cerr << "RVAdmin: " << e.what() << std::endl;
    UserPrompts().ShowError(nullptr, e.what());
    return 1;
  }
  // The install on this machine, when there is one, holds help in its bin
  // folder too.
  std::string binFolder;
  if (InitRVPrefs().empty() && RVPrefs()) binFolder = RVPrefs()->Dirs.GetBinDir();

  TAdminSettings settings(folder);
  TAdminPageRegistry pages;
  RegisterAdminPages(pages);
  TfmMain window(settings, pages);
  window.ProgramFolder = ProgramFolder();
  window.BinFolder = binFolder;
  TdmClient client(settings);
  window.AttachClient(client);
  TTaskCommands tasks(window, *window.statusBar());
  window.OnTaskPoll = [&tasks](bool on) { tasks.SetPolling(on); };
  // The poll refreshes the log page while it shows the running task's log.
  auto shownLog = [&window] { return dynamic_cast<TLogPage*>(window.Pages().Current()); };
  tasks.ShownLog = [shownLog] { return shownLog() ? shownLog()->LogName() : std::string(); };
  tasks.RefreshLog = [shownLog] {
    if (TLogPage* page = shownLog()) page->Refresh();
  };
  window.show();
  return app.exec();
}
