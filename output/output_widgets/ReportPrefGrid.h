// The grid of the custom-report editor: one row per report column with its
// View square, its group bracket, its field name and its heading.  Groups
// are made, deleted and their edges dragged in the Grp column, fields shown
// or hidden in the View column, rows moved by their header.  The grid edits
// the report it is given (the editor's working copy).
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

class QMenu;

namespace rv {

class TRVCustomReport;

// The report's columns as table rows: View, Grp, Field Name, Header Text.
class TReportPrefModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum : int { colView = 0, colGrp = 1, colFieldName = 2, colHeaderText = 3 };
  using QAbstractTableModel::QAbstractTableModel;
  void SetReport(TRVCustomReport* report);
  TRVCustomReport* Report() const { return report_; }
  // The report changed as a whole.
  void Reset();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  TRVCustomReport* report_ = nullptr;
};

class TRVReportPrefGrid : public QTableView {
  Q_OBJECT
public:
  explicit TRVReportPrefGrid(QWidget* parent = nullptr);

  // Shows the report (not owned); null detaches it.
  void SetReport(TRVCustomReport* report);
  TRVCustomReport* Report() const { return model_->Report(); }
  TReportPrefModel& Model() { return *model_; }
  // The column (of View 1, Grp 2, Field Name 3, Header Text 4) stretched
  // to the remaining width; -1 for none.
  void SetFullSizedColumn(int value);
  int FullSizedColumn() const { return fullSizedColumn_; }

  // The menu a right click on the row (0-based) and column would open,
  // after selecting what it selects; null for none.
  QMenu* ContextMenuFor(int row, int column);
  QMenu *GroupMenu, *GroupDeleteMenu, *FieldMenu;

  // Dragging a group edge, by rows (0-based): a drag starts on a group's
  // first or last row; the edge moves on release inside the limits.
  bool BeginDrag(int row);
  bool Dragging() const { return dragGroup_ >= 0; }
  // The lowest and highest rows the dragged edge may reach: the
  // neighbouring groups and the group's other edge.
  std::pair<int, int> DragLimits() const { return {dragLow_, dragHigh_}; }
  // The cursor over the row, with or without a drag.
  Qt::CursorShape CursorOver(int row, int column) const;
  void EndDrag(int row);

  void CreateGroup();
  void DeleteGroup();
  void EnableSelected(bool enabled);
  void EnableAll(bool enabled);
  // Moves a report column, as dragging the row header does.
  void MoveRow(int from, int to);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Layout();
  std::vector<int> SelectedRows(int column, bool* otherColumns) const;
  void Changed();

  TReportPrefModel* model_;
  int fullSizedColumn_ = -1;
  int dragGroup_ = -1;
  int dragEdge_ = 0;  // 1 first, 3 last
  int dragStart_ = -1;
  int dragLow_ = 0, dragHigh_ = 0;
};

}  // namespace rv
