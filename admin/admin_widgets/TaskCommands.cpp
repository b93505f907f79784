/*
 * Ties the status poll to a Qt timer and to the window, and carries out the cancel and upgrade
 * commands. Each tick passes the requests object to poll_, which works on the timer, the status
 * texts and the log page only through callbacks set in the constructor. The panel that poll_
 * reports as running then decides whether a task can be cancelled.
 */
#include "admin/admin_widgets/TaskCommands.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include "admin/admin_core/AdminCaption.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"

#include <stdexcept>

namespace rv {

TTaskCommands::TTaskCommands(TAdminWindowServices& window, QWidget& statusBar, QTimer* timer)
    : QObject(&statusBar), Prompts(&UserPrompts()), window_(window), timer_(timer ? timer : new QTimer(this)) {
  menu_ = new QMenu(&statusBar);
  QAction* cancel = menu_->addAction(QStringLiteral("Cancel Task"));
  connect(cancel, &QAction::triggered, this, &TTaskCommands::CancelTask);
  statusBar.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&statusBar, &QWidget::customContextMenuRequested, this, [this, cancel, &statusBar](const QPoint& at) {
    // Checked anew at each opening of the menu, because a poll may have changed the running panel
    // since the last one.
    cancel->setEnabled(!poll_.RunningPanel().empty());
    menu_->popup(statusBar.mapToGlobal(at));
  });
  connect(timer_, &QTimer::timeout, this, &TTaskCommands::PollTaskStatus);
  poll_.SetInterval = [this](int ms) { timer_->setInterval(ms); };
  poll_.Interval = [this] { return timer_->interval(); };
  poll_.SetStatus = [this](int panel, const std::string& text) { window_.SetStatusText(panel, text); };
  // ShownLog is looked up when the poll asks, not here, so the log page can fill it later; until
  // then the text is empty.
  poll_.ShownLog = [this] { return ShownLog ? ShownLog() : std::string(); };
  poll_.RefreshLog = [this] {
    if (RefreshLog) RefreshLog();
  };
  if (QAction* upgrade = window_.Action(TAdminAction::UpgradeVersion))
    connect(upgrade, &QAction::triggered, this, &TTaskCommands::UpgradeVersion);
}

TTaskCommands::~TTaskCommands() = default;

TTaskRequests& TTaskCommands::Server() {
  // Made on first use, so an object put into Requests beforehand is taken instead of the port.
  if (!Requests) Requests = std::make_unique<TPortTaskRequests>(window_.Port());
  return *Requests;
}

void TTaskCommands::SetPolling(bool on) {
  if (on) {
    // An earlier session's polls may have left another interval on the timer, so each log-on sets
    // it again.
    timer_->setInterval(TTaskStatusPoll::kLogOnInterval);
    timer_->start();
  } else {
    timer_->stop();
  }
}

void TTaskCommands::PollTaskStatus() { poll_.Poll(Server()); }

void ShowTaskMessage(TDialogPrompts& prompts, QWidget* parent, const std::string& text, bool error) {
  if (error) {
    prompts.ShowError(parent, text);
    return;
  }
  TMessageDlgOptions options;
  // Escaped so that a "<" in the text shows as itself and is not read as markup.
  options.Msg = EscapeMarkupText(text);
  options.Captions = {"OK"};
  options.Results = {QDialog::Accepted};
  options.Kind = mkInformation;
  prompts.Message(options);
}

void TTaskCommands::Inform(const std::string& text) { ShowTaskMessage(*Prompts, window_.Window(), text); }

bool TTaskCommands::Ask(const std::string& question) {
  TMessageDlgOptions options;
  options.Msg = EscapeMarkupText(question);
  options.Captions = {"Yes", "No"};
  options.Results = {QDialog::Accepted, QDialog::Rejected};
  options.Kind = mkConfirmation;
  // Any result other than Yes counts as a refusal.
  return Prompts->Message(options) == QDialog::Accepted;
}

void TTaskCommands::CancelTask() {
  if (!CancelShownTask(Server(), poll_.RunningPanel())) return;
  Inform(kTaskCancellingText);
}

void TTaskCommands::UpgradeVersion() {
  if (!Ask(UpgradeQuestion())) return;
  const std::string site = window_.Settings().UpgradeSiteAddress();
  if (site.empty()) {
    Inform("No upgrade site is set: AdminSettings.Ini [Upgrade] SiteAddress is empty.");
    return;
  }
  // The rv:: is needed: inside this class the plain name would find the member function of the
  // same name. The callback polls before it shows the outcome, so the status is renewed before the
  // box waits for the user.
  rv::UpgradeVersion(Server(), site, [this] {
    const TTaskStartOutcome outcome = TaskStartOutcome(kUpgradeTask, Server().Start(kUpgradeTask));
    PollTaskStatus();
    ShowTaskMessage(*Prompts, window_.Window(), outcome.Text, outcome.Error);
  });
}

}  // namespace rv
