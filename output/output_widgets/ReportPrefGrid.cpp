/*
 * Shows a custom report's columns as table rows, in which the user switches columns on and off,
 * renames and reorders them, and brackets neighbouring ones into groups. The model, the delegate
 * and the view all work on the one report set by SetReport. Edits of header texts go through
 * setData; the view's other changes go straight into the report and then through Changed, which
 * resets the model. The reset drops the selection, so code that needs the selected rows reads them
 * first.
 */
#include "output/output_widgets/ReportPrefGrid.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "output/output_widgets/ModalForm.h"
#include "core/widgets/QtText.h"
#include "output/reports/RVCustomReports.h"

namespace rv {

namespace {

const QColor kDisabledText(192, 192, 192);  // silver
constexpr int kSquare = 11;
constexpr int kNarrowColumn = 32;
constexpr int kMinimumColumn = 64;

// The View square (crossed when shown) and the Grp brackets.
class TPrefGridDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The cast holds because the grid sets its TReportPrefModel directly, with no proxy model
    // between.
    const auto* model = static_cast<const TReportPrefModel*>(index.model());
    // The two narrow columns have no text in data(), so they are drawn here in full; the others
    // keep the standard painting.
    if (index.column() > TReportPrefModel::colGrp || !model->Report()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const TRVCustomReport& report = *model->Report();
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, option.state & QStyle::State_Selected ? option.palette.highlight() : option.palette.base());
    painter->setPen(option.palette.text().color());
    const QPoint c = r.center();
    if (index.column() == TReportPrefModel::colView) {
      // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so 10 by 10
      // draws the 11-pixel square.
      const QRect square(c.x() - kSquare / 2, c.y() - kSquare / 2, kSquare - 1, kSquare - 1);
      painter->drawRect(square);
      if (report.CustomColumns[static_cast<std::size_t>(index.row())].Enabled) {
        painter->drawLine(square.topLeft(), square.bottomRight());
        painter->drawLine(square.topRight(), square.bottomLeft());
      }
    } else {
      // Together the rows form one bracket: the first runs from its centre down and to the right,
      // inner rows carry the line through, and the last comes from the top to its centre and turns
      // right.
      switch (report.FindGroup(index.row()).Position) {
        case gpFirst:
          painter->drawLine(c.x(), r.bottom(), c.x(), c.y());
          painter->drawLine(c.x(), c.y(), r.right(), c.y());
          break;
        case gpLast:
          painter->drawLine(c.x(), r.top(), c.x(), c.y());
          painter->drawLine(c.x(), c.y(), r.right(), c.y());
          break;
        case gpInside:
          painter->drawLine(c.x(), r.top(), c.x(), r.bottom());
          break;
        case gpNone:
          break;
      }
    }
    painter->restore();
  }
};

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

}  // namespace

// ---- TReportPrefModel -------------------------------------------------------

void TReportPrefModel::SetReport(TRVCustomReport* report) {
  beginResetModel();
  report_ = report;
  endResetModel();
}

// For changes made to the report directly: the view rereads its cells and loses its selection and
// current cell.
void TReportPrefModel::Reset() {
  beginResetModel();
  endResetModel();
}

int TReportPrefModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !report_ ? 0 : static_cast<int>(report_->CustomColumns.size());
}

int TReportPrefModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TReportPrefModel::data(const QModelIndex& index, int role) const {
  if (!report_ || !index.isValid()) return {};
  const TRVCustomReportColumn& column = report_->CustomColumns.at(static_cast<std::size_t>(index.row()));
  const TRVGroupPlace place = report_->FindGroup(index.row());
  // A disabled column greys its field name, but its header text only when ungrouped: in a group's
  // first row that cell holds the group's title.
  if (role == Qt::ForegroundRole && !column.Enabled &&
      (index.column() == colFieldName || (index.column() == colHeaderText && place.Position == gpNone)))
    return kDisabledText;
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  if (index.column() == colFieldName) return ToQString(column.FieldName);
  if (index.column() != colHeaderText) return {};
  // A group shows its title once, in its first row. With a group over rows 2 to 4, row 2 gives the
  // title and rows 3 and 4 stay blank.
  if (place.Position == gpNone) return ToQString(column.Title);
  if (place.Position == gpFirst) return ToQString(report_->Groups[static_cast<std::size_t>(place.Group)].Title);
  return {};
}

