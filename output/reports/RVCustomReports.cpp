/*
 * Keeps the columns and groups of a custom report, stores them as XML and turns them into a Basic
 * script that fills the report. Loading builds the column list from a file and can merge it with
 * the columns of a sheet. Run clears the last run's data, writes the script anew from the current
 * columns and hands over to the scriptable report. Columns are addressed by position, and groups
 * are ranges of such positions that AddGroup keeps sorted and apart. Names, titles and header text
 * are quoted on their way into the script; header expressions go in as code after a parse.
 */
#include "output/reports/RVCustomReports.h"

#include <algorithm>
#include <filesystem>

#include "core/base/FolderUtils.h"
#include "core/base/LocalTime.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/check/Invariant.h"
#include "platform/script/Parser.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

constexpr char kPilcrow = '\xB6';  // the separator that stands for a line break

// The boolean conversion of stored files: True or False (ignoring case) or
// a whole number; anything else is an error, never a silent False.
bool StrictStrToBool(const std::string& text) {
  const std::string t = Trim(text);
  if (SameText(t, "True")) return true;
  if (SameText(t, "False")) return false;
  std::int32_t n = 0;
  if (TryStrToInt(t, n)) return n != 0;
  throw ERVCustomReportError("'" + t + "' is not a valid boolean value");
}

// A Basic string literal: quotes doubled, so no text can end the literal
// early and run as code.
std::string Literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The inside of a literal (no outer quotes) with CR LF as " + _CR + ".
std::string LiteralBody(std::string_view text) {
  std::string quoted = Literal(text);
  // Quotes are doubled before line breaks are replaced, so the quotes of the inserted code stay
  // single. A, CR LF, B becomes A" + _CR + "B, which reads "A" + _CR + "B" once the outer quotes
  // are round it.
  std::string body = quoted.substr(1, quoted.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
      out += "\" + _CR + \"";
      ++i;
    } else {
      out += body[i];
    }
  }
  return out;
}

// A header expression is code by design, but it must be one expression on
// its own, so that it cannot close the surrounding literal or add
// statements.
void CheckHeaderExpression(const std::string& expr) {
  std::vector<script::Diagnostic> errors;
  auto parsed = script::ParseExpression(expr, errors);
  // Line breaks are refused even where the parser accepts them, because the header goes into a
  // single line of the script.
  if (!parsed || !errors.empty() || expr.find_first_of("\r\n") != std::string::npos)
    throw ERVCustomReportError("The header expression {%" + expr + "%} is not a single expression" +
                               (errors.empty() ? std::string() : ": " + errors.front().message) + ".");
}

// Header text with expression markers turned into code; field markers are
// already replaced in the pieces handed in.
std::string HeaderWithExpressions(std::string_view text) {
  std::string out;
  std::string rest(text);
  for (;;) {
    const TNorvWildcardString m = Norv_FindWildcard(rest, "{%", "%}");
    if (m.StartPos < 0) break;
    CheckHeaderExpression(m.Text);
    const auto start = static_cast<std::size_t>(m.StartPos - 1);  // StartPos counts from 1
    out += LiteralBody(rest.substr(0, start));
    // Closes the open literal, joins the expression and opens the next literal: Total {%x%}
    // becomes Total " + x+ ".
    out += "\" + " + m.Text + "+ \"";
    rest.erase(0, start + static_cast<std::size_t>(m.MatchLength));
  }
  return out + LiteralBody(rest);
}

// Turns header text into the inside of a Basic literal; the caller adds the outer quotes. Field
// markers are cut out first and the pieces between them are then searched for expressions, so an
// expression marker has to lie wholly between two field markers. Model {{DashCode}} becomes Model
// "+ dgData.GetData(InputRow,"DashCode",0) +".
std::string HeaderScriptText(const std::string& header) {
  std::string out;
  std::string rest = header;
  for (;;) {
    const TNorvWildcardString m = Norv_FindWildcard(rest, "{{", "}}");
    if (m.StartPos < 0) break;
    const auto start = static_cast<std::size_t>(m.StartPos - 1);  // StartPos counts from 1
    out += HeaderWithExpressions(rest.substr(0, start));
    out += "\"+ dgData.GetData(InputRow," + Literal(Trim(m.Text)) + ",0) +\"";
    rest.erase(0, start + static_cast<std::size_t>(m.MatchLength));
  }
  return out + HeaderWithExpressions(rest);
}

