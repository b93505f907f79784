#include "client/OutputJobs.h"

#include <filesystem>
#include <stdexcept>

#include "core/data/ProductDataGrid.h"
#include "output/pdf/RVPDFJob.h"

namespace rv {

TOutputJobRun PdfOutputRun(TRVForm& form, TBulkFrameHost& frame, int options) {
  return [&form, &frame, options](TRVProductDataGrid& products, TRVProductDataGrid* master,
                                  const std::string& fileName, TProductKeys& written) {
    TRVPDFJob job;
    int done = 0;
    const int total = products.RowCount();
    job.OnProgress = [&](TRVPDFJob&, const std::string& text, bool& cont, int) {
      frame.Progress(done, total, kBulkProgressUpdate, text);
      if (frame.Aborted()) cont = false;
    };
    TProductKeys completed;
    job.OnAfterProduct = [&](TRVPDFJob&, const std::string& model, const std::string& dash) {
      ++done;
      completed.emplace_back(model, dash);
    };
    const std::string message = job.Execute(form, products, fileName, static_cast<std::uint8_t>(options), master);
    if (!message.empty()) throw std::runtime_error(message);
    const bool perProduct = (options & pdoFilePerProduct) != 0 && total > 1;
    for (const auto& key : completed) {
      const std::string file = perProduct ? PerProductPDFName(fileName, key.first, key.second) : fileName;
      for (const std::string& w : job.FilesWritten())
        if (std::filesystem::path(w) == std::filesystem::path(file)) {
          written.push_back(key);
          break;
        }
    }
  };
}

}  // namespace rv
