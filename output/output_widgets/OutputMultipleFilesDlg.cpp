/*
 * Builds a small modal notice that names the folder an export will fill with several files, and
 * lets the user go on or stop. Execute puts the name into the label and runs the dialog; both
 * buttons close it through the row made by AddOkCancelRow, so the result of exec() is the answer.
 */
#include "output/output_widgets/OutputMultipleFilesDlg.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"

namespace rv {

TDlgOutputMultipleExcels::TDlgOutputMultipleExcels(QWidget* parent) : TModalForm(parent) {
  setWindowTitle("Output Multiple Files");
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  auto* box = new QGroupBox(this);
  auto* row = new QHBoxLayout(box);
  auto* icon = new QLabel(box);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  row->addWidget(icon);
  auto* texts = new QVBoxLayout;
  auto* notice = new QLabel(
      "Due to the output settings of the current form, multiple files may be saved. A folder will be created to "
      "hold all the resulting files.",
      box);
  notice->setFont(MakeFont("MS Sans Serif", 10));
  notice->setWordWrap(true);
  notice->setAlignment(Qt::AlignCenter);
  auto* into = new QLabel("Files will be saved into the following folder:", box);
  into->setAlignment(Qt::AlignCenter);
  LblFoldername = new QLabel(box);
  LblFoldername->setObjectName("LblFoldername");
  // font() is the dialog font set above, so the bold copy differs from it in weight alone; the
  // line setting that font has to stay before this one.
  QFont bold = font();
  bold.setBold(true);
  LblFoldername->setFont(bold);
  LblFoldername->setAlignment(Qt::AlignCenter);
  LblFoldername->setWordWrap(true);
  texts->addWidget(notice);
  texts->addWidget(into);
  texts->addWidget(LblFoldername);
  row->addLayout(texts, 1);
  layout->addWidget(box, 1);
  AddOkCancelRow(*this, *layout, /*centred=*/true, /*okCloses=*/true, btnOK, btnCancel);
  resize(418, 176);
}

void TDlgOutputMultipleExcels::SetFolderName(const std::string& folderName) { LblFoldername->setText(ToQString(folderName)); }

// Blocks until the dialog closes. The name is set anew on each call, so one dialog can be run
// again for another folder.
int TDlgOutputMultipleExcels::Execute(const std::string& folderName) {
  SetFolderName(folderName);
  return exec();
}

}  // namespace rv