bool TReportPrefModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // flags() also turns away an invalid index and the blank cells of a group, so the text below
  // goes to the same title that data() showed.
  if (!report_ || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
  const TRVGroupPlace place = report_->FindGroup(index.row());
  const std::string text = FromQString(value.toString());
  if (place.Position == gpFirst)
    report_->Groups[static_cast<std::size_t>(place.Group)].Title = text;
  else
    report_->CustomColumns[static_cast<std::size_t>(index.row())].Title = text;
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags TReportPrefModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  if (report_ && index.column() == colHeaderText) {
    const TRVGroupPosition position = report_->FindGroup(index.row()).Position;
    if (position == gpNone || position == gpFirst) flags |= Qt::ItemIsEditable;
  }
  return flags;
}

QVariant TReportPrefModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Empty, so that the row header, which serves for dragging rows, shows no numbers.
  if (orientation == Qt::Vertical) return QString();
  static const char* const kTitles[] = {"View", "Grp", "Field Name", "Header Text"};
  return section >= 0 && section < 4 ? QString(kTitles[section]) : QVariant();
}

// ---- TRVReportPrefGrid ------------------------------------------------------

TRVReportPrefGrid::TRVReportPrefGrid(QWidget* parent) : QTableView(parent) {
  model_ = new TReportPrefModel(this);
  setModel(model_);
  setItemDelegate(new TPrefGridDelegate(this));
  // Needed for move events without a pressed button, from which the cursor over group edges is
  // chosen.
  setMouseTracking(true);
  verticalHeader()->setDefaultSectionSize(16);
  verticalHeader()->setMinimumSectionSize(16);
  verticalHeader()->setFixedWidth(kNarrowColumn);
  verticalHeader()->setSectionsMovable(true);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  connect(verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
    // The header only shows the move: the report's order is the truth, so
    // the header goes back to plain order and the model shows the new one.
    QHeaderView* header = verticalHeader();
    // Without the block, moving the section back would emit sectionMoved again and re-enter this
    // handler. For row 2 dragged to 5, the header moves 5 back to 2, then MoveRow(2, 5) changes
    // the report.
    const bool blocked = header->blockSignals(true);
    header->moveSection(to, from);
    header->blockSignals(blocked);
    MoveRow(from, to);
  });

  GroupMenu = new QMenu(this);
  connect(AddItem(GroupMenu, "mCreateGroup", "Create Group"), &QAction::triggered, this, [this] { CreateGroup(); });
  GroupDeleteMenu = new QMenu(this);
  connect(AddItem(GroupDeleteMenu, "mDeleteGroup", "Delete Group"), &QAction::triggered, this,
          [this] { DeleteGroup(); });
  FieldMenu = new QMenu(this);
  connect(AddItem(FieldMenu, "mEnableSelected", "Enable Selected Fields"), &QAction::triggered, this,
          [this] { EnableSelected(true); });
  connect(AddItem(FieldMenu, "mDisableSelected", "Disable Selected Fields"), &QAction::triggered, this,
          [this] { EnableSelected(false); });
  FieldMenu->addSeparator();
  connect(AddItem(FieldMenu, "mEnableAll", "Enable All Fields"), &QAction::triggered, this,
          [this] { EnableAll(true); });
  connect(AddItem(FieldMenu, "mDisableAll", "Disable All Fields"), &QAction::triggered, this,
          [this] { EnableAll(false); });
  Layout();
}

void TRVReportPrefGrid::SetReport(TRVCustomReport* report) {
  dragGroup_ = -1;
  model_->SetReport(report);
  Layout();
}

void TRVReportPrefGrid::SetFullSizedColumn(int value) {
  if (value == fullSizedColumn_) return;
  fullSizedColumn_ = value;
  Layout();
}

void TRVReportPrefGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  Layout();
}

