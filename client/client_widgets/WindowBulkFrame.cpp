/*
 * Gives a bulk command its access to the main window: progress, the active sheet, the tree's
 * tables and the error dialogs. Products come in through FetchProducts, pass through the sheet on
 * screen one row at a time by LoadProduct and StoreProduct, and go back in one grid through
 * SaveProducts. Fetch and save both ask the product tree whether the master tables are meant, so
 * the tree must not change sides during a command.
 */
#include "client/client_widgets/WindowBulkFrame.h"

#include <QLabel>
#include <QListWidget>

#include "client/ClientError.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgMultipleErrors.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/codes/RequestCodes.h"
#include "core/datawidgets/ProductTree.h"
#include "core/widgets/QtText.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

bool ChooseForBulk(TWindowProductSelection& selection, int purpose, std::vector<TRVProduct>& chosen) {
  TRVProductList list;
  // A cancelled selection leaves the caller's vector as it was; it is emptied once there is a new
  // choice to put in it.
  if (!selection.Run(purpose, list)) return false;
  chosen.clear();
  // Copies the products themselves, so the choice outlives the list and later changes to the
  // tree's products don't reach it.
  for (const auto& product : list.Snapshot()) chosen.push_back(*product);
  return true;
}

TWindowBulkFrame::TWindowBulkFrame(TClientMainWindow& window, TSheetProductBinding& products)
    : window_(window), products_(products) {}

// For the steps that can't go on without a sheet: the exception ends the step, so callers use the
// reference without a check.
TRVForm& TWindowBulkFrame::Sheet() {
  TRVForm* sheet = products_.ActiveSheet();
  if (!sheet) throw ERVClientError(0, "No sheet is open for the command.");
  return *sheet;
}

bool TWindowBulkFrame::TreeIsMaster() const { return window_.ProductTree().Model().IsMasterTree; }

void TWindowBulkFrame::LogEvent(const std::string& line) { window_.Session().EventLog.Add(line, lkEvent); }

void TWindowBulkFrame::SetBusyCursor(bool busy) {
  // Passes on changes alone, so repeated calls with the same value reach the window once and one
  // false ends the busy state.
  if (busy == busy_) return;
  busy_ = busy;
  window_.SetBusy(busy);
}

void TWindowBulkFrame::BeginProgress(const std::string& caption) {
  TdlgClientProgress& progress = window_.ProgressWindow();
  // The window's previous progress callback is kept for EndProgress. Calls must come in pairs: a
  // second begin would save the dialog's callback in place of the real one.
  restored_ = window_.Progress;
  progress.SetMode(0);
  progress.setWindowTitle(ToQString(caption));
  window_.Progress = progress.ProgressProc();
  progress.show();
}

void TWindowBulkFrame::Progress(int position, int max, int state, const std::string& text) {
  if (window_.Progress)
    window_.Progress({.Position = position, .MaxPosition = max, .State = static_cast<std::uint8_t>(state),
                      .Title = text});
}

bool TWindowBulkFrame::Aborted() { return !window_.ProgressWindow().ContinueFlag(); }

void TWindowBulkFrame::EndProgress() {
  window_.ProgressWindow().hide();
  window_.Progress = restored_;
}

void TWindowBulkFrame::PostCurrentProduct() { products_.PostEdits(false); }

// Works on the sheet active at the time of the call, so the sheet must be the same when
// notification is turned on again.
void TWindowBulkFrame::SetLinkNotify(bool on) {
  TRVControlLinkList& links = Sheet().GetLinks();
  if (on) links.EnableNotify();
  else links.DisableNotify();
}

int TWindowBulkFrame::FetchProducts(TRVProductDataGrid& grid) {
  TRVForm& sheet = Sheet();
  return window_.Session().Port.RetrieveMultipleProducts(TreeIsMaster(), sheet.QuoteInfo().MainTable, grid,
                                                         sheet.NeedPotentialAssortments());
}

void TWindowBulkFrame::LoadProduct(TRVProductDataGrid& grid, int row) {
  Sheet().SetQuoteData(grid, nullptr, nullptr, row);
}

// Reads the sheet back into the output grid, so it depends on LoadProduct having filled the sheet
// with the wanted row.
void TWindowBulkFrame::StoreProduct(TRVProductDataGrid& output) { FormToProductGrid(output, Sheet(), {.Mode = 1}); }

void TWindowBulkFrame::ClearModified() {
  // Does without Sheet() so that a missing sheet is passed over, not thrown.
  if (TRVForm* sheet = products_.ActiveSheet()) sheet->SetModified(false);
}

void TWindowBulkFrame::SaveProducts(TRVProductDataGrid& output) {
  const int result = window_.Session().Port.SetProducts(TreeIsMaster(), output, 0, 0);
  // A refused save is thrown, while FetchProducts hands its code back for the caller to judge.
  if (result != RESULT_OK) throw ERVClientError(0, "The server answered " + std::to_string(result) + ".");
}

void TWindowBulkFrame::ReloadCurrentProduct() { window_.ProductTree().Model().DoSelectProduct(true); }

void TWindowBulkFrame::ShowError(const std::string& caption, const std::string& text) {
  AskClientMessage(window_.Prompts(), {0, caption, text, {"OK"}});
}

void TWindowBulkFrame::ShowErrors(const std::string& caption, const std::string& instructions,
                                  const std::vector<std::string>& labels, const std::vector<std::string>& messages) {
  // A set handler replaces the modal dialog entirely, so nothing waits for a user.
  if (OnShowErrors) return OnShowErrors(caption, instructions, labels, messages);
  TDlgMultipleErrors dialog(&window_);
  dialog.setWindowTitle(ToQString(caption));
  dialog.LblInstructions()->setText(ToQString(instructions));
  for (const std::string& label : labels) dialog.ListBoxErrors()->addItem(ToQString(label));
  dialog.Details = messages;
  dialog.exec();
}

}  // namespace rv