// Answers a script expression, not the plain separator. An empty separator gives a blank, and the
// pilcrow counts as a line break only when it is the whole separator; in a longer text it stays a
// character.
std::string SeparatorCode(const std::string& separator) {
  if (separator.empty()) return "\" \"";
  if (separator.size() == 1 && separator[0] == kPilcrow) return "_CR";
  return Literal(separator);
}

std::string LinkCode(const TRVCustomReportColumn& column) {
  return "RVForm.Link(" + Literal(column.FieldName) + ",0)";
}

}  // namespace

bool IsCustomReportFieldName(std::string_view name) {
  if (name.empty()) return false;
  auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!alpha(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); });
}

void TRVCustomReport::Clear() {
  TRVScriptableReport::Clear();
  CustomColumns.clear();
  Groups.clear();
  SheetFile.clear();
  HeaderText.clear();
}

// Takes over the columns with their links, the groups and the file's settings, while Form,
// FileName and Script stay this report's own. LoadFromXML uses it to set the sheet's columns
// aside.
void TRVCustomReport::Assign(const TRVCustomReport& source) {
  if (&source == this) return;
  CustomColumns = source.CustomColumns;
  Groups = source.Groups;
  Title = source.Title;
  SheetFile = source.SheetFile;
  HideBlankColumns = source.HideBlankColumns;
  HeaderText = source.HeaderText;
  ExcelTemplateFilename = source.ExcelTemplateFilename;
}

// Texts are compared ignoring case, and order counts: the same columns arranged differently are
// different settings.
bool TRVCustomReport::SameSettings(const TRVCustomReport& other) const {
  if (!SameText(HeaderText, other.HeaderText) || !SameText(SheetFile, other.SheetFile) ||
      HideBlankColumns != other.HideBlankColumns || CustomColumns.size() != other.CustomColumns.size() ||
      Groups.size() != other.Groups.size())
    return false;
  for (std::size_t i = 0; i < CustomColumns.size(); ++i) {
    const TRVCustomReportColumn& a = CustomColumns[i];
    const TRVCustomReportColumn& b = other.CustomColumns[i];
    if (!SameText(a.FieldName, b.FieldName) || !SameText(a.Title, b.Title) || !SameText(a.Format, b.Format) ||
        !SameText(a.GroupSeparator, b.GroupSeparator) || a.Alignment != b.Alignment || a.Enabled != b.Enabled)
      return false;
  }
  for (std::size_t i = 0; i < Groups.size(); ++i)
    if (!SameText(Groups[i].Title, other.Groups[i].Title) || Groups[i].First != other.Groups[i].First ||
        Groups[i].Last != other.Groups[i].Last)
      return false;
  return true;
}

int TRVCustomReport::IndexOfField(std::string_view fieldName) const {
  for (std::size_t i = 0; i < CustomColumns.size(); ++i)
    if (SameText(CustomColumns[i].FieldName, fieldName)) return static_cast<int>(i);
  return -1;
}

// The reference answered points into CustomColumns and holds only until a column is added, moved
// or removed.
TRVCustomReportColumn& TRVCustomReport::AddColumn(const std::string& fieldName, const std::string& format) {
  if (const int index = IndexOfField(fieldName); index >= 0)
    throw ERVCustomReportError("AddColumn: Column already exists (" + std::to_string(index) + ").");
  if (!IsCustomReportFieldName(fieldName))
    throw ERVCustomReportError("AddColumn: \"" + fieldName + "\" is not a valid field name.");
  TRVCustomReportColumn column;
  column.FieldName = fieldName;
  // This default caption is also what WriteColumn compares with to leave out the Title element.
  column.Title = FieldNameToCaption(fieldName);
  column.Format = format;
  CustomColumns.push_back(std::move(column));
  return CustomColumns.back();
}

