/*
 * Adds the product keys and the product XML form to the general data grid. Clear lays down the two
 * key columns at indexes 0 and 1, and the other methods count on that: the keys are read from
 * there and the export starts its field loop at column 2. WriteRowXML splits a row once, walks its
 * columns table by table, and writes a static table as one row and a dynamic one as a row per item
 * of its cells. The status methods share one cell, which SetStatusCode reads and then writes back.
 */
#include "core/data/ProductDataGrid.h"

#include <algorithm>

#include "core/base/TextTrim.h"
#include "core/data/GridXml.h"
#include "core/data/Products.h"
#include "core/xml/XmlEntities.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr std::string_view kZeroGUIDText = "{00000000-0000-0000-0000-000000000000}";
constexpr std::uint8_t kDynamicTable = 2;

// A static cell's value as product XML writes it, before escaping: a run of
// $B6 alone becomes empty, several trailing $B6 shrink to one.
std::string StaticCellText(std::string text) {
  if (text.find_first_not_of(kItemSep) == std::string::npos) return {};
  // One trailing separator is kept: for "A" and three $B6, end goes 4, 3, 2, which leaves "A" and
  // one $B6.
  std::size_t end = text.size();
  while (end >= 2 && text[end - 1] == kItemSep && text[end - 2] == kItemSep) --end;
  text.resize(end);
  return text;
}

// The table name a dynamic table is written under: the part behind its last
// underscore.
std::string DynamicTableName(const std::string& table) {
  const std::size_t p = table.rfind('_');
  return p == std::string::npos ? table : table.substr(p + 1);
}

std::string FieldLine(const TRVDataColumn& column, std::string_view value, bool empty) {
  std::string line;
  line.reserve(40 + column.FieldName().size() + value.size());
  line = "<Field name=\"";
  AppendXMLEscape(line, column.FieldName());
  line += "\" type=\"";
  line += DataTypeXMLName(column.DataType);
  if (empty) return line + "\"/>";
  line += "\">";
  // Markup in a dtXML cell goes out as it is, so the cell must be well-formed by itself or the
  // whole document breaks.
  if (column.DataType == dtXML)
    line += value;  // the cell holds XML of its own
  else
    AppendXMLEscapeText(line, value);
  line += "</Field>";
  return line;
}

}  // namespace

// A virtual call made in the base constructor would not reach this class, so the key columns have
// to be made here.
TRVProductDataGrid::TRVProductDataGrid() { TRVProductDataGrid::Clear(); }

std::unique_ptr<TRVDataGrid> TRVProductDataGrid::NewInstance() const { return std::make_unique<TRVProductDataGrid>(); }

std::unique_ptr<TRVDataGrid> TRVProductTransferSourceDataGrid::NewInstance() const {
  return std::make_unique<TRVProductTransferSourceDataGrid>();
}

void TRVProductDataGrid::Clear() {
  TRVDataGrid::Clear();
  AddColumn("", "ModelNumber", dtString);
  AddColumn("", "DashCode", dtString);
  SetKeyCount(2);
}

int TRVProductDataGrid::FindProduct(const std::string& modelNumber, const std::string& dashCode) const {
  return FindRow({modelNumber, dashCode});
}

std::uint16_t TRVProductDataGrid::GetStatus(int row) {
  const int col = IndexOfColumn("*", "stdRVStatus");
  if (col < 0) return 0;
  std::int32_t v = 0;
  if (!TryStrToInt(GetCell(col, row), v)) return 0;
  return NormalizeProductStatus(v);
}

void TRVProductDataGrid::SetStatus(int row, std::uint16_t status) {
  SetCell(IndexOfColumn("*", "stdRVStatus"), row, std::to_string(status));
}

void TRVProductDataGrid::SetStatusCode(int row, std::uint8_t code) {
  // GetStatus normalises first, so a high byte above 3 is lost here. 0x0203 with code 1 becomes
  // 0x0201, stored as the text "513".
  SetStatus(row, static_cast<std::uint16_t>((GetStatus(row) & 0xFF00) | code));
}

