// TdlgClientProgress: the client's one modeless progress window for long
// operations (the briefcase comparison, outputs, bulk product commands, the
// wait for a busy server).  A title, the progress bar with its busy
// animation, an "Abort" button and, in list mode, one line per database
// with its comparison state.
//
// While it is shown the window keeps itself above the others but never
// takes the keyboard from the window the user works in.  Each Progress call
// lets pending events run, the user's clicks only when they go to this
// window, so "Abort" is heard during a long loop while the rest of the
// program cannot be started again in the middle of it.
//
// ContinueFlag, which the caller polls, follows the bar's activation; once
// the user aborted it stays false until the window is shown again, so a
// later report cannot undo the abort.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "client/ClientProgressLayout.h"
#include "core/widgets/ProgressState.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;

namespace rv {

class TNorvProgressBar;

class TdlgClientProgress : public QDialog {
  Q_OBJECT
public:
  explicit TdlgClientProgress(QWidget* parent = nullptr);
  ~TdlgClientProgress() override;

  // 0 plain, 1 with the database list.
  void SetMode(int mode);
  int Mode() const { return mode_; }

  void Progress(const TProgressArgs& args);
  // This window as the target of the main window's progress routine.
  TProgressProc ProgressProc();
  bool ContinueFlag() const { return continue_; }

  // The database lines "name=state" of list mode.
  void SetDatabaseLines(const std::vector<std::string>& lines);

  void SaveState();
  // Puts the saved display back; false, and nothing changed, when nothing
  // was saved.
  bool RestoreState();

  QLabel* LblTitle() const { return lblTitle_; }
  QPushButton* BtnCancel() const { return btnCancel_; }
  TNorvProgressBar* Bar() const { return bar_; }
  QFrame* GrpProgress() const { return grpProgress_; }
  QListWidget* ListBoxDBs() const { return listBoxDBs_; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void BtnCancelClick();
  void PlaceControls(const TClientProgressLayout& layout);
  void PumpEvents();

  TNorvProgressBar* bar_;
  QFrame* grpProgress_;
  QLabel* lblTitle_;
  QPushButton* btnCancel_;
  QListWidget* listBoxDBs_;
  int mode_ = 0;
  bool continue_ = false;
  bool aborted_ = false;
  bool keepOnTop_ = false;
  TClientProgressDisplay saved_;
  // The layout last placed, so a report that keeps it places nothing.
  bool placed_ = false;
  bool listShown_ = false;
  TClientProgressLayout layout_;
};

}  // namespace rv
