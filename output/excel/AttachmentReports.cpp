// Attachment reports after each product of the Excel output; see
// AttachmentReports.h.
#include "output/excel/AttachmentReports.h"

#include <algorithm>
#include <exception>

#include "core/data/ProductDataGrid.h"
#include "output/excel/ExcelExporter.h"
#include "output/excel/ReportWorkbook.h"
#include "output/reports/RVReports.h"
#include "platform/excel/Workbook.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Compares titles without regard to case, so a report asked for again in different capitals still
// counts as done.
bool AlreadyAppended(const TRVExcelExporter& job, const std::string& title) {
  return std::any_of(job.AppendedReports.begin(), job.AppendedReports.end(),
                     [&](const std::string& done) { return SameText(done, title); });
}

void Fail(TRVExcelExporter& job, const std::string& message) {
  job.AddLog(message);
  job.Errors.push_back(message);
}

// Runs one report and writes its sections after the active sheet.
void AppendReport(TRVExcelExporter& job, TRVScriptableReport& report, int row, const std::string& sheetName,
                  const TExcelAttachmentSource& source) {
  // The run comes first because the template name is read from the report afterwards, when the run
  // may have set it.
  source.Run(report, job.AttachmentProducts, row);
  TWorkbook pattern;
  const bool patterned = OpenReportTemplate(report.ExcelTemplateFilename, source.ReportsDir, pattern);
  TReportPictureFolders pictures;
  // Without a current output sheet, as outside Execute, both folders stay empty.
  if (IExcelOutputSheet* sheet = job.CurrentOutputSheet()) pictures = {sheet->PictureRoot(), sheet->PictureFolder()};
  ExportToExcelApplication(report, job.Workbook(), "", false, sheetName, patterned ? &pattern : nullptr, pictures);
}

}  // namespace

// The returned function keeps its own copy of database but only the three pointers, so the objects
// behind them must outlive each call of it.
TAttachmentReportRun ReportScriptRunner(std::string database, TRVQuoteInfo* quoteInfo, TRVAddressList* companies,
                                        TRVAddressList* contacts) {
  return [=](TRVScriptableReport& report, TRVProductDataGrid* products, int row) {
    report.DatabaseName = database;
    report.Run(database, products, quoteInfo, companies, contacts, row);
  };
}

void AppendExcelAttachmentReports(TRVExcelExporter& job, const std::string& modelNumber, const std::string& dashCode,
                                  const TExcelAttachmentSource& source) {
  if (!job.Workbook() || job.AttachmentReports.empty()) return;
  const int current = job.CurrentSheet();
  for (const std::string& title : job.AttachmentReports) {
    const int index = source.Reports ? source.Reports->IndexOfName(title) : -1;
    // A missing report list, an unknown title and an empty Run end here alike; the loop goes on
    // with the next title.
    if (index < 0 || !source.Run) {
      Fail(job, "Error creating attachment \"" + title + "\": no such report");
      continue;
    }
    TRVScriptableReport& report = source.Reports->GetReport(index);
    const bool perProduct = report.Options & ReportOptionBit(roSingleItemReport);
    int row = -1;
    std::string sheetName = title;
    if (perProduct) {
      row = job.AttachmentProducts ? job.AttachmentProducts->FindProduct(modelNumber, dashCode) : -1;
      if (row < 0) {
        Fail(job, "Error creating attachment \"" + title + "\" " + modelNumber + " (" + dashCode + ")");
        continue;
      }
      sheetName = modelNumber + "_" + title;
    } else {
      if (AlreadyAppended(job, title)) continue;
      // Recorded before the run, so a report that fails is not tried again for the next product
      // and its error is listed once.
      job.AppendedReports.push_back(title);
    }
    try {
      AppendReport(job, report, row, sheetName, source);
    } catch (const std::exception& e) {
      Fail(job, "Error creating attachment \"" + title + "\": " + e.what());
    }
  }
  // The index taken at the start is restored even after failed reports, since Fail and the catch
  // let the loop reach this line.
  job.SetCurrentSheet(current);
}

}  // namespace rv
