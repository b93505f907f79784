// TdlgSelectCategory: asked when a new name is similar to names that exist
// already.  The first list entry is the new name itself, the others the
// similar names in the owner's order.  OK with a similar name selected
// answers 6 (Yes) and its index in the owner's list; Rename... asks for a
// new name for the selected one and answers 8.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace rv {

class TDialogPrompts;

class TdlgSelectCategory : public QDialog {
  Q_OBJECT
public:
  static constexpr int mrRenamed = 8;

  explicit TdlgSelectCategory(QWidget* parent = nullptr);

  void Setup(const std::string& newName, const std::vector<std::string>& similarNames);
  // The owner's list index of the chosen or renamed name; -1 before one.
  int ResultIndex() const { return resultIndex_; }
  const std::string& NewName() const { return newName_; }

  void Accept();
  void Rename();

  QListWidget* Names() const { return names_; }
  QPushButton* RenameButton() const { return renameButton_; }
  void SetPrompts(TDialogPrompts* prompts) { prompts_ = prompts; }

private:
  void SelectionChanged();

  TDialogPrompts* prompts_;
  QLabel* icon_;
  QLabel* text_;
  QListWidget* names_;
  QPushButton* okButton_;
  QPushButton* cancelButton_;
  QPushButton* renameButton_;
  int resultIndex_ = -1;
  std::string newName_;
};

}  // namespace rv
