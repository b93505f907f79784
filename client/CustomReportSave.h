// Saving a custom report changed from its preview: the user edits a copy,
// says whether the change replaces the report's file or makes a new
// report, for which sheets it is kept (all sheets of the sheet's template
// or this sheet) and under which name.  The file is named from the sheet
// key and the title and always lies in the user-reports folder.  The
// questions go through TCustomReportSaveHost, so the flow is tested without
// windows.
#pragma once

#include <string>

namespace rv {

class TRVCustomReport;
class TRVQuoteInfo;

enum class TReportSaveAnswer { Discard, SaveChanges, SaveAsNew };
enum class TReportScopeAnswer { AllSheetsOfTemplate, ThisSheet, DontSave };

class TCustomReportSaveHost {
public:
  virtual ~TCustomReportSaveHost() = default;
  // The custom report dialog over copy; false unless confirmed.
  virtual bool EditReport(TRVCustomReport& copy) = 0;
  virtual TReportSaveAnswer AskSave() = 0;
  // Asked only for a sheet made from a template.
  virtual TReportScopeAnswer AskScope() = 0;
  // The new report's name; false when cancelled.
  virtual bool AskName(std::string& name) = 0;
  // A new file was saved: the custom reports menu is built again.
  virtual void ReportSaved() = 0;
  // The saved report runs again.
  virtual void RunReport(TRVCustomReport& report) = 0;
};

// The flow for report, shown for sheet; reportFile is the report's file
// ("" for a report never saved) and becomes the new file when one is made.
// Answers the file written, "" when nothing was saved.  Write errors raise.
std::string CustomizeCustomReport(TCustomReportSaveHost& host, TRVCustomReport& report, const TRVQuoteInfo& sheet,
                                  const std::string& rootFolder, std::string& reportFile);

}  // namespace rv
