// TdlgCategory: the borderless pop-up in which a category field lets the
// user pick, add, rename or delete a category.  It works on its own copy of
// the list (TCategoryChoices) and reports every choice through its events;
// the owner carries the change out on the real data.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "core/widgets/CategoryChoices.h"

class QLabel;
class QListWidget;
class QMenu;
class QAction;

namespace rv {

class TColorButton;
class TDialogPrompts;

class TdlgCategory : public QWidget {
  Q_OBJECT
public:
  explicit TdlgCategory(QWidget* parent = nullptr);

  std::function<void(TdlgCategory*, const TGUID& id)> OnDelete;
  std::function<void(TdlgCategory*, const TGUID& id, const std::string& newName)> OnRename;
  std::function<void(TdlgCategory*, const TRVCategory& category)> OnUse;
  // The handler creates the category and sets id; a null id adds nothing.
  std::function<void(TdlgCategory*, const std::string& name, TGUID& id)> OnAdd;

  // Copies the list, shows the pop-up (not modally) and selects the entry
  // named currentName (ignoring case; nothing when absent).  The owner places
  // the pop-up first.
  void ShowFor(const TRVCategoryList& categories, const std::string& currentName);
  // The category of the selected entry; none without a selection.
  std::shared_ptr<TRVCategory> SelectedCategory() const;

  // What a mouse release at pos over the list does: use the entry at once
  // or open the menu there.
  void ListClicked(const QPoint& pos, bool shift);
  void UseSelected();
  void RenameSelected();
  void DeleteSelected();
  void AddCategory();

  const TCategoryChoices& Choices() const { return choices_; }
  QListWidget* List() const { return list_; }
  QMenu* Menu() const { return menu_; }
  TColorButton* AddButton() const { return addButton_; }
  // Where the pop-up's own questions go (the user unless replaced).
  void SetPrompts(TDialogPrompts* prompts) { prompts_ = prompts; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void FillList();
  void SelectName(const std::string& name);
  void UpdateMenuTexts(const std::string& name);
  // The trimmed answer of an input box when it is not empty and free; the
  // error box for a name already listed.
  bool AskName(const std::string& title, const std::string& prompt, std::string& name);

  TCategoryChoices choices_;
  TDialogPrompts* prompts_;
  QWidget* upperPanel_;
  QLabel* hint_;
  QListWidget* list_;
  QWidget* lowerPanel_;
  TColorButton* addButton_;
  QMenu* menu_;
  QAction* useAction_;
  QAction* renameAction_;
  QAction* deleteAction_;
};

}  // namespace rv
