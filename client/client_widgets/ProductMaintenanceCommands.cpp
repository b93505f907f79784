/*
 * Creates, duplicates, deletes and finds products for the main window. The changing commands share
 * one path: ask the user, post pending edits, change the product through the form or the port,
 * then fetch the lists again and rebuild the tree, so that the tree shows what the engine holds.
 * Link notifications are off while a new product is filled in or a bulk deletion runs, and are
 * switched on again on failure as well. Questions and dialogs can be replaced through callbacks;
 * when one is unset, the real dialog opens.
 */
#include "client/client_widgets/ProductMaintenanceCommands.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "client/ClientError.h"
#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/ProductMaintenance.h"
#include "client/ProductTestData.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/ClientProgressDlg.h"
#include "client/client_widgets/DlgCreateProduct.h"
#include "client/client_widgets/DlgFindProduct.h"
#include "client/client_widgets/DlgMultipleErrors.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/base/DebugMode.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/treemodel/ProductTexts.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/QtText.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"

namespace rv {

namespace {

using A = TClientAction;
constexpr int kPurposeDelete = 7;

// The hourglass for a scope.
class TBusy {
public:
  explicit TBusy(TClientMainWindow& window) : window_(window) { window_.SetBusy(true); }
  ~TBusy() { window_.SetBusy(false); }
  // A copy would end the busy state when it is destroyed, while the first object still stands for
  // running work.
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

private:
  TClientMainWindow& window_;
};

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again: "a" to "aa" turns "aba" into "aabaa". The pattern must not be empty, since an
// empty one matches everywhere and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

TMessageDlgOptions Question(const std::string& caption, const std::string& html) {
  TMessageDlgOptions options;
  options.Msg = RichTextForLabel(html);
  options.Caption = caption;
  options.Kind = mkWarning;
  // Captions and results pair up by position, so the two lists must keep the same order. Callers
  // go ahead only on mrYes, which makes closing the question the same as No.
  options.Captions = {"Yes", "No"};
  options.Results = {mrYes, mrNo};
  options.HtmlWidth = 300;
  return options;
}

// The progress window's side of the bulk deletion.
class TWindowDeleteHost : public TDeleteProductsHost {
public:
  TWindowDeleteHost(TdlgClientProgress& progress, TRVClientPort& port, bool master, TRVForm* sheet)
      : progress_(progress), port_(port), master_(master), sheet_(sheet) {}
  // The progress window reports whether to continue, so the answer is inverted here.
  bool Cancelled() override { return !progress_.ContinueFlag(); }
  void ShowDeleting(const std::string& text, int position, int count) override {
    TProgressArgs args;
    args.Title = text;
    args.Position = position;
    args.MaxPosition = count;
    progress_.Progress(args);
  }
  void DeleteProduct(const std::string& modelNumber, const std::string& dashCode) override {
    port_.DeleteProductByKey(master_, modelNumber, dashCode);
  }
  void DeleteFailed() override {
    // After a failed deletion the sheet no longer counts as edited. There may be no sheet at all.
    if (sheet_) sheet_->SetModified(false);
  }

private:
  TdlgClientProgress& progress_;
  TRVClientPort& port_;
  bool master_;
  TRVForm* sheet_;
};

}  // namespace

// The caption and the product text are plain and get escaped, while the warning is inserted as it
// stands and must already be HTML. The font size and the colour name are spelled exactly as
// RichTextForLabel looks for them; changing them here means changing them there.
std::string DeleteProductQuestion(const std::string& sheetCaption, const std::string& productText,
                                  const std::string& warning) {
  return "<P align=\"center\"><FONT size=\"10\">Are you sure you want to delete " + EscapeHtmlText(sheetCaption) +
         " product<BR>" + EscapeHtmlText(productText) + "?<BR><FONT color=\"clred\">" + warning + "</P></FONT>";
}

// Follows the same rules as DeleteProductQuestion: the caption is escaped, the warning is taken as
// HTML. The caption may be empty when no sheet is active.
std::string DeleteSelectedQuestion(const std::string& sheetCaption, const std::string& warning) {
  return "<P align=\"center\"><FONT size=\"10\">Are you sure you want to delete all the<BR>selected " +
         EscapeHtmlText(sheetCaption) + " products?<BR><FONT color=\"clred\">" + warning + "</P></FONT>";
}

// Works on a copy by exact text, so a tag with other spacing, case or attribute order passes
// through unchanged.
std::string RichTextForLabel(const std::string& html) {
  std::string text = html;
  ReplaceAll(text, "color=\"clred\"", "color=\"red\"");
  // A point size: Qt reads a plain size as an HTML size 1-7.
  ReplaceAll(text, "<FONT size=\"10\">", "<FONT style=\"font-size:10pt\">");
  return text;
}

TProductMaintenanceCommands::TProductMaintenanceCommands(TClientMainWindow& window, TSheetProductBinding& products,
                                                         std::function<TRVForm*()> master,
                                                         TWindowProductSelection& selection)
    : window_(window), products_(products), master_(std::move(master)), selection_(selection) {}

TProductMaintenanceCommands::~TProductMaintenanceCommands() = default;

void TProductMaintenanceCommands::LogEvent(const std::string& text) { window_.Session().EventLog.Add(text, lkEvent); }

void TProductMaintenanceCommands::Bind() {
  TClientActionMap& map = window_.Actions();
  map.Bind(A::CreateNewProduct, [this] { CreateNewProduct(); });
  map.Bind(A::DuplicateProduct, [this] { DuplicateProduct(); });
  map.Bind(A::DeleteProduct, [this] { DeleteProduct(); });
  map.Bind(A::DeleteMultipleProducts, [this] { DeleteMultipleProducts(); });
  map.Bind(A::FindProduct, [this] { FindProduct(false); });
  map.Bind(A::FindAssortments, [this] { FindAssortments(); });
  map.Bind(A::DebugFillData, [this] { FillData(); });
  map.Bind(A::TransferData, [this] { TransferData(); });
}

// The lists are fetched before the tree is rebuilt, because the rebuild shows what the fetched
// lists contain. Empty arguments name no product to select.
void TProductMaintenanceCommands::RefreshLists() {
  products_.FetchProductLists(products_.MasterMode());
  window_.ProductTree().Model().UpdateTree("", "");
}

// ---- the model number and dash code ----------------------------------------------

int TProductMaintenanceCommands::RequestProductModelDash(const std::string& caption, std::string& modelNumber,
                                                         std::string& dashCode) {
  // Returns mrCancel, kModelDashConflict after the user has seen the message, or
  // kModelDashGoAhead. The caller opens the dialog again on a conflict and stops on a cancel.
  window_.Session().EventLog.Add("Client Request Product Model Dash", lkProcess);
  // The verb only words the conflict message. It depends on the exact caption passed by
  // CreateOnce; another caption counts as duplicating.
  const std::string verb = caption == "Create New Product" ? "create" : "duplicate";
  // The check runs on a separate list, seeded from the tree's list and its time stamp and then
  // updated through the port. The tree's own list stays untouched, even if the user cancels.
  TRVProductList master;
  master.AssignChangedSince(window_.ProductTree().Model().MasterList, 0);
  master.SetTimeStamp(window_.ProductTree().Model().MasterList.TimeStamp());
  window_.Session().Port.RetrieveProductList(true, master);
  bool accepted = false;
  if (AskModelDash) {
    accepted = AskModelDash(caption, modelNumber, dashCode);
  } else {
    TDlgCreateProduct dialog(&window_);
    dialog.setWindowTitle(ToQString(caption));
    dialog.EditModelNum()->setText(ToQString(modelNumber));
    dialog.EditDashcode()->setText(ToQString(dashCode));
    accepted = dialog.exec() == QDialog::Accepted;
    // The texts are read back after a cancel as well; callers drop them, because mrCancel is
    // returned first.
    modelNumber = FromQString(dialog.EditModelNum()->text());
    dashCode = FromQString(dialog.EditDashcode()->text());
  }
  if (!accepted) return mrCancel;
  const TClientMessage conflict = ModelDashConflict(master, verb, modelNumber, dashCode);
  // An empty caption means that no conflict was found.
  if (conflict.Caption.empty()) return kModelDashGoAhead;
  AskClientMessage(window_.Prompts(), conflict);
  return kModelDashConflict;
}

void TProductMaintenanceCommands::CreateNewProduct() {
  LogEvent("Create New Product");
  // Each round starts with empty fields, since the strings are local to CreateOnce. The loop ends
  // on a cancel, a missing master sheet or a finished attempt, and an exception leaves it too.
  while (!CreateOnce()) {
  }
}

// False when the dialog is to open again.
bool TProductMaintenanceCommands::CreateOnce() {
  std::string model, dash;
  const int answer = RequestProductModelDash("Create New Product", model, dash);
  if (answer == kModelDashConflict) return false;
  if (answer != kModelDashGoAhead) return true;
  TRVForm* master = master_();
  if (!master) return true;
  // Starts after the question is answered, so the hourglass does not cover the dialog.
  TBusy busy(window_);
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  // A product on screen may have unsaved edits, which must be posted before the form is reused for
  // the new one. Without such a product there is nothing to post, but the form may be disabled and
  // has to be switched on.
  if (master->Enabled() && tree.GetSelectedProduct()) {
    products_.PostEdits();
  } else {
    master->SetEnabled(true);
    if (TRVFormView* view = window_.SheetView()) view->SetEnabled(true);
  }
  // Filling the form changes many links at once; their notifications stay off until it is done.
  // Both the normal and the failing path below must switch them on again.
  master->GetLinks().DisableNotify();
  bool created = false;
  try {
    // The client asks the stored rates quietly (the sheet's rate request).
    created = master->InitNewProduct(model, dash, nullptr, true);
  } catch (...) {
    master->GetLinks().EnableNotify();
    throw;
  }
  master->GetLinks().EnableNotify();
  if (created) {
    // The order matters: the form is marked as edited, then posted, and only then is the master
    // list fetched, so that the list can contain the new product when the tree is asked to select
    // it.
    master->SetModified(true);
    if (TRVFormView* view = window_.SheetView()) view->RefreshControls();
    products_.PostEdits(true);
    products_.ShowFormStatus(master);
    window_.Session().Port.RetrieveProductList(true, tree.MasterList);
    tree.UpdateTree(model, dash);
  } else {
    // Nothing was created, so the selection is cleared instead of pointing at the earlier product.
    tree.SelectProduct("", "", false);
  }
  // The new product is loaded as the engine stored it, which also enables
  // the commands of a product on screen.
  tree.DoSelectProduct(created);
  return true;
}

void TProductMaintenanceCommands::DuplicateProduct() {
  LogEvent("Duplicate Product");
  while (!DuplicateOnce()) {
  }
}

// The selected product's number and dash code are offered as a starting point, or empty texts
// without a selection. After a conflict they are offered again, not the rejected entry.
bool TProductMaintenanceCommands::DuplicateOnce() {
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  const std::shared_ptr<TRVProduct> selected = tree.GetSelectedProduct();
  std::string model = selected ? selected->ModelNumber : "";
  std::string dash = selected ? selected->DashCode : "";
  const int answer = RequestProductModelDash("Duplicate Product", model, dash);
  if (answer == kModelDashConflict) return false;
  TRVForm* master = master_();
  if (answer != kModelDashGoAhead || !master) return true;
  TBusy busy(window_);
  try {
    // Pending edits belong to the product on screen, so they are posted before the copy is made
    // under the new key.
    products_.PostEdits();
    DuplicateMasterProduct(*master, window_.Session().Port, model, dash);
  } catch (...) {
    // Whatever the failed attempt left in the form must not be posted later as an edit.
    master->SetModified(false);
    throw;
  }
  window_.Session().Port.RetrieveProductList(true, tree.MasterList);
  tree.UpdateTree(model, dash);
  tree.DoSelectProduct(true);
  return true;
}

// ---- deleting ------------------------------------------------------------------------

void TProductMaintenanceCommands::DeleteProduct() {
  LogEvent("Delete Product");
  TRVForm* sheet = products_.ActiveSheet();
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  // Needs an active, enabled sheet and a selected product; otherwise the command ends without a
  // question.
  if (!sheet || !sheet->Enabled() || !tree.GetSelectedProduct()) return;
  const bool master = products_.MasterMode();
  const std::string html = DeleteProductQuestion(sheet->QuoteInfo().GetCaption(), tree.GetSelectedText(),
                                                 DeleteWarningHtml(master, RVVersionInfo().AppType, false));
  const TMessageDlgOptions question = Question("Delete Product", html);
  if ((AskHtml ? AskHtml(question) : CustomHTMLMessageDlg(question)) != mrYes) return;
  TBusy busy(window_);
  if (TRVFormView* view = window_.SheetView()) view->setFocus();
  // Edits are posted first, then the product is deleted by the key that the form shows. The
  // modified flag is cleared afterwards, so that a later post does not send the deleted product
  // again. Only then are the selection emptied and the lists fetched.
  products_.PostEdits();
  window_.Session().Port.DeleteProductByKey(tree.IsMasterTree, sheet->GetModelNumber(), sheet->GetDashCode());
  sheet->SetModified(false);
  tree.SelectProduct("", "", false);
  tree.DoSelectProduct(false);
  RefreshLists();
}

void TProductMaintenanceCommands::DeleteMultipleProducts() {
  LogEvent("Delete Multiple Products");
  const bool master = products_.MasterMode();
  const std::string warning = DeleteWarningHtml(master, RVVersionInfo().AppType, true);
  TRVProductList list;
  // The selection fills the list and returns false when the user backs out.
  if (!selection_.Run(kPurposeDelete, list)) return;
  // The list also holds products that were not checked, so the checked ones are counted. With none
  // there is no question to ask.
  int checked = 0;
  for (int i = 0; i < list.Count(); ++i) checked += list.GetItem(i)->Checked ? 1 : 0;
  if (checked == 0) return;
  TRVForm* sheet = products_.ActiveSheet();
  const std::string caption = sheet ? sheet->QuoteInfo().GetCaption() : "";
  const TMessageDlgOptions question = Question("Delete Selected Products", DeleteSelectedQuestion(caption, warning));
  if ((AskHtml ? AskHtml(question) : CustomHTMLMessageDlg(question)) != mrYes) return;
  products_.PostEdits();
  TdlgClientProgress& progress = window_.ProgressWindow();
  progress.SetMode(0);
  progress.setWindowTitle("Deleting Products...");
  progress.show();
  // The start report opens the progress run and the matching end report below closes it. After an
  // exception the window is just hidden.
  TProgressArgs start;
  start.State = psStart;
  start.Title = "Delete Multiple Products";
  progress.Progress(start);
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  // The shared pointer is held for the whole command, because the deletion receives the bare
  // pointer and the tree may let go of its product.
  const std::shared_ptr<TRVProduct> selected = tree.GetSelectedProduct();
  if (sheet) sheet->GetLinks().DisableNotify();
  TWindowDeleteHost host(progress, window_.Session().Port, tree.IsMasterTree, sheet);
  TDeleteSummary summary;
  try {
    // Runs through the checked products with the host as its link to the window: it asks the host
    // about cancelling, reports progress, deletes by key and tells of failures. The selected
    // product is passed so that the summary can say whether it was among the deleted ones.
    summary = DeleteCheckedProducts(list, !master, selected.get(), host);
  } catch (...) {
    if (sheet) sheet->GetLinks().EnableNotify();
    progress.hide();
    throw;
  }
  if (sheet) {
    sheet->GetLinks().EnableNotify();
    // Cleared after the run, so that the sheet does not count as edited when the tree loads or
    // empties it below.
    sheet->SetModified(false);
  }
  TProgressArgs end;
  end.State = psEnd;
  progress.Progress(end);
  progress.hide();
  const TClientMessage message = DeleteSummaryMessage(summary, list.Count());
  // A message with a caption covers the outcome by itself. An empty caption leads to the error
  // list, shown by the callback or by the dialog.
  if (!message.Caption.empty()) {
    AskClientMessage(window_.Prompts(), message);
  } else if (ShowErrors) {
    ShowErrors("Error Deleting Products", "Errors prevented the following products from being deleted:",
               summary.ErrorProducts, summary.ErrorMessages);
  } else {
    TDlgMultipleErrors dialog(&window_);
    dialog.setWindowTitle("Error Deleting Products");
    dialog.LblInstructions()->setText("Errors prevented the following products from being deleted:");
    for (const std::string& text : summary.ErrorProducts) dialog.ListBoxErrors()->addItem(ToQString(text));
    // The messages go in beside the product names added above, both taken from the same summary.
    dialog.Details = summary.ErrorMessages;
    dialog.exec();
  }
  // If the product on screen was deleted, the selection is emptied; otherwise the product is
  // selected again. The lists are fetched last in either case.
  if (summary.SelectedDeleted) tree.SelectProduct("", "", false);
  else tree.DoSelectProduct(true);
  tree.DoSelectProduct(false);
  RefreshLists();
}

// ---- finding -----------------------------------------------------------------------------

void TProductMaintenanceCommands::ShowFound(const std::vector<TRVProduct>& found, bool withDatabase) {
  // The side bar gets a pointer to a local copy of the shown products, valid only during the call.
  // It gets null when the results come without the database.
  TFrmFindResults& bar = window_.SideBar();
  std::vector<TRVProduct> database;
  if (withDatabase)
    for (const auto& product : window_.ProductTree().Model().ShownList.Snapshot()) database.push_back(*product);
  bar.ShowFoundProducts(found, withDatabase ? &database : nullptr);
}

void TProductMaintenanceCommands::FindProduct(bool refine) {
  LogEvent("Find Product");
  RefreshLists();
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  // One dialog object is created on first use and kept, which lets a refining search build on the
  // one before. The list it searches is handed over anew each time, after the refresh above.
  if (!find_) find_ = std::make_unique<TDlgFindProduct>(&window_);
  find_->Prepare(tree.ShownList, !refine, Now());
  const bool found = RunFind ? RunFind(*find_) : find_->exec() == QDialog::Accepted;
  if (!found || find_->FoundProducts().empty()) return;
  const std::vector<TRVProduct>& products = find_->FoundProducts();
  // A single match is not listed: the side bar's earlier results are cleared and the product is
  // selected in the tree. Two or more go to the side bar.
  if (products.size() == 1) {
    window_.SideBar().SetFindResults({});
    tree.SelectProduct(products.front().ModelNumber, products.front().DashCode, true);
    tree.DoSelectProduct(false);
    return;
  }
  ShowFound(products, true);
}

// Collects the style numbers shown on the master sheet for the selected product and looks for
// matching products in the master list.
void TProductMaintenanceCommands::FindAssortments() {
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  const std::shared_ptr<TRVProduct> selected = tree.GetSelectedProduct();
  TRVForm* master = master_();
  if (!selected || !master) return;
  std::vector<std::string> styles;
  const TRVControlLinkList& links = master->GetLinks();
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList& list = *links.GetLinkList(i);
    // The first link of each list is examined, so an empty list has to be skipped before it is
    // read.
    if (list.Count() == 0) continue;
    const TRVLink& link = *list.GetLink(0);
    if (SameText(link.DataTable(), "Master_Assortments") && SameText(link.DataName(), "Asst_StyleNum"))
      styles.push_back(link.GetDataString());
  }
  const std::vector<TRVProduct> found = AssortmentProducts(*selected, styles, tree.MasterList);
  // One product alone is no assortment: one hit brings the message, two open the results.
  if (found.size() < 2) {
    AskClientMessage(window_.Prompts(), NoAssortmentMatchesMessage());
    return;
  }
  ShowFound(found, false);
}

