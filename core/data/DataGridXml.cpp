// The data-grid XML form: one text line per element, for export and for the
// data the PDF job embeds.  Values and names come from data, so values are
// escaped and element names are made valid XML names.
#include "core/data/DataGrid.h"
#include "core/data/GridXml.h"
#include "core/xml/XmlEntities.h"

namespace rv {

void TRVDataGrid::WriteXML(std::vector<std::string>& lines, bool includeEmpty, int row) {
  WriteXMLDocument(lines, includeEmpty, row, "<RVDataGrid>", "</RVDataGrid>");
}

void TRVDataGrid::WriteXMLDocument(std::vector<std::string>& lines, bool includeEmpty, int row,
                                   std::string_view openRoot, std::string_view closeRoot) {
  PostRow();
  lines.emplace_back(kGridXMLDeclaration);
  lines.emplace_back(openRoot);
  if (row < 0) {
    for (int r = 0; r < RowCount(); ++r) WriteRowXML(lines, r, includeEmpty);
  } else if (row < RowCount()) {
    WriteRowXML(lines, row, includeEmpty);
  }
  lines.emplace_back(closeRoot);
}

void TRVDataGrid::WriteRowXML(std::vector<std::string>& lines, int row, bool includeEmpty) {
  if (row < 0 || row >= RowCount()) return;
  PostRow();
  std::vector<std::string_view> values;
  SplitRow(row, values);
  lines.emplace_back("<RVDataRow>");
  for (int c = 0; c < ColumnCount(); ++c) {
    const TRVDataColumn& column = *Columns().Get(c);
    const std::string_view value = values[column.Position()];
    if (!includeEmpty && IsNullText(value)) continue;
    const std::string name = GridXMLElementName(column.TableName() + "_" + column.FieldName());
    std::string line;
    line.reserve(name.size() * 2 + value.size() + 8);
    line.append("<").append(name).append(">");
    AppendXMLEscapeText(line, value);
    line.append("</").append(name).append(">");
    lines.push_back(std::move(line));
  }
  lines.emplace_back("</RVDataRow>");
}

}  // namespace rv
