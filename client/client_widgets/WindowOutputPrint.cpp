/*
 * Runs the window's print commands. A product print goes from the decision about the sheet to the
 * options dialog, on to the product selection and finally to a worker job built from the dialog's
 * answers. Its dialog stays in printDialog_, because the selection may stop for a review and
 * ContinueOutput then calls RunPrint with the same options. The blank print needs neither
 * selection nor worker: it uses a dialog of its own and prints directly.
 */
#include "client/client_widgets/WindowOutput.h"

#include <QCheckBox>
#include <QStatusBar>

#include "client/PrintOutput.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgPrintProducts.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "output/output_widgets/PrinterDevice.h"
#include "output/print/RVPrint.h"
#include "output/print/SharedPrinter.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"

namespace rv {

namespace {

// Has to equal the constant of the same name in WindowOutputReview.cpp, where ContinueOutput
// compares kind with it to choose printing over export.
constexpr int kPurposePrint = 0;

// The sheet's pages with their paper names, the first page's first.
std::vector<std::string> PaperSizes(TRVForm& sheet) {
  std::vector<std::string> names;
  for (int i = 0; i < sheet.PageCount(); ++i) {
    const TRVPage& page = sheet.GetPage(i);
    names.push_back(GetPaperSizeName(page.WidthInches(), page.HeightInches()));
  }
  return names;
}

}  // namespace

void TWindowOutput::PrintProducts(bool fromExport) {
  LogEvent("Print Products");
  if (!IsPrinterAvailable()) {
    Ask(NoDefaultPrinterMessage());
    return;
  }
  TRVForm* sheet = products_.ActiveSheet();
  if (sheet == nullptr) return;
  if (!sheet->Enabled()) return PrintBlankQuoteSheet();  // no product shows
  const TPrintDecision decision = DecidePrint(OutputSheetOf(*sheet), fromExport, [this](const TClientMessage& m) {
    return Ask(m);
  });
  if (decision.Next == TOutputNext::RunExport) return ExportProducts(true);
  if (decision.Next != TOutputNext::ShowDialog) return;
  ShowPrintDialog(*sheet, decision);
}

void TWindowOutput::ShowPrintDialog(TRVForm& sheet, const TPrintDecision& decision) {
  // The review list still showing belongs to the previous output. It goes before printDialog_ is
  // replaced, or ContinueOutput would print the old list with the new dialog's options.
  if (selection_.ReviewShowing()) selection_.CancelReview();
  printDialog_ = std::make_unique<TDlgPrintProducts>(&window_);
  TDlgPrintProducts& dialog = *printDialog_;
  dialog.Prompts = &window_.Prompts();
  dialog.PrinterSetup = [this] { PrinterSetup(); };
  dialog.ChkStatusQuoted->setEnabled(decision.QuotedAllowed);
  const bool pictures = PictureFields().size() > 0;
  dialog.ChkPictures->setEnabled(pictures);
  dialog.ChkPictures->setChecked(pictures);
  dialog.ChkRevisedDate->setEnabled(true);
  dialog.ChkGroupMultiline->setEnabled(sheet.HasMultiLinePages());
  const TRVProduct current = selection_.SelectedProduct();
  if (sheet.HasMultiLinePages()) dialog.CurrentProduct = current.ModelNumber + " " + current.ProductName;
  attachments_ = AttachmentTitles();
  dialog.SetAttachments(attachments_);
  dialog.setWindowTitle("Print");
  dialog.PaperSizes = PaperSizes(sheet);
  if (!(RunPrintDialog ? RunPrintDialog(dialog) : dialog.exec() == QDialog::Accepted)) return;
  TProductKeys chosen;
  // False can also mean that the products wait in the side bar for review. The dialog then stays
  // in printDialog_ for ContinueOutput.
  if (!ChooseProducts(kPurposePrint, decision.ForBuyer, chosen)) return;
  RunPrint(sheet, dialog, chosen);
}

void TWindowOutput::RunPrint(TRVForm& sheet, TDlgPrintProducts& dialog, const TProductKeys& chosen) {
  TProductOutputJob job;
  job.Kind = TOutputKind::Print;
  job.SetQuoted = dialog.QuotedChecked();
  const int options = PrintJobOptions(dialog.Boxes(), static_cast<int>(chosen.size()));
  // Read back from the option bits rather than from the check box, so that the job and the print
  // setup agree about pictures.
  job.Pictures = (options & rpoPictures) != 0;
  TPrintOutputSetup setup;
  setup.Options = options;
  setup.Copies = dialog.Copies();
  setup.AllPages = dialog.AllPages();
  setup.CurrentModel = sheet.Enabled() ? sheet.GetModelNumber() : std::string();
  setup.CurrentDash = sheet.Enabled() ? sheet.GetDashCode() : std::string();
  job.Attachments = dialog.CheckedAttachments();
  setup.Attachments = Attachments(sheet, job.Attachments);
  RunWorker(job, chosen, PrintOutputRun(sheet, *this, setup));
}

void TWindowOutput::PrintBlankQuoteSheet() {
  LogEvent("Print Blank Quote Sheet");
  TRVForm* sheet = products_.ActiveSheet();
  if (sheet == nullptr) return;
  if (!IsPrinterAvailable()) {
    Ask(NoDefaultPrinterMessage());
    return;
  }
  TDlgPrintProducts dialog(&window_);
  dialog.Prompts = &window_.Prompts();
  dialog.PrinterSetup = [this] { PrinterSetup(); };
  for (QCheckBox* box : {dialog.ChkStatusQuoted, dialog.ChkGroupMultiline, dialog.ChkPictures, dialog.ChkRevisedDate})
    box->setEnabled(false);
  dialog.SetAttachments({});
  dialog.setWindowTitle("Print Blank Quote Sheet");
  dialog.PaperSizes = PaperSizes(*sheet);
  if (!(RunPrintDialog ? RunPrintDialog(dialog) : dialog.exec() == QDialog::Accepted)) return;
  SetBusyCursor(true);
  window_.statusBar()->showMessage("Printing Blank Sheet...");
  try {
    // The rv:: is needed: inside the class the plain name finds the member without parameters,
    // which hides the free function.
    rv::PrintBlankQuoteSheet(*sheet, dialog.Copies(), dialog.AllPages(), 0);
  } catch (const std::exception& e) {
    // Cursor and status text are reset before the error box opens, so that it does not come up
    // under the wait cursor.
    SetBusyCursor(false);
    window_.statusBar()->clearMessage();
    ShowError("Print Error", e.what());
    return;
  }
  SetBusyCursor(false);
  window_.statusBar()->clearMessage();
}

void TWindowOutput::PrinterSetup() {
  LogEvent("Printer Setup");
  try {
    ShowPrinterSetup(Printer(), &window_);
  } catch (const EPrintDeviceError&) {
    Ask(NoDefaultPrinterMessage());
  }
}

}  // namespace rv