TRVCustomReportColumn& TRVCustomReport::AddColumnFromXML(const TNorvXMLNode& node) {
  if (!node.IsNamed("Column"))
    throw ERVCustomReportError("TRVCustomReportColumnList.AddFromXMLNode - not a <Column> node.");
  // The name goes through AddColumn's checks, so a file that lists a field twice or names one a
  // script cannot hold is refused. Elements missing below leave what AddColumn set.
  TRVCustomReportColumn& column = AddColumn(node.GetAttribute("fieldname"), {});
  column.Enabled = StrictStrToBool(node.GetAttribute("enabled"));
  if (const TNorvXMLNode* n = node.FindChild("Title")) column.Title = n->GetText();
  if (const TNorvXMLNode* n = node.FindChild("Format")) column.Format = n->GetText();
  if (const TNorvXMLNode* n = node.FindChild("GroupSeparator")) column.GroupSeparator = n->Text;
  return column;
}

void TRVCustomReport::MoveColumn(int from, int to) {
  const int n = static_cast<int>(CustomColumns.size());
  if (from < 0 || from >= n || to < 0 || to >= n)
    throw ERVCustomReportError("MoveColumn: index out of range (" + std::to_string(from < 0 || from >= n ? from : to) + ").");
  TRVCustomReportColumn moving = std::move(CustomColumns[static_cast<std::size_t>(from)]);
  CustomColumns.erase(CustomColumns.begin() + from);
  // The target is the position after the removal: moving 0 to 2 in A B C D gives B C A D. The
  // groups keep their ranges, so a move can change which columns they cover.
  CustomColumns.insert(CustomColumns.begin() + to, std::move(moving));
}

TRVCustomReportGroup& TRVCustomReport::AddGroup(int first, int last, std::string title) {
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    const TRVCustomReportGroup& g = Groups[i];
    // Three tests cover the kinds of overlap: an old start in the new range, the new range within
    // the old one, an old end in the new range. With 2 to 4 present, 4 to 6 fails on the last test
    // and 3 to 3 on the second.
    const bool firstInside = g.First >= first && g.First <= last;
    const bool rangeInside = first >= g.First && last <= g.Last;
    const bool lastInside = g.Last >= first && g.Last <= last;
    if (firstInside || rangeInside || lastInside)
      throw ERVCustomReportError("AddGroup: New Group overlaps existing group (" + std::to_string(i) + ")");
  }
  Groups.push_back({first, last, std::move(title)});
  // GroupDragLimits takes the entries before and after a group as its neighbours, which holds only
  // in this order.
  std::stable_sort(Groups.begin(), Groups.end(), [](const auto& a, const auto& b) { return a.First < b.First; });
  // Ranges do not overlap, so First alone finds the new group.
  auto added = std::find_if(Groups.begin(), Groups.end(), [first](const auto& g) { return g.First == first; });
  RV_ASSERT(added != Groups.end());
  return *added;
}

void TRVCustomReport::DeleteGroup(int group) {
  if (group < 0 || group >= static_cast<int>(Groups.size()))
    throw ERVCustomReportError("DeleteGroup: index out of range (" + std::to_string(group) + ").");
  Groups.erase(Groups.begin() + group);
}

TRVGroupPlace TRVCustomReport::FindGroup(int columnIndex) const {
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    const TRVCustomReportGroup& g = Groups[i];
    const int group = static_cast<int>(i);
    // First is tested before Last, so the only column of a group from 2 to 2 counts as gpFirst;
    // WriteXML has a condition of its own to close such a group.
    if (columnIndex == g.First) return {group, gpFirst};
    if (columnIndex == g.Last) return {group, gpLast};
    if (columnIndex > g.First && columnIndex < g.Last) return {group, gpInside};
  }
  return {};
}

int TRVCustomReport::FirstEnabledInGroup(int group) const {
  if (group < 0 || group >= static_cast<int>(Groups.size())) return -1;
  const TRVCustomReportGroup& g = Groups[static_cast<std::size_t>(group)];
  // Only the columns that exist: an edited group may reach past the end or
  // have its First after its Last, and then has no enabled column.
  const int last = std::min(g.Last, static_cast<int>(CustomColumns.size()) - 1);
  for (int i = std::max(g.First, 0); i <= last; ++i)
    if (CustomColumns[static_cast<std::size_t>(i)].Enabled) return i;
  return -1;
}

