// Names a new custom report, or picks one to rename or delete.  The names
// of the existing reports are listed; a typed name that clashes with one is
// refused and its row shown in red (ReportNameRules.h).
#pragma once

#include <string>
#include <vector>

#include "output/output_widgets/ModalForm.h"
#include "output/dialogs/ReportNameRules.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace rv {

class TColorButton;

class TdlgChangeReportName : public TModalForm {
  Q_OBJECT
public:
  explicit TdlgChangeReportName(QWidget* parent = nullptr);

  // Lists the titles of the custom-report files and shows the dialog in the
  // mode; the modal result.  The name is EditQuoteName's text.
  int Execute(const std::vector<std::string>& files, TReportNameMode mode);
  // What Execute does before it shows the dialog, with the titles given.
  void Prepare(const std::vector<std::string>& titles, TReportNameMode mode);
  std::string Name() const;
  TReportNameMode Mode() const { return mode_; }
  // Whether the row is drawn as clashing with the typed name.
  bool RowClashesName(int row) const;

  QLabel *LblInstructions, *LblQuoteName;
  QListWidget* ListBoxCustomReports;
  QWidget *PanelNameRetailer, *PanelBottom;
  QLineEdit* EditQuoteName;
  TColorButton *BtnOK, *BtnCancel;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void ApplyMode();
  void NameChanged();
  void RowClicked();

  TReportNameMode mode_ = rnmCreate;
  std::vector<std::string> rows_;
};

}  // namespace rv
