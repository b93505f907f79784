/*
 * Shows and edits sheet rights in a table whose cell texts are the only store of the marks: "X"
 * for a mark, empty text for none. SetRows creates the items the other methods work on, clicks and
 * menu items change them through SetRightCell, and Rows reads them back. The delegate turns the
 * texts into pictures and two-coloured captions while painting. The editable flag stops mouse and
 * menu changes, but direct SetRightCell calls work in either mode.
 */
#include "admin/admin_widgets/RightsGrid.h"

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "core/widgets/QtText.h"

namespace rv {
namespace {

constexpr int kSheetColumn = 3;
const char* const kHeadings[] = {"View", "Edit", "Pictures", "Sheet Name"};
const QColor kMarkInk(0, 0, 128);
const QColor kFixedFill(240, 240, 240);

QPixmap DrawPicture(bool marked) {
  QPixmap picture(kRightsPictureSize, kRightsPictureSize);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setPen(QColor(128, 128, 128));
  p.drawRect(0, 0, kRightsPictureSize - 1, kRightsPictureSize - 1);
  if (marked) {
    p.setPen(QPen(kMarkInk, 2));
    p.drawLine(2, 5, 4, 8);
    p.drawLine(4, 8, 8, 2);
  }
  return picture;
}

// Keeps marks out of the headings and the caption column. A press outside the cells gives an
// invalid index with row and column -1, which fails here too.
bool IsMarkCell(int column, int row) { return column >= 0 && column < kRightsMarkColumns && row >= 1; }

}  // namespace

// The pixmaps are drawn on the first call, not at program start, because a QPixmap needs an
// existing QGuiApplication.
const QPixmap& RightsPicture(bool marked) {
  static const QPixmap empty = DrawPicture(false);
  static const QPixmap checked = DrawPicture(true);
  return marked ? checked : empty;
}

void TRightsCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // The sheet heading goes to the standard delegate, as PaintSheet would split it like a sheet's
  // caption.
  if (index.column() == kSheetColumn && index.row() == 0) return QStyledItemDelegate::paint(painter, option, index);
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  const QColor fill = index.row() == 0 ? kFixedFill : selected ? option.palette.highlight().color() : Qt::white;
  painter->fillRect(option.rect, fill);
  if (index.column() == kSheetColumn) PaintSheet(*painter, option, index);
  else PaintMark(*painter, option, index);
  painter->restore();
}

void TRightsCellDelegate::PaintMark(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const QString text = index.data(Qt::DisplayRole).toString();
  if (index.row() == 0) {
    painter.setFont(option.font);
    painter.setPen(Qt::black);
    painter.drawText(option.rect.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, text);
    return;
  }
  // 11 / 2 is 5, so stepping back (5, 5) centres the picture. In a cell with left 0 and width 21
  // the centre is 10 and the picture covers 5 to 15, leaving 5 pixels on each side.
  const QPoint centre(option.rect.left() + option.rect.width() / 2, option.rect.top() + option.rect.height() / 2);
  painter.drawPixmap(centre - QPoint(5, 5), RightsPicture(!text.isEmpty()));
}

void TRightsCellDelegate::PaintSheet(QPainter& painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const TSheetCaption caption = SplitSheetCaption(FromQString(index.data(Qt::DisplayRole).toString()));
  QFont font = option.font;
  if (caption.Obsolete) {
    font.setItalic(true);
    font.setStrikeOut(true);
  }
  painter.setFont(font);
  // Measured after italic is set, since the tail starts where the head ends in that same font. A
  // head 40 pixels wide puts the tail 42 pixels from the cell's left edge, counting the margin of
  // 2.
  const QFontMetrics metrics(font);
  const QString head = ToQString(caption.Head);
  const QRect area = option.rect.adjusted(2, 2, 0, 0);
  painter.setPen(Qt::blue);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, head);
  painter.setPen(Qt::black);
  painter.drawText(area.adjusted(metrics.horizontalAdvance(head), 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(caption.Tail));
}

