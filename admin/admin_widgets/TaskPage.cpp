/*
 * Loads a task from the server into editable controls and sends the changed values and schedule
 * back. ShowTaskPage parses the description into list_, lays the stored values over it, builds
 * control models and widgets from it, and runs the script before the values are written out. The
 * schedule goes through scratch_ into the editor, while its enabled state lives in the check box
 * alone. Saving takes the same road backwards, and cancelling simply loads the page again. View
 * and edit mode differ in which controls are enabled and in what the Edit button does.
 */
#include "admin/admin_widgets/TaskPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "admin/admin_core/ScheduleEditing.h"
#include "admin/admin_core/TaskPageLogic.h"
#include "admin/admin_core/TaskScripter.h"
#include "admin/admin_widgets/PageEditMode.h"
#include "admin/admin_widgets/TaskCommands.h"
#include "admin/admin_widgets/TaskTimerEditor.h"
#include "core/base/TextTrim.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "output/dialogs/ParamControls.h"
#include "output/output_widgets/ParamPage.h"
#include "output/output_widgets/WidgetDialogHost.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

constexpr int kPageMargin = 8;

// Ends every line with CR LF, the last one too: {"a", "b"} gives "a\r\nb\r\n", and an empty list
// gives an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

TTaskAdminPage::TTaskAdminPage(TAdminWindowServices& window, QWidget* parent)
    : TAdminPageBase(window, TAdminPage::Task, parent), Prompts(&UserPrompts()), Clock([] { return Now(); }) {
  // The window's poll, when the program made one.
  PollNow = [this] {
    // TTaskCommands is a child of the status bar, and findChild searches the whole tree under the
    // window. The search is made at each call, so the page may be built before the commands; when
    // none is found, nothing is polled.
    if (auto* commands = Window().Window()->findChild<TTaskCommands*>()) commands->PollTaskStatus();
  };
  ResetScratchSchedule(scratch_);
  auto* layout = new QVBoxLayout(Body());
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  timerEnabled_ = new QCheckBox(QStringLiteral("Timer Enabled"), Body());
  runManually_ = new QLabel(QStringLiteral("<a href=\"run\">Run Manually</a>"), Body());
  runManually_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  top->addWidget(timerEnabled_);
  top->addSpacing(16);
  top->addWidget(runManually_);
  top->addStretch();
  layout->addLayout(top);
  timerEditor_ = new TNorvTaskTimerEditor(Body());
  timerEditor_->setObjectName(QStringLiteral("TaskTimer"));
  // The editor places its children by fixed coordinates and has no layout to report a size, so
  // without this minimum the page's layout could squeeze it.
  timerEditor_->setMinimumSize(timerEditor_->size());
  layout->addWidget(timerEditor_);
  scroll_ = new QScrollArea(Body());
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  layout->addWidget(scroll_, 1);
  auto* buttons = new QHBoxLayout;
  edit_ = new QPushButton(QStringLiteral("Edit"), Body());
  cancel_ = new QPushButton(QStringLiteral("Cancel"), Body());
  buttons->addStretch();
  buttons->addWidget(edit_);
  buttons->addWidget(cancel_);
  layout->addLayout(buttons);
  connect(edit_, &QPushButton::clicked, this, [this] { EditClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CancelClick(); });
  connect(runManually_, &QLabel::linkActivated, this, [this] { RunTask(task_); });
  SetViewMode();
}

TTaskAdminPage::~TTaskAdminPage() = default;

TTaskRequests& TTaskAdminPage::Requests() {
  // An object given through SetRequests is used as it is; a null one brings back the port at the
  // next call.
  if (!requests_) requests_ = std::make_unique<TPortTaskRequests>(Window().Port());
  return *requests_;
}

void TTaskAdminPage::SetRequests(std::unique_ptr<TTaskRequests> requests) { requests_ = std::move(requests); }

void TTaskAdminPage::Open(const TAdminRoute& route) {
  TAdminPageBase::Open(route);
  ShowTaskPage(route.Name);
}

void TTaskAdminPage::Leave() {
  // Nothing is saved here. Edits left in the controls are replaced when Open loads a task again.
  if (editing_) SetViewMode();
}

