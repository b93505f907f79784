// Cell styles, merges and the print settings of a workbook.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/excel/ExcelError.h"
#include "platform/excel/WorkbookParts.h"

namespace rv {

namespace {

// The lists start with the entries that other code refers to by position: font 0 is the default
// that AddStyle copies, and fill 0, border 0 and xf 0 mean no special formatting. The format
// reserves the first two fills, so the first fill added to this stylesheet gets index 2.
constexpr const char* kMinimalStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

// The names stand in the order the spreadsheet schema demands of the children of styleSheet. A
// list added out of that order can make Excel report the workbook as damaged.
pugi::xml_node StyleList(pugi::xml_node root, const char* local) {
  return OrderedChild(root, local,
                      {"numFmts", "fonts", "fills", "borders", "cellStyleXfs", "cellXfs", "cellStyles", "dxfs", "tableStyles",
                       "colors"},
                      true);
}

// Counts elements and skips comments or text between them. NthItem counts the same way, and the
// two must agree or the indexes stored in cells would point at the wrong item.
int CountItems(pugi::xml_node list) {
  int n = 0;
  for (pugi::xml_node c : list.children())
    if (c.type() == pugi::node_element) ++n;
  return n;
}

// Appends item to list, keeps the count attribute right and returns the
// item's index.
int AppendItem(pugi::xml_node list, pugi::xml_node item) {
  // The old count is the new item's zero-based index: with three items present the new one gets
  // index 3 and the count attribute becomes 4. Counting the real children also corrects a count
  // attribute that was wrong in the file.
  const int index = CountItems(list);
  list.append_copy(item);
  SetAttr(list, "count", std::to_string(index + 1));
  return index;
}

// Gives a null node for a negative index or one past the end, so callers test the result before
// they use it.
pugi::xml_node NthItem(pugi::xml_node list, int index) {
  int i = 0;
  for (pugi::xml_node c : list.children())
    if (c.type() == pugi::node_element && i++ == index) return c;
  return {};
}

// Writes the colour as eight hex digits with an opaque alpha in front. The mask drops higher bits
// that would make the text longer: 0x1FF8000 gives FFFF8000.
std::string RgbText(unsigned rgb) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "FF%06X", rgb & 0xFFFFFFu);
  return buf;
}

}  // namespace

