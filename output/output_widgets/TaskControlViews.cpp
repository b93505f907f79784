/*
 * Puts two task-control models on screen and reads the user's changes back, and filters the typing
 * of a decimal number. ShowModel fills a widget from its model, the user edits the widget alone,
 * and ReadInto copies the edits back by position, so the model must keep its order between the two
 * calls. In the export grid the cell texts are the working state: a mouse release rewrites them,
 * the delegate paints them and ReadInto parses them.
 */
#include "output/output_widgets/TaskControlViews.h"

#include <QEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "core/base/TextTrim.h"
#include "core/widgets/QtText.h"

namespace rv {

// ---- float edit ----------------------------------------------------------------

QValidator::State TFloatEditValidator::validate(QString& input, int&) const {
  // Remembers that a point was seen, so "1.5" passes and the second point in "1.5.2" makes the
  // text Invalid.
  bool point = false;
  for (int i = 0; i < input.size(); ++i) {
    const QChar c = input[i];
    // isDigit() also accepts the digits of other scripts; the limit of 128 keeps just 0 to 9.
    if (c.isDigit() && c.unicode() < 128) continue;
    if (c == '-' && i == 0) continue;
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    return Invalid;
  }
  // Characters are judged, not the number as a whole, so an empty text, "-" and "." are Acceptable
  // as well.
  return Acceptable;
}

// ---- list box ------------------------------------------------------------------

TTaskListBoxView::TTaskListBoxView(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TTaskListBoxView::ShowModel(const TTaskListBox& model) {
  // Deletes the former items, so the model can be shown again without doubling the list.
  clear();
  for (std::size_t i = 0; i < model.Items.size(); ++i) {
    auto* item = new QListWidgetItem(ToQString(model.Items[i]), this);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Checked may be shorter than Items; an item without an entry shows unchecked. Setting a state
    // is also what makes the check box appear.
    item->setCheckState(i < model.Checked.size() && model.Checked[i] ? Qt::Checked : Qt::Unchecked);
  }
}

void TTaskListBoxView::ReadInto(TTaskListBox& model) const {
  // Sizes Checked to Items first, so an item that has no row in the list ends up false.
  model.Checked.assign(model.Items.size(), false);
  for (int i = 0; i < count() && static_cast<std::size_t>(i) < model.Items.size(); ++i)
    model.Checked[static_cast<std::size_t>(i)] = item(i)->checkState() == Qt::Checked;
}

// ---- export grid ---------------------------------------------------------------

namespace {

// Column 0 shows a check square, column 2 its text with a "..." button at
// the right end; disabled grids draw in silver.
class TExportGridDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Draws the whole cell itself and never calls the base paint, so selection and focus marks do
  // not appear. The pen changes are undone by the save and restore pair.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool enabled = option.state & QStyle::State_Enabled;
    const QColor ink = enabled ? QColor(Qt::black) : QColor(0xC0, 0xC0, 0xC0);
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, option.palette.base());
    p->setPen(ink);
    if (index.column() == 0) {
      // Centres an 11 pixel square: in a cell 48 wide it starts (48 - 11) / 2 = 18 pixels from the
      // left.
      const QRect box(r.x() + (r.width() - 11) / 2, r.y() + (r.height() - 11) / 2, 11, 11);
      // An outline drawn with a one pixel pen reaches one pixel past the rectangle's width and
      // height, hence the -1.
      p->drawRect(box.adjusted(0, 0, -1, -1));
      if (index.data().toString() == "True") {
        p->setPen(QPen(ink, 2));
        p->drawLine(box.topLeft(), box.bottomRight());
        p->drawLine(box.topRight(), box.bottomLeft());
      }
    } else {
      p->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
      if (index.column() == 2) {
        // A square as wide as the cell is high, ending on the cell's last pixel: with x 0, width
        // 100 and height 18 it covers 82 to 99. NameButtonRect repeats this sum for the mouse, so
        // change both together.
        const QRect button(r.right() - r.height() + 1, r.y(), r.height(), r.height());
        p->fillRect(button, QColor(0xF0, 0xF0, 0xF0));
        p->drawRect(button.adjusted(0, 0, -1, -1));
        p->drawText(button, Qt::AlignCenter, QStringLiteral("..."));
      }
    }
    p->restore();
  }
};

QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(ToQString(text));
  // Neither editable nor selectable: changes come through mouseReleaseEvent. Staying enabled
  // leaves it to the grid's own state whether the delegate draws in black or silver.
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

}  // namespace

TTaskExportGridView::TTaskExportGridView(QWidget* parent) : QTableWidget(0, 3, parent) {
  setHorizontalHeaderLabels({QString(), QStringLiteral("Database"), QStringLiteral("Exported Name")});
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  horizontalHeader()->setFixedHeight(kRowHeight);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TExportGridDelegate(this));
  // The default prompt, which SetNamePrompt can replace. It writes name only when the user
  // accepts, and its result tells the caller whether to store it.
  prompt_ = [this](const std::string& caption, std::string& name) {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, ToQString(caption), QStringLiteral("Exported Name:"),
                                                 QLineEdit::Normal, ToQString(name), &ok);
    if (ok) name = FromQString(answer);
    return ok;
  };
}

void TTaskExportGridView::ShowModel(const TTaskExportGrid& model) {
  setRowCount(static_cast<int>(model.Rows.size()));
  for (std::size_t i = 0; i < model.Rows.size(); ++i) {
    const int row = static_cast<int>(i);
    const auto& r = model.Rows[i];
    // The check state is kept as text; the same "True" is compared in the delegate, in ReadInto
    // and in mouseReleaseEvent.
    setItem(row, 0, Cell(r.Checked ? "True" : "False"));
    setItem(row, 1, Cell(r.Database));
    setItem(row, 2, Cell(r.ExportedName));
  }
  FitColumns();
}

void TTaskExportGridView::ReadInto(TTaskExportGrid& model) const {
  // Model rows beyond the grid's rows keep their values. Database is not read back, as the grid
  // offers no way to change it.
  for (std::size_t i = 0; i < model.Rows.size() && static_cast<int>(i) < rowCount(); ++i) {
    const int row = static_cast<int>(i);
    model.Rows[i].Checked = item(row, 0)->text() == "True";
    model.Rows[i].ExportedName = FromQString(item(row, 2)->text());
  }
}

// The result is in viewport coordinates, as visualRect gives them, so it can be compared directly
// with a mouse position.
QRect TTaskExportGridView::NameButtonRect(int row) const {
  const QRect cell = visualRect(model()->index(row, 2));
  return QRect(cell.right() - cell.height() + 1, cell.y(), cell.height(), cell.height());
}

void TTaskExportGridView::FitColumns() {
  // The two text columns share what the check column and 8 spare pixels leave: a viewport of 456
  // gives (456 - 48 - 8) / 2 = 200 each. A very narrow viewport would give a negative width, so it
  // stops at 0.
  const int half = std::max(0, (viewport()->width() - kCheckColumnWidth - 8) / 2);
  setColumnWidth(0, kCheckColumnWidth);
  setColumnWidth(1, half);
  setColumnWidth(2, half);
}

void TTaskExportGridView::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  FitColumns();
}

void TTaskExportGridView::mouseReleaseEvent(QMouseEvent* event) {
  QTableWidget::mouseReleaseEvent(event);
  const QModelIndex at = indexAt(event->position().toPoint());
  // A release below the last row has no cell, and a disabled grid ignores the click.
  if (!at.isValid() || !isEnabled()) return;
  const int row = at.row();
  if (at.column() == 0) {
    QTableWidgetItem* check = item(row, 0);
    check->setText(check->text() == "True" ? "False" : "True");
  } else if (at.column() == 2 && NameButtonRect(row).contains(event->position().toPoint()) && prompt_) {
    std::string name = FromQString(item(row, 2)->text());
    // The prompt gets the database name as its caption. Blanks around the answer are trimmed
    // before it enters the cell; a cancel leaves the cell as it was.
    if (prompt_(FromQString(item(row, 1)->text()), name)) item(row, 2)->setText(ToQString(Trim(name)));
  }
}

void TTaskExportGridView::changeEvent(QEvent* event) {
  QTableWidget::changeEvent(event);
  // The delegate picks its colour from the enabled state, so the cells must be painted again when
  // that changes.
  if (event->type() == QEvent::EnabledChange) viewport()->update();
}

}  // namespace rv
