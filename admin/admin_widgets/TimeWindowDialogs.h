// The time-window dialogs of the schedule editor: "Time Windows" lists a
// schedule's daily windows and adds, edits and deletes them; "Edit Times"
// edits one window's start and stop.  The gap search and the delete rule
// are admin_core/ScheduleEditing.h's.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "engine/tasklib/TaskTimer.h"

class QAction;
class QTableWidget;

namespace rv {

class TNorvTimePanel;

class TdlgTimeWindow : public QDialog {
  Q_OBJECT
public:
  explicit TdlgTimeWindow(QWidget* parent = nullptr);
  // Shows the window's start and stop.
  void Load(const TTimeWindow& window);
  TTimeWindow Window() const;
  TNorvTimePanel* StartPanel() const { return start_; }
  TNorvTimePanel* StopPanel() const { return stop_; }

private:
  TNorvTimePanel* start_;
  TNorvTimePanel* stop_;
};

class TdlgTimeWindows : public QDialog {
  Q_OBJECT
public:
  explicit TdlgTimeWindows(QWidget* parent = nullptr);

  // Copies and merges windows and fills the grid; the caller then shows
  // the dialog (exec) and takes the list back with GetWindows on OK.
  void Execute(const TTimeWindowList& windows);
  void GetWindows(TTimeWindowList& windows) const { windows = windows_; }

  // The pop-up menu's commands on the selected row.
  void EditTime();
  void NewTimeWindow();
  void DeleteTimeWindow();

  // What the dialog asks and shows; a test answers in the user's place.
  std::function<bool(const std::string& question)> Confirm;
  std::function<void(const std::string& text)> Warn;
  std::function<bool(TdlgTimeWindow& dialog)> RunEditDialog;

  QTableWidget* Grid() const { return grid_; }
  TdlgTimeWindow& EditDialog() const { return *edit_; }
  QAction* EditAction() const { return editAction_; }
  QAction* NewAction() const { return newAction_; }
  QAction* DeleteAction() const { return deleteAction_; }

private:
  void FillGrid();
  int SelectedWindow() const;

  TTimeWindowList windows_;
  QTableWidget* grid_;
  TdlgTimeWindow* edit_;  // one for the dialog's life
  QAction* editAction_;
  QAction* newAction_;
  QAction* deleteAction_;
};

}  // namespace rv