TRightsGrid::TRightsGrid(QWidget* parent) : QTableWidget(parent) {
  setColumnCount(4);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  // Lowered before the default size is set, because the header holds the default to its minimum.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRightsRowHeight);
  horizontalHeader()->setMinimumSectionSize(1);
  for (int c = 0; c < kRightsMarkColumns; ++c) setColumnWidth(c, kRightsMarkColumnWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view does not own its delegate; the parent given here deletes it.
  setItemDelegate(new TRightsCellDelegate(this));
  setWordWrap(false);
  BuildMenu();
  SetEditable(false);
}

void TRightsGrid::BuildMenu() {
  menu_ = new QMenu(this);
  static const std::pair<const char*, TRightsMenuItem> kItems[] = {{"View", TRightsMenuItem::View},
                                                                  {"Edit", TRightsMenuItem::Edit},
                                                                  {"Change Pics", TRightsMenuItem::Pictures},
                                                                  {"Selected", TRightsMenuItem::Selected},
                                                                  {"All Three", TRightsMenuItem::AllThree}};
  for (const bool marked : {true, false}) {
    QMenu* sub = menu_->addMenu(marked ? "Check All" : "Clear All");
    for (const auto& [caption, item] : kItems)
      connect(sub->addAction(caption), &QAction::triggered, this,
              [this, item = item, marked] { ApplyMenuItem(item, marked); });
  }
}

// Replaces the whole content. Element r goes to grid row r + 1, so three elements give four grid
// rows, and an empty vector leaves only the headings. The table owns the items and deletes them
// when they are cleared or replaced.
void TRightsGrid::SetRows(const std::vector<TRightsRow>& rows) {
  clearContents();
  setRowCount(static_cast<int>(rows.size()) + 1);
  for (int c = 0; c < 4; ++c) setItem(0, c, new QTableWidgetItem(kHeadings[c]));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    for (int c = 0; c < kRightsMarkColumns; ++c) setItem(row, c, new QTableWidgetItem(rows[r].Marks[c] ? "X" : ""));
    setItem(row, kSheetColumn, new QTableWidgetItem(ToQString(rows[r].Text)));
  }
  SizeSheetColumn();
}

std::vector<TRightsRow> TRightsGrid::Rows() const {
  std::vector<TRightsRow> rows;
  for (int row = 1; row < rowCount(); ++row) {
    TRightsRow r;
    for (int c = 0; c < kRightsMarkColumns; ++c) r.Marks[c] = Marked(c, row);
    r.Text = FromQString(item(row, kSheetColumn)->text());
    rows.push_back(std::move(r));
  }
  return rows;
}

void TRightsGrid::SetEditable(bool editable) {
  editable_ = editable;
  clearSelection();
  setSelectionMode(editable ? QAbstractItemView::ContiguousSelection : QAbstractItemView::NoSelection);
  setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

// Cells out of range are ignored, which lets ApplyMenuItem pass whole selection ranges without
// checking them.
void TRightsGrid::SetRightCell(int column, int row, bool marked) {
  if (!IsMarkCell(column, row) || row >= rowCount()) return;
  item(row, column)->setText(marked ? "X" : "");
}

bool TRightsGrid::Marked(int column, int row) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell && !cell->text().isEmpty();
}

// The item's rule is applied to a copy of the rows and the marks are written back. The selection
// comes second, so its mark cells end with the marked value whichever item was chosen. For a range
// over columns 2 to 3 and rows 0 to 2, only column 2 in rows 1 and 2 changes.
void TRightsGrid::ApplyMenuItem(TRightsMenuItem item, bool marked) {
  if (!editable_) return;
  std::vector<TRightsRow> rows = Rows();
  ApplyRightsMenuItem(rows, item, marked);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < kRightsMarkColumns; ++c) SetRightCell(c, static_cast<int>(r) + 1, rows[r].Marks[c]);
  for (const QTableWidgetSelectionRange& range : selectedRanges())
    for (int row = range.topRow(); row <= range.bottomRow(); ++row)
      for (int c = range.leftColumn(); c <= range.rightColumn(); ++c) SetRightCell(c, row, marked);
}

void TRightsGrid::SizeSheetColumn() { setColumnWidth(kSheetColumn, SheetColumnWidth(viewport()->width())); }

void TRightsGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  SizeSheetColumn();
}

void TRightsGrid::mousePressEvent(QMouseEvent* event) {
  if (!editable_) return;  // no cell can even be selected
  const QModelIndex index = indexAt(event->position().toPoint());
  // The press stops here because the base class could change the selection that the menu is about
  // to act on.
  if (event->button() == Qt::RightButton && IsMarkCell(index.column(), index.row())) {
    menu_->popup(event->globalPosition().toPoint());
    return;
  }
  QTableWidget::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && IsMarkCell(index.column(), index.row()))
    SetRightCell(index.column(), index.row(), !Marked(index.column(), index.row()));
}

}  // namespace rv
