/*
 * Builds the three tabs of the custom report editor and ties them to one private copy of the
 * report. Prepare fills the copy and points the grid, the check box and the template label at it;
 * after that each control writes straight into the copy, so there is no step that gathers values
 * at OK. The caller's report is only read, and Cancel therefore needs no undo.
 */
#include "output/output_widgets/CustomReportPrefsDlg.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MessageKinds.h"
#include "core/widgets/QtText.h"
#include "output/dialogs/ShortenedPath.h"
#include "output/output_widgets/ReportOutputDialogs.h"
#include "output/output_widgets/ReportPrefGrid.h"
#include "output/reports/RVCustomReports.h"
#include "platform/excel/SpreadsheetBridge.h"

namespace rv {

std::string TemplateFileFilter(bool oldFormatWritable) {
  // Each entry is a description and its pattern joined by "|", with another "|" before the next
  // entry, so a new type must add both halves and the closing bar. The last entry ends the string
  // without one.
  std::string filter = "Excel Workbook (*.xlsx)|*.xlsx|Excel Macro-Enabled Workbook (*.xlsm)|*.xlsm|";
  if (oldFormatWritable) filter += "Excel 97-2003 Workbook (*.xls)|*.xls|";
  return filter + "All Files (*.*)|*.*";
}

TdlgCustomReportPrefs::TdlgCustomReportPrefs(QWidget* parent)
    : TModalForm(parent), ChooseTemplate([this] { return AskTemplate(); }),
      working_(std::make_unique<TRVCustomReport>()) {
  setWindowTitle("Custom Report");
  setFont(MakeFont("Tahoma", 8));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  auto* columns = new QWidget;
  auto* columnsLayout = new QVBoxLayout(columns);
  columnsLayout->setContentsMargins(5, 5, 5, 5);
  Grid = new TRVReportPrefGrid(columns);
  Grid->setObjectName("Grid");
  columnsLayout->addWidget(Grid);
  PageControl->addTab(columns, "Columns");
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  cbHideBlankColumns = new QCheckBox("Hide Blank Columns", general);
  cbHideBlankColumns->setObjectName("cbHideBlankColumns");
  generalLayout->addWidget(cbHideBlankColumns);
  generalLayout->addStretch(1);
  PageControl->addTab(general, "General");
  auto* excel = new QWidget;
  auto* excelLayout = new QVBoxLayout(excel);
  excelLayout->addWidget(new QLabel("Excel Template:", excel));
  auto* row = new QHBoxLayout;
  row->setSpacing(3);
  lblExcel = new QLabel(excel);
  lblExcel->setObjectName("lblExcel");
  btnTemplate = new QPushButton("...", excel);
  btnTemplate->setObjectName("btnTemplate");
  btnTemplate->setFixedWidth(30);
  row->addWidget(lblExcel, 1);
  row->addWidget(btnTemplate);
  row->addSpacing(12);
  excelLayout->addLayout(row);
  excelLayout->addStretch(1);
  PageControl->addTab(excel, "Excel");
  layout->addWidget(PageControl, 1);
  AddOkCancelRow(*this, *layout, /*centred=*/true, /*okCloses=*/true, btnOK, btnCancel);
  connect(cbHideBlankColumns, &QCheckBox::toggled, this, [this](bool on) { working_->HideBlankColumns = on; });
  connect(btnTemplate, &QPushButton::clicked, this, [this] {
    const std::string file = ChooseTemplate();
    // An empty name means the choice was cancelled and the present template stays.
    if (file.empty()) return;
    working_->ExcelTemplateFilename = file;
    RefreshTemplateLabel();
  });
  resize(483, 368);
}

// The grid is a child widget, deleted by the base class only after working_ is gone. Detaching it
// here keeps it from holding a pointer to a destroyed report.
TdlgCustomReportPrefs::~TdlgCustomReportPrefs() { Grid->SetReport(nullptr); }

void TdlgCustomReportPrefs::Prepare(const TRVCustomReport& report) {
  // The copy is filled before the grid gets it, so the grid starts on the new report's columns.
  working_->Assign(report);
  Grid->SetReport(working_.get());
  Grid->SetFullSizedColumn(4);
  setWindowTitle(ToQString("Customize Report: " + report.Title));
  // If this changes the box, its toggled handler writes the same value back into the copy, which
  // alters nothing.
  cbHideBlankColumns->setChecked(working_->HideBlankColumns);
  RefreshTemplateLabel();
}

int TdlgCustomReportPrefs::Execute(const TRVCustomReport& report) {
  Prepare(report);
  const int result = exec();
  // The grid lets go of the copy, but the copy itself lives on for Report(). Showing the dialog
  // again goes through Prepare, which attaches the grid anew.
  Grid->SetReport(nullptr);
  return result;
}

void TdlgCustomReportPrefs::RefreshTemplateLabel() {
  const std::string& file = working_->ExcelTemplateFilename;
  if (file.empty()) {
    lblExcel->setText("{none}");
    lblExcel->setToolTip({});
    return;
  }
  // The path is measured in the label's own font against its present width; the full path stays
  // readable in the tool tip.
  const QFontMetrics metrics(lblExcel->font());
  const int width = lblExcel->width();
  lblExcel->setText(ToQString(
      ShortenedPath(file, [&](const std::string& text) { return metrics.horizontalAdvance(ToQString(text)) <= width; })));
  lblExcel->setToolTip(ToQString(file));
}

void TdlgCustomReportPrefs::resizeEvent(QResizeEvent* event) {
  TModalForm::resizeEvent(event);
  // The shortened path depends on the label's width, so it is worked out again from the full name
  // and can grow back when the window widens.
  RefreshTemplateLabel();
}

std::string TdlgCustomReportPrefs::AskTemplate() {
  QFileDialog dialog(this, "Choose Excel Template");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(SaveDialogFilters(TemplateFileFilter(IsBridgeInstalled())));
  dialog.setDefaultSuffix("xlsx");
  dialog.setOption(QFileDialog::ReadOnly, true);
  // Cancel and an empty selection both come back as "", the value the button's handler ignores.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQString(dialog.selectedFiles().front());
}

}  // namespace rv
