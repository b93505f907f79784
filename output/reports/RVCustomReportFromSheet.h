// The default custom report of a quote sheet: model number, dash code and
// one column per field the sheet's controls show, page by page in tab
// order, each formatted by its control.
#pragma once

#include <string>

namespace rv {

class TRVCustomReport;
class TRVForm;

// Clears report and fills it from form; sheetFile is the file the sheet was
// loaded from (the sheet does not keep it).  A field is taken once, however
// many controls show it; a field whose name cannot stand in a script is
// left out.
void FillCustomReportFromSheet(TRVForm& form, const std::string& sheetFile, TRVCustomReport& report);

}  // namespace rv