// Finds the stylesheet through the workbook's relations and remembers its name, or creates a
// minimal one when there is none. Asking for the part can therefore change the package.
std::string TWorkbook::TImpl::StylesPart() {
  if (!StylesPartName.empty()) return StylesPartName;
  for (const TRelation& r : Relations(WorkbookPart))
    if (r.Type == rel::kStyles && !r.External && Package.Has(r.Target)) {
      // The document is fetched before the name is remembered, so if that throws, StylesPartName
      // stays empty and the next call searches again.
      Doc(r.Target);
      return StylesPartName = r.Target;
    }
  const std::string part = "xl/styles.xml";
  PutDoc(part, kMinimalStyles, "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
  AddRelation(WorkbookPart, rel::kStyles, part);
  return StylesPartName = part;
}

int TWorkbook::TImpl::CellXfCount() { return CountItems(Child(Doc(StylesPart()).document_element(), "cellXfs")); }

// Gives the index of a variant of baseXf with another number format, a quote prefix or both. The
// result is remembered per combination, so a thousand cells with the same need share one xf
// instead of adding a thousand.
int TWorkbook::TImpl::DerivedXf(int baseXf, int numFmtId, bool quotePrefix) {
  const auto key = std::make_tuple(baseXf, numFmtId, quotePrefix);
  if (auto it = DerivedXfs.find(key); it != DerivedXfs.end()) return it->second;
  const std::string part = StylesPart();
  pugi::xml_node xfs = StyleList(Doc(part).document_element(), "cellXfs");
  pugi::xml_document scratch;
  pugi::xml_node base = NthItem(xfs, baseXf);
  // The variant is built in a scratch document so that the base, which other cells may use, stays
  // as it is. AppendItem copies it into the list, so scratch may go away on return. A base index
  // that does not exist yields a bare xf.
  pugi::xml_node xf = base ? scratch.append_copy(base) : scratch.append_child((PrefixOf(xfs) + "xf").c_str());
  // Zero means that the number format of the base stays.
  if (numFmtId) {
    SetAttr(xf, "numFmtId", std::to_string(numFmtId));
    SetAttr(xf, "applyNumberFormat", "1");
  }
  if (quotePrefix) SetAttr(xf, "quotePrefix", "1");
  const int index = AppendItem(xfs, xf);
  Touch(part);
  DerivedXfs.emplace(key, index);
  return index;
}

// Builds the parts of the style first, because the final xf refers to them by index. Fonts, fills,
// borders and xfs are appended without a search for equal ones, so a caller should keep the
// returned index rather than add the same style for each cell.
int TWorkbook::AddStyle(const TCellStyle& style) {
  const std::string part = d_->StylesPart();
  pugi::xml_node root = d_->Doc(part).document_element();
  const std::string p = PrefixOf(root);
  const auto el = [&](pugi::xml_node parent, const char* local) { return parent.append_child((p + local).c_str()); };
  pugi::xml_document scratch;

  // The font: a copy of the default font with the changes.
  pugi::xml_node fonts = StyleList(root, "fonts");
  pugi::xml_node font = NthItem(fonts, 0) ? scratch.append_copy(NthItem(fonts, 0)) : scratch.append_child((p + "font").c_str());
  // The default font may itself be bold, italic or underlined. Those marks are removed from the
  // copy, or a style that does not ask for them would inherit them.
  for (const char* local : {"b", "i", "u"})
    while (pugi::xml_node n = Child(font, local)) font.remove_child(n);
  if (style.Bold) font.prepend_child((p + "b").c_str());
  if (style.Italic) font.insert_child_after((p + "i").c_str(), Child(font, "b"));
  if (style.Underline) font.insert_child_after((p + "u").c_str(), Child(font, "i") ? Child(font, "i") : Child(font, "b"));
  // A size of zero or less and an empty name leave the default font's values in the copy.
  if (style.FontSize > 0) SetAttr(ChildOrAdd(font, "sz"), "val", NumberText(style.FontSize));
  if (!style.FontName.empty()) SetAttr(ChildOrAdd(font, "name"), "val", Text1252ToPart(style.FontName));
  const int fontId = AppendItem(fonts, font);

  int fillId = 0;
  // This tests whether a colour is given, not its value, so black (0) still produces a fill.
  if (style.FillRgb) {
    pugi::xml_node fill = scratch.append_child((p + "fill").c_str());
    pugi::xml_node pattern = el(fill, "patternFill");
    // A solid pattern is painted in its foreground colour, which is why the requested colour goes
    // into fgColor and not into bgColor.
    pattern.append_attribute("patternType") = "solid";
    el(pattern, "fgColor").append_attribute("rgb") = RgbText(*style.FillRgb).c_str();
    el(pattern, "bgColor").append_attribute("indexed") = "64";
    fillId = AppendItem(StyleList(root, "fills"), fill);
  }
  int borderId = 0;
  if (style.BottomBorder) {
    // The sides are written in schema order, and an empty element stands for a side without a
    // line.
    pugi::xml_node border = scratch.append_child((p + "border").c_str());
    el(border, "left");
    el(border, "right");
    el(border, "top");
    pugi::xml_node bottom = el(border, "bottom");
    bottom.append_attribute("style") = "thin";
    el(bottom, "color").append_attribute("indexed") = "64";
    el(border, "diagonal");
    borderId = AppendItem(StyleList(root, "borders"), border);
  }
  int numFmtId = 0;
  if (!style.NumberFormat.empty()) {
    const std::string code = Text1252ToPart(style.NumberFormat);
    pugi::xml_node fmts = StyleList(root, "numFmts");
    // One pass finds both an equal format code and the highest id in use. With ids 164 and 170
    // present and no equal code, the new format gets 171; with an empty list it gets 164.
    int maxId = 163;  // custom formats start at 164
    for (pugi::xml_node f : fmts.children()) {
      maxId = std::max(maxId, f.attribute("numFmtId").as_int());
      if (code == f.attribute("formatCode").value()) numFmtId = f.attribute("numFmtId").as_int();
    }
    if (!numFmtId) {
      numFmtId = maxId + 1;
      pugi::xml_node f = scratch.append_child((p + "numFmt").c_str());
      f.append_attribute("numFmtId") = numFmtId;
      f.append_attribute("formatCode") = code.c_str();
      AppendItem(fmts, f);
    }
  }
  pugi::xml_node xf = scratch.append_child((p + "xf").c_str());
  xf.append_attribute("numFmtId") = numFmtId;
  xf.append_attribute("fontId") = fontId;
  xf.append_attribute("fillId") = fillId;
  xf.append_attribute("borderId") = borderId;
  // Index 0 is the first entry of cellStyleXfs, which the minimal stylesheet names Normal.
  xf.append_attribute("xfId") = 0;
  if (numFmtId) xf.append_attribute("applyNumberFormat") = 1;
  xf.append_attribute("applyFont") = 1;
  if (fillId) xf.append_attribute("applyFill") = 1;
  if (borderId) xf.append_attribute("applyBorder") = 1;
  // General, Bottom and no wrapping are the defaults of the format, so a style with just these
  // gets no alignment element.
  if (style.Horizontal != THorizontalAlign::General || style.Vertical != TVerticalAlign::Bottom || style.Wrap) {
    xf.append_attribute("applyAlignment") = 1;
    pugi::xml_node a = el(xf, "alignment");
    // Both tables are indexed by the enum's numeric value, so their order must follow the enums; a
    // value added there needs its text here.
    static constexpr const char* kH[] = {"general", "left", "center", "right"};
    static constexpr const char* kV[] = {"bottom", "center", "top"};
    if (style.Horizontal != THorizontalAlign::General) a.append_attribute("horizontal") = kH[static_cast<int>(style.Horizontal)];
    if (style.Vertical != TVerticalAlign::Bottom) a.append_attribute("vertical") = kV[static_cast<int>(style.Vertical)];
    if (style.Wrap) a.append_attribute("wrapText") = 1;
  }
  const int index = AppendItem(StyleList(root, "cellXfs"), xf);
  d_->Touch(part);
  return index;
}

// Expects first to be the top left corner and last the bottom right one; swapped corners are
// rejected, not reordered. A single cell is accepted and ignored, since there is nothing to merge.
void TWorkbook::MergeCells(int sheet, const TCellRef& first, const TCellRef& last) {
  d_->CheckSheet(sheet);
  const std::string a = CellRefText(first.Row, first.Column), b = CellRefText(last.Row, last.Column);
  if (a.empty() || b.empty() || first.Row > last.Row || first.Column > last.Column || first.Row < 1 || last.Row > MaxSheetRows)
    throw EExcelError("no such range to merge");
  if (first.Row == last.Row && first.Column == last.Column) return;
  pugi::xml_node root = d_->SheetRoot(sheet);
  pugi::xml_node merges = d_->SheetChild(root, "mergeCells", true);
  for (pugi::xml_node m : merges.children()) {
    const auto r = ParseRangeRef(m.attribute("ref").value());
    // Two ranges are apart when one ends before the other begins, in rows or in columns. Against
    // A1:B2, the range B2:C3 shares B2 and is refused, while C1:D2 passes because column 2 lies
    // before column 3. Existing references that cannot be parsed are skipped.
    if (r && !(r->Last.Row < first.Row || r->First.Row > last.Row || r->Last.Column < first.Column || r->First.Column > last.Column))
      throw EExcelError("range " + a + ":" + b + " overlaps the merged range " + m.attribute("ref").value());
  }
  merges.append_child((PrefixOf(root) + "mergeCell").c_str()).append_attribute("ref") = (a + ":" + b).c_str();
  SetAttr(merges, "count", std::to_string(CountItems(merges)));
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

void TWorkbook::SetPageSetup(int sheet, const TPageSetup& s) {
  d_->CheckSheet(sheet);
  pugi::xml_node root = d_->SheetRoot(sheet);
  const std::string p = PrefixOf(root);
  // Fitting needs this flag on the sheet as well as the page counts set further down; without the
  // flag Excel scales by percentage and ignores them.
  if (s.Fit) {
    SetAttr(ChildOrAdd(d_->SheetChild(root, "sheetPr", true), "pageSetUpPr"), "fitToPage", "1");
  }
  // With gridlines off no element is requested, but one that is already there is set to 0 so that
  // an earlier setting does not survive.
  pugi::xml_node opts = d_->SheetChild(root, "printOptions", s.PrintGridlines);
  if (opts) SetAttr(opts, "gridLines", s.PrintGridlines ? "1" : "0");
  pugi::xml_node m = d_->SheetChild(root, "pageMargins", true);
  SetAttr(m, "left", NumberText(s.LeftMargin));
  SetAttr(m, "right", NumberText(s.RightMargin));
  SetAttr(m, "top", NumberText(s.TopMargin));
  SetAttr(m, "bottom", NumberText(s.BottomMargin));
  SetAttr(m, "header", NumberText(s.HeaderMargin));
  SetAttr(m, "footer", NumberText(s.FooterMargin));
  pugi::xml_node ps = d_->SheetChild(root, "pageSetup", true);
  // Zero leaves the paper size that the sheet already has.
  if (s.PaperSize) SetAttr(ps, "paperSize", std::to_string(s.PaperSize));
  SetAttr(ps, "orientation", s.Landscape ? "landscape" : "portrait");
  if (s.Fit) {
    SetAttr(ps, "fitToWidth", std::to_string(s.FitToWidth));
    SetAttr(ps, "fitToHeight", std::to_string(s.FitToHeight));
  }
  if (!s.LeftFooter.empty()) {
    pugi::xml_node hf = d_->SheetChild(root, "headerFooter", true);
    // The code &L starts the left section of a footer. Setting the text replaces the whole
    // odd-page footer, including centre or right sections it had.
    ChildOrAdd(hf, "oddFooter").text().set(("&L" + Text1252ToPart(s.LeftFooter)).c_str());
  }
  d_->Touch(d_->Sheets[static_cast<std::size_t>(sheet)].Part);
}

// Print titles are kept as a built-in defined name in the workbook part, tied to its sheet by a
// zero-based localSheetId. Rows are counted from 1: rows 1 to 3 give a value that ends in !$1:$3.
void TWorkbook::SetPrintTitleRows(int sheet, int first, int last) {
  d_->CheckSheet(sheet);
  if (first < 1 || last < first || last > MaxSheetRows) throw EExcelError("no such rows for print titles");
  pugi::xml_node root = d_->WorkbookRoot();
  pugi::xml_node names = d_->WorkbookChild("definedNames");
  const std::string value = Text1252ToPart(QuoteSheetName(SheetName(sheet))) + "!$" + std::to_string(first) + ":$" + std::to_string(last);
  // An entry for this sheet is overwritten, because a name may occur once per sheet. The default
  // of -1 keeps a name without localSheetId from being taken for one of sheet 0.
  for (pugi::xml_node n : names.children())
    if (std::string_view(n.attribute("name").value()) == "_xlnm.Print_Titles" && n.attribute("localSheetId").as_int(-1) == sheet) {
      n.text().set(value.c_str());
      d_->Touch(d_->WorkbookPart);
      return;
    }
  pugi::xml_node n = names.append_child((PrefixOf(root) + "definedName").c_str());
  n.append_attribute("name") = "_xlnm.Print_Titles";
  n.append_attribute("localSheetId") = sheet;
  n.text().set(value.c_str());
  d_->Touch(d_->WorkbookPart);
}

}  // namespace rv

namespace rv {

namespace {

constexpr const char* kThemeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";

// The colours of a theme part in the order cells number them: light 1,
// dark 1, light 2, dark 2, the six accents, hyperlink, followed hyperlink.
std::vector<unsigned> ThemeColors(pugi::xml_node theme) {
  pugi::xml_node scheme = Child(Child(theme, "themeElements"), "clrScheme");
  std::vector<unsigned> out;
  for (const char* name : {"lt1", "dk1", "lt2", "dk2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                           "hlink", "folHlink"}) {
    pugi::xml_node c = Child(scheme, name).first_child();
    // A system colour holds a name in val and its last known RGB value in lastClr; the other
    // colours are read from val. A missing colour becomes 0, black, but still takes its place, so
    // the colours after it keep their numbers.
    const char* hex = LocalName(c.name()) == "sysClr" ? c.attribute("lastClr").value() : c.attribute("val").value();
    out.push_back(static_cast<unsigned>(std::strtoul(hex, nullptr, 16)) & 0xFFFFFFu);
  }
  return out;
}

// A colour lightened (tint > 0) or darkened (tint < 0) as the format
// defines: the tint moves its luminance in HSL.
unsigned Tinted(unsigned rgb, double tint) {
  // Without a tint the colour goes back exactly, with no trip through HSL.
  if (tint == 0) return rgb;
  double c[3] = {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
  const double hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
  // For a grey the two extremes are equal, so saturation and hue stay 0 and the divisions below
  // are avoided.
  double l = (hi + lo) / 2, s = 0, h = 0;
  if (hi != lo) {
    const double dd = hi - lo;
    s = l > 0.5 ? dd / (2 - hi - lo) : dd / (hi + lo);
    // The hue is first measured in sixths of the colour circle, starting from the strongest
    // channel. Adding 6 keeps reds that lean to blue from going negative; the division afterwards
    // brings it into 0 to 1.
    if (hi == c[0]) h = (c[1] - c[2]) / dd + (c[1] < c[2] ? 6 : 0);
    else if (hi == c[1]) h = (c[2] - c[0]) / dd + 2;
    else h = (c[0] - c[1]) / dd + 4;
    h /= 6;
  }
  // A negative tint scales the luminance down, a positive one moves it towards 1. White with tint
  // -0.25 goes from 1 to 0.75 and becomes BFBFBF; black with 0.5 goes from 0 to 0.5 and becomes
  // 808080.
  l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
  // Turns the hue back into one channel; red and blue are read a third of the circle to either
  // side of green. FF0000 with tint -0.5 has luminance 0.25 and saturation 1, so q is 0.5 and p is
  // 0, which gives 800000.
  const auto channel = [&](double t) {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  // The clamp keeps a tint outside -1 to 1 from spilling over into the neighbouring channel.
  const auto byte = [](double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  if (s == 0) return byte(l) << 16 | byte(l) << 8 | byte(l);
  return byte(channel(h + 1.0 / 3)) << 16 | byte(channel(h)) << 8 | byte(channel(h - 1.0 / 3));
}

}  // namespace

// What one copy from another workbook carries over: the formats taken so
// far, and the source theme's colours when the two themes differ (its theme
// colours then become plain colours, so the copy looks as it did).
struct TWorkbook::TImpl::TStyleImport {
  TImpl& Source;
  // Both maps lead from an index in the source to the index in this workbook, so a format used by
  // many cells is copied once.
  std::map<int, int> Xfs, Dxfs;
  std::vector<unsigned> Colors;  // empty: theme colours stay references

  // Changes the item in place, so it must be handed a copy and not a node of the source
  // stylesheet.
  void Resolve(pugi::xml_node item) const {
    if (Colors.empty()) return;
    for (pugi::xpath_node n : item.select_nodes("descendant-or-self::*[@theme]")) {
      pugi::xml_node c = n.node();
      const long long index = c.attribute("theme").as_llong(-1);
      // A number the theme does not cover is left as a reference.
      if (index < 0 || index >= static_cast<long long>(Colors.size())) continue;
      const unsigned rgb = Tinted(Colors[static_cast<std::size_t>(index)], c.attribute("tint").as_double(0));
      // The tint is already worked into the RGB value; left in place it would be applied a second
      // time.
      c.remove_attribute("theme");
      c.remove_attribute("tint");
      SetAttr(c, "rgb", RgbText(rgb));
    }
  }
};

// An empty result means that the workbook has no theme part of its own.
std::string TWorkbook::TImpl::ThemePart() {
  for (const TRelation& r : Relations(WorkbookPart))
    if (r.Type == kThemeRel && !r.External && Package.Has(r.Target)) return r.Target;
  return {};
}

int TWorkbook::TImpl::ImportXf(TStyleImport& from, int xf) {
  if (auto it = from.Xfs.find(xf); it != from.Xfs.end()) return it->second;
  TImpl& source = from.Source;
  pugi::xml_node srcRoot = source.Doc(source.StylesPart()).document_element();
  pugi::xml_node srcXf = NthItem(Child(srcRoot, "cellXfs"), xf);
  // An index that the source does not define falls back to xf 0 and is remembered like the others.
  if (!srcXf) {
    from.Xfs.emplace(xf, 0);
    return 0;
  }
  const std::string part = StylesPart();
  pugi::xml_node root = Doc(part).document_element();
  pugi::xml_document scratch;
  pugi::xml_node copy = scratch.append_copy(srcXf);
  // Font, fill and border come along; the two built-in fills and the
  // first border are the same in every workbook.
  const auto take = [&](const char* list, const char* attr, int keepBelow) {
    // The id counts in the source's list and has to become one of ours: font 3 there, appended to
    // five fonts here, becomes 5. An id below keepBelow stays, and one without an item in the
    // source becomes 0.
    const int id = copy.attribute(attr).as_int();
    if (id < keepBelow) return;
    pugi::xml_node item = NthItem(Child(srcRoot, list), id);
    if (!item) return SetAttr(copy, attr, "0");
    pugi::xml_node own = scratch.append_copy(item);
    from.Resolve(own);
    SetAttr(copy, attr, std::to_string(AppendItem(StyleList(root, list), own)));
  };
  take("fonts", "fontId", 0);
  take("fills", "fillId", 2);
  take("borders", "borderId", 1);
  const int fmt = copy.attribute("numFmtId").as_int();
  // Ids below 164 belong to the built-in formats and stay as they are. Higher ids are chosen by
  // each workbook for itself, so the format is matched by its code: the source's 164 may already
  // exist here as 170, or get a new id.
  if (fmt >= 164) {
    std::string code;
    for (pugi::xml_node f : Child(srcRoot, "numFmts").children())
      if (f.attribute("numFmtId").as_int() == fmt) code = f.attribute("formatCode").value();
    pugi::xml_node fmts = StyleList(root, "numFmts");
    int found = 0, maxId = 163;
    for (pugi::xml_node f : fmts.children()) {
      maxId = std::max(maxId, f.attribute("numFmtId").as_int());
      if (code == f.attribute("formatCode").value()) found = f.attribute("numFmtId").as_int();
    }
    if (!found) {
      found = maxId + 1;
      pugi::xml_node f = scratch.append_child((PrefixOf(root) + "numFmt").c_str());
      f.append_attribute("numFmtId") = found;
      f.append_attribute("formatCode") = code.c_str();
      AppendItem(fmts, f);
    }
    SetAttr(copy, "numFmtId", std::to_string(found));
  }
  // Named cell styles are not copied, so the source's xfId would point at an unrelated entry here.
  SetAttr(copy, "xfId", "0");
  const int index = AppendItem(StyleList(root, "cellXfs"), copy);
  Touch(part);
  from.Xfs.emplace(xf, index);
  return index;
}

int TWorkbook::TImpl::ImportDxf(TStyleImport& from, int dxf) {
  if (auto it = from.Dxfs.find(dxf); it != from.Dxfs.end()) return it->second;
  pugi::xml_node item = NthItem(Child(from.Source.Doc(from.Source.StylesPart()).document_element(), "dxfs"), dxf);
  const std::string part = StylesPart();
  pugi::xml_document scratch;
  // A missing item is replaced by an empty format, so that the reference stays valid and changes
  // nothing in the look. A dxf holds its font, fill and border inside itself, so there are no
  // other lists to follow.
  pugi::xml_node own = item ? scratch.append_copy(item) : scratch.append_child("dxf");
  from.Resolve(own);
  const int index = AppendItem(StyleList(Doc(part).document_element(), "dxfs"), own);
  Touch(part);
  from.Dxfs.emplace(dxf, index);
  return index;
}

namespace {

// Every differential-format reference of a part ("dxfId", "headerRowDxfId"
// and the other "...DxfId" attributes of tables).
template <class Fn>
void ForEachDxfRef(pugi::xml_node root, Fn&& fn) {
  for (pugi::xpath_node n : root.select_nodes("descendant-or-self::*[@*]"))
    for (pugi::xml_attribute a : n.node().attributes()) {
      const std::string_view local = LocalName(a.name());
      // The length test comes first because substr would throw on a shorter name. The plain dxfId
      // needs its own comparison, since its lower-case d does not match the ending that dataDxfId
      // has.
      if (local.size() >= 5 && (local == "dxfId" || local.substr(local.size() - 5) == "DxfId")) fn(a);
    }
}

}  // namespace

// Expects the sheet's XML to be in this workbook already, still with the source's indexes, and
// rewrites them in place. It must run once per copy: a second run would take our indexes for the
// source's.
void TWorkbook::TImpl::ImportCells(int sheet, TImpl& source, const std::vector<std::string>& owned) {
  TStyleImport from{source, {}, {}, {}};
  // One theme per workbook: one without takes the source's; where both have
  // one and they differ, the copy's theme colours become plain colours.
  const std::string srcTheme = source.ThemePart(), ownTheme = ThemePart();
  // With the source's theme taken over, theme references keep their meaning, so Colors stays empty
  // and Resolve does nothing.
  if (!srcTheme.empty() && ownTheme.empty()) {
    std::map<std::string, std::string> copied;
    AddRelation(WorkbookPart, kThemeRel, CopyPartTree(srcTheme, source, copied));
    Touch(WorkbookPart);
  } else if (!srcTheme.empty() && source.Package.Get(srcTheme) != Package.Get(ownTheme)) {
    from.Colors = ThemeColors(source.Doc(srcTheme).document_element());
  }
  // Both string lists must be ready before the loop: the source's to look texts up, ours because
  // its size gives the index of the next string.
  source.IndexStrings();
  IndexStrings();
  const std::string sstPart = SharedStringsPart();
  pugi::xml_node sst = Doc(sstPart).document_element();
  pugi::xml_node root = SheetRoot(sheet);
  // Columns and rows carry default formats of their own for cells that are not stored, so their
  // indexes need the same translation as those of the cells.
  for (pugi::xml_node c : Child(root, "cols").children())
    if (c.attribute("style")) SetAttr(c, "style", std::to_string(ImportXf(from, c.attribute("style").as_int())));
  for (pugi::xml_node r : Child(root, "sheetData").children()) {
    if (r.attribute("s")) SetAttr(r, "s", std::to_string(ImportXf(from, r.attribute("s").as_int())));
    for (pugi::xml_node c : r.children()) {
      if (c.attribute("s")) SetAttr(c, "s", std::to_string(ImportXf(from, c.attribute("s").as_int())));
      // Only cells of type s hold an index into the shared strings; the values of other cells can
      // stay.
      if (std::string_view(c.attribute("t").value()) != "s") continue;
      pugi::xml_node v = Child(c, "v");
      // An empty or missing value reads as -1 and is refused below, together with indexes past the
      // end.
      const long long index = v.text().as_llong(-1);
      if (index < 0 || index >= static_cast<long long>(source.StringNodes.size()))
        throw EExcelError(source.Label + ": string " + v.text().get() + " of a copied cell does not exist");
      // The text item comes over whole: rich runs and all.
      sst.append_copy(source.StringNodes[static_cast<std::size_t>(index)]);
      // StringNodes has to follow the order of the shared strings part, as the position in it is
      // the index written to the cell: after ten strings the new one is number 10. Equal texts are
      // not merged.
      StringNodes.push_back(sst.last_child());
      v.text().set(static_cast<long long>(StringNodes.size() - 1));
    }
  }
  const auto remapDxfs = [&](pugi::xml_node partRoot) {
    ForEachDxfRef(partRoot, [&](pugi::xml_attribute a) { a.set_value(ImportDxf(from, a.as_int())); });
  };
  // Differential formats are referred to from the sheet's conditional formatting and from its
  // tables, which are parts of their own and are handled next.
  for (pugi::xml_node n : root.children())
    if (LocalName(n.name()) == "conditionalFormatting") remapDxfs(n);
  for (const std::string& part : owned)
    if (part.rfind("xl/tables/", 0) == 0) {
      remapDxfs(Doc(part).document_element());
      Touch(part);
    }
  SetAttr(sst, "uniqueCount", std::to_string(StringNodes.size()));
  // This count stands for uses, not entries, so it is raised to the number of strings if it is
  // lower and otherwise kept: 40 with 45 strings becomes 45, while 60 stays.
  SetAttr(sst, "count", std::to_string(std::max<long long>(sst.attribute("count").as_llong(), static_cast<long long>(StringNodes.size()))));
  Touch(sstPart);
}

}  // namespace rv