double TRVProductDataGrid::GetLastRevised(const std::string& table, int row) {
  const int col = IndexOfColumn(table, "stdLastRevised");
  if (col < 0) return 0;
  double v = 0;
  // The parse may leave something in v when it fails, so the answer then is a plain 0.
  return TryStrToFloatTolerant(Trim(GetCell(col, row)), v) ? v : 0;
}

void TRVProductDataGrid::WriteXML(std::vector<std::string>& lines, bool includeEmpty, int row) {
  WriteXMLDocument(lines, includeEmpty, row, "<Products Version=\"3\">", "</Products>");
}

void TRVProductDataGrid::WriteRowXML(std::vector<std::string>& lines, int row, bool includeEmpty) {
  if (row < 0 || row >= RowCount()) return;
  // A pending edit has to be in the row before it is split. The values are views, so the row must
  // stay unchanged until its last line is built.
  PostRow();
  std::vector<std::string_view> values;
  SplitRow(row, values);
  // The split values are in stored order, which Position gives; the column index alone would not
  // do.
  const auto cell = [&](int col) { return values[GetColumn(col).Position()]; };

  std::string open = "<Product modelNumber=\"";
  AppendXMLEscape(open, cell(0));
  open += "\" dashCode=\"";
  AppendXMLEscape(open, cell(1));
  open += "\">";
  lines.push_back(std::move(open));

  const int n = ColumnCount();
  for (int first = 2; first < n;) {
    // The columns of one table are adjacent: non-key columns sort by table.
    const TRVDataColumn& head = GetColumn(first);
    int end = first + 1;
    while (end < n && SameText(GetColumn(end).TableName(), head.TableName())) ++end;
    if (SameText(head.TableName(), "Picture")) {
      first = end;
      continue;
    }
    // The first column's kind decides for the whole table group, and every kind but 2 is written
    // as static.
    if (head.TableKind != kDynamicTable) {
      // A static group goes out as "Main" whatever its table is called, and its Row stays even
      // when it has no fields.
      lines.emplace_back("<Table name=\"Main\" type=\"static\">");
      lines.emplace_back("<Row>");
      for (int c = first; c < end; ++c) {
        const TRVDataColumn& column = GetColumn(c);
        std::string text(cell(c));
        if (column.DataType == dtGUID && SameText(text, kZeroGUIDText)) text.clear();
        text = StaticCellText(XMLCellText(column.DataType, text));
        if (IsNullText(text) && !includeEmpty) continue;
        lines.push_back(FieldLine(column, text, IsNullText(text)));
      }
      lines.emplace_back("</Row>");
      lines.emplace_back("</Table>");
    } else {
      int items = 0;
      // The longest cell sets the number of rows: with two items in one column and one in the
      // next, both columns are asked for positions 1 and 2.
      for (int c = first; c < end; ++c) items = std::max(items, NumItemsInString(cell(c)));
      std::vector<std::string> block;
      for (int k = 1; k <= items; ++k) {
        std::vector<std::string> fields;
        for (int c = first; c < end; ++c) {
          const TRVDataColumn& column = GetColumn(c);
          const std::string text = XMLCellText(column.DataType, StrInPosition(cell(c), k));
          if (IsNullText(text) && !includeEmpty) continue;
          fields.push_back(FieldLine(column, text, IsNullText(text)));
        }
        // A row without fields is left out but its number is not reused, so positions start at 1
        // and may have gaps.
        if (fields.empty()) continue;
        block.push_back("<Row position=\"" + std::to_string(k) + "\" >");
        for (auto& f : fields) block.push_back(std::move(f));
        block.emplace_back("</Row>");
      }
      // The rows are gathered in block first so that a table without any leaves no empty Table
      // element.
      if (!block.empty()) {
        std::string table = "<Table name=\"";
        AppendXMLEscape(table, DynamicTableName(head.TableName()));
        table += "\" type=\"dynamic\">";
        lines.push_back(std::move(table));
        for (auto& l : block) lines.push_back(std::move(l));
        lines.emplace_back("</Table>");
      }
    }
    first = end;
  }
  lines.emplace_back("</Product>");
}

}  // namespace rv
