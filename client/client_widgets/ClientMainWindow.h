// TClientMainWindow: the client's main window: the action map (the
// commands, the menu bar, the pop-ups, the toolbar panel and the groups),
// the product and retailer trees beside the sheet on screen, the status
// panel, the event log's entries of closing, the progress routine that long
// operations report to, and the window's placement (restored from the
// client preferences, saved once a second after the last move or resize).
// The session's logic behind it is TMainWindowSession.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <functional>

#include "client/ClientOptions.h"
#include "client/OptionFiles.h"
#include "client/WheelNotches.h"
#include "core/widgets/ProgressState.h"

namespace rv {

class TClientActionMap;
class TClientSession;
class TDialogPrompts;
class TdlgClientProgress;
class TFrmFindResults;
class TRVForm;
class TRVFormView;
class TRVProductTree;
class TRVRetailerTree;

class TClientMainWindow : public QMainWindow {
  Q_OBJECT
public:
  // Every message goes through prompts.
  TClientMainWindow(TClientSession& session, TDialogPrompts& prompts, QWidget* parent = nullptr);
  ~TClientMainWindow() override;

  TClientSession& Session() { return session_; }
  TDialogPrompts& Prompts() { return prompts_; }
  TClientActionMap& Actions() { return *actions_; }

  // The user's option files (named after the session's event-log user):
  // opened and applied when a database is activated, saved when the window
  // closes.  Options() holds what the commands do not show.
  TClientOptionFiles& OptionFiles() { return optionFiles_; }
  const TClientOptions& Options() const { return options_; }
  // The recent sheets and the batch folder are kept here by their commands.
  TClientOptions& MutableOptions() { return options_; }
  void LoadUserOptions();
  void SaveUserOptions();
  // The sheets whose defaults are saved with the options (none when unset).
  std::function<std::vector<TSheetDefaultsTarget>()> SheetDefaultsTargets;
  // The preferences' count of typings before a default is offered, saved
  // with the user's options.
  void SetAutoDefaults(int count);
  QWidget* StatusPanel() const { return statusPanel_; }
  // Where long operations report: nothing until a database is loaded, the
  // progress window while one shows it.
  TProgressProc Progress;
  TdlgClientProgress& ProgressWindow();
  // The progress window once made (nullptr before).
  QWidget* ShownProgressWindow() const;
  bool Painted() const { return painted_; }

  // The window's hourglass (the session's busy routine).
  void SetBusy(bool busy);

  TRVProductTree& ProductTree() const { return *productTree_; }
  TRVRetailerTree& RetailerTree() const { return *retailerTree_; }
  // The side bar at the right of the sheet (hidden while it has no page).
  TFrmFindResults& SideBar() const { return *sideBar_; }
  // The sheet shown in the sheet area (nullptr: none); the view is made
  // for the sheet as it is loaded now.
  void ShowSheet(TRVForm* sheet);
  TRVFormView* SheetView() const { return sheetView_; }

  // The stored placement onto the window's screen; from then on moves and
  // resizes are recorded (StartupDone).
  void RestoreWindowPosition();
  bool StartupDone() const { return startupDone_; }
  // Saves the client preferences: the placement timer's end.
  std::function<void()> SavePlacement;
  QTimer& PlacementTimer() { return placementTimer_; }

  // Closing: a handler answering false keeps the window open (the exit
  // options); ForceClose skips it.
  std::function<bool()> CanClose;
  std::function<void()> Closed;

signals:
  // Once, when the window has painted itself for the first time.
  void FirstPainted();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The captions and hints that the edition record names its own way.
  void ApplyEditionTexts();
  QWidget* BuildStatusPanel();
  QWidget* BuildContentArea();
  void RecordPlacement();

  TClientSession& session_;
  TDialogPrompts& prompts_;
  TClientActionMap* actions_ = nullptr;
  TClientOptionFiles optionFiles_;
  TClientOptions options_;
  bool optionsLoaded_ = false;
  QWidget* statusPanel_ = nullptr;
  TdlgClientProgress* progressWindow_ = nullptr;
  int busy_ = 0;
  bool painted_ = false;
  TRVProductTree* productTree_ = nullptr;
  TRVRetailerTree* retailerTree_ = nullptr;
  QWidget* sheetArea_ = nullptr;
  TFrmFindResults* sideBar_ = nullptr;
  TRVFormView* sheetView_ = nullptr;
  QTimer placementTimer_;
  bool startupDone_ = false;
  TWheelNotches wheel_;
};

}  // namespace rv
