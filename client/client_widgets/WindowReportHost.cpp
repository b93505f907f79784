/*
 * Supplies a report run with its products, rows and fields, and shows its warnings and progress in
 * the main window. The sheet header is copied at construction, while the product tree is read
 * afresh at each call. The form and the address lists come later through setters and are null
 * until then. Override cursors are counted, so those still set are taken back when the host goes
 * away.
 */
#include "client/client_widgets/WindowReportHost.h"

#include <QApplication>
#include <QStatusBar>

#include "client/ClientSession.h"
#include "client/ProductSelection.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "client/client_widgets/WindowOutputReports.h"
#include "core/data/DataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/datawidgets/ProductTree.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/MessageKinds.h"
#include "engine/clientport/ClientPort.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

namespace {

constexpr int kPurposeReport = 6;

}  // namespace

// Without a sheet the header keeps its default values, and MainTable answers from those.
TWindowReportHost::TWindowReportHost(TClientMainWindow& window, const TRVQuoteInfo* sheet, std::string database)
    : window_(window), database_(std::move(database)) {
  if (sheet != nullptr) sheet_ = *sheet;
}

// Qt stacks override cursors, so each one set needs its own restore. Two SetBusy(true) and one
// SetBusy(false) leave busy_ at 1, and one restore follows here, also when an exception ended the
// run.
TWindowReportHost::~TWindowReportHost() {
  while (busy_-- > 0) QApplication::restoreOverrideCursor();
}

// On false, model and dash keep the values the caller gave them.
bool TWindowReportHost::CurrentProduct(std::string& model, std::string& dash) {
  const std::shared_ptr<TRVProduct> product = window_.ProductTree().Model().GetSelectedProduct();
  if (!product) return false;
  model = product->ModelNumber;
  dash = product->DashCode;
  return true;
}

void TWindowReportHost::Warn(const std::string& caption, const std::string& text) {
  TMessageDlgOptions options;
  options.Msg = text;
  options.Caption = caption;
  options.Kind = mkWarning;
  options.Captions = {"OK"};
  options.Results = {mrOk};
  options.Alignment = taCenter;
  CustomMessageDlg(options);
}

// The dialog ticks copies, so the tree's own flags do not change. Keys are appended to chosen
// without clearing it, and a cancel adds none. Accepting with nothing ticked still returns true.
bool TWindowReportHost::SelectProducts(TProductKeys& chosen) {
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  TRVProductList shown;
  for (int i = 0; i < tree.ShownList.Count(); ++i) shown.AddCopy(*tree.ShownList.GetItem(i));
  // The choice starts empty, whatever flags the products had in the tree.
  shown.SetAllChecked(false);
  // Held until the dialog is over, since the dialog gets just the raw pointer.
  const std::shared_ptr<TRVProduct> current = tree.GetSelectedProduct();
  TDlgSelectProducts dialog(&window_);
  dialog.Prepare(shown, kPurposeReport, false, current.get());
  if (dialog.exec() != QDialog::Accepted) return false;
  for (int i = 0; i < shown.Count(); ++i)
    if (shown.GetItem(i)->Checked) chosen.emplace_back(shown.GetItem(i)->ModelNumber, shown.GetItem(i)->DashCode);
  return true;
}

void TWindowReportHost::FetchProducts(TRVProductDataGrid& grid) {
  window_.Session().Port.RetrieveMultipleProducts(window_.ProductTree().Model().IsMasterTree, sheet_.MainTable, grid,
                                                  false);
}

// Without a form the answer is an empty list.
std::vector<std::string> TWindowReportHost::PictureFields() {
  std::vector<std::string> names;
  if (form_ != nullptr) GetPictureFieldNames(*form_, names);
  return names;
}

// Overrides of the active batch apply to master products only; retailer rows stay as fetched.
void TWindowReportHost::ApplyBatchOverrides(TRVProductDataGrid& grid) {
  if (window_.ProductTree().Model().IsMasterTree) ApplyActiveBatchOverrides(grid);
}

void TWindowReportHost::RunQuery(const std::string& database, const std::string& sql, TRVDataGrid& grid) {
  window_.Session().Port.RunQuery(database, sql, grid);
}

// Each row of keys must hold the model number in column 0 and the dash code in column 1.
void TWindowReportHost::GetStandardFields(const TRVDataGrid& keys, TRVDataGrid& result) {
  TRVDataGrid& rows = const_cast<TRVDataGrid&>(keys);  // GetCell reads only
  TRVModelDashList products;
  for (int row = 0; row < rows.RowCount(); ++row) products.Add(rows.GetCell(0, row), rows.GetCell(1, row));
  window_.Session().Port.GetStandardFields(products, result);
}

void TWindowReportHost::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busy_;
  } else if (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

// A negative percent clears the status bar: -1 empties it, while 0 shows the text. The number
// itself is not displayed.
void TWindowReportHost::Progress(const std::string& text, double percent) {
  window_.statusBar()->showMessage(percent < 0 ? QString() : QString::fromStdString(text));
}

}  // namespace rv
