// The tasks page: a server task's parameters on the page its plug-in's
// description builds (completed by the description's BeforeSetParams
// script), its schedule in the schedule editor, "Timer Enabled" and "Run
// Manually".  The page opens in view mode; Edit switches to editing and
// becomes Save, which sends the values and the schedule (1092); Cancel
// shows the task again from the server.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "admin/admin_widgets/AdminPageHost.h"
#include "core/settings/TaskParams.h"
#include "engine/tasklib/TaskTimer.h"
#include "platform/text/DateTime.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace rv {

class TDialogPrompts;
class TNorvTaskTimerEditor;
class TParamPage;
class TTaskRequests;

class TTaskAdminPage : public TAdminPageBase {
  Q_OBJECT
public:
  TTaskAdminPage(TAdminWindowServices& window, QWidget* parent = nullptr);
  ~TTaskAdminPage() override;

  void Open(const TAdminRoute& route) override;
  void Leave() override;

  // Fills and shows the page from the server (1091).
  void ShowTaskPage(const std::string& task);
  // Starts the task at once (1093), polls, and tells the outcome.
  void RunTask(const std::string& task);
  // Runs a description's BeforeSetParams script over the page.
  void RunTaskPageScript(const std::string& source);
  // Edit / Save and Cancel.
  void EditClick();
  void CancelClick();

  // The questions and messages the page shows; a test answers in the
  // user's place.
  TDialogPrompts* Prompts;
  // The clock of the title after a manual start.
  std::function<TDateTime()> Clock;
  // The server's database names for GetDBs; the window's port (1024)
  // when not set.
  std::function<std::vector<std::string>()> Databases;
  // Another requests object in place of the window's port (a test's).
  void SetRequests(std::unique_ptr<TTaskRequests> requests);
  // Polls the status after a manual start (the window's TTaskCommands).
  std::function<void()> PollNow;

  const std::string& Task() const { return task_; }
  bool Editing() const { return editing_; }
  QCheckBox* TimerEnabled() const { return timerEnabled_; }
  QLabel* RunManually() const { return runManually_; }
  TNorvTaskTimerEditor* TaskTimer() const { return timerEditor_; }
  QScrollArea* ScrollBox() const { return scroll_; }
  TParamPage* ParamPage() const { return params_.get(); }
  QPushButton* EditButton() const { return edit_; }
  QPushButton* CancelButton() const { return cancel_; }
  const TTaskParamList& Params() const { return list_; }

private:
  void RebuildParams();
  void ShowSecretsAsDots();
  // The script over the control models; the widgets follow on a failure.
  void RunScriptOnModels(const std::string& source);
  void SetViewMode();
  void Save();
  TTaskRequests& Requests();

  std::string task_;
  TTaskParamList list_;
  TNorvTaskTimer scratch_;  // never enabled but while its text is made
  std::unique_ptr<TTaskRequests> requests_;
  QCheckBox* timerEnabled_;
  QLabel* runManually_;
  TNorvTaskTimerEditor* timerEditor_;
  QScrollArea* scroll_;
  QPointer<QWidget> surface_;
  std::unique_ptr<TParamPage> params_;
  QPushButton* edit_;
  QPushButton* cancel_;
  bool editing_ = false;
};

}  // namespace rv
