// Inside the workbook: the package, the parsed parts that were read or
// changed, and what the calls of Workbook.h share.  Only the workbook's own
// sources include this header.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/excel/PartXml.h"
#include "platform/excel/Workbook.h"

namespace rv {

namespace rel {
inline constexpr const char* kOfficeDoc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* kWorksheet = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr const char* kSharedStrings = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
inline constexpr const char* kStyles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr const char* kCalcChain = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain";
inline constexpr const char* kDrawing = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing";
inline constexpr const char* kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
inline constexpr const char* kTable = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
inline constexpr const char* kCtrlProp = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/ctrlProp";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
}  // namespace rel

struct TRelation {
  std::string Id, Type, Target;  // Target resolved to a part name unless External
  bool External = false;
};

struct TSheetState {
  std::string Part;
  // Row elements by row number, filled on the first cell access.  Row and
  // cell elements are never removed and never change their reference, so
  // the nodes found stay valid for the life of the sheet's part.
  std::map<int, pugi::xml_node> Rows;
  bool RowsIndexed = false;
  pugi::xml_node Data;  // sheetData, once found
  // The row and the cell reached last: filling writes a cell's style and
  // value one after the other, row by row.
  int LastRow = 0;
  pugi::xml_node LastRowNode;
  int LastCellRow = 0, LastCellColumn = 0;
  pugi::xml_node LastCell;
};

struct TWorkbook::TImpl {
  TOoxmlPackage Package;
  std::string Label;
  std::string WorkbookPart;  // "xl/workbook.xml"
  double MaxDigitWidth = 7;
  std::map<std::string, std::unique_ptr<pugi::xml_document>> Docs;
  std::set<std::string> Dirty;
  std::vector<TSheetState> Sheets;  // in tab order, as the <sheet> entries
  bool CellsChanged = false;
  // Shared strings added by this session (UTF-8 text -> index).
  std::unordered_map<std::string, int> NewStrings;
  std::vector<pugi::xml_node> StringNodes;
  bool StringsIndexed = false;
  void IndexStrings();
  // References added since the counts of the strings part were last
  // written; they are written when the parts are (WriteStringCounts).
  long long AddedStringRefs = 0;
  void WriteStringCounts();
  // The cell formats known to exist (only ever grows while no styles part
  // is replaced): a style below it needs no count.
  int KnownXfCount = 0;
  std::map<std::tuple<int, int, bool>, int> DerivedXfs;

  // Parts.
  pugi::xml_document& Doc(const std::string& part);
  void Touch(const std::string& part) { Dirty.insert(part); }
  void PutDoc(const std::string& part, const std::string& xml, const std::string& contentType);
  void FlushDocs();
  void ForgetPart(const std::string& part);
  // A part name "<stem><n><ext>" that neither the package nor a new part
  // holds, n counting from 1.
  std::string FreePartName(const std::string& stem, const std::string& ext) const;

  // Relationships of a part.
  std::vector<TRelation> Relations(const std::string& part);
  std::string AddRelation(const std::string& part, const char* type, const std::string& targetPart);
  void RemoveRelation(const std::string& part, const std::string& id);
  std::string ContentType(const std::string& part);
  void SetContentType(const std::string& part, const std::string& type);

  // The workbook part.
  pugi::xml_node WorkbookRoot() { return Doc(WorkbookPart).document_element(); }
  pugi::xml_node SheetEntry(int sheet);
  // A child of the workbook part, made at its place when missing.
  pugi::xml_node WorkbookChild(const char* local);
  void LoadSheets();
  void CheckSheet(int sheet) const;
  // Places a sheet part in the tab order under a new sheet id; local
  // names at and after position move along.
  void InsertSheetEntry(const std::string& part, const std::string& nameUtf8, int position);
  // A sheet copied from another workbook gets its styles (cell formats and
  // the differential formats its conditional formats and the tables among
  // owned use) and its texts.
  struct TStyleImport;
  void ImportCells(int sheet, TImpl& source, const std::vector<std::string>& owned);
  int ImportXf(TStyleImport& from, int xf);
  int ImportDxf(TStyleImport& from, int dxf);
  std::string ThemePart();
  std::vector<std::string> Names() const;

  // The sheet part.
  pugi::xml_node SheetRoot(int sheet) { return Doc(Sheets.at(static_cast<std::size_t>(sheet)).Part).document_element(); }
  void TouchSheet(int sheet);
  pugi::xml_node Row(int sheet, int row, bool create);
  pugi::xml_node CellNode(int sheet, int row, int column, bool create);
  pugi::xml_node FindOrAddCell(int sheet, int row, int column, bool create);
  // A child of the worksheet root at its place in the schema's order.
  pugi::xml_node SheetChild(pugi::xml_node root, const char* local, bool create);
  pugi::xml_node SheetView(int sheet);

  // Texts and styles; the part names once found or made.
  std::string SstPartName, StylesPartName;
  const std::string& SharedStringsPart();
  std::string StylesPart();
  int AddSharedString(const std::string& utf8);
  std::string SharedString(int index);
  int DerivedXf(int baseXf, int numFmtId, bool quotePrefix);
  int CellXfCount();

  // Formulas and names after a sheet changed its name or went away.
  void RewriteReferences(const std::string& oldName, const std::string* newName);
  void ShiftLocalNames(int from, int delta);

  // Drawings.
  std::string DrawingPart(int sheet, bool create);
  double ColumnLeft(int sheet, int column);
  double RowTop(int sheet, int row);
  int ColumnAt(int sheet, double x, double& offset);
  int RowAt(int sheet, double y, double& offset);

  // Copies part with the parts it relates to (shared media excepted);
  // returns the copy's name.
  std::string CopyPartTree(const std::string& part, TImpl& source, std::map<std::string, std::string>& copied);
};

// What a cell element holds.
TCellValue CellValueOf(TWorkbook::TImpl& d, pugi::xml_node c);

// Numbers in cells and attributes: the shortest text that reads back the
// same double.
std::string NumberText(double value);
// A bounded integer of an attribute; def when missing, raises when beyond
// [lo, hi].
long long BoundedInt(pugi::xml_node node, const char* name, long long def, long long lo, long long hi, const std::string& part);

}  // namespace rv
