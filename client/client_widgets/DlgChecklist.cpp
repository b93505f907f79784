/*
 * Qt's own check handling is switched off here, and the rows toggle through one path: eventFilter
 * catches a left-button release on the list's viewport and hands the row to ClickItem. ClickItem,
 * SelectAll and the pictures box end in CheckSpace, which rewrites the two space lines and decides
 * whether OK may be clicked. Mode steers both layout and space check and is read in showEvent, so
 * it has to be set before the dialog is shown. Showing resets LastIndex but leaves the rows and
 * their checks alone.
 */
#include "client/client_widgets/DlgChecklist.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "core/widgets/BGRColor.h"
#include "core/widgets/QtText.h"

namespace rv {
namespace {

constexpr int kWidth = 420;

void ShowSpaceLine(QLabel& label, const TSpaceLine& line) {
  label.setText(ToQString(line.Text));
  const QColor color = line.Red ? QColor(Qt::red) : ColorFromBGR(static_cast<std::uint32_t>(kSpaceLinePlain));
  label.setStyleSheet(QString("color: %1;").arg(color.name()));
}

}  // namespace

TDlgChecklist::TDlgChecklist(QWidget* parent) : QDialog(parent) {
  setObjectName("DlgChecklist");
  instruction_ = new QLabel(this);
  instruction_->setGeometry(8, 4, kWidth - 16, 18);
  int left = 8;
  // The titles stand side by side: left edges 8, 208 and 298, the last one ending at 398, inside
  // the 420 pixel window.
  for (const auto& [title, width] : {std::pair{"Database", 200}, std::pair{"Size", 90}, std::pair{"No Pictures", 100}}) {
    auto* label = new QLabel(title, this);
    label->setGeometry(left, 20, width, 16);
    sizeTitles_.push_back(label);
    left += width;
  }
  items_ = new QListWidget(this);
  items_->setObjectName("CheckItems");
  // A list view receives its mouse and wheel events on the viewport, so a filter on items_ itself
  // would miss the clicks.
  items_->viewport()->installEventFilter(this);
  includePictures_ = new QCheckBox("Include Pictures", this);
  includePictures_->setObjectName("ChkIncludePics");
  includePictures_->setGeometry(8, 326, 160, 20);
  // clicked comes only from the user; setChecked in showEvent does not raise it, which is why
  // showEvent calls CheckSpace itself.
  connect(includePictures_, &QCheckBox::clicked, this, [this] { CheckSpace(); });
  dbSpace_ = new QLabel(this);
  dbSpace_->setObjectName("LblDBSpace");
  dbSpace_->setGeometry(8, 348, kWidth - 16, 16);
  picSpace_ = new QLabel(this);
  picSpace_->setObjectName("LblPicSpace");
  picSpace_->setGeometry(8, 364, kWidth - 16, 16);
  for (QLabel* line : {dbSpace_, picSpace_}) line->setFont(QFont("Courier New", 9));
  auto* all = new QPushButton("Select All", this);
  all->setGeometry(8, 388, 90, 26);
  auto* none = new QPushButton("Select None", this);
  none->setGeometry(104, 388, 90, 26);
  ok_ = new QPushButton("OK", this);
  ok_->setGeometry(kWidth - 188, 388, 86, 26);
  ok_->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setGeometry(kWidth - 94, 388, 86, 26);
  connect(all, &QPushButton::clicked, this, [this] { SelectAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { SelectAll(false); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(kWidth, 422);
}

// Neither LastIndex nor the space lines are renewed here; showEvent does that, so the list is best
// filled before showing.
void TDlgChecklist::SetItems(const std::vector<std::string>& items) {
  items_->clear();
  for (const std::string& text : items) {
    auto* item = new QListWidgetItem(ToQString(text), items_);
    // The dialog toggles the items itself (see ClickItem).
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TDlgChecklist::FillDatabaseSizes() { SetItems(DatabaseSizeItems(DatabaseSizes)); }

// One entry per row, in row order. CheckSpace passes it along with DatabaseSizes, so in the
// briefcase mode the rows have to follow that list's order.
std::vector<bool> TDlgChecklist::Checked() const {
  std::vector<bool> checked;
  for (int i = 0; i < items_->count(); ++i) checked.push_back(items_->item(i)->checkState() == Qt::Checked);
  return checked;
}

// item() gives null for an index outside the list, so such an index is ignored. The space lines
// are not updated; the caller runs CheckSpace after its last change.
void TDlgChecklist::SetChecked(int index, bool checked) {
  if (QListWidgetItem* item = items_->item(index)) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TDlgChecklist::SelectAll(bool checked) {
  for (int i = 0; i < items_->count(); ++i) SetChecked(i, checked);
  CheckSpace();
}

void TDlgChecklist::ClickItem(int index, bool shift) {
  if (index < 0 || index >= items_->count()) return;
  const bool newState = items_->item(index)->checkState() != Qt::Checked;
  // The range is worked out before LastIndex moves to the clicked row. The rows in it are set, not
  // toggled: if the clicked row turns checked, a row in the range that was checked already stays
  // so.
  const std::vector<int> range = shift ? ShiftClickRange(LastIndex, index) : std::vector<int>{};
  SetChecked(index, newState);
  for (int i : range) SetChecked(i, newState);
  items_->setCurrentRow(index);
  LastIndex = items_->currentRow();
  CheckSpace();
}

void TDlgChecklist::CheckSpace() {
  // The other modes have no space rule, so OK keeps the enabled state showEvent gave it.
  if (Mode != cmBriefcase) return;
  // Free space is measured anew on each call, so a change on the volumes shows at the next click.
  const TSpaceCheck check = CheckBriefcaseSpace(DatabaseSizes, Checked(), includePictures_->isChecked(),
                                                VolumeSpace(DatabaseFolder), VolumeSpace(PictureFolder));
  ShowSpaceLine(*dbSpace_, check.Databases);
  ShowSpaceLine(*picSpace_, check.Pictures);
  ok_->setEnabled(check.OkEnabled);
}

void TDlgChecklist::showEvent(QShowEvent* event) {
  LastIndex = -1;
  // An earlier briefcase showing may have left OK disabled, and CheckSpace does not touch it in
  // the other modes.
  ok_->setEnabled(true);
  const TChecklistModeText& text = ChecklistModeText(Mode);
  setWindowTitle(text.Caption);
  instruction_->setText(text.Instruction);
  const bool briefcase = Mode == cmBriefcase;
  QFont font = briefcase ? QFont("Courier New", 9) : QFont("MS Sans Serif", 9);
  if (briefcase) font.setStyleHint(QFont::Monospace);
  items_->setFont(font);
  // In the briefcase mode the list runs from 36 to 321, between the titles and the box at 326.
  // Otherwise it runs from 24 to 377 and covers the place of the hidden box and space lines, still
  // above the buttons at 388.
  items_->setGeometry(8, briefcase ? 36 : 24, kWidth - 16, briefcase ? 285 : 353);
  for (QLabel* title : sizeTitles_) title->setVisible(briefcase);
  for (QWidget* w : std::initializer_list<QWidget*>{includePictures_, dbSpace_, picSpace_}) w->setVisible(briefcase);
  if (briefcase) {
    // Set before CheckSpace, which reads this box.
    includePictures_->setChecked(true);
    CheckSpace();
  }
  QDialog::showEvent(event);
}

bool TDlgChecklist::eventFilter(QObject* watched, QEvent* event) {
  if (watched == items_->viewport()) {
    if (event->type() == QEvent::MouseButtonRelease) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        const QModelIndex at = items_->indexAt(mouse->position().toPoint());
        // A click below the last row has no valid index and changes nothing. The release still
        // goes on to the list afterwards.
        if (at.isValid()) ClickItem(at.row(), mouse->modifiers() & Qt::ShiftModifier);
      }
    } else if (event->type() == QEvent::Wheel) {
      wheelEvent(static_cast<QWheelEvent*>(event));
      // Stops the list from scrolling by its own amount on top of this step.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TDlgChecklist::wheelEvent(QWheelEvent* event) {
  // A turn toward the user (negative delta) scrolls down.
  ScrollOneLine(event->angleDelta().y() < 0);
  event->accept();
}

void TDlgChecklist::ScrollOneLine(bool down) {
  QScrollBar* bar = items_->verticalScrollBar();
  // Only the direction of the turn counts: deltas of 120 and 240 both move one step. The bar
  // clamps the value at its ends.
  bar->setValue(bar->value() + (down ? 1 : -1) * bar->singleStep());
}

}  // namespace rv
