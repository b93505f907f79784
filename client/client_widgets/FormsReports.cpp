/*
 * Gathers the report files of one folder, loads them into the caller's list in sorted path order,
 * then looks through the loaded reports for parameters to show.
 */
#include "client/client_widgets/FormsReports.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/base/TextTrim.h"
#include "output/reports/RVReports.h"
#include "platform/text/AsciiCase.h"

namespace rv {

void TReportListDeleter::operator()(TRVReportList* reports) const { delete reports; }

TReportListPtr NewReportList() { return TReportListPtr(new TRVReportList); }

bool LoadFormsReports(const std::string& formsFolder, TRVReportList& reports,
                      const std::function<void(const std::string& error)>& report) {
  reports.Clear();
  std::vector<std::string> files;
  std::error_code ec;
  // With ec a folder that cannot be opened yields no entries instead of an exception, so the list
  // stays empty and the answer is false.
  for (const auto& entry : std::filesystem::directory_iterator(formsFolder, ec))
    if (entry.is_regular_file() && SameText(entry.path().extension().string(), ".rvr"))
      files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    try {
      reports.LoadFromFile(file, true);
    } catch (const std::exception& e) {
      if (report) report("The report file " + file + " cannot be read: " + e.what());
    }
  }
  // One line that is not blank after trimming settles the answer, so the search stops there.
  for (int i = 0; i < reports.Count(); ++i)
    for (const std::string& line : reports.GetReport(i).TaskParams.GetGUILines())
      if (!Trim(line).empty()) return true;
  return false;
}

}  // namespace rv
