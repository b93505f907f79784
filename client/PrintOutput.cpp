#include "client/PrintOutput.h"

#include "core/data/ProductDataGrid.h"
#include "output/print/RVPrint.h"

namespace rv {

TOutputJobRun PrintOutputRun(TRVForm& form, TBulkFrameHost& frame, TPrintOutputSetup setup) {
  return [&form, &frame, setup](TRVProductDataGrid& products, TRVProductDataGrid* master, const std::string&,
                                TProductKeys& written) {
    TRVPrintJob job;
    job.JobInfo.Copies = setup.Copies;
    job.JobInfo.AllPages = setup.AllPages;
    job.JobInfo.PageIndex = setup.PageIndex;
    int done = 0;
    const int total = products.RowCount();
    job.OnProgress = [&](TRVPrintJob&, const std::string& text, int, bool& cont) {
      frame.Progress(done, total, kBulkProgressUpdate, text);
      if (frame.Aborted()) cont = false;
    };
    TProductKeys completed;
    job.OnAfterItem = [&](TRVPrintJob&, const std::string& model, const std::string& dash) {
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
