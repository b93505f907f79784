// TRVScriptableReport: a report whose content a Basic script produces,
// with the field-name constants the scripts use and the report's option
// parameters.  Definitions come from the TRVReport elements of report-list
// files.
#pragma once

#include <string>
#include <vector>

#include "core/settings/TaskParams.h"
#include "output/reports/RVBasicReports.h"

namespace rv {

class TNorvXMLNode;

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
};

}  // namespace rv
