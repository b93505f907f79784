// Cells, rows, columns, shared strings and ranges of a workbook.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "platform/excel/ExcelError.h"
#include "platform/excel/TypedEntry.h"
#include "platform/excel/WorkbookParts.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Reads and writes cells, rows, columns, shared strings and positions directly in the workbook's
// XML trees. The cell setters check the sheet, get a node through CellNode, clear its old content,
// append the new value and mark the part as touched. Row indexes a sheet's rows on first use, and
// the last row and cell are remembered, so code that removes or replaces those nodes must drop the
// handles too. Cells store shared strings by position in StringNodes, so items may be appended but
// not reordered. ColumnLeft and RowTop give edges in points, on which the position lookups and
// RangeRect are built.
int ParseRowNumber(const char* text, const std::string& part) {
  long long v = 0;
  const char* p = text;
  if (!*p) throw EExcelError("part " + part + ": a row has no number");
  for (; *p; ++p) {
    // The limit is tested before another digit is added, so v stays below ten times the limit plus
    // ten and a long run of digits cannot overflow. The exact range check follows after the loop.
    if (*p < '0' || *p > '9' || v > MaxSheetRows) throw EExcelError("part " + part + ": row \"" + text + "\" is outside the sheet");
    v = v * 10 + (*p - '0');
  }
  if (v < 1 || v > MaxSheetRows) throw EExcelError("part " + part + ": row \"" + text + "\" is outside the sheet");
  return static_cast<int>(v);
}

// The column comes from the leading letters of the reference, in either case; what follows them is
// not looked at here. For "AB12" the letters are "AB", which is column 28. A result of 0 means the
// letters name no column of the sheet, and the cell is refused.
int CellColumn(pugi::xml_node c, const std::string& part) {
  const char* r = c.attribute("r").value();
  std::size_t n = 0;
  while (r[n] && ((r[n] >= 'A' && r[n] <= 'Z') || (r[n] >= 'a' && r[n] <= 'z'))) ++n;
  const int col = ColumnLettersToNumber(std::string_view(r, n));
  if (!col) throw EExcelError("part " + part + ": cell \"" + r + "\" is outside the sheet");
  return col;
}

// Turns a width in characters into points, with mdw the width of a digit in pixels. The result is
// cut to whole pixels before the step to points at 0.75 each. For 10 characters and mdw 7:
// trunc(128 / 7) is 18, (2560 + 18) / 256 * 7 is about 70.5, so 70 pixels and 52.5 points.
double CharsToPoints(double chars, double mdw) {
  const double pixels = std::trunc((256 * chars + std::trunc(128 / mdw)) / 256 * mdw);
  return pixels * 0.75;
}

// The default column width: as written, else the base width in digits
// with the padding and grid line, rounded up to 8 pixels as the spreadsheet
// program draws it (8.43 characters, 64 pixels, for an 11-point Calibri).
double DefaultColumnPoints(pugi::xml_node root, double mdw) {
  pugi::xml_node f = Child(root, "sheetFormatPr");
  if (f && f.attribute("defaultColWidth")) return CharsToPoints(f.attribute("defaultColWidth").as_double(8.43), mdw);
  const double base = f ? f.attribute("baseColWidth").as_double(8) : 8;
  // With base 8 and mdw 7 this is 56 + 5 = 61 pixels, rounded up to 64, which makes 48 points.
  return std::ceil((std::trunc(base * mdw) + 5) / 8) * 8 * 0.75;
}

}  // namespace

// The order of the list decides where a new child goes, so an element this code starts to create
// has to stand in the list at its proper place.
pugi::xml_node TWorkbook::TImpl::SheetChild(pugi::xml_node root, const char* local, bool create) {
  // The spreadsheet program refuses a sheet whose children stand in
  // another order.
  return OrderedChild(root, local,
                      {"sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
                       "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState", "dataConsolidate",
                       "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting", "dataValidations",
                       "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter", "rowBreaks", "colBreaks",
                       "customProperties", "cellWatches", "ignoredErrors", "smartTags", "drawing", "legacyDrawing",
                       "legacyDrawingHF", "drawingHF", "picture", "oleObjects", "controls", "webPublishItems", "tableParts"},
                      create);
}

