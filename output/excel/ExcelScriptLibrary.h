// What the Excel mapping's program sees besides the calculator's names:
//
//   XLDefs.Command(page, index).Data   a command's value (read and written;
//                                       the calculation library's members: a
//                                       command the definitions lack reads as
//                                       no value and takes no writes)
//   NULL                                the text "NULL": a command whose Data
//                                       is NULL leaves its target alone
//   SavePicture(packed, file, maxWidth, maxHeight)
//                                       the packed picture as a JPEG file
//                                       (quality 90) no larger than the
//                                       maximum size; the file must lie in
//                                       the output file's folder or in
//                                       TempFolder; -5 for a text that is no
//                                       packed picture, else 0
//   excel                               the open workbook, a documented subset
//                                       of the spreadsheet program's objects:
//     excel.RunMacro(name)              runs nothing (macros never run here):
//                                       "Macro not run: <name>" goes to Errors
//                                       and Log
//     excel.ActiveSheet, excel.ActiveWorkbook
//     excel.Worksheets(name), excel.WorkSheets(name)
//     excel.SetCellValue(column letters, row, value)
//   a workbook: ActiveSheet, Worksheets(name), Name
//   a worksheet: Name (read and written), Activate, Cells(row, column),
//                Range("B4")
//   a cell: Value (read and written; a value beginning "=" is written as
//           text, never as a formula)
// Any other member of these objects stops the script with an error naming
// it.  A worksheet object keeps its position in the tab order.
#pragma once

#include "platform/script/Engine.h"

namespace rv {

class TRVExcelExporter;
class TRVXLDefinitions;

class TRVExcelScriptLibrary : public script::Library {
public:
  explicit TRVExcelScriptLibrary(TRVExcelExporter& exporter) : exporter_(exporter) {}
  void Register(script::Engine& engine) override;
  // Binds XLDefs to the definitions of the run.
  void BindDefinitions(script::Engine& engine, TRVXLDefinitions& definitions);

private:
  TRVExcelExporter& exporter_;
};

}  // namespace rv
