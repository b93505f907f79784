// The forms of the script dialogs: a choice among radio buttons, a form of
// edit fields and a folder choice, each sized to its content with the
// script's row of buttons, and the message box.  The check-list dialog is
// core/widgets' TNorvCheckListDialog.
#pragma once

#include <QMessageBox>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/widgets/DialogButtons.h"
#include "output/dialogs/ScriptDialogHost.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace rv {

class TRadioGroupView;

class TNorvRadioDialog : public TRunTimeDialog {
  Q_OBJECT
public:
  explicit TNorvRadioDialog(QWidget* parent = nullptr);
  void Prepare(const TChoiceDlgRequest& request);
  // -1 and "" when no item is selected.
  int ItemIndex() const;
  std::string SelectedText() const;

  QLabel* Question() const { return question_; }
  TRadioGroupView* Group() const { return group_; }
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

private:
  QLabel* question_;
  TRadioGroupView* group_;
  std::vector<std::string> items_;
  std::vector<QPushButton*> buttons_;
};

class TNorvEditDialog : public TRunTimeDialog {
  Q_OBJECT
public:
  static constexpr int kIntegerEditWidth = 75;
  explicit TNorvEditDialog(QWidget* parent = nullptr);
  void Prepare(const TEditDlgRequest& request);
  std::vector<std::string> Answers() const;

  const std::vector<QLineEdit*>& Edits() const { return edits_; }
  const std::vector<QLabel*>& Labels() const { return labels_; }
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

private:
  std::vector<QLabel*> labels_;
  std::vector<QLineEdit*> edits_;
  std::vector<QPushButton*> buttons_;
};

class TNorvBrowseDialog : public TRunTimeDialog {
  Q_OBJECT
public:
  // Asks for a folder, starting in the given one; "" when none was picked.
  using TFolderChooser = std::function<std::string(QWidget* parent, const std::string& start)>;

  explicit TNorvBrowseDialog(QWidget* parent = nullptr);
  void Prepare(const TBrowseDlgRequest& request);
  std::string Directory() const;
  // The folder dialog the browse button opens (tests put their own).
  void SetFolderChooser(TFolderChooser chooser) { chooser_ = std::move(chooser); }

  QLabel* Question() const { return question_; }
  QLineEdit* DirectoryEdit() const { return directory_; }
  QPushButton* BrowseButton() const { return browse_; }
  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

private:
  void BrowseClicked();

  QLabel* question_;
  QLineEdit* directory_;
  QPushButton* browse_;
  std::string subFolder_;
  TFolderChooser chooser_;
  std::vector<QPushButton*> buttons_;
};

// The folder a browse dialog starts from: "\" taken as a separator, the
// user's home folder for an empty one, ending in "/".
std::string BrowseStartFolder(const std::string& directory);
// A sub-folder name trimmed, without trailing "\" or "/".
std::string BrowseSubFolder(const std::string& subFolder);

// The dialog routines: create the form, run it, hand back the answers.
int RadioDialog(const TChoiceDlgRequest& request, std::string& selectedText, int& itemIndex);
int EditDialog(const TEditDlgRequest& request, std::vector<std::string>& answers);
int BrowseDialog(const TBrowseDlgRequest& request, std::string& directory);

// The message box of NorvMessageDlg: one button per known modal result
// (1 OK ... 10 Yes to All, others ignored), the icon of the mt type.
std::unique_ptr<QMessageBox> MakeScriptMessageBox(const std::string& text, int type, const std::vector<int>& buttons,
                                                  QWidget* parent = nullptr);
// The modal result of the button that closed the box (Cancel, 2, when none).
int ScriptMessageBoxResult(const QMessageBox& box);
int ScriptMessageDialog(const std::string& text, int type, const std::vector<int>& buttons);

}  // namespace rv
