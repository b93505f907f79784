/*
 * Lets the user edit a schedule's time windows in a private copy. Execute merges the caller's list
 * into windows_, and FillGrid redraws the table so that row i stands for window i; edit and delete
 * use the current row as an index into windows_ and refill the grid afterwards. One window is
 * edited in a nested dialog that is loaded before it runs and read back only when it is accepted.
 * The caller's own list stays as it was until GetWindows copies windows_ out.
 */
#include "admin/admin_widgets/TimeWindowDialogs.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "admin/admin_core/ScheduleEditing.h"
#include "admin/admin_widgets/TimePanel.h"
#include "core/widgets/QtText.h"

namespace rv {

namespace {

// The dialog is the Qt parent of the button box and deletes it, so the returned pointer is
// borrowed.
QDialogButtonBox* AddOkCancel(QDialog& dialog, QLayout& layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout.addWidget(buttons);
  return buttons;
}

QAction* AddCommand(QWidget& owner, const char* text, QKeySequence key) {
  auto* action = new QAction(QString::fromLatin1(text), &owner);
  action->setShortcut(key);
  // Limits the key to the owner and its children. With Qt's default window context, Insert or
  // Delete pressed elsewhere in the dialog would run the command too.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  owner.addAction(action);
  return action;
}

}  // namespace

TdlgTimeWindow::TdlgTimeWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Edit Times"));
  auto* layout = new QVBoxLayout(this);
  auto* body = new QWidget(this);
  // The labels and panels below are placed by hand with move() and no layout measures them, so
  // this minimum size has to leave room for them.
  body->setMinimumSize(190, 60);
  (new QLabel(QStringLiteral("Start Time:"), body))->move(8, 10);
  start_ = new TNorvTimePanel(body);
  start_->move(90, 8);
  (new QLabel(QStringLiteral("Stop Time:"), body))->move(8, 38);
  stop_ = new TNorvTimePanel(body);
  stop_->move(90, 36);
  layout->addWidget(body);
  AddOkCancel(*this, *layout);
}

void TdlgTimeWindow::Load(const TTimeWindow& window) {
  start_->SetTime(window.Start);
  stop_->SetTime(window.End);
}

TTimeWindow TdlgTimeWindow::Window() const { return {start_->GetTime(), stop_->GetTime()}; }

TdlgTimeWindows::TdlgTimeWindows(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Time Windows"));
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(0, 2, this);
  grid_->setHorizontalHeaderLabels({QStringLiteral("Start Time"), QStringLiteral("Stop Time")});
  grid_->horizontalHeader()->setDefaultSectionSize(100);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(16);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be typed into, which leaves F2 and the double click free to open the edit dialog.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With this policy Qt builds the pop-up from the grid's own actions, so the order of the
  // AddCommand calls below is the order of the menu.
  grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
  grid_->setMinimumSize(206, 120);
  layout->addWidget(grid_);
  AddOkCancel(*this, *layout);
  edit_ = new TdlgTimeWindow(this);
  editAction_ = AddCommand(*grid_, "Edit Time", QKeySequence(Qt::Key_F2));
  newAction_ = AddCommand(*grid_, "New Time Window", QKeySequence(Qt::Key_Insert));
  deleteAction_ = AddCommand(*grid_, "Delete Time Window", QKeySequence(Qt::Key_Delete));
  connect(editAction_, &QAction::triggered, this, &TdlgTimeWindows::EditTime);
  connect(newAction_, &QAction::triggered, this, &TdlgTimeWindows::NewTimeWindow);
  connect(deleteAction_, &QAction::triggered, this, &TdlgTimeWindows::DeleteTimeWindow);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { EditTime(); });
  // RunEditDialog gets no default here: while it is empty, EditTime runs the dialog's own exec().
  Confirm = [this](const std::string& question) {
    return QMessageBox::question(this, windowTitle(), ToQString(question)) == QMessageBox::Yes;
  };
  Warn = [this](const std::string& text) { QMessageBox::warning(this, windowTitle(), ToQString(text)); };
}

void TdlgTimeWindows::Execute(const TTimeWindowList& windows) {
  windows_ = windows;
  windows_.Merge();
  FillGrid();
}

// Gives -1 when no row is current or the row lies outside windows_, so callers test for a negative
// index before using it.
int TdlgTimeWindows::SelectedWindow() const {
  const int row = grid_->currentRow();
  return row >= 0 && row < windows_.Count() ? row : -1;
}

void TdlgTimeWindows::FillGrid() {
  // Normalize comes before the count is read, because the row count and the cells must describe
  // the same list.
  windows_.Normalize();
  grid_->setRowCount(windows_.Count());
  for (int i = 0; i < windows_.Count(); ++i) {
    // The table takes ownership of each new item and deletes the one it replaces.
    grid_->setItem(i, 0, new QTableWidgetItem(ToQString(TimeWindowText(windows_.Get(i).Start))));
    grid_->setItem(i, 1, new QTableWidgetItem(ToQString(TimeWindowText(windows_.Get(i).End))));
  }
  // A row that is still current is kept. The first row is chosen only when none is current, so
  // that the commands have a target as soon as the list has a window.
  if (grid_->currentRow() < 0 && windows_.Count() > 0) grid_->setCurrentCell(0, 0);
}

void TdlgTimeWindows::EditTime() {
  const int index = SelectedWindow();
  if (index < 0) return;
  edit_->Load(windows_.Get(index));
  const bool ok = RunEditDialog ? RunEditDialog(*edit_) : edit_->exec() == QDialog::Accepted;
  if (!ok) return;
  ReplaceTimeWindow(windows_, index, edit_->Window());
  FillGrid();
}

void TdlgTimeWindows::NewTimeWindow() {
  TTimeWindow found;
  if (!FindFreeTimeWindow(windows_, found)) {
    Warn(kNoFreeTimeWindowText);
    return;
  }
  FillGrid();
}

void TdlgTimeWindows::DeleteTimeWindow() {
  const int index = SelectedWindow();
  if (index < 0) return;
  if (!Confirm("Are you sure you want to delete this time window?")) return;
  // The rv:: prefix is needed: inside the class the plain name finds this method, not the free
  // function that edits the list.
  rv::DeleteTimeWindow(windows_, index);
  FillGrid();
}

}  // namespace rv
