// TRightsGrid: one database's sheet rights as a grid of four columns: the
// View, Edit and Pictures marks, drawn as small pictures, and the sheet's
// caption, its company in blue and its name in black (struck out for an
// obsolete sheet).  Row 0 holds the headings, row 1 the default for new
// sheets, then the sheets (TRightsRow, admin_core/RightsGridModel.h).
//
// Only an editable grid changes: a left click toggles a mark, a right click
// opens the Check All / Clear All menu.  A grid that is not editable lets
// no cell be selected.
#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <vector>

#include "admin/admin_core/RightsGridModel.h"

class QMenu;

namespace rv {

// The two pictures of the mark cells, 11 x 11: 0 empty, 1 marked.
const QPixmap& RightsPicture(bool marked);
inline constexpr int kRightsPictureSize = 11;

class TRightsCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  void PaintMark(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void PaintSheet(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

class TRightsGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit TRightsGrid(QWidget* parent = nullptr);

  void SetRows(const std::vector<TRightsRow>& rows);
  std::vector<TRightsRow> Rows() const;

  bool Editable() const { return editable_; }
  void SetEditable(bool editable);
  // Column 0 View, 1 Edit, 2 Pictures, row a grid row from 1; any other
  // column is left alone.
  void SetRightCell(int column, int row, bool marked);
  bool Marked(int column, int row) const;

  // The Check All / Clear All menu the right button opens.
  QMenu* RightsMenu() const { return menu_; }
  // An item of either sub-menu: its columns in every row from 1, then the
  // mark cells of the selected range.
  void ApplyMenuItem(TRightsMenuItem item, bool marked);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void BuildMenu();
  void SizeSheetColumn();

  bool editable_ = false;
  QMenu* menu_ = nullptr;
};

}  // namespace rv