void TTaskAdminPage::RebuildParams() {
  // The parameter page was built over surface_, so it goes first, while that widget is still
  // alive.
  params_.reset();
  if (surface_) {
    // Free the old controls and let their pending events run before the
    // new page takes their place.
    surface_->hide();
    // takeWidget hands the ownership back from the scroll area, so the old surface must be deleted
    // here.
    delete scroll_->takeWidget();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  surface_ = new QWidget;
  params_ = std::make_unique<TParamPage>(*surface_);
}

void TTaskAdminPage::ShowTaskPage(const std::string& task) {
  task_ = task;
  std::string descriptions, values, schedule;
  Requests().GetInfo(task, descriptions, values, schedule);
  list_.Clear();
  list_.LoadFromXML(descriptions);
  TTaskParamList stored;
  stored.LoadFromXML(values);
  // The description decides which parameters exist; the stored values are only assigned onto that
  // list.
  list_.AssignValues(stored);

  RebuildParams();
  BuildParamControls(list_, *params_);
  ShowSecretsAsDots();
  // JoinLines gives a non-empty text even for blank lines, hence the Trim before deciding that
  // there is a script to run.
  if (!Trim(JoinLines(list_.BeforeSetParams)).empty()) RunScriptOnModels(JoinLines(list_.BeforeSetParams));
  // Shows the values, the dots and what the script did in one pass.
  WriteParamsToControls(list_, *params_);
  // The page is as large as what the description and its script placed.
  const QRect used = params_->Canvas().childrenRect();
  // QRect::right() is left + width - 1: a control at 10 that is 290 wide ends at 299, which makes
  // the surface at least 307 wide. The scroll area resizes its widget but not below this minimum,
  // and so shows scroll bars when the view is smaller.
  surface_->setMinimumSize(used.right() + kPageMargin, used.bottom() + kPageMargin);
  surface_->resize(surface_->minimumSize().expandedTo(scroll_->viewport()->size()));
  scroll_->setWidget(surface_);

  ResetScratchSchedule(scratch_);
  // The loaded state is kept for the check box, and scratch_ is switched off at once, since it
  // only holds the schedule for editing.
  const bool enabled = scratch_.LoadFromXMLText(schedule);
  scratch_.SetEnabled(false);
  timerEnabled_->setChecked(enabled);
  timerEditor_->LoadFromTimer(scratch_);
  TitleBar()->SetCaption(TaskPageTitle(task, scratch_.LastFired));
  SetViewMode();
}

void TTaskAdminPage::ShowSecretsAsDots() {
  for (int i = 0; i < list_.Count(); ++i) {
    const TTaskParam& p = list_.GetParam(i);
    // A parameter without a component name has no control to look for.
    if (!p.Secret || p.CompName.empty()) continue;
    if (auto* edit = dynamic_cast<TParamEdit*>(FindControlDeep(params_->Models(), p.CompName)))
      edit->PasswordChar = '*';
  }
}

void TTaskAdminPage::RunTaskPageScript(const std::string& source) {
  // If the script throws, RunScriptOnModels has already updated the widgets before passing the
  // error on, so the next line is needed only for success.
  RunScriptOnModels(source);
  params_->ModelsToWidgets();
}

void TTaskAdminPage::RunScriptOnModels(const std::string& source) {
  TTaskScripter scripter(std::make_shared<TWidgetDialogHost>());
  scripter.Bind(params_->Models(), [this] {
    if (Databases) return Databases();
    std::vector<std::string> names;
    Window().Port().GetAvailableDatabases(names);
    return names;
  });
  try {
    scripter.Run(source);
  } catch (...) {
    params_->ModelsToWidgets();  // the page as far as the script built it
    throw;
  }
}

void TTaskAdminPage::SetViewMode() {
  editing_ = false;
  edit_->setText(QStringLiteral("Edit"));
  cancel_->setEnabled(false);
  timerEnabled_->setEnabled(false);
  timerEditor_->setEnabled(false);
  // The constructor calls this before any task is shown, when there is no parameter page yet.
  if (params_) SetPropsEnabled(*params_, false);
  scroll_->setEnabled(false);
}

void TTaskAdminPage::EditClick() {
  if (!editing_) {
    editing_ = true;
    scroll_->setEnabled(true);
    if (params_) SetPropsEnabled(*params_, true);
    timerEnabled_->setEnabled(true);
    timerEditor_->setEnabled(true);
    edit_->setText(QStringLiteral("Save"));
    cancel_->setEnabled(true);
    return;
  }
  // The page is back in view mode before the request is sent, so it stays there even if Save
  // throws. Save can still read the controls, as disabling them does not change their contents.
  SetViewMode();
  Save();
}

void TTaskAdminPage::Save() {
  if (params_) ReadParamsFromControls(list_, *params_, false);
  timerEditor_->SaveToTimer(scratch_);
  // scratch_ itself is kept disabled, so the state to store has to come from the check box.
  const std::string schedule = ScheduleXMLWithEnabled(scratch_, timerEnabled_->isChecked());
  Requests().ChangeInfo(task_, list_.GetXML(false, false), schedule);
}

void TTaskAdminPage::CancelClick() {
  // Locks the controls before the request; ShowTaskPage sets view mode again once the fresh values
  // are in.
  SetViewMode();
  ShowTaskPage(task_);
}

void TTaskAdminPage::RunTask(const std::string& task) {
  // Only the task's name is sent, so unsaved edits on the page have no part in this run.
  const int result = Requests().Start(task);
  if (PollNow) PollNow();
  const TTaskStartOutcome outcome = TaskStartOutcome(task, result);
  if (outcome.Started) TitleBar()->SetCaption(TaskStartedTitle(task, Clock()));
  // Comes last because the box waits for an answer; the poll and the title are done by then.
  ShowTaskMessage(*Prompts, Window().Window(), outcome.Text, outcome.Error);
}

}  // namespace rv