// Creation is always on here, so merely asking for a child can add an empty element to the
// workbook part.
pugi::xml_node TWorkbook::TImpl::WorkbookChild(const char* local) {
  return OrderedChild(WorkbookRoot(), local,
                      {"fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
                       "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize", "customWorkbookViews",
                       "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing", "fileRecoveryPr", "webPublishObjects"},
                      true);
}

// Finds a row's node through a map from row number to node, built on the first call for the sheet.
// Without create a missing row gives a null node; with it the row is inserted in its place and
// entered in the map.
pugi::xml_node TWorkbook::TImpl::Row(int sheet, int row, bool create) {
  TSheetState& st = Sheets.at(static_cast<std::size_t>(sheet));
  if (st.LastRowNode && st.LastRow == row) return st.LastRowNode;
  // The sheetData element is added even on a plain lookup, since the index and a later insertion
  // both need a parent to work on.
  if (!st.Data) st.Data = SheetChild(SheetRoot(sheet), "sheetData", true);
  pugi::xml_node data = st.Data;
  if (!st.RowsIndexed) {
    // An earlier attempt may have thrown halfway and left some rows in the map. RowsIndexed is set
    // only after a full pass, so such a sheet starts again from an empty map.
    st.Rows.clear();
    int last = 0;
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
      if (LocalName(r.name()) != "row") continue;
      // A row without a number follows the one before it: after row 4 it counts as row 5, and as
      // the first row it is row 1.
      const int n = r.attribute("r") ? ParseRowNumber(r.attribute("r").value(), st.Part) : last + 1;
      // Numbers must rise strictly, so a repeated row is refused as well as a backward one. The
      // map and the insertion below both rely on this order.
      if (n <= last) throw EExcelError("part " + st.Part + ": rows are out of order at row " + std::to_string(n));
      st.Rows.emplace(n, r);
      last = n;
    }
    st.RowsIndexed = true;
  }
  // One search serves both cases: it yields the row itself or, if that is missing, the next higher
  // row, before which a new one belongs.
  auto it = st.Rows.lower_bound(row);
  if (it != st.Rows.end() && it->first == row) {
    st.LastRow = row;
    return st.LastRowNode = it->second;
  }
  // A miss leaves the remembered row as it was, so a null node is never taken for a found row.
  if (!create) return {};
  const std::string name = PrefixOf(data) + "row";
  pugi::xml_node r = it == st.Rows.end() ? data.append_child(name.c_str()) : data.insert_child_before(name.c_str(), it->second);
  r.append_attribute("r") = row;
  // The map must learn of the new row at once; otherwise a later call would miss it and insert a
  // second row with the same number.
  st.Rows.emplace_hint(it, row, r);
  st.LastRow = row;
  return st.LastRowNode = r;
}

// Checks the bounds, then answers repeated access to the same cell from the remembered handle.
// SetCellEntry gains from this, as it fetches the cell and then calls a setter that fetches it
// again. Only found or created cells are remembered, so a failed lookup does not hide a cell added
// later.
pugi::xml_node TWorkbook::TImpl::CellNode(int sheet, int row, int column, bool create) {
  if (row < 1 || row > MaxSheetRows || column < 1 || column > MaxSheetColumns)
    throw EExcelError("cell (" + std::to_string(row) + ", " + std::to_string(column) + ") is outside the sheet");
  TSheetState& st = Sheets.at(static_cast<std::size_t>(sheet));
  if (st.LastCell && st.LastCellRow == row && st.LastCellColumn == column) return st.LastCell;
  pugi::xml_node c = FindOrAddCell(sheet, row, column, create);
  if (c) {
    st.LastCellRow = row;
    st.LastCellColumn = column;
    st.LastCell = c;
  }
  return c;
}

