/*
 * Lets the user take or rename one of several names close to a new one. Setup has to run before
 * each showing: it fills the list so that row 0 is the new name and row n is similarNames[n - 1],
 * and it drops the results of the last use. Accept and Rename turn the selected row back into that
 * index before they close the dialog with their own result code.
 */
#include "core/widgets/SelectCategoryDlg.h"

#include <QLabel>
#include <QListWidget>

#include "core/widgets/BGRColor.h"
#include "core/widgets/ColorButton.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/MessageIcons.h"
#include "core/widgets/QtText.h"

namespace rv {

TdlgSelectCategory::TdlgSelectCategory(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      prompts_(&UserPrompts()),
      icon_(new QLabel(this)),
      text_(new QLabel(this)),
      names_(new QListWidget(this)),
      okButton_(new TColorButton("OK", this)),
      cancelButton_(new TColorButton("Cancel", this)),
      renameButton_(new TColorButton("Rename...", this)) {
  setWindowTitle("Dialog");
  setFont(MakeFont("Arial", 9));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ColorFromBGR(clDialogFace));
  setPalette(pal);
  setAutoFillBackground(true);
  setFixedSize(400, 290);
  icon_->setPixmap(MessageIcon(mkConfirmation));
  icon_->setGeometry(10, 10, 32, 32);
  text_->setTextFormat(Qt::RichText);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setGeometry(60, 10, 330, 70);
  names_->setGeometry(60, 85, 330, 150);
  // The members are plain QPushButton pointers while SetColor belongs to TColorButton. The cast
  // holds because the constructor made all three as TColorButton.
  for (auto* button : {okButton_, cancelButton_, renameButton_})
    static_cast<TColorButton*>(button)->SetColor(pal.color(QPalette::Window));
  okButton_->setGeometry(130, 250, 75, 25);
  cancelButton_->setGeometry(215, 250, 75, 25);
  renameButton_->setGeometry(300, 250, 90, 25);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &TdlgSelectCategory::Accept);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(renameButton_, &QPushButton::clicked, this, &TdlgSelectCategory::Rename);
  connect(names_, &QListWidget::currentRowChanged, this, &TdlgSelectCategory::SelectionChanged);
}

void TdlgSelectCategory::Setup(const std::string& newName, const std::vector<std::string>& similarNames) {
  // The label shows rich text, so the name is escaped; a "<" in it would otherwise be read as
  // mark-up.
  text_->setText(ToQString("<b>\"" + EscapeHtmlText(newName) +
                           "\" is similar to existing company names.</b><br>Select one of them and click OK "
                           "to use it, or click Cancel and then \"Create\" to add the new name."));
  names_->clear();
  names_->addItem(ToQString(newName));
  for (const std::string& name : similarNames) names_->addItem(ToQString(name));
  names_->setCurrentRow(0);
  // Closing only hides the dialog, so an index or name from an earlier run would still be readable
  // here.
  resultIndex_ = -1;
  newName_.clear();
  SelectionChanged();
}

// Row 0 is the new name and -1 means no selection; neither can be renamed.
void TdlgSelectCategory::SelectionChanged() { renameButton_->setEnabled(names_->currentRow() >= 1); }

void TdlgSelectCategory::Accept() {
  if (names_->currentRow() < 1) return;
  // Row 2 gives index 1, since the new name takes up row 0.
  resultIndex_ = names_->currentRow() - 1;
  done(mrYes);
}

void TdlgSelectCategory::Rename() {
  const int row = names_->currentRow();
  if (row < 1) return;
  const std::string item = FromQString(names_->item(row)->text());
  std::string answer = item;
  // The prompt starts with the old name. A refusal leaves the dialog open and its results
  // untouched.
  if (!prompts_->InputQuery(this, "Rename Category", "Rename " + item + " to:", answer)) return;
  newName_ = answer;
  resultIndex_ = row - 1;
  done(mrRenamed);
}

}  // namespace rv