void TProductMaintenanceCommands::FillData() {
  TRVForm* sheet = products_.ActiveSheet();
  // Works only in debug mode, since it overwrites the active sheet with random test data.
  if (!RVDebugMode() || !sheet) return;
  std::mt19937 random(std::random_device{}());
  FillTestData(*sheet, random, Now());
  if (TRVFormView* view = window_.SheetView()) view->RefreshControls();
}

// Runs only on the sheet IMP_003. It takes the field name of the first link in each list, fetches
// those columns from IMP_001 into a grid and lets a script work on that grid.
void TProductMaintenanceCommands::TransferData() {
  TRVForm* sheet = products_.ActiveSheet();
  if (!sheet || !SameText(sheet->QuoteInfo().FileName, "IMP_003")) return;
  std::vector<std::string> fields;
  const TRVControlLinkList& links = sheet->GetLinks();
  for (int i = 0; i < links.Count(); ++i)
    if (links.GetLinkList(i)->Count() > 0) fields.push_back(links.GetLinkList(i)->GetLink(0)->DataName());
  // Checked before anything is fetched: the names become script text.
  const std::string script = TransferDataScript(fields);
  // The grid is declared before the calculator, which keeps its address; it therefore outlives the
  // calculator and is still there while the script runs.
  TRVProductDataGrid source;
  for (const std::string& field : fields) source.AddColumn("IMP_001", field, dtString);
  window_.Session().Port.RetrieveMultipleProducts(false, "IMP_001", source, false);
  TraceWrite("Got IMP_001: " + std::to_string(source.RowCount()) + " rows");
  // A separate calculator on the sheet's own host, so the script reaches the sheet without
  // replacing what the sheet's calculator has compiled.
  TRVInternalCalculator calculator(&sheet->Calculator().Host());
  calculator.SetSourceGrid(&source);
  calculator.Compile(script);
  calculator.Execute();
}

}  // namespace rv
