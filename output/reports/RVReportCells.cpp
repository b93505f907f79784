// What every output of a report shares: the display text of a cell, the
// blank-column pass, the merged-cell test and the rows as XML.
#include <exception>

#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlWriter.h"
#include "output/reports/HtmlText.h"
#include "output/reports/RVBasicReports.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"

namespace rv {

namespace {

bool IsBlankOrDash(const std::string& value) {
  const std::string trimmed = Trim(value);
  return trimmed.empty() || trimmed == "-";
}

// A number or date format applied to a value read as a number; anything
// that does not convert shows "-".
std::string FormatNumeric(const std::string& format, const std::string& value, const TFormatSettings& fs) {
  // Blank values are caught before conversion, so an empty cell shows "-" and not a formatted
  // zero.
  if (IsBlankOrDash(value)) return "-";
  double number = 0;
  if (!TryStrToFloatTolerant(Trim(value), number, fs)) return "-";
  try {
    // A "y" in either case is what marks a date format: "yyyy-mm-dd" goes to FormatDateTime,
    // "0.00" to FormatFloat. A format with only a time in it is treated as a number format.
    if (UpperCase(format).find('Y') != std::string::npos) return FormatDateTime(format, number, fs);
    return FormatFloat(format, number, fs);
  } catch (const std::exception&) {
    return "-";
  }
}

}  // namespace

// The first matching case decides: a picture value passes through untouched, a real format comes
// before the link, and the linked control is asked only if the format is empty or "@". A blank
// value stays blank in a column with neither format nor link, but shows "-" in the others,
// pictures excepted.
std::string TRVReport::FormatColumnData(int column, const std::string& value, const TFormatSettings& fs) const {
  if (column < 0 || column >= static_cast<int>(Columns.size())) return value;
  const TRVReportColumn& col = Columns[static_cast<std::size_t>(column)];
  if (SameText(col.Format, "Picture")) return value;
  if (!col.Format.empty() && col.Format != "@") return FormatNumeric(col.Format, value, fs);
  if (col.Link == nullptr) return value;
  if (IsBlankOrDash(value)) return "-";
  // The linked control shows the value as the sheet does; a control
  // without an edit interface leaves it as it is.
  auto* edit = dynamic_cast<IRvcEditInterface*>(col.Link->Control());
  if (edit == nullptr) return value;
  std::string text;
  edit->FormatData(value, text);
  return text;
}

// No column is removed; only Enabled changes, so indices into Rows stay valid. A cell holding "-"
// counts as data. With no rows, every column ends up disabled.
void TRVReport::DeleteBlankColumns() {
  std::vector<bool> used(Columns.size(), false);
  std::size_t remaining = Columns.size();
  for (const std::vector<std::string>& row : Rows) {
    // Once each column has shown a value, further rows cannot change the result.
    if (remaining == 0) break;
    for (std::size_t c = 0; c < row.size() && c < used.size(); ++c)
      if (!used[c] && !Trim(row[c]).empty()) {
        used[c] = true;
        --remaining;
      }
  }
  for (std::size_t c = 0; c < Columns.size(); ++c) Columns[c].Enabled = used[c];
}

int TRVReport::MergeFlags(int row, int column, const TRptMergedCells** anchor) const {
  int flags = 0;
  if (anchor != nullptr) *anchor = nullptr;
  // Flags of overlapping blocks are combined, while anchor keeps the first block found. For a
  // block of rows 2 to 4 and columns 1 to 3, cell (2, 1) gets mfFirstRow and mfFirstCol, and cell
  // (3, 2) gets mfInside. A block one column wide gives both column flags.
  for (const TRptMergedCells& block : MergedCells) {
    if (!block.Contains(row, column)) continue;
    if (anchor != nullptr && *anchor == nullptr) *anchor = &block;
    int own = 0;
    if (column == block.FirstCol) own |= mfFirstCol;
    if (row == block.FirstRow) own |= mfFirstRow;
    if (column == block.LastCol) own |= mfLastCol;
    if (row == block.LastRow) own |= mfLastRow;
    flags |= own != 0 ? own : mfInside;
  }
  return flags;
}

std::string TRVReport::ReportDataXML(bool withHeader, const std::string& modelNumber,
                                     const std::string& dashCode) const {
  TNorvXMLWriter writer;
  writer.Reset(withHeader);
  writer.StartElementAttrs("Report", {XMLFormatAttribute("name", Title), XMLFormatAttribute("modelnumber", modelNumber),
                                      XMLFormatAttribute("dashcode", dashCode)});
  // Each column's attribute is made once, not once per cell.
  std::vector<std::vector<std::string>> names;
  names.reserve(Columns.size());
  for (const TRVReportColumn& column : Columns) names.push_back({XMLFormatAttribute("name", column.Caption)});
  std::string scratch;
  for (const std::vector<std::string>& row : Rows) {
    writer.StartElement("Row");
    // Columns are written whether enabled or not. Cells beyond the last column have no name and
    // are left out.
    for (std::size_t c = 0; c < row.size() && c < Columns.size(); ++c) {
      const std::string_view text = PlainTextView(row[c], scratch);
      // Empty cells are skipped, so a reader must find a field by its name attribute and not by
      // its position in the row.
      if (text.empty()) continue;
      writer.WriteElementAttrs("Field", names[c], text);
    }
    writer.EndElement();
  }
  writer.EndAllElements();
  return writer.GetXMLText();
}

// In this format "nn" means minutes, as "mm" is the month. The time uses dashes because Windows
// file names cannot hold colons. No extension is added.
std::string TRVReport::GetDefaultFileName() const { return ShortTitle + FormatDateTime(" yyyy-mm-dd hh-nn-ss", Now()); }

void TRVReport::UpdateProgress(const std::string& text, double percent) {
  if (OnUpdateProgress) OnUpdateProgress(*this, text, percent);
}

// Without a handler the grid stays as the caller passed it, and no error is raised.
void TRVReport::RunQuery(const std::string& sql, TRVDataGrid& grid) {
  if (OnRunQuery) OnRunQuery(*this, sql, grid);
}

void TRVReport::GetStdFields(const TRVDataGrid& data, TRVDataGrid& result) {
  if (OnGetStandardFields) OnGetStandardFields(*this, data, result);
}

}  // namespace rv
