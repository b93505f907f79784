// The rules of the custom-report name dialog: which characters a name may
// hold, when a typed name clashes with an existing report, and when it may
// be taken.  Modes: 0 name a new report, 1 rename one, 2 delete one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

enum TReportNameMode : int { rnmCreate = 0, rnmRename = 1, rnmDelete = 2 };

// Letters A-Z and a-z, digits, blank, "_" and "-".
bool IsReportNameChar(char c);
// The name without leading blanks (a name never starts with one).
std::string StripLeadingBlanks(std::string_view name);
// The report name of a list row: the trimmed text after its first ":",
// else the whole row.
std::string ReportNameOfRow(std::string_view row);
// Whether the row is drawn as clashing with the typed name: in mode 0 the
// trimmed row equals the trimmed name ignoring case, in mode 1 the row's
// report name equals the name.
bool RowClashes(TReportNameMode mode, std::string_view row, std::string_view name);

// Whether OK is enabled after the name changed; wasEnabled is kept in
// mode 1 while no row is selected (-1).
bool ReportNameAcceptable(TReportNameMode mode, const std::vector<std::string>& rows, int selected,
                          std::string_view name, bool wasEnabled);

}  // namespace rv
