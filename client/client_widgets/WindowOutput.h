// TWindowOutput: the main window's Print Products, Print Blank Quote Sheet,
// Printer Setup and Export Products.  The questions are OutputCommands',
// the dialogs collect the options and the file, the product selection
// chooses the products, and the output frame of ProductOutput.h runs the
// chosen worker over them on the active sheet.  This is the window's side:
// it answers the frame and the workers from the product tree, the sheets
// and the session's port; the selection set-up is TWindowProductSelection's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/OutputCommands.h"
#include "client/OutputJobs.h"
#include "client/ProductOutput.h"
#include "client/client_widgets/WindowProductSelection.h"

namespace rv {

class TClientMainWindow;
class TDlgExportProducts;
class TDlgPrintProducts;
class TDlgSelectProducts;
class TRVAddressList;
class TRVForm;
class TRVReportList;
class TRVUserDef;
class TSheetProductBinding;

// What the window's session lends the output commands.
struct TWindowOutputSources {
  std::function<TRVForm*()> MasterSheet;
  std::function<TRVReportList*()> Reports;  // nullptr until the list is read
  TRVAddressList* Companies = nullptr;
  TRVAddressList* Contacts = nullptr;
  // The database dialog's "Output Database to XML" for the current database.
  std::function<void()> ExportDatabaseToXML;
};

class TWindowOutput : public TBulkFrameHost, public TProductOutputHost {
public:
  TWindowOutput(TClientMainWindow& window, TRVUserDef& user, TSheetProductBinding& products,
                TWindowOutputSources sources);
  ~TWindowOutput() override;
  TWindowOutput(const TWindowOutput&) = delete;
  TWindowOutput& operator=(const TWindowOutput&) = delete;

  // The four commands; fromExport / fromPrint: handed over by the other.
  void PrintProducts(bool fromExport = false);
  void ExportProducts(bool fromPrint = false);
  void PrintBlankQuoteSheet();
  void PrinterSetup();
  // The side bar's review of the chosen products: "Continue Output" runs
  // the output of kind over the review list with the options last chosen,
  // "Reselect Products" chooses the products anew (the review list
  // pre-checked) and continues when nothing needs review.
  void ContinueOutput(int kind);
  void ReselectProducts(int kind);

  // Replaced by tests: each dialog's run, true for OK (exec by default),
  // and the "Output Multiple Files" notice.
  std::function<bool(TDlgPrintProducts&)> RunPrintDialog;
  std::function<bool(TDlgExportProducts&)> RunExportDialog;
  std::function<bool(TDlgSelectProducts&)> RunSelectDialog;
  std::function<bool(const std::string& folderName)> AskMultipleFiles;
  // What the last worker did.
  const TProductOutputOutcome& LastOutcome() const { return lastOutcome_; }

  // TBulkFrameHost
  void LogEvent(const std::string& line) override;
  void SetBusyCursor(bool busy) override;
  void BeginProgress(const std::string& caption) override;
  void Progress(int position, int max, int state, const std::string& text) override;
  bool Aborted() override;
  void EndProgress() override;
  void PostCurrentProduct() override;
  void SetLinkNotify(bool on) override;
  int FetchProducts(TRVProductDataGrid& grid) override;
  void LoadProduct(TRVProductDataGrid&, int) override {}
  void StoreProduct(TRVProductDataGrid&) override {}
  void ClearModified() override {}
  void SaveProducts(TRVProductDataGrid& output) override;
  void ReloadCurrentProduct() override;
  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowErrors(const std::string& caption, const std::string& instructions, const std::vector<std::string>& labels,
                  const std::vector<std::string>& messages) override;

  // TProductOutputHost
  std::string MainTable() override;
  std::string UserName() override;
  std::vector<std::string> PictureFields() override;
  void FetchMasterProducts(TRVProductDataGrid& grid) override;
  bool ConfirmMultipleFiles(const std::string& folderName) override;
  TDateTime Now() override;

private:
  int Ask(const TClientMessage& message);
  TOutputSheet OutputSheetOf(TRVForm& sheet);
  // The product selection for an output purpose; false when cancelled or
  // nothing was chosen.
  // The chosen products are the side bar's review list; while it shows
  // products needing review the output waits for the side bar.
  bool ChooseProducts(int purpose, bool forBuyer, TProductKeys& chosen);
  void ShowPendingReview();
  void RunPrint(TRVForm& sheet, TDlgPrintProducts& dialog, const TProductKeys& chosen);
  void ShowPrintDialog(TRVForm& sheet, const TPrintDecision& decision);
  void ShowExportDialog(TRVForm& sheet, const TExportDecision& decision);
  void RunExport(TRVForm& sheet, TDlgExportProducts& dialog, const TProductKeys& chosen);
  void RunWorker(const TProductOutputJob& job, const TProductKeys& products, const TOutputJobRun& run);
  std::vector<std::string> AttachmentTitles();
  // The attachment reports of a job over sheet.
  TOutputAttachments Attachments(TRVForm& sheet, std::vector<std::string> titles);
  TExcelOutputSetup ExcelSetup(TRVForm& sheet, const TDlgExportProducts& dialog, int productCount);
  void ShowWorkbookErrors(const std::vector<std::string>& errors, const std::string& tempFolder);
  std::string SheetFilePath(TRVForm& sheet);

  TClientMainWindow& window_;
  TRVUserDef& user_;
  TSheetProductBinding& products_;
  TWindowOutputSources sources_;
  TWindowProductSelection selection_;
  TProductOutputOutcome lastOutcome_;
  // The options of the output under review, kept until the next one.
  std::unique_ptr<TDlgPrintProducts> printDialog_;
  std::unique_ptr<TDlgExportProducts> exportDialog_;
  std::vector<std::string> attachments_;  // of the job that runs
  bool aborted_ = false;
};

}  // namespace rv
