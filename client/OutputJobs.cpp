/*
 * Wraps the PDF, workbook, XML and text exporters as closures of one signature, so that the caller
 * can run them alike. Each run makes a new exporter, executes it and adds the keys of the finished
 * products to written. The PDF and workbook jobs collect keys product by product and pass them on
 * only after the job has succeeded; the XML and text jobs add all rows at the end. Form, sheets
 * and frame are captured by reference and must outlive the closure, while options and attachments
 * are held in it.
 */
#include "client/OutputJobs.h"

#include <filesystem>
#include <stdexcept>

#include "core/data/ProductDataGrid.h"
#include "output/excel/ExcelExporter.h"
#include "output/export/TextFileExport.h"
#include "output/export/XMLOutput.h"
#include "output/pdf/RVPDFJob.h"
#include "output/reports/RVScriptableReports.h"

namespace rv {

TOutputJobRun PdfOutputRun(TRVForm& form, TBulkFrameHost& frame, int options, TOutputAttachments attachments) {
  return [&form, &frame, options, attachments = std::move(attachments)](
             TRVProductDataGrid& products, TRVProductDataGrid* master, const std::string& fileName,
             TProductKeys& written) {
    TRVPDFJob job;
    job.AttachmentReports = attachments.Titles;
    int done = 0;
    const int total = products.RowCount();
    // The job gives no position, so the count comes from done, which the after-product callback
    // raises: during the first of 5 products the frame sees 0 of 5. The frame's abort is noticed
    // only here, when the job next reports progress.
    job.OnProgress = [&](TRVPDFJob&, const std::string& text, bool& cont, int) {
      frame.Progress(done, total, kBulkProgressUpdate, text);
      if (frame.Aborted()) cont = false;
    };
    TProductKeys completed;
    // The attachments are exported into the job's open document before the product is counted, so
    // a product whose attachments raise is not marked completed. The once-per-job list belongs to
    // the job object and therefore starts afresh with each run.
    job.OnAfterProduct = [&](TRVPDFJob& sender, const std::string& model, const std::string& dash) {
      if (!attachments.Titles.empty())
        AppendAttachmentReports(attachments, master, model, dash, sender.AppendedReports,
                                [&sender](TRVScriptableReport& report, const std::string& m, const std::string& d) {
                                  report.ExportToPDF(sender.Document, "", m, d, true);
                                });
      ++done;
      completed.emplace_back(model, dash);
    };
    const std::string message = job.Execute(form, products, fileName, static_cast<std::uint8_t>(options), master);
    // Any text from Execute is a failure. Raising before the loop below leaves written untouched.
    if (!message.empty()) throw std::runtime_error(message);
    // With a single product the option bit has no effect and the chosen file name is used as it
    // is.
    const bool perProduct = (options & pdoFilePerProduct) != 0 && total > 1;
    // A completed product counts only if its file is among those the job wrote. In one file all
    // keys look for the same name, so all count or none does; with a file per product each key
    // looks for its own.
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

namespace {

// The fallback text keeps the exception from being empty when the exporter failed without
// recording an error.
std::string JoinedErrors(const std::vector<std::string>& errors) {
  std::string text;
  for (const std::string& e : errors) text += (text.empty() ? "" : "\n") + e;
  return text.empty() ? "The workbook could not be written." : text;
}

}  // namespace

TOutputJobRun ExcelOutputRun(IExcelOutputSheet& sheet, TBulkFrameHost& frame, TExcelOutputSetup setup) {
  return [&sheet, &frame, setup = std::move(setup)](TRVProductDataGrid& products, TRVProductDataGrid* master,
                                                    const std::string& fileName, TProductKeys& written) {
    TRVExcelExporter job;
    if (!setup.TempFolder.empty()) job.SetTempFolder(setup.TempFolder);
    job.AttachmentReports = setup.Attachments;
    job.OnProgress = [&frame](int position, int max, bool& cancel, const std::string& text) {
      // This exporter brings its own position and maximum, so no counter is kept as in the PDF
      // job.
      frame.Progress(position, max, kBulkProgressUpdate, text);
      if (frame.Aborted()) cancel = true;
    };
    TProductKeys completed;
    job.OnAfterProduct = [&](TRVExcelExporter& sender, const std::string& model, const std::string& dash) {
      if (!setup.Attachments.empty()) AppendExcelAttachmentReports(sender, model, dash, setup.Source);
      completed.emplace_back(model, dash);
    };
    const auto [model, dash] = CurrentOrFirstProduct(products, setup.CurrentModel, setup.CurrentDash);
    const bool saved = job.Execute(sheet, products, model, dash, static_cast<std::uint8_t>(setup.Options), fileName, master);
    // Copied before the throw below, so that the errors arrive after a failed export too. The
    // vector must still exist when the closure runs.
    if (setup.ErrorsOut) *setup.ErrorsOut = job.Errors;
    // There are three outcomes: saved adds the completed products, cancelled ends quietly with
    // nothing added, and anything else raises the collected errors.
    if (!saved && !job.Cancelled) throw std::runtime_error(JoinedErrors(job.Errors));
    if (saved) written.insert(written.end(), completed.begin(), completed.end());
  };
}

namespace {

void AllRows(TRVProductDataGrid& products, TProductKeys& written) {
  for (int row = 0; row < products.RowCount(); ++row)
    written.emplace_back(products.GetModelNumber(row), products.GetDashCode(row));
}

}  // namespace

TOutputJobRun XmlOutputRun(xmloutput::IXMLOutputSheet& sheet, int options) {
  return [&sheet, options](TRVProductDataGrid& products, TRVProductDataGrid* master, const std::string& fileName,
                           TProductKeys& written) {
    xmloutput::TRVXMLExporter job;
    // An empty grid has no row 0 to read, so model and dash stay empty.
    const std::string model = products.RowCount() > 0 ? products.GetModelNumber(0) : std::string();
    const std::string dash = products.RowCount() > 0 ? products.GetDashCode(0) : std::string();
    // Any result other than Written adds no product and raises nothing here.
    if (job.Execute(sheet, products, master, options, fileName, nullptr, model, dash) == xmloutput::TXMLOutputResult::Written)
      AllRows(products, written);
  };
}

TOutputJobRun TextOutputRun(ITextExportSheet& sheet,
                            std::function<void(TRVTextFileExporter2009&, const std::string&, TRVDataGrid&,
                                               const std::string&)> query,
                            bool pictures, std::string tempFolder) {
  return [&sheet, query = std::move(query), pictures, tempFolder = std::move(tempFolder)](
             TRVProductDataGrid& products, TRVProductDataGrid* master, const std::string& fileName,
             TProductKeys& written) {
    TRVTextFileExporter2009 job;
    // Copied, not moved, so the closure keeps its query for another run.
    job.OnRunQuery = query;
    if (!tempFolder.empty()) job.SetTempFolder(tempFolder);
    // Execute answers false whatever happens; a failure raises.
    job.Execute(sheet, products, {}, {}, pictures, fileName, master);
    // As the result of Execute says nothing, getting this far is the sign of success; an exception
    // skips it.
    AllRows(products, written);
  };
}

}  // namespace rv
