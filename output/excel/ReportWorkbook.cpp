// The sheet writer shared by report sheets in a quote workbook and report
// workbook files; see ReportWorkbook.h.
#include "output/excel/ReportWorkbook.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/base/DebugTrace.h"
#include "output/excel/ExcelExporter.h"
#include "output/reports/HtmlText.h"
#include "platform/excel/BlankWorkbook.h"
#include "platform/excel/CellRef.h"
#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/Package.h"
#include "platform/excel/SheetNameRules.h"
#include "platform/excel/Workbook.h"
#include "platform/text/PathGuard.h"

namespace rv {

namespace {

constexpr int kRowsPerFileSheet = 20000;     // a file's sheet ends after more rows than this
constexpr double kInchesPerCharacter = 0.078125;
constexpr const char* kPlaceholderSheet = "~";  // never a name SafeSheetName gives

bool IsPicture(const TRVReportColumn& column) { return column.Format == "Picture"; }

// Mark-up removed and CR LF as LF: the text a cell shows.
std::string PlainText(std::string_view text) {
  std::string plain = RemoveTags(text, '<', '>');
  // A CR is dropped only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR stays in
  // the text.
  std::string out;
  out.reserve(plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i)
    if (!(plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n')) out += plain[i];
  return out;
}

// True only when the whole text is one finite number. "12abc" fails because parsing stops before
// the end, and "inf" or "nan", which from_chars accepts, fail the isfinite test. After a false
// result value may still hold a parsed prefix, so callers must not use it.
bool ReadNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Gives the shortest digits that read back as the same double, without regard to locale. That form
// needs at most 24 characters, so the buffer cannot run short.
std::string ShortestText(double value) {
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
  assert(ec == std::errc());
  return std::string(buf, ptr);
}

// Where the two callers differ.
struct TSheetRules {
  bool FileRules = false;          // the file's naming, width rule and 20000-row split
  TWorkbook* Pattern = nullptr;    // sheets copied from its first sheet
  TReportPictureFolders Pictures;
};

// Writes one report into an open workbook. Run drives it: StartSheet lays out the texts and
// headings, WriteRow adds data below them, and FinishSheet merges, fits and sets up the page. The
// row counters link the three, so WriteRow and FinishSheet need a started sheet.
class TReportSheetWriter {
public:
  TReportSheetWriter(TRVReport& report, TWorkbook& book, TSheetRules rules) : report_(report), book_(book), rules_(rules) {
    // Indexes are added in ascending order, which the binary searches in SheetColumn depend on.
    for (std::size_t c = 0; c < report.Columns.size(); ++c)
      if (report.Columns[c].Enabled) enabled_.push_back(static_cast<int>(c));
  }

  // Walks the report rows once, closing a sheet and opening the next at page breaks and, under the
  // file rules, when a sheet is full. A break with row -1 stands before the first row and names
  // the first sheet in place of sheetName.
  void Run(const std::string& sheetName) {
    std::string title = sheetName;
    for (const TRptPageBreak& b : report_.PageBreaks)
      if (b.Row == -1) { title = b.Name; break; }
    StartSheet(title);
    const int rows = static_cast<int>(report_.Rows.size());
    for (int i = 0; i < rows; ++i) {
      if (rules_.FileRules && i % 1000 == 0) Norv_DebugStr("Excel Output " + std::to_string(i));
      // Tested before the row is written and with "greater than", so a sheet takes report rows 0
      // to 20000, that is 20001 rows, and row 20001 opens the next one.
      if (rules_.FileRules && rowsOnSheet_ > kRowsPerFileSheet) {
        FinishSheet();
        StartSheet(title_);
      }
      report_.UpdateProgress("Exporting to Excel", static_cast<double>(i) / rows * 100);
      WriteRow(i);
      // A break takes effect after its own row, and the first entry found for that row names the
      // next sheet.
      for (const TRptPageBreak& b : report_.PageBreaks)
        if (b.Row == i) {
          FinishSheet();
          StartSheet(b.Name);
          break;
        }
    }
    FinishSheet();
  }

private:
  // Turns the wanted title into a name free in the workbook, falling back on the report's title
  // when it is empty. The names are read afresh on each call because sheets added earlier by this
  // writer count as taken too.
  std::string SheetTitle(const std::string& wanted) {
    std::vector<std::string> names = book_.SheetNames();
    if (rules_.FileRules) {
      std::string t = wanted;
      std::replace(t.begin(), t.end(), '/', ' ');
      if (t.empty()) t = report_.Title;
      return UniqueReportSheetName(t, names);
    }
    return SafeSheetName(wanted.empty() ? report_.Title : wanted, names);
  }

  void StartSheet(const std::string& wanted) {
    // Keeps the title as asked for, not the name made from it, so that a split starts again from
    // the same title: "Sales" is followed by "Sales1". On a split wanted is title_ itself, and the
    // self-assignment leaves it unchanged.
    title_ = wanted;
    const std::string name = SheetTitle(wanted);
    // A report file gets its sheets at the end. In a quote workbook a sheet goes right after the
    // active one, and since each new sheet is then activated, the sections keep the report's
    // order.
    const int position = rules_.FileRules ? book_.SheetCount() : book_.ActiveSheet() + 1;
    sheet_ = rules_.Pattern ? book_.CopySheetFrom(*rules_.Pattern, 0, position, name) : book_.AddSheet(name, position);
    book_.ActivateSheet(sheet_);
    ++sheetNumber_;
    // Must run before rowsOnSheet_ is cleared: it moves the first report row on by what the
    // previous sheet took. After a full sheet of 20001 rows it becomes 20001, the index of the
    // next row to be written.
    firstReportRow_ += rowsOnSheet_;
    rowsOnSheet_ = 0;
    int row = 1;
    for (const TRVReportText& t : report_.Texts) {
      // sheetNumber_ has already been raised, so the first sheet asks for section 1.
      const std::string& text = t.TextForSection(sheetNumber_);
      TCellStyle style;
      style.FontName = t.Font.Name;
      style.FontSize = t.Font.Size;
      style.Bold = t.Font.Style & fsBold;
      style.Italic = t.Font.Style & fsItalic;
      style.Underline = t.Font.Style & fsUnderline;
      style.Horizontal = THorizontalAlign::Left;
      book_.SetCellText(sheet_, row, 1, PlainText(text));
      book_.SetCellStyle(sheet_, row, 1, Style(style));
      ++row;
    }
    // After the loop row is the first line below the texts, and one more is left blank. Two texts
    // fill rows 1 and 2 and put the headings in row 4; without texts the headings are in row 2 and
    // the data starts in row 3.
    headingsRow_ = row + 1;
    for (std::size_t j = 0; j < enabled_.size(); ++j) {
      const TRVReportColumn& column = report_.Columns[static_cast<std::size_t>(enabled_[j])];
      const int c = static_cast<int>(j) + 1;
      // The option governs only the caption text. The row keeps its place, style and border
      // without it, so data rows and merged blocks are counted the same way in both cases.
      if (report_.Options & ReportOptionBit(roShowHeadings)) book_.SetCellText(sheet_, headingsRow_, c, PlainText(column.Caption));
      TCellStyle style;
      style.Bold = true;
      style.BottomBorder = true;
      style.Horizontal = THorizontalAlign::Center;
      style.Vertical = TVerticalAlign::Center;
      book_.SetCellStyle(sheet_, headingsRow_, c, Style(style));
      book_.SetColumnWidth(sheet_, c, WidthCharacters(column));
    }
    // Texts and headings repeat at the top of every printed page of the sheet.
    book_.SetPrintTitleRows(sheet_, 1, headingsRow_);
  }

  // Report inches as sheet characters: the file's fixed rule, or through
  // the points of the workbook's default font.
  double WidthCharacters(const TRVReportColumn& column) const {
    // A column 2 inches wide gives 2 / 0.078125 = 25.6, rounded to 26 characters.
    if (rules_.FileRules) return std::round(column.Width / kInchesPerCharacter);
    // Digit width is taken as pixels at 96 per inch and turned into points. With 7 pixels a
    // character is 5.25 points, so 2 inches, or 144 points, give 27.4 and round to 27.
    const double pointsPerUnit = book_.MaxDigitWidth() * 72.0 / 96.0;
    return std::round(column.Width * 72.0 / pointsPerUnit);
  }

  // Returns the workbook's id for a style, adding it only the first time. The key must name every
  // style property set in this class: two styles that differ in a property left out of it would
  // share one id. The separator keeps neighbouring fields from running together.
  int Style(const TCellStyle& style) {
    const std::string key = style.FontName + '\x1f' + std::to_string(style.FontSize) + '\x1f' +
                            std::to_string(style.Bold) + std::to_string(style.Italic) + std::to_string(style.Underline) +
                            '\x1f' + (style.FillRgb ? std::to_string(*style.FillRgb) : "-") + '\x1f' +
                            std::to_string(style.BottomBorder) + std::to_string(static_cast<int>(style.Horizontal)) +
                            std::to_string(static_cast<int>(style.Vertical)) + std::to_string(style.Wrap) + '\x1f' +
                            style.NumberFormat;
    const auto found = styles_.find(key);
    if (found != styles_.end()) return found->second;
    return styles_[key] = book_.AddStyle(style);
  }

  // The first entry for a row wins; null means the row has no colour. The index is the report's
  // row, not the sheet's.
  const TRptRowColor* RowColor(int row) const {
    for (const TRptRowColor& c : report_.RowColors)
      if (c.Row == row) return &c;
    return nullptr;
  }

  // The style of a data cell of sheet column j + 1; rows without a colour
  // share one per column, so most cells find theirs without building a key.
  int CellStyle(std::size_t j, const TRptRowColor* color) {
    // Only uncoloured cells may use this cache, because its entries carry no fill. Coloured ones
    // go through Style's map, which tells fills apart.
    if (!color && j < plainStyles_.size() && plainStyles_[j] >= 0) return plainStyles_[j];
    const TRVReportColumn& column = report_.Columns[static_cast<std::size_t>(enabled_[j])];
    TCellStyle style;
    style.Horizontal = column.Alignment == taRightJustify ? THorizontalAlign::Right
                       : column.Alignment == taCenter     ? THorizontalAlign::Center
                                                          : THorizontalAlign::Left;
    style.Vertical = report_.RowVertAlign == hvaCenter   ? TVerticalAlign::Center
                     : report_.RowVertAlign == hvaBottom ? TVerticalAlign::Bottom
                                                         : TVerticalAlign::Top;
    style.Wrap = true;
    // For a picture column Format holds the marker word "Picture", which must not reach the cell
    // as a number format.
    if (!IsPicture(column)) style.NumberFormat = column.Format;
    if (color) style.FillRgb = ReportColorToRgb(color->Red, color->Green, color->Blue);
    const int id = Style(style);
    if (!color) {
      // Sizes the cache on first use; later calls find it at that size already and keep the ids
      // stored so far.
      plainStyles_.resize(enabled_.size(), -1);
      plainStyles_[j] = id;
    }
    return id;
  }

  // Writes one report row below those already on the sheet. Each cell is styled first, even when
  // it stays empty, so that fills cover the whole row. Its content is then tried as a picture, as
  // a linked control's display text, as a number and last as plain text.
  void WriteRow(int i) {
    const std::vector<std::string>& cells = report_.Rows[static_cast<std::size_t>(i)];
    const TRptRowColor* color = RowColor(i);
    // With the headings in row 4 the first data row is 5, and after three written rows the next is
    // 8.
    const int sheetRow = headingsRow_ + 1 + rowsOnSheet_;
    for (std::size_t j = 0; j < enabled_.size(); ++j) {
      const std::size_t index = static_cast<std::size_t>(enabled_[j]);
      const TRVReportColumn& column = report_.Columns[index];
      const int c = static_cast<int>(j) + 1;
      book_.SetCellStyle(sheet_, sheetRow, c, CellStyle(j, color));
      static const std::string kEmpty;
      // A row may hold fewer cells than the report has columns; the missing ones count as empty.
      const std::string& raw = index < cells.size() ? cells[index] : kEmpty;
      // The result -5 means the text is no packed picture, and the cell then goes on as ordinary
      // content. After any other result the raw data is kept out of the cell.
      if (IsPicture(column) && !raw.empty() &&
          InsertExcelPicture(book_, sheet_, raw, sheetRow, c, sheetRow, c, column.Width, false, rules_.Pictures.Root,
                             rules_.Pictures.Folder) != -5)
        continue;
      // A control that can format decides what is shown. Its result is stored as text even if it
      // looks like a number, and an empty result leaves the cell styled but blank.
      if (IRvcEditInterface* edit = column.Link ? dynamic_cast<IRvcEditInterface*>(column.Link->Control()) : nullptr) {
        std::string shown;
        edit->FormatData(raw, shown);
        if (!shown.empty()) book_.SetCellText(sheet_, sheetRow, c, shown);
        continue;
      }
      const std::string text = PlainText(raw);
      double value = 0;
      // A percent format shows a stored value times 100, so "12.5" is stored as 0.125 to appear as
      // 12.5 percent. ReadNumber is enough here, so "12.50" becomes a number too, which the exact
      // test below would refuse.
      if (column.Format.find('%') != std::string::npos && !IsPicture(column) && ReadNumber(text, value))
        book_.SetCellNumber(sheet_, sheetRow, c, value / 100);
      else if (!text.empty() && text[0] != 'E' && text[0] != 'e' && ReadExactNumber(text, value))
        book_.SetCellNumber(sheet_, sheetRow, c, value);
      else if (!text.empty())
        book_.SetCellText(sheet_, sheetRow, c, text);
    }
    // Raised last, because the sheet row above is worked out from the count of rows already
    // written.
    ++rowsOnSheet_;
  }

  // The sheet column of report column c, or 0 when it has none; toward
  // picks the next enabled column right (+1) or left (-1) of a disabled one.
  int SheetColumn(int c, int toward) const {
    // With report columns 0, 2 and 5 enabled, column 1 looking right lands on report column 2,
    // which is sheet column 2; column 4 looking left lands there as well. An enabled column gives
    // its own place in either direction.
    if (toward > 0) {
      const auto it = std::lower_bound(enabled_.begin(), enabled_.end(), c);
      return it == enabled_.end() ? 0 : static_cast<int>(it - enabled_.begin()) + 1;
    }
    const auto it = std::upper_bound(enabled_.begin(), enabled_.end(), c);
    return it == enabled_.begin() ? 0 : static_cast<int>(it - enabled_.begin());
  }

  // Merges the blocks that begin on the current sheet. Their rows count through the whole report,
  // so firstReportRow_ is taken off: with 10 as first row and headings in row 2, a block starting
  // at report row 12 starts in sheet row 5. It must run before StartSheet moves the counters.
  void MergeBlocks() {
    const int firstRow = firstReportRow_, lastRow = firstReportRow_ + rowsOnSheet_ - 1;
    for (const TRptMergedCells& m : report_.MergedCells) {
      if (m.FirstRow < firstRow || m.FirstRow > lastRow) continue;
      const int first = SheetColumn(m.FirstCol, +1), last = SheetColumn(m.LastCol, -1);
      // For a block of disabled columns the two searches cross: with columns 0 and 2 enabled, a
      // block over column 1 gives first 2 and last 1.
      if (first == 0 || last < first) continue;  // no enabled column inside the block
      const int top = headingsRow_ + 1 + (m.FirstRow - firstRow);
      // A block that runs past the end of this sheet is cut at its last row; it is not continued
      // on the next sheet.
      const int bottom = headingsRow_ + 1 + (std::min(m.LastRow, lastRow) - firstRow);
      // A single cell needs no merge.
      if (bottom < top || (first == last && top == bottom)) continue;
      book_.MergeCells(sheet_, TCellRef{top, first}, TCellRef{bottom, last});
    }
  }

  void FinishSheet() {
    MergeBlocks();
    // Runs of text columns are fitted in one pass each: fitting reads the
    // whole sheet, so one pass per column would read it once per column.
    int runStart = 0;
    // The index goes one past the last column so that a run reaching the right edge is closed and
    // fitted too.
    for (std::size_t j = 0; j <= enabled_.size(); ++j) {
      const int c = static_cast<int>(j) + 1;
      const bool picture = j < enabled_.size() && IsPicture(report_.Columns[static_cast<std::size_t>(enabled_[j])]);
      if (j < enabled_.size() && !picture) {
        if (runStart == 0) runStart = c;
        continue;
      }
      if (runStart) book_.AutoFitColumns(sheet_, runStart, c - 1);
      runStart = 0;
      // A picture column ends the run and takes the report's width, since fitting goes by text.
      if (picture) book_.SetColumnWidth(sheet_, c, WidthCharacters(report_.Columns[static_cast<std::size_t>(enabled_[j])]));
    }
    if (rules_.Pattern && !rules_.FileRules) return;  // the template's page setup stands
    TPageSetup setup;
    // A page size that is not set counts as 8.5 x 11 inches.
    const double w = report_.PageWidth > 0 ? report_.PageWidth : 8.5;
    const double h = report_.PageHeight > 0 ? report_.PageHeight : 11;
    // The sizes are Letter, Legal and A4 in upright inches. The comparison is exact, so any other
    // size leaves PaperSize at its default.
    if (w == 8.5 && h == 11) setup.PaperSize = 1;
    else if (w == 8.5 && h == 14) setup.PaperSize = 5;
    else if (w == 8.27 && h == 11.69) setup.PaperSize = 9;
    setup.Landscape = !(report_.Options & ReportOptionBit(roPortrait));
    setup.Fit = true;
    setup.FitToWidth = 1;
    // Zero sets no limit on the height: the sheet is scaled to one page across and takes as many
    // pages down as it needs.
    setup.FitToHeight = 0;
    setup.LeftMargin = setup.RightMargin = setup.TopMargin = 0.25;
    setup.BottomMargin = 0.5;
    setup.FooterMargin = 0.25;
    setup.PrintGridlines = true;
    setup.LeftFooter = "Page &P of &N";
    book_.SetPageSetup(sheet_, setup);
  }

  TRVReport& report_;
  TWorkbook& book_;
  TSheetRules rules_;
  std::vector<int> enabled_;  // report column indexes in sheet order
  std::map<std::string, int> styles_;
  std::vector<int> plainStyles_;  // per sheet column, -1 until made
  std::string title_;
  int sheet_ = -1, sheetNumber_ = 0, headingsRow_ = 0;
  // Report index of the current sheet's first data row, and the number of rows written to that
  // sheet; together they map report rows to sheet rows.
  int firstReportRow_ = 0, rowsOnSheet_ = 0;
};

bool HasNoData(const TRVReport& report) { return report.Columns.empty() || report.Rows.empty(); }

// Progress ends with ("", -1) however the export ends.
struct TProgressEnd {
  // The destructor does the work, so progress is closed on a normal return and while an exception
  // unwinds.
  TRVReport& report;
  ~TProgressEnd() { report.UpdateProgress("", -1); }
};

// Removes the start sheet of a new workbook once another one exists, since a workbook must keep at
// least one sheet.
void DropPlaceholder(TWorkbook& book) {
  const int placeholder = book.FindSheet(kPlaceholderSheet);
  if (placeholder >= 0 && book.SheetCount() > 1) book.DeleteSheet(placeholder);
}

// Strips blanks and tabs at both ends; a text of nothing else becomes empty, which callers take as
// no name given.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string ExcelColumnName(int column) { return ColumnNumberToLetters(column); }

// Cuts before cleaning, then hands the name on to be made unique. A name with nothing left becomes
// "_", as a sheet cannot be nameless.
std::string SafeSheetName(std::string_view wanted, const std::vector<std::string>& existing) {
  std::string name = SafeSheetName(std::string(wanted.substr(0, MaxSheetNameLength)));
  if (name.empty()) name = "_";
  return UniqueSheetName(name, existing, -1);
}

std::string UniqueReportSheetName(std::string_view wanted, const std::vector<std::string>& existing) {
  std::string name;
  for (char ch : wanted.substr(0, MaxSheetNameLength)) {
    if (ch == '/') name += ' ';
    else if (std::string_view("[]:*?\\").find(ch) != std::string_view::npos || static_cast<unsigned char>(ch) < 0x20)
      name += '_';
    else name += ch;
  }
  // A sheet name may not begin or end with an apostrophe, so such a name is wrapped: "'a" becomes
  // "_'a_". An empty one becomes "__". Wrapping can add two characters, hence the second cut to
  // the limit.
  if (name.empty() || name.front() == '\'' || name.back() == '\'') name = "_" + name + "_";
  name = name.substr(0, MaxSheetNameLength);
  // Any problem the name rules report counts as taken, not only a duplicate.
  auto taken = [&](const std::string& n) { return !SheetNameProblem(n, existing).empty(); };
  if (!taken(name)) return name;
  for (int n = 1;; ++n) {
    const std::string suffix = std::to_string(n);
    // The base gives way to the suffix: a name of 31 characters keeps its first 30 before "1" and
    // its first 29 before "10".
    const std::string candidate = name.substr(0, MaxSheetNameLength - suffix.size()) + suffix;
    if (!taken(candidate)) return candidate;
  }
}

// Each part is held within 0 to 255 so it cannot spill into its neighbour: 255, 128, 0 gives
// 0xFF8000, and 300 counts as 255.
unsigned ReportColorToRgb(int red, int green, int blue) {
  auto byte = [](int v) { return static_cast<unsigned>(std::clamp(v, 0, 255)); };
  return byte(red) << 16 | byte(green) << 8 | byte(blue);
}

bool ReadExactNumber(std::string_view text, double& value) {
  // "1.50" reads as 1.5, which is written back as "1.5", so it is refused and stays text with its
  // trailing zero.
  return ReadNumber(text, value) && ShortestText(value) == text;
}

void ExportToExcelApplication(TRVReport& report, TWorkbook* target, const std::string& fileName, bool onlyIfData,
                              const std::string& sheetName, TWorkbook* pattern, const TReportPictureFolders& pictures) {
  if (onlyIfData && HasNoData(report)) return;
  // Set up after the early return, so an export that is skipped reports no progress at all.
  TProgressEnd end{report};
  TWorkbook own;
  TWorkbook& book = target ? *target : own;
  // A new workbook needs a sheet to exist; the placeholder fills that need until the report's
  // sheets are in. A given target is used as it is, and own then stays unopened.
  if (!target) own.Open(BlankWorkbookBytes(kPlaceholderSheet), "report.xlsx");
  TReportSheetWriter(report, book, TSheetRules{false, pattern, pictures}).Run(sheetName);
  if (!target) DropPlaceholder(book);
  // A blank name means no save: the sheets then remain in target for the caller to go on with.
  if (!Trimmed(fileName).empty()) book.SaveToFile(Trimmed(fileName));
}

// Looks the name up inside the reports folder and loads the file into book. A blank name, a
// missing file, a folder and a failure to open all give false, so the caller needs no exception
// handling of its own for these.
bool OpenReportTemplate(const std::string& templateName, const std::string& reportsDir, TWorkbook& book) {
  const std::string name = Trimmed(templateName);
  if (name.empty()) return false;
  std::string path;
  try {
    std::filesystem::path p(name);
    if (p.is_absolute()) {
      // An absolute name is taken only when it lies inside the reports folder.
      const std::string relative = std::filesystem::path(name).lexically_relative(reportsDir).string();
      // Made relative first so that it passes the same containment check as a plain name; one
      // outside the folder would begin with "..".
      path = ResolveInside(reportsDir, relative);
    } else {
      path = ResolveInside(reportsDir, name);
    }
    if (!std::filesystem::is_regular_file(path)) return false;
    book.OpenFile(path);  // read into memory; the file itself is never written
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Builds a new workbook under the file rules, without a pattern sheet, so the page setup is
// written for each sheet. Saving comes last: when writing the rows throws, the file of that name
// has not been touched.
void ExportReportToXLS(TRVReport& report, const std::string& fileName, const std::string& sheetName, bool onlyIfData,
                       const TReportPictureFolders& pictures) {
  if (onlyIfData && HasNoData(report)) return;
  TProgressEnd end{report};
  TWorkbook book;
  book.Open(BlankWorkbookBytes(kPlaceholderSheet), "report.xlsx");
  TReportSheetWriter(report, book, TSheetRules{true, nullptr, pictures}).Run(sheetName);
  DropPlaceholder(book);
  if (!Trimmed(fileName).empty()) book.SaveToFile(Trimmed(fileName));
}

}  // namespace rv
