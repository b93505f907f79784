/*
 * Runs the category pop-up: a list of entries, an add button, and a menu for the clicked entry.
 * ShowFor loads the choices and fills the list from them in order, so a row number indexes both.
 * Mouse and key releases arrive through the event filter. Rename, delete and add ask the user,
 * call the owner's event, and then make the same change to the local copy and refill the list.
 */
#include "core/widgets/CategoryDlg.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/base/TextTrim.h"
#include "core/widgets/ColorButton.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgCategory::TdlgCategory(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      prompts_(&UserPrompts()) {
  setWindowTitle("Categories");
  setFont(MakeFont("MS Sans Serif", 8));
  resize(220, 260);
  auto* mainPanel = new QFrame(this);
  mainPanel->setFrameShape(QFrame::Box);
  mainPanel->setAutoFillBackground(true);
  QPalette pal = mainPanel->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  mainPanel->setPalette(pal);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(mainPanel);

  upperPanel_ = new QWidget(mainPanel);
  upperPanel_->setFixedHeight(40);
  hint_ = new QLabel("Click on a category listed below for options.", upperPanel_);
  hint_->setAlignment(Qt::AlignCenter);
  hint_->setWordWrap(true);
  list_ = new QListWidget(mainPanel);
  list_->setFrameShape(QFrame::NoFrame);
  // Mouse events of a list view go to its viewport and key events to the view itself, so both need
  // the filter.
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  lowerPanel_ = new QWidget(mainPanel);
  lowerPanel_->setFixedHeight(40);
  addButton_ = new TColorButton("Add Category", lowerPanel_);
  addButton_->setFocusPolicy(Qt::ClickFocus);
  addButton_->resize(100, 25);
  connect(addButton_, &QPushButton::clicked, this, &TdlgCategory::AddCategory);

  auto* column = new QVBoxLayout(mainPanel);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  column->addWidget(upperPanel_);
  column->addWidget(list_, 1);
  column->addWidget(lowerPanel_);

  menu_ = new QMenu(this);
  // ListClicked replaces these captions with ones that name the clicked entry before it opens the
  // menu.
  useAction_ = menu_->addAction("Use Category", this, &TdlgCategory::UseSelected);
  menu_->addSeparator();
  renameAction_ = menu_->addAction("Rename Category", this, &TdlgCategory::RenameSelected);
  deleteAction_ = menu_->addAction("Delete Category", this, &TdlgCategory::DeleteSelected);
}

void TdlgCategory::ShowFor(const TRVCategoryList& categories, const std::string& currentName) {
  // hideEvent empties the choices, so they have to be loaded anew for each showing.
  choices_.Load(categories);
  FillList();
  show();
  SelectName(currentName);
  list_->setFocus(Qt::PopupFocusReason);
  list_->update();
}

std::shared_ptr<TRVCategory> TdlgCategory::SelectedCategory() const {
  const int row = list_->currentRow();
  // A current row alone is not enough: Qt can have a current item that is not selected, and that
  // counts as no selection here.
  if (row < 0 || row >= static_cast<int>(choices_.Entries().size()) || list_->selectedItems().isEmpty())
    return nullptr;
  return choices_.Entries()[row].Category;
}

void TdlgCategory::FillList() {
  list_->clear();
  for (const TCategoryChoices::TEntry& entry : choices_.Entries()) list_->addItem(ToQString(entry.Name));
  // A refill leaves no current row; callers that want one call SelectName afterwards.
  list_->setCurrentRow(-1);
}

void TdlgCategory::SelectName(const std::string& name) {
  const int row = choices_.IndexOfName(name);
  list_->setCurrentRow(row);
  if (row < 0) list_->clearSelection();
}

void TdlgCategory::ListClicked(const QPoint& pos, bool shift) {
  QListWidgetItem* item = list_->itemAt(pos);
  // A click on the empty area below the entries drops the selection and opens no menu.
  if (item == nullptr) {
    list_->setCurrentRow(-1);
    list_->clearSelection();
    return;
  }
  const int row = list_->row(item);
  // The row must be selected first, because UseSelected and the menu's actions work on the
  // selection and are not given a row.
  list_->setCurrentRow(row);
  if (TCategoryChoices::UsesAtOnce(row, shift)) {
    UseSelected();
    return;
  }
  UpdateMenuTexts(choices_.Entries()[row].Name);
  // popup() returns at once; the chosen action calls its method later, which looks the selection
  // up again.
  menu_->popup(list_->viewport()->mapToGlobal(pos));
}