int TRVCustomReport::LastEnabledInGroup(int group) const {
  if (group < 0 || group >= static_cast<int>(Groups.size())) return -1;
  const TRVCustomReportGroup& g = Groups[static_cast<std::size_t>(group)];
  const int first = std::max(g.First, 0);
  for (int i = std::min(g.Last, static_cast<int>(CustomColumns.size()) - 1); i >= first; --i)
    if (CustomColumns[static_cast<std::size_t>(i)].Enabled) return i;
  return -1;
}

std::pair<int, int> TRVCustomReport::GroupDragLimits(int group) const {
  const int count = static_cast<int>(Groups.size());
  if (group < 0 || group >= count)
    throw ERVCustomReportError("GroupDragLimits: index out of range (" + std::to_string(group) + ").");
  const std::size_t g = static_cast<std::size_t>(group);
  // The limits count columns from 1 while groups count from 0. With groups 0 to 2, 5 to 6 and 8 to
  // 9, the middle one may range from 2 + 2 = 4 to 8, which are the columns 3 to 7 counted from 0.
  const int lowest = group == 0 ? 1 : Groups[g - 1].Last + 2;
  const int highest = group == count - 1 ? static_cast<int>(CustomColumns.size()) : Groups[g + 1].First;
  return {lowest, highest};
}

void TRVCustomReport::LoadFromFile(const std::string& fileName, bool merge) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseFile(fileName);
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  if (!root) throw ERVCustomReportError("TRVCustomReport.LoadFromXMLnode - <RVCustomReport> tag not found.");
  LoadFromXML(*root, merge);
  // Set last, so a file that fails to load leaves the old name.
  FileName = fileName;
}

void TRVCustomReport::LoadFromXML(const TNorvXMLNode& node, bool merge) {
  if (!node.IsNamed("RVCustomReport"))
    throw ERVCustomReportError("TRVCustomReport.LoadFromXMLnode - <RVCustomReport> tag not found.");
  TRVCustomReport sheetReport;
  if (merge) {
    // The sheet's columns are saved before the lists are emptied for the file's. On a merge,
    // settings the file does not mention keep their values; otherwise Clear has run first.
    sheetReport.Assign(*this);
    CustomColumns.clear();
    Groups.clear();
  } else {
    Clear();
  }
  SheetFile = node.GetAttribute("rvx");
  Title = node.GetAttribute("title");
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    if (child->IsNamed("ExcelTemplateFilename")) ExcelTemplateFilename = child->GetText();
    else if (child->IsNamed("HideBlankColumns")) HideBlankColumns = StrictStrToBool(child->GetText());
    else if (child->IsNamed("HeaderText")) HeaderText = child->Text;
    else if (child->IsNamed("CustomColumns")) ReadCustomColumns(*child);
  }
  // Waits until the file's columns are in, because a column only the sheet has goes behind them.
  if (merge) MergeColumnsFrom(sheetReport);
}

void TRVCustomReport::ReadCustomColumns(const TNorvXMLNode& node) {
  // n is the position of the next column and starts at 0, which fits because LoadFromXML has
  // emptied the lists. After one single column, a Group with three gets the range 1 to 3 and n
  // ends at 4.
  int n = 0;
  for (int i = 0; i < node.ChildCount(); ++i) {
    const TNorvXMLNode* child = node.GetChildNode(i);
    if (!child || child->NodeType != ntElement) continue;
    if (child->IsNamed("Group")) {
      const int k = child->ChildCount();
      // A Group element without columns stands for no group at all.
      if (k > 0) AddGroup(n, n + k - 1, child->GetAttribute("title"));
      for (int j = 0; j < k; ++j) {
        const TNorvXMLNode* column = child->GetChildNode(j);
        if (!column) continue;
        AddColumnFromXML(*column);
        ++n;
      }
    } else {
      AddColumnFromXML(*child);
      ++n;
    }
  }
}

