// The spreadsheet bridge: formats this layer does not read itself (.xls,
// .xlt) pass through a headless LibreOffice, run as a plain program from an
// argument vector (no shell), with a private profile and private files in a
// folder of its own, and killed with its whole process group when it runs
// longer than the time-out.  Debian's package is libreoffice-calc-nogui.
#pragma once

#include <map>
#include <string>

namespace rv {

struct TBridgeSettings {
  std::string ProgramPath = "/usr/bin/soffice";
  int TimeoutSeconds = 180;
};

// The settings every conversion uses (a setting of the install).
TBridgeSettings& BridgeSettings();

// Whether the program of the settings is there to run, so that .xls and
// .xlt can be offered.
bool IsBridgeInstalled();
// .xls and .xlt (ignoring case).
bool IsBridgeFormat(const std::string& fileName);
// The conversion target for a bridge file name: "xls" or "xlt".
std::string BridgeTargetOf(const std::string& fileName);

// Converts the bytes of a workbook whose format sourceName's extension
// names into target ("xlsx", "xls", "xlt"); raises EExcelError naming the
// package to install when the program is missing, and the program's own
// words when the conversion fails.
std::string ConvertThroughBridge(const std::string& bytes, const std::string& sourceName, const std::string& target);
// Every sheet of the workbook as CSV (UTF-8, comma, double quotes), by sheet
// name: what the checks compare our workbooks by.
std::map<std::string, std::string> ConvertSheetsToCsv(const std::string& bytes, const std::string& sourceName);

}  // namespace rv
