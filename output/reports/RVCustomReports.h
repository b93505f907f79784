// TRVCustomReport: a report a user composes from a quote sheet's fields
// without writing a script - columns (shown or hidden, with heading and
// format), groups joining neighbouring columns into one, a header text and
// an Excel template.  It keeps these choices in a small XML file and turns
// them into the Basic script of its ancestor on every run.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "output/reports/RVScriptableReports.h"
#include "platform/text/DateTime.h"

namespace rv {

class TNorvXMLNode;
class TNorvXMLWriter;

class ERVCustomReportError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TRVCustomReportColumn {
  std::string FieldName;  // unique in the report, ignoring case
  std::string Title;
  std::string Format;  // "@" or empty: none
  std::string GroupSeparator;
  bool Enabled = true;
  TRVLink* Link = nullptr;
  TAlignment Alignment = taLeftJustify;
};

struct TRVCustomReportGroup {
  int First = 0;  // 0-based column indices, inclusive
  int Last = 0;
  std::string Title;
};

struct TRVCustomReportFileInfo {
  std::string SheetFile;
  std::string Title;
};

// Where a column stands in the groups.
enum TRVGroupPosition : int { gpNone = 0, gpFirst = 1, gpInside = 2, gpLast = 3 };
struct TRVGroupPlace {
  int Group = -1;
  TRVGroupPosition Position = gpNone;
};

// True for a name of letters, digits and "_" that starts with a letter or
// "_": only such names are taken as field names, since they are pasted
// into the generated script.
bool IsCustomReportFieldName(std::string_view name);

class TRVCustomReport : public TRVScriptableReport {
public:
  TRVCustomReport() { Clear(); }

  std::vector<TRVCustomReportColumn> CustomColumns;  // report order
  std::vector<TRVCustomReportGroup> Groups;          // sorted by First
  std::string SheetFile;
  std::string HeaderText;  // CR LF allowed; "{{field}}" and "{%expr%}" markers

  void Clear() override;
  void Assign(const TRVCustomReport& source);
  bool SameSettings(const TRVCustomReport& other) const;

  // Raises ERVCustomReportError for a field already in the list or a name
  // that is no field name.
  TRVCustomReportColumn& AddColumn(const std::string& fieldName, const std::string& format);
  TRVCustomReportColumn& AddColumnFromXML(const TNorvXMLNode& node);
  int IndexOfField(std::string_view fieldName) const;
  void MoveColumn(int from, int to);

  // Raises ERVCustomReportError when the range overlaps a group.
  TRVCustomReportGroup& AddGroup(int first, int last, std::string title);
  void DeleteGroup(int group);
  TRVGroupPlace FindGroup(int columnIndex) const;
  int FirstEnabledInGroup(int group) const;
  int LastEnabledInGroup(int group) const;
  // The lowest and highest grid rows (column index + 1) the group's edges
  // may be dragged to.
  std::pair<int, int> GroupDragLimits(int group) const;

  void LoadFromFile(const std::string& fileName, bool merge);
  void LoadFromXML(const TNorvXMLNode& node, bool merge);
  void SaveToFile(const std::string& fileName) const;
  void WriteXML(TNorvXMLWriter& writer) const;
  static TRVCustomReportFileInfo ReadCustomReportFileInfo(const std::string& fileName);

  // Rebuilds Script from the settings; today is the date of the title's
  // "Date:" line.  Raises ERVCustomReportError for a header expression
  // that is not one expression.
  void BuildScript(TDateTime today);
  void BuildScript();
  // Empties what the last run made, rebuilds the script and runs it.
  void Run(const std::string& dbName, TRVDataGrid* data, TRVQuoteInfo* quoteInfo, TRVAddressList* companyList,
           TRVAddressList* contactList, int inputRow) override;

private:
  void ReadCustomColumns(const TNorvXMLNode& node);
  void MergeColumnsFrom(const TRVCustomReport& sheetReport);
  void WriteColumn(TNorvXMLWriter& writer, const TRVCustomReportColumn& column) const;
  void AddColumnLines(std::vector<std::string>& lines) const;
  void AddDataLines(std::vector<std::string>& lines) const;
};

}  // namespace rv
