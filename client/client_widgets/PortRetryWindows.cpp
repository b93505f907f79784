/*
 * Drives the wait cursor and the shared progress window while a request is being retried. A wait
 * runs from BeginWait through any number of ReportLocked calls, with LockedAborted telling whether
 * to give up, to EndWait. If the progress window was already showing an operation, its state is
 * saved once and restored at the end. Session callbacks are optional, and an unset one is skipped
 * or replaced by a default.
 */
#include "client/client_widgets/PortRetryWindows.h"

#include <QApplication>

#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/ClientProgressDlg.h"

namespace rv {

TPortRetryWindows::TPortRetryWindows(TdlgClientProgress& progress, TSession session)
    : progress_(progress), session_(std::move(session)) {}

TPortRetryWindows::~TPortRetryWindows() { NormalCursor(); }

bool TPortRetryWindows::ForcedClose() const { return session_.ForcedClose && session_.ForcedClose(); }

void TPortRetryWindows::BeginWait() {
  // Override cursors stack, so the flag lets repeated calls push just one, which NormalCursor pops
  // once.
  if (!waitCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  waitCursor_ = true;
  // The saved flag stops a second save from overwriting the operation's state.
  if (progress_.isVisible() && !LockedShowing() && !savedOperation_) {
    progress_.SaveState();
    savedOperation_ = true;
  }
}

void TPortRetryWindows::NormalCursor() {
  if (waitCursor_) QApplication::restoreOverrideCursor();
  waitCursor_ = false;
}

void TPortRetryWindows::EndWait() {
  NormalCursor();
  if (savedOperation_) {
    // The saved flag must still be set here, because HideLocked reads it to leave progress routed
    // to the window for the resumed operation.
    HideLocked();
    // Showing clears the title, so the display comes back after.
    progress_.show();
    progress_.RestoreState();
    savedOperation_ = false;
  } else if (progress_.isVisible()) {
    TProgressArgs end;
    end.State = psEnd;
    end.Title.clear();
    end.Caption.clear();
    progress_.Progress(end);
    progress_.setWindowTitle({});
    HideLocked();
    progress_.hide();
    RouteProgress(false);
  }
}

// The window's title is what marks the locked display; no separate flag exists.
bool TPortRetryWindows::LockedShowing() const {
  return progress_.isVisible() && progress_.windowTitle() == kServerLockedCaption;
}

void TPortRetryWindows::ShowLocked() {
  if (progress_.isVisible() && !savedOperation_) {
    progress_.SaveState();
    savedOperation_ = true;
  }
  // Qt applies a changed modality only when a window is shown again, so it has to be hidden first.
  progress_.hide();
  // Modal for the whole program: no command starts while the request waits.
  progress_.setWindowModality(Qt::ApplicationModal);
  progress_.SetMode(0);
  progress_.setWindowTitle(kServerLockedCaption);
  progress_.show();
  RouteProgress(true);
}

void TPortRetryWindows::RouteProgress(bool toProgressWindow) {
  if (session_.RouteProgress) session_.RouteProgress(toProgressWindow);
}

void TPortRetryWindows::ReportLocked(int position, int max, const std::string& caption, const std::string& title) {
  if (!LockedShowing()) ShowLocked();
  TProgressArgs report;
  report.Position = position;
  report.MaxPosition = max;
  report.State = psUpdate;
  report.Title = title;
  report.Caption = caption;
  progress_.Progress(report);
}

bool TPortRetryWindows::LockedAborted() const { return !progress_.ContinueFlag(); }

void TPortRetryWindows::HideLocked() {
  if (!LockedShowing()) return;
  progress_.hide();
  progress_.setWindowModality(Qt::NonModal);
  // An operation it covered keeps the progress window; else the status bar.
  if (!savedOperation_) RouteProgress(false);
}

void TPortRetryWindows::ShowMessage(const TClientMessage& message) {
  if (session_.ShowMessage)
    session_.ShowMessage(message);
  else
    ShowClientMessage(message);
}

void TPortRetryWindows::ForceClose() {
  if (session_.ForceClose) session_.ForceClose();
}

// Lets the windows repaint and take clicks during a wait, which also means other handlers can run
// before this returns.
void TPortRetryWindows::ProcessEvents() { QCoreApplication::processEvents(); }

}  // namespace rv