// Searches the row's cells from left to right and stops at the first one past the wanted column,
// where a new cell must go to keep the columns rising. Without create, a missing row or cell gives
// a null node and nothing is added.
pugi::xml_node TWorkbook::TImpl::FindOrAddCell(int sheet, int row, int column, bool create) {
  pugi::xml_node r = Row(sheet, row, create);
  if (!r) return {};
  const std::string& part = Sheets[static_cast<std::size_t>(sheet)].Part;
  // Filling runs left to right: look at the last cell first.
  pugi::xml_node last = r.last_child();
  while (last && last.type() != pugi::node_element) last = last.previous_sibling();
  pugi::xml_node before;
  if (last && LocalName(last.name()) == "c" && CellColumn(last, part) < column) {
    // The wanted column lies beyond the last cell, so it cannot exist yet. A null before means
    // append, which spares a scan of the whole row for each cell while a row is being filled.
    before = {};
  } else {
    for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
      if (LocalName(c.name()) != "c") continue;
      const int col = c.attribute("r") ? CellColumn(c, part) : 0;
      if (col == column) return c;
      if (col > column) {
        before = c;
        break;
      }
    }
  }
  if (!create) return {};
  const std::string name = PrefixOf(r) + "c";
  pugi::xml_node c = before ? r.insert_child_before(name.c_str(), before) : r.append_child(name.c_str());
  c.append_attribute("r") = CellRefText(row, column).c_str();
  // A new cell takes the row's or the column's style as the program does.
  if (r.attribute("customFormat").as_bool() && r.attribute("s")) c.append_attribute("s") = r.attribute("s").value();
  return c;
}

// ---- shared strings -----------------------------------------------------

