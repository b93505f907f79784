/*
 * Shows a question over a list of check boxes and hands the marks back to the caller. Prepare
 * measures the request, sizes the dialog, fills the list and makes the buttons; after the modal
 * run, Collect writes the results through the request's pointers. The vectors behind those
 * pointers belong to the caller and must outlive Execute.
 */
#include "core/widgets/CheckListDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <algorithm>

#include "core/widgets/QtText.h"

namespace rv {

namespace {

// Items are drawn on the list's own colour with no highlight for the
// selected one: the check mark is what the user reads.
class TPlainItemDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The option passed in is const, so the selected and focus flags are taken off a copy.
    QStyleOptionViewItem plain = option;
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, plain, index);
  }
};

}  // namespace

TNorvCheckListDialog::TNorvCheckListDialog(QWidget* parent)
    : TRunTimeDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      question_(new QLabel(this)),
      list_(new QListWidget(this)) {
  setFont(RunTimeDialogFont());
  question_->move(10, 11);
  list_->setGeometry(10, 34, 185, 105);
  list_->setFocusPolicy(Qt::ClickFocus);
  list_->setUniformItemSizes(true);
  // A view does not take ownership of its delegate; the list is made its parent so that it gets
  // deleted.
  list_->setItemDelegate(new TPlainItemDelegate(list_));
}

void TNorvCheckListDialog::Prepare(const TCheckListRequest& request) {
  setWindowTitle(ToQString(request.Caption));
  question_->setText(ToQString(request.Question));
  question_->adjustSize();

  const int count = static_cast<int>(request.Items.size());
  // QRect's bottom() is top + height - 1, so 1 is added to reach the real edge and 8 for the gap.
  const int listTop = question_->geometry().bottom() + 1 + 8;
  // Three items give 3 x 18 + 10 = 64, and the client height leaves 50 more below the list.
  const int listHeight = count * kItemHeight + 10;
  int clientHeight = listTop + listHeight + 50;
  if (request.MinHeight > 0 && clientHeight < request.MinHeight) clientHeight = request.MinHeight;

  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics normal(font());
  int widest = 0;
  for (const std::string& item : request.Items) widest = std::max(widest, normal.horizontalAdvance(ToQString(item)));
  const int captionNeed = std::max(QFontMetrics(bold).horizontalAdvance(ToQString(request.Caption)),
                                   question_->geometry().right() + 1 + 10);
  // With the list at x 10, a widest item of 200 needs 200 + 25 + 10 + 10 = 245.
  const int listNeed = widest + 25 + list_->x() + 10;
  int clientWidth = std::max(captionNeed, listNeed);
  if (request.MinWidth > 0 && clientWidth < request.MinWidth) clientWidth = request.MinWidth;
  // Resized before the list is placed, because its final width is taken from width() at the end.
  resize(clientWidth, clientHeight);

  list_->clear();
  for (int i = 0; i < count; ++i) {
    // Passing the list as parent appends the item at once and makes the list its owner.
    auto* item = new QListWidgetItem(ToQString(request.Items[static_cast<std::size_t>(i)]), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setSizeHint(QSize(0, kItemHeight));
    // A missing or short vector leaves the remaining boxes clear: with two marks and five items,
    // the last three start unchecked.
    const bool checked = request.Checked && static_cast<std::size_t>(i) < request.Checked->size() &&
                         (*request.Checked)[static_cast<std::size_t>(i)];
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  if (request.ItemIndex >= 0 && request.ItemIndex < count) list_->setCurrentRow(request.ItemIndex);

  // Buttons from an earlier Prepare are deleted first, so that they do not pile up on the dialog.
  for (QPushButton* b : buttons_) delete b;
  buttons_ = CreateDialogButtons(*this, request.Buttons);
  list_->setGeometry(list_->x(), listTop, width() - 20, listHeight);
}

void TNorvCheckListDialog::Collect(const TCheckListRequest& request) const {
  if (!request.Selected) return;
  request.Selected->clear();
  std::vector<bool> states;
  for (int i = 0; i < list_->count(); ++i) {
    const bool checked = list_->item(i)->checkState() == Qt::Checked;
    states.push_back(checked);
    if (checked) request.Selected->push_back(FromQString(list_->item(i)->text()));
  }
  // The whole vector is replaced, so it ends with one mark per item even if it came in shorter or
  // longer.
  if (request.Checked) *request.Checked = std::move(states);
}

int TNorvCheckListDialog::Execute(const TCheckListRequest& request) {
  Prepare(request);
  const int result = exec();
  // Runs whatever the result, so the marks are handed back after a cancel too; the caller has to
  // look at the result.
  Collect(request);
  return result;
}

int ShowCheckListDialog(const TCheckListRequest& request) {
  // activeWindow() is null when no window of the program is active, and the dialog then has no
  // parent.
  TNorvCheckListDialog dialog(QApplication::activeWindow());
  return dialog.Execute(request);
}

}  // namespace rv
