/*
 * Runs each report attached to an output and hands it to the caller's emit. A single-item report
 * runs for the given product on every call; any other runs once, tracked by title in done, which
 * the caller must pass on from call to call. A failure is traced and collected, and the next title
 * still gets its turn.
 */
#include "client/OutputAttachments.h"

#include <algorithm>
#include <exception>

#include "core/data/ProductDataGrid.h"
#include "output/reports/RVReports.h"
#include "output/reports/RVScriptableReports.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

bool Listed(const std::vector<std::string>& done, const std::string& title) {
  return std::any_of(done.begin(), done.end(), [&](const std::string& d) { return SameText(d, title); });
}

}  // namespace

std::vector<std::string> AppendAttachmentReports(const TOutputAttachments& attachments, TRVProductDataGrid* rows,
                                                 const std::string& modelNumber, const std::string& dashCode,
                                                 std::vector<std::string>& done, const TAttachmentEmit& emit) {
  std::vector<std::string> failures;
  const auto fail = [&failures](const std::string& text) {
    TraceWrite(text);
    failures.push_back(text);
  };
  TRVReportList* reports = attachments.Source.Reports;
  for (const std::string& title : attachments.Titles) {
    const int index = reports ? reports->IndexOfName(title) : -1;
    if (index < 0 || !attachments.Source.Run) {
      fail("Error creating attachment \"" + title + "\": no such report");
      continue;
    }
    TRVScriptableReport& report = reports->GetReport(index);
    int row = -1;
    if (report.Options & ReportOptionBit(roSingleItemReport)) {
      // A single-item report needs its product's row; without rows or that product it fails here,
      // before it is run.
      row = rows ? rows->FindProduct(modelNumber, dashCode) : -1;
      if (row < 0) {
        fail("Error creating attachment \"" + title + "\" " + modelNumber + " (" + dashCode + ")");
        continue;
      }
    } else {
      if (Listed(done, title)) continue;
      // Noted before the run, so a report that fails is not tried again for the next product.
      done.push_back(title);
    }
    try {
      attachments.Source.Run(report, rows, row);
      emit(report, modelNumber, dashCode);
    } catch (const std::exception& e) {
      fail("Error creating attachment \"" + title + "\": " + e.what());
    }
  }
  return failures;
}

}  // namespace rv
