// The notice before an export that writes several files: they go into a
// new folder, whose name the dialog shows.
#pragma once

#include <string>

#include "output/output_widgets/ModalForm.h"

class QLabel;
class QPushButton;

namespace rv {

class TDlgOutputMultipleExcels : public TModalForm {
  Q_OBJECT
public:
  explicit TDlgOutputMultipleExcels(QWidget* parent = nullptr);
  // Shows the folder name and the dialog; mrOk or mrCancel.
  int Execute(const std::string& folderName);
  void SetFolderName(const std::string& folderName);

  QLabel* LblFoldername;
  QPushButton *btnOK, *btnCancel;
};

}  // namespace rv
