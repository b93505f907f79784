// TdlgUpdate: the window a client shows while it runs the Update task in
// its own process with ShowProgress.  The plug-in never opens it: the
// client shows it, passes LogProc and ContinueProc below to the run with
// the window as user data, and closes it when the run returns.  Report
// lines fill the memo; the status line and both progress parts come as
// progress alone (engine/tasklib/TaskPluginApi.h).  Cancel makes the next
// ContinueProc answer "stop".
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace rv {

class TNorvProgressBar;

class TdlgUpdate : public QDialog {
  Q_OBJECT
public:
  explicit TdlgUpdate(QWidget* parent = nullptr);

  // Shows the window without making it modal: the memo emptied, the button
  // reading "Cancel", the caption set; hiding it ends the showing.
  void ShowWindow(bool show, const std::string& caption);
  // What the Cancel button does: the run is asked to stop.
  void Cancel();
  bool Cancelled() const { return cancelled_; }

  // One report of the run, as LogProc hands it over.
  void Report(std::int32_t pos, std::int32_t max, const std::string& msg, std::uint8_t kind);

  // The contract's call-backs for a run whose user data is the window;
  // both let the window's events run, since the run blocks its thread.
  static void LogProc(std::int32_t pos, std::int32_t max, const char* msg, void* window, std::uint8_t kind);
  static void ContinueProc(std::uint8_t* continueFlag, void* window);

  QLabel* StatusLabel() const { return status_; }
  TNorvProgressBar* ProgressBar() const { return progress_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  QPlainTextEdit* Memo() const { return memo_; }
  QWidget* TopPanel() const { return panel_; }

protected:
  // Esc answers as the Cancel button does; the window stays until the run ends.
  void reject() override { Cancel(); }
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayOutPanel();

  QWidget* panel_;
  QLabel* heading_;
  QLabel* status_;
  TNorvProgressBar* progress_;
  QPushButton* cancelButton_;
  QPlainTextEdit* memo_;
  bool cancelled_ = false;
};

}  // namespace rv