void TdlgCategory::UpdateMenuTexts(const std::string& name) {
  useAction_->setText(ToQString(TCategoryChoices::UseText(name)));
  renameAction_->setText(ToQString(TCategoryChoices::RenameText(name)));
  deleteAction_->setText(ToQString(TCategoryChoices::DeleteText(name)));
}

void TdlgCategory::UseSelected() {
  // Holding the shared pointer keeps the category alive through the handler, even if the pop-up is
  // hidden meanwhile and its entries are cleared.
  const std::shared_ptr<TRVCategory> category = SelectedCategory();
  if (category == nullptr) return;
  if (OnUse) OnUse(this, *category);
  close();
}

void TdlgCategory::DeleteSelected() {
  const std::shared_ptr<TRVCategory> category = SelectedCategory();
  // Without a handler or with a null id the user is not even asked.
  if (!OnDelete || category == nullptr || category->ID.IsNull()) return;
  TMessageDlgOptions question;
  question.Msg = TCategoryChoices::DeleteQuestion(category->Name);
  question.Captions = {"Yes", "No"};
  question.Results = {mrYes, mrNo};
  question.Kind = mkConfirmation;
  if (prompts_->Message(question) != mrYes) return;
  // The owner is told first and the local copy follows; both steps use this one copy of the id.
  const TGUID id = category->ID;
  OnDelete(this, id);
  choices_.Deactivate(id);
  FillList();
  list_->update();
}

// The name carries the suggestion in and the answer out. It may already hold a rejected text when
// the result is false, so callers use it only after true.
bool TdlgCategory::AskName(const std::string& title, const std::string& prompt, std::string& name) {
  if (!prompts_->InputQuery(this, title, prompt, name)) return false;
  list_->setFocus();
  name = Trim(name);
  if (name.empty()) return false;
  // The entry being renamed is still listed and case is ignored, so changing Tools to TOOLS is
  // refused as well.
  if (const std::string error = choices_.CheckNameFree(name); !error.empty()) {
    prompts_->ShowError(this, error);
    return false;
  }
  return true;
}

void TdlgCategory::RenameSelected() {
  const std::shared_ptr<TRVCategory> category = SelectedCategory();
  if (!OnRename || category == nullptr || category->ID.IsNull()) return;
  std::string name = category->Name;
  if (!AskName("Rename Category", "Rename " + category->Name + " to:", name)) return;
  const TGUID id = category->ID;
  OnRename(this, id, name);
  choices_.Rename(id, name);
  FillList();
  SelectName(name);
  list_->update();
}

void TdlgCategory::AddCategory() {
  if (!OnAdd) return;
  const std::shared_ptr<TRVCategory> selected = SelectedCategory();
  // The selected entry's name is offered as a starting text; left unchanged, it is refused as
  // already in use.
  std::string name = selected != nullptr ? selected->Name : std::string();
  if (!AskName("New Category Name", "Type a name for the new category", name)) return;
  TGUID id;
  OnAdd(this, name, id);
  if (id.IsNull()) return;
  choices_.Add(id, name);
  FillList();
  SelectName(name);
  list_->update();
}

bool TdlgCategory::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    ListClicked(mouse->position().toPoint(), mouse->modifiers().testFlag(Qt::ShiftModifier));
    // Returning true stops the release here, so the list does no click handling of its own on top
    // of ListClicked.
    return true;
  }
  if (watched == list_ && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // With nothing selected the key falls through to the normal handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SelectedCategory() != nullptr) {
      UseSelected();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TdlgCategory::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The hint and the button are in no layout, so they are placed by hand once the panels have
  // their sizes. In a lower panel 216 wide and 40 high, the 100 by 25 button goes to x 58, y 7.
  hint_->setGeometry(10, 0, upperPanel_->width() - 20, upperPanel_->height());
  addButton_->move((lowerPanel_->width() - addButton_->width()) / 2,
                   (lowerPanel_->height() - addButton_->height()) / 2);
}

void TdlgCategory::hideEvent(QHideEvent* event) {
  // After this SelectedCategory answers null until ShowFor runs again.
  list_->clear();
  choices_.Clear();
  QWidget::hideEvent(event);
}

}  // namespace rv
