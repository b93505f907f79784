// Column widths and row heights fitted to what the cells show, measured in
// each cell's font at 96 pixels per inch, the resolution the digit width
// of the default font is given at.
#include <algorithm>
#include <cmath>

#include "platform/excel/ExcelError.h"
#include "platform/excel/WorkbookParts.h"
#include "platform/fonts/FontMetrics.h"

namespace rv {

namespace {

constexpr int kPixelsPerInch = 96;
constexpr double kPointsPerPixel = 72.0 / kPixelsPerInch;
// The padding the spreadsheet program adds to a column's text, pixels.
constexpr double kColumnPadding = 5;

struct TCellLook {
  TFontFaceRef Face;
  int PixelHeight = 15;
  bool Wrap = false;
};

pugi::xml_node NthElement(pugi::xml_node list, long long index) {
  long long i = 0;
  for (pugi::xml_node c : list.children())
    if (c.type() == pugi::node_element && i++ == index) return c;
  return {};
}

// The font and wrapping of a cell format; the default font where the
// format names none.  A font that cannot be opened measures as the
// fallback family.
class TLooks {
public:
  explicit TLooks(TWorkbook::TImpl& d) : styles_(d.Doc(d.StylesPart()).document_element()) {}

  const TCellLook& Of(long long xf) {
    if (auto it = looks_.find(xf); it != looks_.end()) return it->second;
    pugi::xml_node format = NthElement(Child(styles_, "cellXfs"), xf);
    pugi::xml_node font = NthElement(Child(styles_, "fonts"), format ? format.attribute("fontId").as_llong() : 0);
    TCellLook look;
    std::string name = Child(font, "name").attribute("val").value();
    if (name.empty()) name = "Calibri";
    const double size = Child(font, "sz").attribute("val").as_double(11);
    look.PixelHeight = PixelHeightFor(std::clamp(size, 1.0, 409.0), kPixelsPerInch);
    look.Face = FontFaceOrFallback(name, IsOn(Child(font, "b")), IsOn(Child(font, "i")));
    look.Wrap = Child(format, "alignment").attribute("wrapText").as_bool();
    return looks_.emplace(xf, std::move(look)).first->second;
  }

  // Text widths are measured in pixels of this machine's faces and scaled
  // so that the default font's digits are the workbook's digit width wide:
  // widths then agree with the geometry of the rest of the layer.
  double Scale(double maxDigitWidth) {
    const TCellLook& look = Of(0);
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c) digit = std::max(digit, look.Face->Advance(static_cast<unsigned char>(c), look.PixelHeight));
    return digit > 0 ? maxDigitWidth / digit : 1;
  }

  // One line of a font, points.
  static double LineHeight(const TCellLook& look) {
    const auto m = look.Face->AtPixelHeight(look.PixelHeight);
    return (m->Ascent + m->Descent) * kPointsPerPixel;
  }

private:
  static bool IsOn(pugi::xml_node flag) { return flag && flag.attribute("val").as_bool(true); }
  pugi::xml_node styles_;
  std::map<long long, TCellLook> looks_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  for (std::string& l : out)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  return out;
}

// How many lines a text takes when wrapped at word breaks into a width.
int WrappedLines(const std::string& line, const TCellLook& look, double width) {
  int lines = 1;
  double used = 0;
  const double space = look.Face->TextWidth(" ", look.PixelHeight);
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const double word = look.Face->TextWidth(std::string_view(line).substr(at, end - at), look.PixelHeight);
    if (used > 0 && used + space + word > width) {
      ++lines;
      used = word;
    } else {
      used += (used > 0 ? space : 0) + word;
    }
    at = end + 1;
  }
  return lines;
}

struct TShownCell {
  int Row, Column;
  std::string Text;
  long long Xf;
};