// The file decides order, visibility, headings, formats and groups; the
// sheet decides links and alignments and adds the fields the file lacks.
void TRVCustomReport::MergeColumnsFrom(const TRVCustomReport& sheetReport) {
  for (const TRVCustomReportColumn& sheetColumn : sheetReport.CustomColumns) {
    const int index = IndexOfField(sheetColumn.FieldName);
    if (index < 0) {
      // Appended at the end, so the positions in the file's groups stay right.
      CustomColumns.push_back(sheetColumn);
    } else {
      CustomColumns[static_cast<std::size_t>(index)].Link = sheetColumn.Link;
      CustomColumns[static_cast<std::size_t>(index)].Alignment = sheetColumn.Alignment;
    }
  }
}

void TRVCustomReport::WriteColumn(TNorvXMLWriter& writer, const TRVCustomReportColumn& column) const {
  writer.StartElementAttrs("Column", {XMLFormatAttribute("fieldname", column.FieldName),
                                      XMLFormatAttribute("enabled", Norv_BoolToStr(column.Enabled))});
  if (column.Title != FieldNameToCaption(column.FieldName)) writer.WriteElement("Title", column.Title);
  // An "@" left out here comes back as an empty format, and AddColumnLines puts "@" in again for a
  // column outside the groups.
  if (!column.Format.empty() && column.Format != "@") writer.WriteElement("Format", column.Format);
  if (!column.GroupSeparator.empty()) writer.WriteElement("GroupSeparator", column.GroupSeparator);
  writer.EndElement();
}

void TRVCustomReport::WriteXML(TNorvXMLWriter& writer) const {
  writer.StartElementAttrs("RVCustomReport", {XMLFormatAttribute("rvx", SheetFile), XMLFormatAttribute("title", Title)});
  if (!ExcelTemplateFilename.empty()) writer.WriteElement("ExcelTemplateFilename", ExcelTemplateFilename);
  writer.WriteElement("HideBlankColumns", Norv_BoolToStr(HideBlankColumns));
  if (!HeaderText.empty()) writer.WriteElement("HeaderText", HeaderText);
  writer.StartElement("CustomColumns");
  for (std::size_t i = 0; i < CustomColumns.size(); ++i) {
    const TRVGroupPlace place = FindGroup(static_cast<int>(i));
    const TRVCustomReportGroup* group = place.Group >= 0 ? &Groups[static_cast<std::size_t>(place.Group)] : nullptr;
    if (place.Position == gpFirst) writer.StartElementAttrs("Group", {XMLFormatAttribute("title", group->Title)});
    WriteColumn(writer, CustomColumns[i]);
    // A group of one column is gpFirst with no gpLast to follow, so it is closed at once.
    const bool closes = place.Position == gpLast || (place.Position == gpFirst && group->Last <= group->First);
    if (closes) writer.EndElement();
  }
  // Closes CustomColumns and the root, and also a group whose Last lies past the last column.
  writer.EndAllElements();
}

void TRVCustomReport::SaveToFile(const std::string& fileName) const {
  const std::string folder = std::filesystem::path(fileName).parent_path().string();
  if (!folder.empty() && !Norv_ForceFolder(folder))
    throw ERVCustomReportError("Cannot create the folder " + folder + ".");
  TNorvXMLWriter writer;
  WriteXML(writer);
  writer.SaveToFile(fileName);
}

TRVCustomReportFileInfo TRVCustomReport::ReadCustomReportFileInfo(const std::string& fileName) {
  TRVCustomReportFileInfo info;
  // Only the attributes of that element are asked for, so no columns are loaded; without the
  // element the info is answered as created.
  if (const std::optional<TNorvXMLAttributeList> attributes = ReadElementAttributes(fileName, "RVCustomReport")) {
    info.SheetFile = attributes->GetValue("rvx");
    info.Title = attributes->GetValue("title");
  }
  return info;
}

