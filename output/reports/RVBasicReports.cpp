/*
 * Fills and edits the report model held in memory, and turns report options, alignments and font
 * styles into text and back. A run adds columns first and then rows, because a cell can be set
 * only for a column that exists and only in the last row: AddRow opens a row, and SetDataByIndex,
 * SetDataByName and SetRowColor work on it until the next AddRow. Page breaks and row colours
 * refer to rows by number. Wrong names and indexes raise ERVReportException in the setters and
 * parsers, while reads such as CellText fall back to a default.
 */
#include "output/reports/RVBasicReports.h"

#include <array>

#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Expanded from the same list as the TRVReportOption enum, so entry i names option i and its bit
// is 1u << i.
constexpr std::array<const char*, 8> kOptionNames = {
#define RV_REPORT_OPTION(name) #name,
#include "output/reports/RVReportOptions.def"
#undef RV_REPORT_OPTION
};

// Indexed by the number of the alignment (left 0, right 1, centre 2). AlignmentFromName casts the
// index back, so the order must stay that of TAlignment.
constexpr std::array<const char*, 3> kAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};

struct TStyleName {
  const char* name;
  unsigned bit;
};
constexpr std::array<TStyleName, 4> kStyleNames = {
    {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}}};

// Calls f for every name of a "[a, b]" set text.
template <class F>
void EachSetName(std::string_view text, F f) {
  std::string body = Trim(text);
  // Each bracket is taken off on its own, so "a, b" reads like "[a, b]", while "[]" leaves no name
  // and f is not called.
  if (!body.empty() && body.front() == '[') body.erase(0, 1);
  if (!body.empty() && body.back() == ']') body.pop_back();
  for (const std::string& name : SplitNames(body, ',')) f(name);
}

}  // namespace

std::vector<std::string> SplitNames(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  Norv_StrToStrings(text, std::string_view(&delimiter, 1), pieces);
  std::vector<std::string> names;
  for (const std::string& piece : pieces)
    if (std::string name = Trim(piece); !name.empty()) names.push_back(std::move(name));
  return names;
}

TRVReportOptions ReportOptionsFromText(std::string_view text) {
  TRVReportOptions options = 0;
  EachSetName(text, [&options](const std::string& name) {
    for (std::size_t i = 0; i < kOptionNames.size(); ++i)
      if (SameText(name, kOptionNames[i])) {
        // OR-ing lets a name occur twice without effect; the third name of the list, i = 2, sets
        // the bit of value 4.
        options |= 1u << i;
        return;
      }
    throw ERVReportException("Invalid report option: " + name);
  });
  return options;
}

std::string ReportOptionsToText(TRVReportOptions options) {
  std::string text = "[";
  for (std::size_t i = 0; i < kOptionNames.size(); ++i) {
    if (!(options & (1u << i))) continue;
    // A size above 1 means a name already follows the bracket. No options give "[]", which
    // ReportOptionsFromText reads back as 0.
    if (text.size() > 1) text += ',';
    text += kOptionNames[i];
  }
  return text + "]";
}

const char* AlignmentName(TAlignment alignment) {
  const auto i = static_cast<std::size_t>(alignment);
  // A value outside the table is named as left-justified instead of raising.
  return i < kAlignmentNames.size() ? kAlignmentNames[i] : kAlignmentNames[0];
}

TAlignment AlignmentFromName(std::string_view name) {
  const std::string trimmed = Trim(name);
  for (std::size_t i = 0; i < kAlignmentNames.size(); ++i)
    if (SameText(trimmed, kAlignmentNames[i])) return static_cast<TAlignment>(i);
  throw ERVReportException("Invalid alignment: " + trimmed);
}

unsigned FontStyleFromText(std::string_view text) {
  unsigned style = 0;
  EachSetName(text, [&style](const std::string& name) {
    for (const TStyleName& s : kStyleNames)
      if (SameText(name, s.name)) {
        style |= s.bit;
        return;
      }
    throw ERVReportException("Invalid font style: " + name);
  });
  return style;
}

int TRVReport::AddColumn(std::string caption, double width, TAlignment alignment, std::string format) {
  TRVReportColumn column;
  column.Caption = std::move(caption);
  column.Width = width;
  column.Alignment = alignment;
  column.Format = std::move(format);
  Columns.push_back(std::move(column));
  return static_cast<int>(Columns.size()) - 1;
}

int TRVReport::IndexOfColumn(std::string_view caption) const {
  for (std::size_t i = 0; i < Columns.size(); ++i)
    if (SameText(Columns[i].Caption, caption)) return static_cast<int>(i);
  return -1;
}

void TRVReport::Clear() {
  Title.clear();
  ShortTitle.clear();
  DisplayTitle.clear();
  ReportTypes.clear();
  DataNames.clear();
  OrderBy.clear();
  ExcelTemplateFilename.clear();
  HideBlankColumns = true;
  ClearData();
}

