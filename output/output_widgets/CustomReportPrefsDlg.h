// The custom-report editor: the report's columns in the grid
// (ReportPrefGrid.h), the blank-column switch and the Excel template,
// edited on a working copy that the caller reads after OK.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "output/output_widgets/ModalForm.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace rv {

class TRVCustomReport;
class TRVReportPrefGrid;

// The template dialog's filter: .xlsx and .xlsm, and .xls only where the
// old workbook format can be written.
std::string TemplateFileFilter(bool oldFormatWritable);

class TdlgCustomReportPrefs : public TModalForm {
  Q_OBJECT
public:
  explicit TdlgCustomReportPrefs(QWidget* parent = nullptr);
  ~TdlgCustomReportPrefs() override;

  // Edits a copy of report; the modal result.  The copy stays in Report().
  int Execute(const TRVCustomReport& report);
  // What Execute does before it shows the dialog.
  void Prepare(const TRVCustomReport& report);
  TRVCustomReport& Report() { return *working_; }
  // Shows the template in the label, shortened to its width.
  void RefreshTemplateLabel();

  // Asks for a template file; "" when none was chosen.  A file dialog
  // unless set.
  std::function<std::string()> ChooseTemplate;

  QTabWidget* PageControl;
  TRVReportPrefGrid* Grid;
  QCheckBox* cbHideBlankColumns;
  QLabel* lblExcel;
  QPushButton *btnTemplate, *btnOK, *btnCancel;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  std::string AskTemplate();

  std::unique_ptr<TRVCustomReport> working_;
};

}  // namespace rv