// Writes one AddColumn line per enabled column outside the groups and one per group, at its first
// enabled column. With A, a group of B and C, and D, all enabled, the report gets columns 0, 1 and
// 2. AddDataLines must count the same way, or values land under the wrong headings.
void TRVCustomReport::AddColumnLines(std::vector<std::string>& lines) const {
  for (std::size_t i = 0; i < CustomColumns.size(); ++i) {
    const TRVCustomReportColumn& column = CustomColumns[i];
    if (!column.Enabled) continue;
    const TRVGroupPlace place = FindGroup(static_cast<int>(i));
    if (place.Position == gpNone) {
      const std::string fmt = Trim(column.Format).empty() ? std::string("@") : column.Format;
      lines.push_back("iCol = Report.AddColumn(" + Literal(column.Title) + ", 1.0, " + AlignmentName(column.Alignment) +
                      "," + Literal(fmt) + ")");
    } else if (FirstEnabledInGroup(place.Group) == static_cast<int>(i)) {
      lines.push_back("iCol = Report.AddColumn(" + Literal(Groups[static_cast<std::size_t>(place.Group)].Title) +
                      ", 1.0, taLeftJustify," + Literal(column.Format) + ")");
    } else if (FirstEnabledInGroup(place.Group) < 0) {
      continue;  // a group without columns (First after Last) shows nothing
    }
    if (column.Link) lines.push_back("Report.SetColumnLink(iCol," + LinkCode(column) + ")");
  }
}

void TRVCustomReport::AddDataLines(std::vector<std::string>& lines) const {
  // k is the index of the report column written last; it moves on only where a SetDataByIndex line
  // is written, so once per group.
  int k = -1;
  for (std::size_t i = 0; i < CustomColumns.size(); ++i) {
    const TRVCustomReportColumn& column = CustomColumns[i];
    if (!column.Enabled) continue;
    const std::string field = Literal(column.FieldName);
    const TRVGroupPlace place = FindGroup(static_cast<int>(i));
    if (place.Position == gpNone) {
      lines.push_back("Report.SetDataByIndex(" + std::to_string(++k) + ",dgData.GetData(iRow," + field + ",0))");
      continue;
    }
    const int first = FirstEnabledInGroup(place.Group);
    if (first < 0) continue;
    // Each member is formatted by its own link before joining, because the joined text no longer
    // shows which part belongs to which field.
    lines.push_back("szData = RVForm.Link(" + field + ",0).FormatData(dgData.GetData(iRow," + field + ",0))");
    // The first enabled member starts the text afresh for each row and its separator is not used;
    // a separator stands before its own member's value.
    if (first == static_cast<int>(i))
      lines.push_back("szGroupData = AppendString(\"\",szData,\"\")");
    else
      lines.push_back("szGroupData = AppendString(szGroupData, szData," + SeparatorCode(column.GroupSeparator) + ")");
    // The text is complete only at the last enabled member. With one enabled member, first and
    // last are the same and both lines are written for it.
    if (LastEnabledInGroup(place.Group) == static_cast<int>(i))
      lines.push_back("Report.SetDataByIndex(" + std::to_string(++k) + ", szGroupData)");
  }
}

void TRVCustomReport::BuildScript(TDateTime today) {
  std::vector<std::string> lines;
  AddColumnLines(lines);
  if (!HeaderText.empty())
    lines.push_back("Report.AddReportText(rsTitle, \"" + HeaderScriptText(HeaderText) + "\", 0, \"Arial\",10,0)");
  // The date is put in as fixed text when the script is built, not worked out when it runs.
  lines.push_back("Report.AddReportText(rsTitle, " + Literal("Date: " + FormatDateTime("mmm d, yyyy", today, TFormatSettings{})) +
                  ",DT_RIGHT, \"Arial\",10,0)");
  lines.push_back("RowCount = dgData.RowCount");
  lines.push_back("for iRow = 0 to RowCount-1");
  lines.push_back("Report.AddRow");
  AddDataLines(lines);
  lines.push_back("Next");
  // Stands behind the loop, since whether a column is blank is known only after all rows.
  if (HideBlankColumns) lines.push_back("Report.DeleteBlankColumns");
  Script = std::move(lines);
}

void TRVCustomReport::BuildScript() { BuildScript(Norv_UTCToLocal(Norv_NowUTC())); }

void TRVCustomReport::Run(const std::string& dbName, TRVDataGrid* data, TRVQuoteInfo* quoteInfo,
                          TRVAddressList* companyList, TRVAddressList* contactList, int inputRow) {
  // Both steps come before the base class runs the script: clearing keeps the columns of an
  // earlier run from piling up, and building takes in edits made since. A Script set beforehand is
  // replaced.
  ClearData();
  BuildScript();
  TRVScriptableReport::Run(dbName, data, quoteInfo, companyList, contactList, inputRow);
}

}  // namespace rv
