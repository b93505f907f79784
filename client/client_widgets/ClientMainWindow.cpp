#include "client/client_widgets/ClientMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "core/settings/Prefs.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgProfitCalculator.h"
#include "core/datawidgets/ToolButton.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/ProgressBar.h"
#include "core/widgets/QtText.h"
#include "platform/check/Invariant.h"

namespace rv {

TClientMainWindow::TClientMainWindow(TClientSession& session, TDialogPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), session_(session), prompts_(prompts) {
  setWindowTitle("Ravlen Enterprise");
  setObjectName("FmRVClient");
  actions_ = new TClientActionMap(*this);
  actions_->Bind(TClientAction::Exit, [this] { close(); });
  actions_->Bind(TClientAction::ProfitCalculator, [this] { ShowProfitCalculator(this); });
  optionFiles_.Port = &session_.Port;
  optionFiles_.Dirs = &session_.Prefs.Dirs;
  optionFiles_.Log = &session_.EventLog;
  auto* central = new QWidget(this);
  central->setObjectName("MainClientPanel");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(actions_->ToolbarPanel());
  column->addStretch(1);
  column->addWidget(BuildStatusPanel());
  setCentralWidget(central);
  resize(800, 600);
}

QWidget* TClientMainWindow::BuildStatusPanel() {
  statusPanel_ = new QWidget(this);
  statusPanel_->setObjectName("MainStatusPanel");
  statusPanel_->setFixedHeight(20);
  auto* row = new QHBoxLayout(statusPanel_);
  row->setContentsMargins(2, 0, 2, 0);
  struct TStatusButton {
    const char* Name;
    TClientAction Action;
    const char* Text;
  };
  for (const TStatusButton& b : {TStatusButton{"RVToolBtnStatus", TClientAction::SetProductStatus, "Status"},
                                 TStatusButton{"RVToolBtnDecimalPrecision", TClientAction::SetDecimalPrecision,
                                               "Decimals"},
                                 TStatusButton{"RVToolBtnNetworkStatus", TClientAction::ConnectionStatus,
                                               "Session"}}) {
    auto* button = new TRVToolButton(statusPanel_);
    button->setObjectName(b.Name);
    button->SetText(b.Text);
    button->SetAction(actions_->Action(b.Action));
    button->setFixedSize(90, 20);
    if (b.Action == TClientAction::SetProductStatus) button->SetPopupMenu(actions_->Popup("PopupProductStatus"));
    row->addWidget(button);
  }
  row->addStretch(1);
  auto* progress = new TNorvProgressBar(statusPanel_);
  progress->setObjectName("ProgressClientStatus");
  progress->setFixedSize(150, 14);
  row->addWidget(progress);
  return statusPanel_;
}

void TClientMainWindow::LoadUserOptions() {
  optionFiles_.UserName = session_.EventLog.UserName;
  options_ = optionFiles_.LoadUserOptions();
  actions_->ApplyOptions(options_);
  optionsLoaded_ = true;
}

void TClientMainWindow::SaveUserOptions() {
  if (!optionsLoaded_) return;
  actions_->CollectOptions(options_);
  // The sheets' defaults join once the window holds its sheets.
  optionFiles_.SaveUserOptions(options_, {});
}

void TClientMainWindow::showEvent(QShowEvent* event) {
  // The toolbar follows the screen the window opens on.
  if (const QScreen* shown = screen()) actions_->Groups().ArrangeToolbar(shown->geometry().width());
  QMainWindow::showEvent(event);
}

TClientMainWindow::~TClientMainWindow() {
  // A busy count left over would keep the hourglass after the window.
  while (busy_ > 0) SetBusy(false);
}

TdlgClientProgress& TClientMainWindow::ProgressWindow() {
  if (!progressWindow_) progressWindow_ = new TdlgClientProgress(this);
  return *progressWindow_;
}

void TClientMainWindow::SetBusy(bool busy) {
  if (busy) {
    ++busy_;
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else if (RV_ALWAYS(busy_ > 0)) {
    --busy_;
    QApplication::restoreOverrideCursor();
  }
}

bool TClientMainWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::Paint && !painted_) {
    painted_ = true;
    emit FirstPainted();
  }
  return handled;
}

void TClientMainWindow::closeEvent(QCloseEvent* event) {
  TClientLogEvents& log = session_.EventLog;
  log.Add("Client Close", lkProcess);
  try {
    SaveUserOptions();
  } catch (const std::exception& e) {
    prompts_.ShowError(this, std::string("The options cannot be saved: ") + e.what());
  }
  try {
    log.Save();
  } catch (const std::exception& e) {
    prompts_.ShowError(this, std::string("The event log cannot be saved: ") + e.what());
  }
  QMainWindow::closeEvent(event);
}

}  // namespace rv
