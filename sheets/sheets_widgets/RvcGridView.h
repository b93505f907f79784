// TrvcGridView: the widget of a linked grid, a scroll area over the grid's
// cells.  Each column's editor control is the only editor and painter of
// its column: a visible cell is painted by loading it into its column
// editor's model and drawing what that model then shows (text, colour,
// marker, check mark); editing places the editor's own widget (one per
// column) over the cell.  Parking the editors sends them the cancel mode,
// so an open pop-up commits.  Keys and clicks go to the model's moves
// (TabMove, ArrowMove, ShowEditor, CopyCellText, ClickCell); hover hints
// are the column editor's hint text of the cell.
#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <functional>
#include <vector>

#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/sheets_widgets/ControlViews.h"

class QPainter;

namespace rv {

class TrvcGridView : public QAbstractScrollArea, public IRvcControlView {
  Q_OBJECT
public:
  TrvcGridView(TrvcGrid& model, QWidget* parent = nullptr);
  ~TrvcGridView() override;

  TrvcGrid& Model() const { return model_; }
  TRvcControl& ControlModel() const override { return model_; }
  void Refresh() override;

  // The widget of column's editor, and the widget that holds the cells and
  // the placed editors (cell coordinates are its coordinates).
  QWidget* EditorView(int column) const;
  QWidget& Cells() const { return *cells_; }
  // The cell under a point of Cells(); false outside the cells.
  bool CellAt(const QPoint& point, int& column, int& gridRow) const;
  QRect CellRect(int column, int gridRow) const;

  // Paints every cell of rows first..last (grid rows) into painter.
  void PaintCells(QPainter& painter, const QRect& area);

  // Places and loads the current cell's editor and gives it the focus.
  bool ShowEditor();
  // Parks every editor; each closes (and commits) an open pop-up.
  void ParkEditors();
  // Shows the context menu and answers the command chosen (the shared menu
  // view unless set; tests answer through it).
  std::function<TRVPopupCommand(const TRVPopupMenu& menu, const QPoint& screenPoint)> OnExecMenu;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;

private:
  friend class TGridCells;
  void MakeEditors();
  void SyncEditors();
  void UpdateScrollBars();
  void CellsPressed(QMouseEvent* event);
  void CellsMoved(QMouseEvent* event);
  bool EditorKey(int column, QKeyEvent* event, bool release);
  void SelectCell(int column, int gridRow);
  void ScrollCellIntoView();
  void ShowCellMenu(const QPoint& screenPoint);
  void PaintHeader(QPainter& painter, int column);
  void PaintCell(QPainter& painter, int column, int gridRow);
  bool Run(const std::function<void()>& operation);

  TrvcGrid& model_;
  QWidget* cells_ = nullptr;
  std::vector<QWidget*> editors_;
  bool mouseDown_ = false;
  bool painting_ = false;
  // A column without a link is reported once, after the paint.
  bool toldMissingLink_ = false;
};

}  // namespace rv