// The plain widths come first, since the stretched column takes what the others leave. With
// fullSizedColumn_ 4, a 400-pixel viewport and a field name column of 100, Header Text gets 400 -
// 32 - 32 - 100 = 236. A value of 0 stretches none, and the stretched width stays at least
// kMinimumColumn.
void TRVReportPrefGrid::Layout() {
  setColumnWidth(TReportPrefModel::colView, kNarrowColumn);
  setColumnWidth(TReportPrefModel::colGrp, kNarrowColumn);
  int widest = 0;
  if (Report())
    for (const TRVCustomReportColumn& column : Report()->CustomColumns)
      widest = std::max(widest, fontMetrics().horizontalAdvance(ToQString(column.FieldName)));
  setColumnWidth(TReportPrefModel::colFieldName, std::max(kMinimumColumn, widest + 16));
  setColumnWidth(TReportPrefModel::colHeaderText, kMinimumColumn * 2);
  // Grid columns count the row header as column 0.
  const int stretched = fullSizedColumn_ - 1;
  if (Report() && stretched >= 0 && stretched < 4) {
    int others = 0;
    for (int c = 0; c < 4; ++c)
      if (c != stretched) others += columnWidth(c);
    setColumnWidth(stretched, std::max(kMinimumColumn, viewport()->width() - others));
  }
}

void TRVReportPrefGrid::Changed() {
  model_->Reset();
  viewport()->update();
}

