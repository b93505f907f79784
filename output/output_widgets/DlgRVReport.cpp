/*
 * Hosts a report's parameter controls between two fixed steps: Prepare builds them and loads the
 * values, StoreValues reads them back. ExecuteReportOptions runs both around the modal dialog, and
 * InstallReportOptionsDialog registers that function with the report library.
 */
#include "output/output_widgets/DlgRVReport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings/TaskParams.h"
#include "output/output_widgets/ParamPage.h"
#include "output/reports/RVReportLibrary.h"

namespace rv {

TdlgRVReport::TdlgRVReport(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Options");
  auto* layout = new QVBoxLayout(this);
  pnlParams = new QWidget(this);
  pnlParams->setObjectName("pnlParams");
  layout->addWidget(pnlParams, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgRVReport::~TdlgRVReport() = default;

void TdlgRVReport::Prepare(const TTaskParamList& params, int width, int height) {
  // Each call starts a new page object on the same panel; the controls must be built before values
  // can be written to them.
  page_ = std::make_unique<TParamPage>(*pnlParams);
  BuildParamControls(params, *page_);
  WriteParamsToControls(params, *page_);
  adjustSize();
  // A width or height of 0 or less keeps what adjustSize worked out from the controls.
  resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
}

void TdlgRVReport::StoreValues(TTaskParamList& params) {
  // Before Prepare there is no page, and params stays as it is.
  if (page_) ReadParamsFromControls(params, *page_, false);
}

int ExecuteReportOptions(TTaskParamList& params, int width, int height) {
  TdlgRVReport dialog;
  dialog.Prepare(params, width, height);
  // Cancel returns before StoreValues, so the caller's values are unchanged.
  if (dialog.exec() != QDialog::Accepted) return 2;
  dialog.StoreValues(params);
  return 1;
}

void InstallReportOptionsDialog() { SetReportOptionsDialog(&ExecuteReportOptions); }

}  // namespace rv
