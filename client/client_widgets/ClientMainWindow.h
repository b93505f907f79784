// TClientMainWindow: the client's main window.  For now the shell: the
// action map (the commands, the menu bar, the pop-ups, the toolbar panel
// and the groups), the status panel, the event log's entries of closing,
// and the progress routine that long operations report to.
#pragma once

#include <QMainWindow>

#include "client/ClientOptions.h"
#include "client/OptionFiles.h"
#include "core/widgets/ProgressState.h"

namespace rv {

class TClientActionMap;
class TClientSession;
class TDialogPrompts;
class TdlgClientProgress;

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
  void LoadUserOptions();
  void SaveUserOptions();
  QWidget* StatusPanel() const { return statusPanel_; }
  // Where long operations report: nothing until a database is loaded, the
  // progress window while one shows it.
  TProgressProc Progress;
  TdlgClientProgress& ProgressWindow();

  // The window's hourglass (the session's busy routine).
  void SetBusy(bool busy);

signals:
  // Once, when the window has painted itself for the first time.
  void FirstPainted();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* BuildStatusPanel();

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
};

}  // namespace rv
