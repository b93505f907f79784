/*
 * Builds the job runner that prints one batch of products through a TRVPrintJob, and prints the
 * blank sheet directly. While the job runs, its progress callback feeds the frame and carries an
 * abort back, and its item callback adds the attachment reports and notes the finished product.
 */
#include "client/PrintOutput.h"

#include "core/data/ProductDataGrid.h"
#include "output/print/RVPrint.h"
#include "output/reports/RVScriptableReports.h"

namespace rv {

TOutputJobRun PrintOutputRun(TRVForm& form, TBulkFrameHost& frame, TPrintOutputSetup setup) {
  // The runner holds form and frame by reference, so both must outlive it, while setup is copied
  // and may go away. The counters and lists are created anew on each run.
  return [&form, &frame, setup](TRVProductDataGrid& products, TRVProductDataGrid* master, const std::string&,
                                TProductKeys& written) {
    TRVPrintJob job;
    job.JobInfo.Copies = setup.Copies;
    job.JobInfo.AllPages = setup.AllPages;
    job.JobInfo.PageIndex = setup.PageIndex;
    job.AttachmentReports = setup.Attachments.Titles;
    int done = 0;
    const int total = products.RowCount();
    job.OnProgress = [&](TRVPrintJob&, const std::string& text, int, bool& cont) {
      frame.Progress(done, total, kBulkProgressUpdate, text);
      if (frame.Aborted()) cont = false;
    };
    // Products gather here first and reach written only if the job was not cancelled, so a cancel
    // after two of five items reports none.
    TProductKeys completed;
    std::vector<std::string> reportsDone;
    job.OnAfterItem = [&](TRVPrintJob&, const std::string& model, const std::string& dash) {
      // The reports continue the job's document on the shared printer.
      if (!setup.Attachments.Titles.empty())
        AppendAttachmentReports(setup.Attachments, master, model, dash, reportsDone,
                                [](TRVScriptableReport& report, const std::string&, const std::string&) {
                                  report.Print(1, true, false);
                                });
      // Counted after the reports, so the progress shown while they are appended still excludes
      // this product.
      ++done;
      completed.emplace_back(model, dash);
    };
    const auto [model, dash] = CurrentOrFirstProduct(products, setup.CurrentModel, setup.CurrentDash);
    job.PrintProducts(form, products, master, setup.Options, model, dash);
    if (!job.Cancelled()) written.insert(written.end(), completed.begin(), completed.end());
  };
}

void PrintBlankQuoteSheet(TRVForm& form, int copies, bool allPages, int pageIndex) {
  TRVPrintJob job;
  job.JobInfo.Copies = copies;
  job.JobInfo.AllPages = allPages;
  job.JobInfo.PageIndex = pageIndex;
  job.PrintBlankSheet(form, false);
}

}  // namespace rv
