/*
 * Fills a scriptable report from its definition element. LoadFromXML reads the attributes first,
 * then walks the child elements in document order and leaves fonts, heights, margins and script
 * text to small helpers. A conversion that raises leaves the report with what was read before it.
 * The constructor sets the built-in field constants, so DataNames can use them while loading.
 */
#include "output/reports/RVScriptableReports.h"

#include "core/base/NumberUtils.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlDom.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr const char* kFieldConstants[] = {
    "FIELD_MODELNUMBER=ModelNumber",     "FIELD_DASHCODE=DashCode",        "FIELD_PRODUCTNAME=stdProductName",
    "FIELD_LASTAUTHOR=stdLastAuthor",    "FIELD_LASTQUOTED=stdLastQuoted", "FIELD_LASTREVISED=stdLastRevised",
    "FIELD_BATCHNUM=stdBatchNumber",     "FIELD_NOTES=stdNotes",           "FIELD_CATEGORY=RVCategory",
    "FIELD_FIRSTCOST=Cost_FOB",          "FIELD_DOMESTICCOST=Cost_Domestic", "FIELD_ELC=Cost_ELC",
    "FIELD_INTERNALCOST=Cost_Internal",
};

double Inches(const TNorvXMLNode& node) { return Norv_StrToFloat(Trim(node.GetText())); }

// Only Body and Headings name a font; another Type is passed over without an error. Name, Size and
// Style are optional one by one, and a missing one keeps the value the font had.
void LoadFont(TRVReport& report, const TNorvXMLNode& node) {
  TRVReportFont* font = nullptr;
  const std::string type = node.GetAttribute("Type");
  if (SameText(type, "Body")) font = &report.BodyFont;
  else if (SameText(type, "Headings")) font = &report.HeaderFont;
  else return;
  if (const TNorvXMLNode* n = node.FindChild("Name")) font->Name = Trim(n->GetText());
  if (const TNorvXMLNode* n = node.FindChild("Size")) font->Size = StrToInt(Trim(n->GetText()));
  if (const TNorvXMLNode* n = node.FindChild("Style")) font->Style = FontStyleFromText(n->GetText());
}

// For a section other than these three the text is not even converted, so a malformed number there
// raises nothing.
void LoadSectionHeight(TRVReport& report, const TNorvXMLNode& node) {
  const std::string section = node.GetAttribute("Section");
  if (SameText(section, "rsTitle")) report.TitleHeight = Inches(node);
  else if (SameText(section, "rsHeader")) report.HeaderHeight = Inches(node);
  else if (SameText(section, "rsFooter")) report.FooterHeight = Inches(node);
}

void LoadMargin(TRVReport& report, const TNorvXMLNode& node) {
  const std::string side = node.GetAttribute("Side");
  if (SameText(side, "Left")) report.LeftMargin = Inches(node);
  else if (SameText(side, "Top")) report.TopMargin = Inches(node);
  else if (SameText(side, "Right")) report.RightMargin = Inches(node);
  else if (SameText(side, "Bottom")) report.BottomMargin = Inches(node);
}

// Unlike an unknown font type or margin side, an unknown name raises here and ends the loading.
THTMLVertAlign VertAlignFromName(const std::string& text) {
  const std::string name = Trim(text);
  if (SameText(name, "hvaTop")) return hvaTop;
  if (SameText(name, "hvaCenter")) return hvaCenter;
  if (SameText(name, "hvaBottom")) return hvaBottom;
  throw ERVReportException("Invalid RowVertAlign: " + name);
}

// Cuts at each LF and drops one CR before it, so both styles of line end give the same lines.
// Blank lines stay, but a final line end adds no empty line: "a\r\n\r\nb\r\n" gives a, an empty
// line and b.
std::vector<std::string> ScriptLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

TRVScriptableReport::TRVScriptableReport() { FieldConstants.assign(std::begin(kFieldConstants), std::end(kFieldConstants)); }

// Names match regardless of case, and the first match is returned. The value is everything after
// the first '='; pairs without one are skipped, as Run skips them too.
std::string TRVScriptableReport::ResolveFieldConstant(const std::string& name) const {
  for (const std::string& pair : FieldConstants) {
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos && SameText(std::string_view(pair).substr(0, eq), name)) return pair.substr(eq + 1);
  }
  return name;
}

void TRVScriptableReport::LoadFromXML(const TNorvXMLNode& node) {
  Title = node.GetAttribute("Title");
  ShortTitle = node.GetAttribute("ShortTitle");
  // A blank attribute counts as missing, so both other titles fall back on Title, which must be
  // read first.
  if (Trim(ShortTitle).empty()) ShortTitle = Title;
  DisplayTitle = node.GetAttribute("DisplayTitle");
  if (Trim(DisplayTitle).empty()) DisplayTitle = Title;
  ReportTypes = SplitNames(node.GetAttribute("Type"), ';');
  // Without the attribute Priority keeps its value; TRVReportList::Sort uses it to choose among
  // definitions of one type and title.
  if (node.HasAttribute("Priority")) Priority = StrToInt(Trim(node.GetAttribute("Priority")));

  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    const TNorvXMLNode& c = *child;
    if (c.IsNamed("Font")) LoadFont(*this, c);
    else if (c.IsNamed("SectionHeight")) LoadSectionHeight(*this, c);
    else if (c.IsNamed("PageWidth")) PageWidth = Inches(c);
    else if (c.IsNamed("PageHeight")) PageHeight = Inches(c);
    else if (c.IsNamed("RowHeight")) MinRowHeight = Inches(c);
    else if (c.IsNamed("Margins")) LoadMargin(*this, c);
    else if (c.IsNamed("Options")) Options = ReportOptionsFromText(c.GetText());
    else if (c.IsNamed("RowVertAlign")) RowVertAlign = VertAlignFromName(c.GetText());
    else if (c.IsNamed("PageNumPosition")) PageNumPosition = StrToInt(Trim(c.GetText()));
    else if (c.IsNamed("Script")) Script = ScriptLines(c.Text);
    else if (c.IsNamed("DataNames")) {
      // A later DataNames element replaces an earlier one. FIELD_ELC becomes Cost_ELC here, while
      // a plain field name passes through unchanged.
      DataNames.clear();
      for (const std::string& name : SplitNames(c.GetText(), ';')) DataNames.push_back(ResolveFieldConstant(name));
    } else if (c.IsNamed("Column")) {
      const double width = c.HasAttribute("Width") ? Norv_StrToFloat(Trim(c.GetAttribute("Width"))) : 1.0;
      const TAlignment align = c.HasAttribute("Alignment") ? AlignmentFromName(c.GetAttribute("Alignment")) : taLeftJustify;
      const int index = AddColumn(c.GetAttribute("Caption"), width, align, c.GetAttribute("Format"));
      Columns[static_cast<std::size_t>(index)].DataFunction = c.GetAttribute("DataFunction");
    } else if (c.IsNamed("TaskParams")) {
      TaskParams.LoadFromNode(c);
    }
  }
}

}  // namespace rv
