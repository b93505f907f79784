/*
 * Lets the administrator pick a user from a list and confirm with Merge. The dialog watches its
 * list and bottom panel through eventFilter: Enter in the list stands for Merge, and a resized
 * panel has its buttons placed again. Prepare only sets the information line; filling the list and
 * reading the selection are left to the caller.
 */
#include "admin/admin_widgets/MergeDefaultsDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/admin_core/DialogRules.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgMergeDefaults::TdlgMergeDefaults(QWidget* parent)
    : TAdminDialog(parent), information_(new QLabel(this)), users_(new QListWidget(this)), panel_(new QWidget(this)),
      cancel_(new QPushButton("Cancel", panel_)), merge_(new QPushButton("Merge", panel_)) {
  Sizeable = true;
  setWindowFlags(Qt::Tool);
  setWindowTitle("dlgMergeDefaults");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(information_);
  layout->addWidget(users_, 1);
  panel_->setFixedHeight(41);
  layout->addWidget(panel_);
  resize(426, 454);
  // The buttons sit by PlaceButtons; neither takes Enter from the list.
  for (QPushButton* button : {cancel_, merge_}) {
    button->setAutoDefault(false);
    // The panel has no layout to size the buttons, so they get a fixed size of at least 75 by 25.
    // A hint of 60 by 24 becomes 75 by 25, and one of 90 by 23 becomes 90 by 25.
    button->setFixedSize(button->sizeHint().expandedTo(QSize(75, 25)));
  }
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(merge_, &QPushButton::clicked, this, [this] { CloseOk(); });
  users_->installEventFilter(this);
  panel_->installEventFilter(this);
}

void TdlgMergeDefaults::Prepare(const std::string& target) {
  information_->setText(ToQString(MergeDefaultsInformation(target)));
}

int TdlgMergeDefaults::Execute(const std::string& target) {
  Prepare(target);
  return exec();
}

void TdlgMergeDefaults::PlaceButtons() {
  const TButtonPairPlacement placed = MergeButtonPlacement(panel_->width(), cancel_->width());
  // Centres the buttons vertically: a height of 25 in the panel's 41 gives a top of 8.
  const int top = (panel_->height() - cancel_->height()) / 2;
  cancel_->move(placed.CancelLeft, top);
  merge_->move(placed.MergeLeft, top);
}

bool TdlgMergeDefaults::eventFilter(QObject* watched, QEvent* event) {
  // The resize is not consumed; it goes on to the base class and the panel.
  if (watched == panel_ && event->type() == QEvent::Resize) PlaceButtons();
  if (watched == users_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (!users_->selectedItems().isEmpty()) merge_->click();
      // Enter is consumed even with nothing selected, so it neither merges nor reaches the
      // dialog's own key handling.
      return true;
    }
  }
  return TAdminDialog::eventFilter(watched, event);
}

void TdlgMergeDefaults::showEvent(QShowEvent* event) {
  TAdminDialog::showEvent(event);
  // Placed here too, so the positions are right at the first show without relying on an earlier
  // resize event.
  PlaceButtons();
  users_->setFocus();
}

}  // namespace rv
