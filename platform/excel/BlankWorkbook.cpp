/*
 * Builds a workbook package in memory by filling an empty TOoxmlPackage with five XML parts and
 * returning its zipped bytes. The parts form a chain for the reader: the root relationships lead
 * to the workbook, whose own relationships lead through rId1 to the sheet. Part names, targets and
 * ids recur across these literals, so changing one means changing its counterparts too.
 */
#include "platform/excel/BlankWorkbook.h"

#include "platform/check/Invariant.h"
#include "platform/excel/Package.h"
#include "platform/excel/SheetNameRules.h"

namespace rv {

std::string BlankWorkbookBytes(std::string_view sheetName) {
  // The name goes into an XML attribute without escaping, so a character such as & or a double
  // quote would break xl/workbook.xml.
  RV_ASSERT(SheetNameProblem(sheetName, {}).empty() && sheetName.find_first_of("<>&\"'") == std::string_view::npos);
  // The label report.xlsx only opens the package's error messages; no file of that name is
  // written.
  TOoxmlPackage package;
  package.Create("report.xlsx");
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  // Stem of the relationship types, and also the namespace bound to the prefix r that the sheet's
  // r:id attribute needs.
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  package.Put("[Content_Types].xml",
              head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                     "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                     "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                     "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                     "</Types>");
  package.Put("_rels/.rels", head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                    "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                                    "</Relationships>");
  package.Put("xl/workbook.xml", head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                        "xmlns:r=\"" + rel + "\"><sheets><sheet name=\"" + std::string(sheetName) +
                                        "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  package.Put("xl/_rels/workbook.xml.rels",
              head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                     "</Relationships>");
  package.Put("xl/worksheets/sheet1.xml",
              head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData/></worksheet>");
  return package.Save();
}

}  // namespace rv