void TRVReport::ClearData() {
  Columns.clear();
  Rows.clear();
  Texts.clear();
  Products.clear();
  PageBreaks.clear();
  MergedCells.clear();
  RowColors.clear();
}

TRVReportColumn& TRVReport::CheckedColumn(int column) {
  // Tested while still signed: a negative index would become a huge one in the cast below.
  if (column < 0 || column >= static_cast<int>(Columns.size()))
    throw ERVReportException("Invalid Report Column index: " + std::to_string(column));
  return Columns[static_cast<std::size_t>(column)];
}

void TRVReport::EnableColumn(int column, bool enabled) { CheckedColumn(column).Enabled = enabled; }

void TRVReport::SetColumnLink(int column, TRVLink* link) { CheckedColumn(column).Link = link; }

int TRVReport::AddRow() {
  Rows.emplace_back();
  return RowCount() - 1;
}

void TRVReport::SetDataByIndex(int column, std::string value) {
  // Called for its check alone, which has to come before the resize below takes column as a size.
  CheckedColumn(column);
  if (Rows.empty()) throw ERVReportException("No report row to set data in: call AddRow first");
  std::vector<std::string>& row = Rows.back();
  // Rows grow only as far as needed: setting column 3 of a new row makes four cells, the first
  // three empty. Cells further right do not exist, and CellText answers them as empty.
  if (row.size() <= static_cast<std::size_t>(column)) row.resize(static_cast<std::size_t>(column) + 1);
  row[static_cast<std::size_t>(column)] = std::move(value);
}

void TRVReport::SetDataByName(std::string_view caption, std::string value) {
  const int column = IndexOfColumn(caption);
  if (column < 0) throw ERVReportException("Invalid Report Column: " + std::string(caption));
  SetDataByIndex(column, std::move(value));
}

const std::string& TRVReport::CellText(int row, int column) const {
  // Static, because a reference is returned and must outlive the call.
  static const std::string kEmpty;
  if (row < 0 || row >= RowCount() || column < 0) return kEmpty;
  const std::vector<std::string>& cells = Rows[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : kEmpty;
}

const std::string& TRVReportText::TextForSection(int section) const {
  const std::string key = std::to_string(section);
  for (const auto& [name, value] : SectionTexts)
    if (name == key) return value;
  return Text;
}

int TRVReport::AddReportText(TRVReportTextSection section, std::string text, int flags, std::string fontName,
                             int fontSize, unsigned fontStyle) {
  if (Trim(text).empty()) return 0;
  TRVReportText entry;
  entry.Section = section;
  // Trimming only decides whether there is a text; it is stored with its blanks.
  entry.Text = std::move(text);
  entry.Flags = flags;
  entry.Font = {std::move(fontName), fontSize, fontStyle};
  Texts.push_back(std::move(entry));
  return static_cast<int>(Texts.size()) - 1;
}

void TRVReport::SetReportTextString(int textIndex, std::string text, int sectionNumber) {
  if (textIndex < 0 || textIndex >= static_cast<int>(Texts.size()))
    throw ERVReportException("Invalid Report Text index: " + std::to_string(textIndex));
  auto& pairs = Texts[static_cast<std::size_t>(textIndex)].SectionTexts;
  const std::string key = std::to_string(sectionNumber);
  // Replacing an existing pair keeps one text per section number, the one TextForSection finds.
  for (auto& [name, value] : pairs)
    if (name == key) {
      value = std::move(text);
      return;
    }
  pairs.emplace_back(key, std::move(text));
}

int TRVReport::IndexOfPageBreak(int row) const {
  for (std::size_t i = 0; i < PageBreaks.size(); ++i)
    if (PageBreaks[i].Row == row) return static_cast<int>(i);
  return -1;
}

void TRVReport::NewPage(std::string name, int row) {
  // Corrected before the search, so that several calls with a row out of range meet at the last
  // row and rename one break.
  if (row < 0 || row >= RowCount()) row = RowCount() - 1;
  if (const int i = IndexOfPageBreak(row); i >= 0) {
    PageBreaks[static_cast<std::size_t>(i)].Name = std::move(name);
    return;
  }
  PageBreaks.push_back({row, std::move(name)});
}

void TRVReport::MergeCells(int firstCol, int firstRow, int lastCol, int lastRow) {
  MergedCells.push_back({firstCol, firstRow, lastCol, lastRow});
}

void TRVReport::SetRowColor(unsigned char red, unsigned char green, unsigned char blue) {
  if (Rows.empty()) throw ERVReportException("No report row to colour: call AddRow first");
  const int row = RowCount() - 1;
  // The row number is the key: a second colour for the row replaces the first instead of adding an
  // entry.
  for (TRptRowColor& color : RowColors)
    if (color.Row == row) {
      color = {row, red, green, blue};
      return;
    }
  RowColors.push_back({row, red, green, blue});
}

}  // namespace rv