// The cells of rows first..last that show a text outside every merge.
std::vector<TShownCell> ShownCells(TWorkbook::TImpl& d, int sheet, int first, int last) {
  std::vector<std::pair<TCellRef, TCellRef>> merges;
  pugi::xml_node root = d.SheetRoot(sheet);
  for (pugi::xml_node m : Child(root, "mergeCells").children())
    if (auto r = ParseRangeRef(m.attribute("ref").value())) merges.emplace_back(r->First, r->Last);
  const auto merged = [&](int row, int column) {
    return std::any_of(merges.begin(), merges.end(), [&](const auto& m) {
      return m.first.Row <= row && row <= m.second.Row && m.first.Column <= column && column <= m.second.Column;
    });
  };
  d.Row(sheet, 1, false);  // indexes the rows
  std::vector<TShownCell> out;
  const TSheetState& st = d.Sheets.at(static_cast<std::size_t>(sheet));
  for (auto it = st.Rows.lower_bound(first); it != st.Rows.end() && it->first <= last; ++it)
    for (pugi::xml_node c : it->second.children()) {
      if (LocalName(c.name()) != "c") continue;
      const auto ref = ParseCellRef(c.attribute("r").value());
      if (!ref || merged(ref->Row, ref->Column)) continue;
      const TCellValue v = CellValueOf(d, c);
      if (v.Kind == TCellValue::kEmpty || v.Text.empty()) continue;
      out.push_back({ref->Row, ref->Column, v.Text, c.attribute("s").as_llong(0)});
    }
  return out;
}

void CheckSpan(int first, int last, int max, const char* what) {
  if (first < 1 || last > max || first > last)
    throw EExcelError(std::string(what) + " " + std::to_string(first) + " to " + std::to_string(last) + " lie outside the sheet");
}

}  // namespace

void TWorkbook::AutoFitColumns(int sheet, int first, int last) {
  d_->CheckSheet(sheet);
  CheckSpan(first, last, MaxSheetColumns, "columns");
  TLooks looks(*d_);
  const double scale = looks.Scale(d_->MaxDigitWidth);
  std::map<int, double> widest;  // column -> pixels
  for (const TShownCell& c : ShownCells(*d_, sheet, 1, MaxSheetRows)) {
    if (c.Column < first || c.Column > last) continue;
    const TCellLook& look = looks.Of(c.Xf);
    for (const std::string& line : Lines(c.Text))
      widest[c.Column] = std::max(widest[c.Column], look.Face->TextWidth(line, look.PixelHeight) * scale);
  }
  const double mdw = d_->MaxDigitWidth;
  for (const auto& [column, pixels] : widest) {
    // Characters of the digit width, in 1/256 steps, as the format stores them.
    const double chars = std::floor((pixels + kColumnPadding) / mdw * 256) / 256;
    SetColumnWidth(sheet, column, std::min(chars, 255.0));
  }
}

void TWorkbook::AutoFitRows(int sheet, int first, int last) {
  d_->CheckSheet(sheet);
  CheckSpan(first, last, MaxSheetRows, "rows");
  TLooks looks(*d_);
  const double scale = looks.Scale(d_->MaxDigitWidth);
  // The default row height holds one line of the default font; what it has
  // beyond that line is the row's padding.
  const double defaultHeight = Child(d_->SheetRoot(sheet), "sheetFormatPr").attribute("defaultRowHeight").as_double(15);
  const double padding = std::max(0.0, defaultHeight - TLooks::LineHeight(looks.Of(0)));
  std::map<int, double> tallest;  // row -> points
  for (const TShownCell& c : ShownCells(*d_, sheet, first, last)) {
    const TCellLook& look = looks.Of(c.Xf);
    const double width = (ColumnWidthPoints(sheet, c.Column) / kPointsPerPixel - kColumnPadding) / scale;
    int lines = 0;
    for (const std::string& line : Lines(c.Text)) lines += look.Wrap ? WrappedLines(line, look, width) : 1;
    tallest[c.Row] = std::max(tallest[c.Row], lines * TLooks::LineHeight(look) + padding);
  }
  d_->Row(sheet, 1, false);
  const TSheetState& st = d_->Sheets.at(static_cast<std::size_t>(sheet));
  std::vector<int> rows;
  for (auto it = st.Rows.lower_bound(first); it != st.Rows.end() && it->first <= last; ++it) rows.push_back(it->first);
  for (int row : rows) {
    pugi::xml_node r = d_->Row(sheet, row, false);
    const auto fit = tallest.find(row);
    r.remove_attribute("customHeight");
    if (fit == tallest.end()) {
      r.remove_attribute("ht");
    } else {
      // Whole pixels, as the program lays rows out.
      const double points = std::round(fit->second / kPointsPerPixel) * kPointsPerPixel;
      SetAttr(r, "ht", NumberText(std::min(points, 409.0)));
    }
  }
  d_->Touch(st.Part);
}

}  // namespace rv
