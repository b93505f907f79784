/*
 * Shows option lines as rows with check boxes and converts between the ticks and a delimited text.
 * The rows hold only the shown text, so values are worked out again from the items passed to each
 * call, matched by row index. Callers therefore load the rows first and then pass the same items,
 * in the same order and with the same nameValue, when setting or reading the ticks.
 */
#include "core/widgets/MultiSelectDlg.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MultiSelectItems.h"
#include "core/widgets/QtText.h"

namespace rv {

TRVMultiSelectDlg::TRVMultiSelectDlg(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), checks_(new QListWidget(this)) {
  setWindowTitle("MultiSelect");
  setFont(MakeFont("Tahoma", 8));
  checks_->setFont(MakeFont("Tahoma", 10));
  checks_->setFrameShape(QFrame::NoFrame);
  checks_->setUniformItemSizes(true);
  // The list has the keyboard focus while the user ticks rows, so its key presses have to be
  // caught here before it handles them.
  checks_->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(checks_);
}

void TRVMultiSelectDlg::LoadItems(const std::vector<std::string>& items, bool nameValue, int maxRows) {
  // Deletes the old rows with their ticks, so SetCheckedText has to follow each reload.
  checks_->clear();
  const QFontMetrics metrics(checks_->font());
  std::vector<int> widths;
  for (const std::string& item : items) {
    const QString text = ToQString(MultiSelectRowText(item, nameValue));
    // Passing the list to the constructor appends the row and makes the list its owner.
    auto* row = new QListWidgetItem(text, checks_);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    row->setCheckState(Qt::Unchecked);
    // The same height goes into MultiSelectClientSize below; if the two differ, the window no
    // longer fits a whole number of rows.
    row->setSizeHint(QSize(-1, kItemHeight));
    widths.push_back(metrics.horizontalAdvance(text));
  }
  const TMultiSelectSize size = MultiSelectClientSize(widths, maxRows, kItemHeight);
  resize(size.ClientWidth, size.ClientHeight);
  loaded_ = true;
}

void TRVMultiSelectDlg::SetCheckedText(const std::vector<std::string>& items, bool nameValue,
                                       const std::string& text, const std::string& delimiter) {
  const std::vector<bool> checked = MultiSelectCheckedRows(items, nameValue, text, delimiter);
  // Stops at the shorter of the two, so rows beyond the given items keep their state.
  for (int i = 0; i < checks_->count() && i < static_cast<int>(checked.size()); ++i)
    checks_->item(i)->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
}

std::string TRVMultiSelectDlg::GetCheckedText(const std::vector<std::string>& items, bool nameValue,
                                              const std::string& delimiter) const {
  std::vector<bool> checked;
  for (int i = 0; i < checks_->count(); ++i) checked.push_back(checks_->item(i)->checkState() == Qt::Checked);
  return MultiSelectCheckedText(items, nameValue, checked, delimiter);
}

bool TRVMultiSelectDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == checks_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
      // Both keys send the same signal, so the owner cannot tell Escape from Enter. Returning true
      // keeps the key from the list.
      emit CancelModeRequested(this);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace rv
