// The window's task commands: the status poll on its timer (5 s after the
// log-on, 2.5 s while a task runs, 10 s when none does), the status bar's
// "Cancel Task" and the hidden "Upgrade Version".  The poll refreshes the
// log page through ShownLog and RefreshLog, which the log page fills.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "admin/admin_core/TaskPageLogic.h"

class QMenu;
class QTimer;
class QWidget;

namespace rv {

class TAdminWindowServices;
class TDialogPrompts;

// An information box with OK, or the error box when error is set: how the
// task commands and the task page tell an outcome.
void ShowTaskMessage(TDialogPrompts& prompts, QWidget* parent, const std::string& text, bool error = false);

class TTaskCommands : public QObject {
  Q_OBJECT
public:
  // statusBar: the widget whose context menu holds "Cancel Task".  timer:
  // the poll's timer (owned by the caller); nullptr makes one.
  TTaskCommands(TAdminWindowServices& window, QWidget& statusBar, QTimer* timer = nullptr);
  ~TTaskCommands() override;

  // The window's OnTaskPoll: starts the poll at log-on, stops it at log-off.
  void SetPolling(bool on);
  void PollTaskStatus();
  void CancelTask();
  void UpgradeVersion();

  std::function<std::string()> ShownLog;
  std::function<void()> RefreshLog;
  TDialogPrompts* Prompts;
  // Another requests object in place of the window's port (a test's).
  std::unique_ptr<TTaskRequests> Requests;

  QTimer* Timer() const { return timer_; }
  QMenu* StatusMenu() const { return menu_; }
  const TTaskStatusPoll& Poll() const { return poll_; }

private:
  TTaskRequests& Server();
  void Inform(const std::string& text);
  bool Ask(const std::string& question);

  TAdminWindowServices& window_;
  QTimer* timer_;
  QMenu* menu_;
  TTaskStatusPoll poll_;
};

}  // namespace rv
