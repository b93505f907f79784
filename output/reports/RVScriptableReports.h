// TRVScriptableReport: a report whose content a Basic script produces,
// with the field-name constants the scripts use and the report's option
// parameters.  Definitions come from the TRVReport elements of report-list
// files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings/TaskParams.h"
#include "output/reports/RVBasicReports.h"

namespace rv {

class TNorvXMLNode;
class TRVAddressList;
class TRVDataGrid;
class TRVQuoteInfo;

// Statements one run of a report script may execute.
inline constexpr std::int64_t kReportScriptStepBudget = 50'000'000;

class TRVScriptableReport : public TRVReport {
public:
  TRVScriptableReport();

  std::vector<std::string> Script;          // Basic source lines
  std::vector<std::string> FieldConstants;  // "NAME=fieldname" pairs
  TTaskParamList TaskParams;

  // Reads one definition element.  Conversion errors of Priority,
  // PageNumPosition and font sizes propagate.
  void LoadFromXML(const TNorvXMLNode& node);
  // The field name of a FieldConstants name, or name itself.
  std::string ResolveFieldConstant(const std::string& name) const;

  // Runs the script once, on an engine of its own with the report, data,
  // dialog and calculation libraries only (no file, process or network
  // access) and a step budget.  The objects are bound when given; inputRow
  // below 0 binds 0.  Compile and run-time errors propagate; what the
  // script built up to an error stays in the report.
  virtual void Run(const std::string& dbName, TRVDataGrid* data, TRVQuoteInfo* quoteInfo,
                   TRVAddressList* companyList, TRVAddressList* contactList, int inputRow);
  std::int64_t StepBudget = kReportScriptStepBudget;
};

}  // namespace rv
