// What the change viewer's pages and the Changes menu share: the viewer's
// work (admin_core/ChangeViewerWork.h) with its preferences and last
// viewed report, the master field list built after each log-on, and the
// menu's two commands.  The window makes one as its child; the pages find
// it there.  Failed requests propagate to the program's error report with
// the cursor restored.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "admin/admin_core/ChangeViewerWork.h"

namespace rv {

class TAdminWindowServices;
class TDialogPrompts;

class TChangeReportDesk : public QObject {
  Q_OBJECT
public:
  // prompts is the window's pointer, read at each use.
  TChangeReportDesk(TAdminWindowServices& window, TDialogPrompts* const& prompts);

  // The desk of the window (which always makes one).
  static TChangeReportDesk& Of(TAdminWindowServices& window);

  TChangeViewerWork& Work() { return work_; }
  // The window's questions and messages.
  TDialogPrompts& Prompts() const { return *prompts_; }
  // The port's preferences loaded, with the server's databases.
  const TTaskParamList& LoadPrefs();
  void SavePrefs();

  // After a log-on: the master field list when the preferences hold none.
  void LoggedOn();
  // "&Email Changes...".
  void EmailChanges();
  // "Export to E&xcel Files...".
  void ExportToExcel();
  // The folder (ending in '/') the workbooks go to, "" for Cancel (a save
  // dialog by default, whose file name's folder is taken).
  std::function<std::string()> AskExcelFolder;
  // The Changes menu is enabled while a report with changes is open.
  void UpdateMenu();

private:
  TAdminWindowServices& window_;
  TDialogPrompts* const& prompts_;
  TChangeViewerWork work_;
};

}  // namespace rv