// A negative column takes cells of every column. The result is sorted and holds each row once, so
// front() and back() are the lowest and highest row; otherColumns reports cells that were passed
// over.
std::vector<int> TRVReportPrefGrid::SelectedRows(int column, bool* otherColumns) const {
  std::vector<int> rows;
  if (otherColumns) *otherColumns = false;
  for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
    if (index.column() != column && column >= 0) {
      if (otherColumns) *otherColumns = true;
      continue;
    }
    rows.push_back(index.row());
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Picks the menu by the cell and, in the Grp column, by the selection: several ungrouped rows
// selected there alone offer creation, otherwise a grouped row offers deletion. Null means no
// menu.
QMenu* TRVReportPrefGrid::ContextMenuFor(int row, int column) {
  if (!Report()) return nullptr;
  if (column == TReportPrefModel::colView) return FieldMenu;
  if (column != TReportPrefModel::colGrp) return nullptr;
  bool otherColumns = false;
  const std::vector<int> rows = SelectedRows(TReportPrefModel::colGrp, &otherColumns);
  const bool anyGrouped = std::any_of(rows.begin(), rows.end(),
                                      [this](int r) { return Report()->FindGroup(r).Group >= 0; });
  if (!otherColumns && rows.size() > 1 && !anyGrouped) return GroupMenu;
  const TRVGroupPlace place = Report()->FindGroup(row);
  if (place.Group < 0) return nullptr;
  const TRVCustomReportGroup& group = Report()->Groups[static_cast<std::size_t>(place.Group)];
  // The whole group becomes the selection, which shows what would be deleted and is what
  // DeleteGroup finds the group from. NoUpdate below moves the current cell without disturbing it.
  selectionModel()->select(QItemSelection(model_->index(group.First, TReportPrefModel::colGrp),
                                          model_->index(group.Last, TReportPrefModel::colGrp)),
                           QItemSelectionModel::ClearAndSelect);
  selectionModel()->setCurrentIndex(model_->index(group.First, TReportPrefModel::colGrp),
                                    QItemSelectionModel::NoUpdate);
  return GroupDeleteMenu;
}

// Starts moving a group's edge; dragGroup_ is cleared first, so a refused press leaves no drag
// behind. For a group over rows 2 to 4 with limits 1 and 8, the limits become rows 0 to 7; the
// first edge may then go to rows 0 to 4, the last to 2 to 7.
bool TRVReportPrefGrid::BeginDrag(int row) {
  dragGroup_ = -1;
  if (!Report()) return false;
  const TRVGroupPlace place = Report()->FindGroup(row);
  if (place.Position != gpFirst && place.Position != gpLast) return false;
  const TRVCustomReportGroup& group = Report()->Groups[static_cast<std::size_t>(place.Group)];
  // The report's limits are grid rows (row + 1); an edge also stops at the
  // group's other edge, so First never passes Last.
  const auto [low, high] = Report()->GroupDragLimits(place.Group);
  dragGroup_ = place.Group;
  dragEdge_ = group.First == row ? gpFirst : gpLast;
  dragStart_ = row;
  dragLow_ = low - 1;
  dragHigh_ = high - 1;
  if (dragEdge_ == gpFirst)
    dragHigh_ = std::min(dragHigh_, group.Last);
  else
    dragLow_ = std::max(dragLow_, group.First);
  return true;
}

Qt::CursorShape TRVReportPrefGrid::CursorOver(int row, int column) const {
  if (Dragging()) return row >= dragLow_ && row <= dragHigh_ ? Qt::SizeVerCursor : Qt::ForbiddenCursor;
  if (Report() && column == TReportPrefModel::colGrp && row >= 0) {
    const TRVGroupPosition position = Report()->FindGroup(row).Position;
    if (position == gpFirst || position == gpLast) return Qt::SizeVerCursor;
  }
  return Qt::ArrowCursor;
}

void TRVReportPrefGrid::EndDrag(int row) {
  // A release on the starting row, outside the limits or off the grid (-1) leaves the group
  // unchanged; the drag ends in each case.
  if (Dragging() && row >= 0 && row != dragStart_ && row >= dragLow_ && row <= dragHigh_) {
    TRVCustomReportGroup& group = Report()->Groups[static_cast<std::size_t>(dragGroup_)];
    (dragEdge_ == gpFirst ? group.First : group.Last) = row;
    Changed();
  }
  dragGroup_ = -1;
  viewport()->unsetCursor();
}

void TRVReportPrefGrid::CreateGroup() {
  const std::vector<int> rows = SelectedRows(TReportPrefModel::colGrp, nullptr);
  if (rows.empty() || !Report()) return;
  try {
    // The group spans from the lowest to the highest selected row, so selecting rows 2 and 5 also
    // asks for 3 and 4. Its first title is that of its first column.
    Report()->AddGroup(rows.front(), rows.back(), Report()->CustomColumns[static_cast<std::size_t>(rows.front())].Title);
  } catch (const ERVCustomReportError& e) {
    ShowFormError(this, e.what());
  }
  Changed();
}

void TRVReportPrefGrid::DeleteGroup() {
  const std::vector<int> rows = SelectedRows(-1, nullptr);
  if (rows.empty() || !Report()) return;
  // The lowest selected row decides which group goes; if that row is ungrouped, nothing is
  // deleted.
  const TRVGroupPlace place = Report()->FindGroup(rows.front());
  if (place.Group >= 0) Report()->DeleteGroup(place.Group);
  Changed();
}

void TRVReportPrefGrid::EnableSelected(bool enabled) {
  if (!Report()) return;
  for (int row : SelectedRows(-1, nullptr)) Report()->CustomColumns[static_cast<std::size_t>(row)].Enabled = enabled;
  Changed();
}

void TRVReportPrefGrid::EnableAll(bool enabled) {
  if (!Report()) return;
  for (TRVCustomReportColumn& column : Report()->CustomColumns) column.Enabled = enabled;
  Changed();
}

void TRVReportPrefGrid::MoveRow(int from, int to) {
  if (!Report() || from == to) return;
  Report()->MoveColumn(from, to);
  Changed();
}

void TRVReportPrefGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid() && Report()) {
    if (index.column() == TReportPrefModel::colView) {
      TRVCustomReportColumn& column = Report()->CustomColumns[static_cast<std::size_t>(index.row())];
      column.Enabled = !column.Enabled;
      Changed();
      // The reset in Changed cleared the current cell, and model indexes must not be used across a
      // reset, so a fresh one is made.
      setCurrentIndex(model_->index(index.row(), index.column()));
      return;
    }
    // A press on a group's edge starts a drag and does not reach the table; on other Grp cells
    // BeginDrag refuses and ordinary selection follows.
    if (index.column() == TReportPrefModel::colGrp && BeginDrag(index.row())) {
      viewport()->setCursor(CursorOver(index.row(), index.column()));
      return;
    }
  }
  if (event->button() == Qt::RightButton && index.isValid()) {
    // The base class is not called, so a right press keeps the selection that ContextMenuFor
    // judges. popup() returns at once, and the menus live on as children of the grid.
    if (QMenu* menu = ContextMenuFor(index.row(), index.column())) menu->popup(event->globalPosition().toPoint());
    return;
  }
  QTableView::mousePressEvent(event);
}

void TRVReportPrefGrid::mouseMoveEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  const Qt::CursorShape shape = CursorOver(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
  if (shape == Qt::ArrowCursor)
    viewport()->unsetCursor();
  else
    viewport()->setCursor(shape);
  // The table's own handling could change the selection while an edge is being dragged.
  if (!Dragging()) QTableView::mouseMoveEvent(event);
}

void TRVReportPrefGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (Dragging()) {
    const QModelIndex index = indexAt(event->position().toPoint());
    EndDrag(index.isValid() ? index.row() : -1);
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

}  // namespace rv
