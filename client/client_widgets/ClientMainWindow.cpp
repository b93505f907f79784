#include "client/client_widgets/ClientMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>

#include "client/ClientMenus.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/QtText.h"
#include "platform/check/Invariant.h"

namespace rv {

TClientMainWindow::TClientMainWindow(TClientSession& session, TDialogPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), session_(session), prompts_(prompts) {
  setWindowTitle("Ravlen Enterprise");
  setObjectName("FmRVClient");
  for (const std::string_view caption : kClientMenuCaptions) {
    QMenu* menu = menuBar()->addMenu(ToQString(caption));
    if (caption == kClientDebugMenuCaption) menu->menuAction()->setVisible(false);
  }
  statusBar();
  resize(800, 600);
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
    log.Save();
  } catch (const std::exception& e) {
    prompts_.ShowError(this, std::string("The event log cannot be saved: ") + e.what());
  }
  QMainWindow::closeEvent(event);
}

}  // namespace rv