const std::string& TWorkbook::TImpl::SharedStringsPart() {
  // The name is found or made once and then kept. A workbook without a string table gets an empty
  // one here, together with its relation from the workbook part.
  if (!SstPartName.empty()) return SstPartName;
  for (const TRelation& r : Relations(WorkbookPart))
    if (r.Type == rel::kSharedStrings && !r.External && Package.Has(r.Target)) {
      // The part is loaded before its name is stored, so if loading throws, the name stays empty
      // and the next call looks again.
      Doc(r.Target);
      return SstPartName = r.Target;
    }
  const std::string part = "xl/sharedStrings.xml";
  PutDoc(part,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sst xmlns=\"http://schemas.openxmlformats.org/"
         "spreadsheetml/2006/main\" count=\"0\" uniqueCount=\"0\"/>",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
  AddRelation(WorkbookPart, rel::kSharedStrings, part);
  return SstPartName = part;
}

// Collects the string items in document order, so that an item's position in StringNodes equals
// the index the cells refer to. Children that are not items are skipped and take no number.
void TWorkbook::TImpl::IndexStrings() {
  if (StringsIndexed) return;
  StringNodes.clear();
  // Sized by the items that are there, never by the declared count.
  for (pugi::xml_node si : Doc(SharedStringsPart()).document_element().children())
    if (LocalName(si.name()) == "si") StringNodes.push_back(si);
  StringsIndexed = true;
}

// Brings the two counts on the table's root up to date, and does nothing when no string was added.
// The total is never written lower than the number of items: with a count of 10, 8 items read and
// 3 added, it writes 11 for uniqueCount and 13 for count.
void TWorkbook::TImpl::WriteStringCounts() {
  if (!AddedStringRefs) return;
  pugi::xml_node sst = Doc(SharedStringsPart()).document_element();
  SetAttr(sst, "uniqueCount", std::to_string(StringNodes.size()));
  SetAttr(sst, "count", std::to_string(std::max<long long>(sst.attribute("count").as_llong(0) + AddedStringRefs,
                                                           static_cast<long long>(StringNodes.size()))));
  AddedStringRefs = 0;
}

// Returns the index of an item holding this text, appending one if NewStrings does not have it.
// IndexStrings does not fill that map, so a text equal to an item read from the file still gets an
// item of its own.
int TWorkbook::TImpl::AddSharedString(const std::string& utf8) {
  IndexStrings();
  const auto it = NewStrings.find(utf8);
  if (it != NewStrings.end()) return it->second;
  const std::string& part = SharedStringsPart();
  pugi::xml_node sst = Doc(part).document_element();
  const std::string prefix = PrefixOf(sst);
  pugi::xml_node si = sst.append_child((prefix + "si").c_str());
  pugi::xml_node t = si.append_child((prefix + "t").c_str());
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // XML readers may drop blanks at the ends of a text, so those texts, and any with a line break,
  // are marked to be kept as they are.
  if (!utf8.empty() && (blank(utf8.front()) || blank(utf8.back()) || utf8.find('\n') != std::string::npos))
    t.append_attribute("xml:space") = "preserve";
  t.text().set(utf8.c_str());
  // The index is taken before the push, so it is the position the new item is about to get: with 8
  // items present the new one is number 8.
  const int index = static_cast<int>(StringNodes.size());
  StringNodes.push_back(si);
  NewStrings.emplace(utf8, index);
  ++AddedStringRefs;
  Touch(part);
  return index;
}

// Joins the plain text and the text of each formatted run, so runs "ab" and "c" read as "abc". An
// index outside the table throws with the part and the number of strings; CellValueOf relies on
// this and passes -1 for an unreadable index.
std::string TWorkbook::TImpl::SharedString(int index) {
  IndexStrings();
  if (index < 0 || index >= static_cast<int>(StringNodes.size()))
    throw EExcelError(Label + ": part " + SharedStringsPart() + ": string " + std::to_string(index) + " does not exist (" +
                      std::to_string(StringNodes.size()) + " strings)");
  std::string text;
  // Rich text runs are joined; phonetic runs are not part of the value.
  for (pugi::xml_node n : StringNodes[static_cast<std::size_t>(index)].children()) {
    const std::string_view local = LocalName(n.name());
    if (local == "t") text += n.text().get();
    else if (local == "r") text += Child(n, "t").text().get();
  }
  return text;
}

// ---- cells --------------------------------------------------------------

namespace {

// Removes the type mark and the value, formula and inline text, but leaves the style and other
// children alone. The setters need this first, because they append their nodes and would otherwise
// leave two values in a cell.
void ResetCell(pugi::xml_node c) {
  c.remove_attribute("t");
  for (pugi::xml_node n = c.first_child(); n;) {
    // The next sibling is fetched first, since removing n ends the life of its handle.
    pugi::xml_node next = n.next_sibling();
    const std::string_view local = LocalName(n.name());
    if (local == "v" || local == "f" || local == "is") c.remove_child(n);
    n = next;
  }
}

void SetValue(pugi::xml_node c, const std::string& v) {
  pugi::xml_node node = c.append_child((PrefixOf(c) + "v").c_str());
  node.text().set(v.c_str());
}

}  // namespace

// Stores the text in the shared string table and writes its index into the cell, with type "s" to
// tell it from a number. The length is checked before the cell is created, so a text that is too
// long changes nothing.
void TWorkbook::SetCellText(int sheet, int row, int column, std::string_view text) {
  d_->CheckSheet(sheet);
  // The program's own limit; a longer text would not open.
  if (text.size() > 32767) throw EExcelError("a cell holds at most 32767 characters");
  pugi::xml_node c = d_->CellNode(sheet, row, column, true);
  ResetCell(c);
  const int index = d_->AddSharedString(CellTextToPart(text));
  c.append_attribute("t") = "s";
  SetValue(c, std::to_string(index));
  d_->TouchSheet(sheet);
}

void TWorkbook::SetCellNumber(int sheet, int row, int column, double value) {
  d_->CheckSheet(sheet);
  // The number is turned into text before the cell is touched, so an exception there leaves the
  // old content in place.
  const std::string v = NumberText(value);
  pugi::xml_node c = d_->CellNode(sheet, row, column, true);
  ResetCell(c);
  SetValue(c, v);
  d_->TouchSheet(sheet);
}

void TWorkbook::SetCellFormula(int sheet, int row, int column, std::string_view formula) {
  d_->CheckSheet(sheet);
  // One leading equals sign is dropped, as the file stores formulas without it. "=A1+1" is stored
  // as "A1+1", and "=" alone counts as empty and is refused.
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  if (formula.empty()) throw EExcelError("an empty formula");
  pugi::xml_node c = d_->CellNode(sheet, row, column, true);
  // The old value goes together with the old formula, and no new result is written: the cell then
  // holds just the formula.
  ResetCell(c);
  pugi::xml_node f = c.append_child((PrefixOf(c) + "f").c_str());
  f.text().set(Text1252ToPart(formula).c_str());
  d_->TouchSheet(sheet);
}

// Empties the cell but keeps its node and its style. A cell that does not exist is not created,
// and the sheet is then not marked as touched.
void TWorkbook::ClearCell(int sheet, int row, int column) {
  d_->CheckSheet(sheet);
  pugi::xml_node c = d_->CellNode(sheet, row, column, false);
  if (!c) return;
  ResetCell(c);
  d_->TouchSheet(sheet);
}

// Lets ReadTypedEntry decide what the text means under the given locale, then stores it as text,
// number or boolean. The style changes only if the entry asks for a number format or a quote
// prefix; otherwise the cell keeps the one it has.
void TWorkbook::SetCellEntry(int sheet, int row, int column, std::string_view text, int locale) {
  d_->CheckSheet(sheet);
  const TTypedValue v = ReadTypedEntry(text, locale);
  pugi::xml_node c = d_->CellNode(sheet, row, column, true);
  // The new style is derived from the one the cell has now, so its other formatting can carry
  // over. A cell without a style counts as style 0.
  const int baseXf = c.attribute("s").as_int(0);
  switch (v.Kind) {
    case TEntryKind::Text: SetCellText(sheet, row, column, v.Text); break;
    case TEntryKind::Number: SetCellNumber(sheet, row, column, v.Number); break;
    case TEntryKind::Boolean:
      ResetCell(c);
      c.append_attribute("t") = "b";
      SetValue(c, v.Number != 0 ? "1" : "0");
      d_->TouchSheet(sheet);
      break;
  }
  if (v.NumberFormatId || v.QuotePrefix) {
    const int xf = d_->DerivedXf(baseXf, v.NumberFormatId, v.QuotePrefix);
    // The handle c is still good here: the setters called above get the same node from CellNode
    // and change only its content.
    SetAttr(c, "s", std::to_string(xf));
  }
}

TCellValue TWorkbook::Cell(int sheet, int row, int column) {
  d_->CheckSheet(sheet);
  pugi::xml_node c = d_->CellNode(sheet, row, column, false);
  return c ? CellValueOf(*d_, c) : TCellValue{};
}

// Turns a cell's XML into a value, chosen by its type mark. A formula is read first and kept
// beside whatever result is stored. A cell without a type is a number if it has a value; if not,
// Kind and Text keep their defaults.
TCellValue CellValueOf(TWorkbook::TImpl& d, pugi::xml_node c) {
  TCellValue out;
  const std::string_view t = c.attribute("t").value();
  const char* v = Child(c, "v").text().get();
  if (pugi::xml_node f = Child(c, "f")) out.Formula = PartTextTo1252(f.text().get());
  if (t == "s") {
    const char* p = v;
    long long index = 0;
    if (!*p) return out;
    for (; *p; ++p) {
      // The bound stops the number long before it could overflow. A stray character or a number
      // that is too large ends up as -1, which SharedString refuses, so a broken index throws
      // instead of reading as some other string.
      if (*p < '0' || *p > '9' || index > (1ll << 31)) {
        index = -1;
        break;
      }
      index = index * 10 + (*p - '0');
    }
    out.Kind = TCellValue::kText;
    out.Text = CellTextFromPart(d.SharedString(index > INT32_MAX ? -1 : static_cast<int>(index)));
  } else if (t == "inlineStr") {
    out.Kind = TCellValue::kText;
    std::string text;
    for (pugi::xml_node n : Child(c, "is").children()) {
      if (LocalName(n.name()) == "t") text += n.text().get();
      else if (LocalName(n.name()) == "r") text += Child(n, "t").text().get();
    }
    out.Text = CellTextFromPart(text);
  } else if (t == "str") {
    out.Kind = TCellValue::kText;
    out.Text = PartTextTo1252(v);
  } else if (t == "b") {
    out.Kind = TCellValue::kBoolean;
    out.Number = std::strcmp(v, "1") == 0 ? 1 : 0;
    out.Text = out.Number != 0 ? "TRUE" : "FALSE";
  } else if (t == "e") {
    out.Kind = TCellValue::kError;
    out.Text = v;
  } else if (*v) {
    out.Kind = TCellValue::kNumber;
    char* end = nullptr;
    out.Number = std::strtod(v, &end);
    out.Text = NumberText(out.Number);
  }
  return out;
}

void TWorkbook::SetCellStyle(int sheet, int row, int column, int style) {
  d_->CheckSheet(sheet);
  // Counting the styles is put off until a style lies beyond the last known count. The count is
  // then taken anew, so styles added since are accepted, and only a style still out of range
  // throws.
  if (style < 0 || (style >= d_->KnownXfCount && style >= (d_->KnownXfCount = d_->CellXfCount())))
    throw EExcelError("style " + std::to_string(style) + " does not exist");
  SetAttr(d_->CellNode(sheet, row, column, true), "s", std::to_string(style));
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

void TWorkbook::SetRowHeight(int sheet, int row, double points) {
  d_->CheckSheet(sheet);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  // SetColumnWidth does the same.
  if (!(points >= 0 && points <= 409)) throw EExcelError("a row height lies between 0 and 409 points");
  pugi::xml_node r = d_->Row(sheet, row, true);
  SetAttr(r, "ht", NumberText(points));
  SetAttr(r, "customHeight", "1");
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

// Column elements cover spans from min to max. The loop passes spans that end before the column,
// stops at the first that starts after it, and changes the one that contains it. If none does, a
// span of one column is inserted there, which keeps the spans in order.
void TWorkbook::SetColumnWidth(int sheet, int column, double characters) {
  d_->CheckSheet(sheet);
  if (column < 1 || column > MaxSheetColumns) throw EExcelError("column " + std::to_string(column) + " is outside the sheet");
  if (!(characters >= 0 && characters <= 255)) throw EExcelError("a column width lies between 0 and 255 characters");
  pugi::xml_node root = d_->SheetRoot(sheet);
  pugi::xml_node cols = d_->SheetChild(root, "cols", true);
  const std::string colName = PrefixOf(root) + "col";
  pugi::xml_node before;
  for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling()) {
    const int lo = c.attribute("min").as_int(), hi = c.attribute("max").as_int();
    if (hi < column) continue;
    if (lo > column) {
      before = c;
      break;
    }
    // Split a span so that only this column changes.
    if (lo < column) {
      // For column 4 in a span 2 to 6, the copy before becomes 2 to 3 and the copy after becomes 5
      // to 6, while c is narrowed to 4 alone. The copies keep the old width and other attributes.
      // The bounds lo and hi were read before and stay those of the old span.
      pugi::xml_node left = cols.insert_copy_before(c, c);
      SetAttr(left, "max", std::to_string(column - 1));
      SetAttr(c, "min", std::to_string(column));
    }
    if (hi > column) {
      pugi::xml_node right = cols.insert_copy_after(c, c);
      SetAttr(right, "min", std::to_string(column + 1));
      SetAttr(c, "max", std::to_string(column));
    }
    SetAttr(c, "width", NumberText(characters));
    SetAttr(c, "customWidth", "1");
    d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
    return;
  }
  pugi::xml_node c = before ? cols.insert_child_before(colName.c_str(), before) : cols.append_child(colName.c_str());
  c.append_attribute("min") = column;
  c.append_attribute("max") = column;
  c.append_attribute("width") = NumberText(characters).c_str();
  c.append_attribute("customWidth") = "1";
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

// ---- geometry -----------------------------------------------------------

double TWorkbook::ColumnWidthPoints(int sheet, int column) {
  // The first span holding the column decides. Hidden counts as zero width whatever width is
  // written, and a span without a width falls back to the sheet's default.
  d_->CheckSheet(sheet);
  pugi::xml_node root = d_->SheetRoot(sheet);
  for (pugi::xml_node c : Child(root, "cols").children()) {
    if (c.attribute("min").as_int() <= column && column <= c.attribute("max").as_int()) {
      if (c.attribute("hidden").as_bool()) return 0;
      if (c.attribute("width")) return CharsToPoints(c.attribute("width").as_double(), d_->MaxDigitWidth);
      break;
    }
  }
  return DefaultColumnPoints(root, d_->MaxDigitWidth);
}

// A hidden row has no height, then comes the row's own height, then the sheet's default and
// finally 15 points. The lookup does not create the row.
double TWorkbook::RowHeight(int sheet, int row) {
  d_->CheckSheet(sheet);
  pugi::xml_node r = d_->Row(sheet, row, false);
  if (r && r.attribute("hidden").as_bool()) return 0;
  if (r && r.attribute("ht")) return r.attribute("ht").as_double(15);
  return Child(d_->SheetRoot(sheet), "sheetFormatPr").attribute("defaultRowHeight").as_double(15);
}

// Starts as if every column before this one had the default width, then adds the difference for
// the spans that say otherwise, so the cost depends on the spans and not on the column number.
// With a default of 48 and columns 2 to 3 at 96, column 5 starts at 4 * 48 + 2 * 48 = 288.
double TWorkbook::TImpl::ColumnLeft(int sheet, int column) {
  pugi::xml_node root = SheetRoot(sheet);
  const double def = DefaultColumnPoints(root, MaxDigitWidth);
  double x = (column - 1) * def;
  for (pugi::xml_node c : Child(root, "cols").children()) {
    const int lo = std::max(1, c.attribute("min").as_int());
    // A span is counted only up to the column before the wanted one: for column 3 in the same case
    // just column 2 counts, giving 96 + 48 = 144.
    const int hi = std::min(column - 1, c.attribute("max").as_int());
    if (hi < lo) continue;
    const double w = c.attribute("hidden").as_bool() ? 0
                     : c.attribute("width")          ? CharsToPoints(c.attribute("width").as_double(), MaxDigitWidth)
                                                     : def;
    x += (hi - lo + 1) * (w - def);
  }
  return x;
}

// Works like ColumnLeft, with the indexed rows in place of the spans. With a default of 15 and row
// 2 at 30, row 4 starts at 45 + 15 = 60.
double TWorkbook::TImpl::RowTop(int sheet, int row) {
  Row(sheet, 1, false);  // indexes the rows
  const double def = Child(SheetRoot(sheet), "sheetFormatPr").attribute("defaultRowHeight").as_double(15);
  double y = (row - 1) * def;
  const TSheetState& st = Sheets[static_cast<std::size_t>(sheet)];
  for (auto it = st.Rows.begin(); it != st.Rows.end() && it->first < row; ++it) {
    const pugi::xml_node r = it->second;
    const double h = r.attribute("hidden").as_bool() ? 0 : r.attribute("ht") ? r.attribute("ht").as_double(def) : def;
    y += h - def;
  }
  return y;
}

// Binary search over the left edges, which never fall as widths are not negative. A hidden column
// shares its left edge with the next one, so taking the last match passes over it to the visible
// column. The offset is what remains of x, in points.
int TWorkbook::TImpl::ColumnAt(int sheet, double x, double& offset) {
  int lo = 1, hi = MaxSheetColumns;
  while (lo < hi) {  // the last column whose left edge is at or before x
    // Rounding up keeps the search moving: with lo and hi next to each other, rounding down would
    // give lo again and the loop would not end.
    const int mid = (lo + hi + 1) / 2;
    if (ColumnLeft(sheet, mid) <= x) lo = mid;
    else hi = mid - 1;
  }
  offset = x - ColumnLeft(sheet, lo);
  return lo;
}

// The same search as ColumnAt, over rows. Each probe sums the heights of the rows listed above it,
// so the cost grows with the rows the sheet has.
int TWorkbook::TImpl::RowAt(int sheet, double y, double& offset) {
  int lo = 1, hi = MaxSheetRows;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (RowTop(sheet, mid) <= y) lo = mid;
    else hi = mid - 1;
  }
  offset = y - RowTop(sheet, lo);
  return lo;
}

// Reads the text as a reference or, failing that, as a defined name whose content is then read the
// same way. Two attempts mean that one step through a name is followed, and a name that leads to
// another name gives no range. A reference without a sheet belongs to the given sheet.
std::optional<TSheetRange> TWorkbook::ResolveRange(std::string_view text, int sheet) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '=')) t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  std::string held;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto r = ParseRangeRef(t)) {
      TSheetRange out;
      out.Sheet = r->Sheet.empty() ? sheet : FindSheet(r->Sheet);
      if (out.Sheet < 0 || out.Sheet >= SheetCount()) return std::nullopt;
      out.First = r->First;
      out.Last = r->Last;
      return out;
    }
    // A defined name: local to the sheet first, then global.
    const std::string refers = DefinedName(t, sheet);
    // A comma joins several areas, which one range cannot express, so such a name gives no result.
    if (refers.empty() || refers.find(',') != std::string::npos) return std::nullopt;
    // The name's text lives only for this pass of the loop, while t is a view. Held keeps the
    // characters alive for the next attempt.
    held = refers;
    t = held;
    while (!t.empty() && t.front() == '=') t.remove_prefix(1);
  }
  return std::nullopt;
}

TPointRect TWorkbook::RangeRect(const TSheetRange& range) {
  d_->CheckSheet(range.Sheet);
  TPointRect r;
  r.Left = d_->ColumnLeft(range.Sheet, range.First.Column);
  r.Top = d_->RowTop(range.Sheet, range.First.Row);
  // The range includes its last column, so its right edge is the left edge of the column after it;
  // rows work the same way.
  r.Width = d_->ColumnLeft(range.Sheet, range.Last.Column + 1) - r.Left;
  r.Height = d_->RowTop(range.Sheet, range.Last.Row + 1) - r.Top;
  return r;
}

}  // namespace rv
