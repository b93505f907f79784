/*
 * Turns query results into the small markup the report shows, and that markup into rich text.
 * FillChangeTree makes nested nodes from flat rows by comparing each row with the one before, then
 * AddChildCounts adds the child counts. ChangeSummaryText writes the overview of the databases.
 * Values from the data are escaped before tags are put around them, so ChangeMarkupToRichText
 * finds only tags written by this code.
 */
#include "admin/admin_core/ChangeReportTree.h"

#include <array>
#include <regex>

#include "admin/admin_core/ChangeReportPrefs.h"
#include "admin/admin_core/ChangeReportQuery.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Gives -1 for a column that is not there; the callers assert on that before they index a row.
int ColumnIndex(const db::QueryResult& r, std::string_view name) {
  for (std::size_t i = 0; i < r.columns.size(); ++i)
    if (SameText(r.columns[i].name, name)) return static_cast<int>(i);
  return -1;
}

std::string Grey(const std::string& text) { return "<FONT color=\"clGray\">" + text + "</FONT>"; }
std::string Red(const std::string& text) { return "<FONT color=\"clRed\">" + text + "</FONT>"; }

std::string UserAnnotation(const std::vector<db::Value>& row, int fullName, int email) {
  return " " + Grey("(Name: " + EscapeChangeMarkup(ChangeText(row[static_cast<std::size_t>(fullName)])) +
                    "   Email: " + EscapeChangeMarkup(ChangeText(row[static_cast<std::size_t>(email)])) + ")");
}

// Appends "(n Products)" to every node with children; levelNames[d] names
// the children of a node at depth d (the root is depth 0 and gets none).
void AddChildCounts(TChangeTreeNode& node, const std::vector<std::string>& levelNames, std::size_t depth) {
  for (auto& child : node.Children) AddChildCounts(*child, levelNames, depth + 1);
  // The root, the leaves and nodes below the last named level get no count. Sorted by sheet, a
  // database node is at depth 1 and levelNames[1] is "QuoteSheet", so two children read "(2
  // QuoteSheets)" and one reads "(1 QuoteSheet)".
  if (node.Children.empty() || depth == 0 || depth >= levelNames.size()) return;
  const std::size_t n = node.Children.size();
  node.Text += " " + Red("(" + std::to_string(n) + " " + levelNames[depth] + (n >= 2 ? "s" : "") + ")");
}

}  // namespace

// Each node is allocated on its own, so the returned reference stays valid when Children grows.
// FillChangeTree depends on this for the pointers it keeps.
TChangeTreeNode& TChangeTreeNode::Add(std::string text) {
  Children.push_back(std::make_unique<TChangeTreeNode>());
  Children.back()->Text = std::move(text);
  return *Children.back();
}

// Goes character by character, so the ampersands it writes are not escaped again. Escaping a text
// twice would show the entities themselves.
std::string EscapeChangeMarkup(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

TChangeSummary ChangeSummaryText(const TChangeReportPrefs& prefs, const db::QueryResult& counts) {
  const int nameCol = ColumnIndex(counts, "TableDatabase"), countCol = ColumnIndex(counts, "NumChanges");
  RV_ASSERT(nameCol >= 0 && countCol >= 0);
  TChangeSummary s;
  int changed = 0;
  for (int i = 0; i < static_cast<int>(prefs.Databases.size()); ++i) {
    const std::string name = prefs.DatabaseName(i);
    // A database without a row in counts stays at 0 and is listed as unchanged. Every entry of
    // Databases is listed, deselected ones too, while rows for databases not in that list are
    // ignored.
    std::int64_t n = 0;
    for (const auto& row : counts.rows)
      if (SameText(ChangeText(row[static_cast<std::size_t>(nameCol)]), name)) n = row[static_cast<std::size_t>(countCol)].AsInteger();
    if (n > 0) ++changed;
    // Image 0 marks a database with changes, image 1 one without; the imageSource given to
    // ChangeMarkupToRichText has to use the same numbering.
    s.Body += std::string("<IMG src=\"idx:") + (n > 0 ? "0" : "1") + "\"> <B>" + EscapeChangeMarkup(name) + "</B>: ";
    s.Body += n > 0 ? "<Font color=\"clRed\">" + std::to_string(n) + " changes</Font><BR>" : std::to_string(n) + " changes<BR>";
  }
  s.Header = "<B>" + std::to_string(prefs.Databases.size()) + " databases.</B>  (" + std::to_string(changed) + " changed)";
  return s;
}

void FillChangeTree(TChangeTreeNode& root, const db::QueryResult& rows, bool sortByUser) {
  // Children of an earlier fill are dropped, so the function can be called again on the same root.
  root.Children.clear();
  std::vector<std::string> levels = {"Database", "QuoteSheet", "Product"};
  if (sortByUser) levels.insert(levels.begin(), "UserName");
  std::vector<int> cols;
  for (const std::string& l : levels) cols.push_back(ColumnIndex(rows, l));
  const int fullName = ColumnIndex(rows, "UserFullName"), email = ColumnIndex(rows, "UserEmail");
  RV_ASSERT(fullName >= 0 && email >= 0);
  for (int c : cols) RV_ASSERT(c >= 0);

  // The open node of each level and the raw value it was made from. The values are kept apart
  // because the node's text is escaped and may carry an annotation, so it cannot be compared with
  // the next row.
  std::vector<TChangeTreeNode*> current(levels.size(), nullptr);
  std::vector<std::string> values(levels.size());
  for (const auto& row : rows.rows) {
    bool restart = false;
    for (std::size_t l = 0; l < levels.size(); ++l) {
      const std::string v = ChangeText(row[static_cast<std::size_t>(cols[l])]);
      if (!restart && current[l] && v == values[l]) continue;
      // Once one level differs, all levels below start anew even if their values are equal. After
      // A, S1, P1 the row A, S2, P1 keeps node A but adds S2 and a second P1 beneath it. Equal
      // values in rows that are not neighbours therefore give separate nodes.
      restart = true;
      TChangeTreeNode& parent = l == 0 ? root : *current[l - 1];
      std::string text = EscapeChangeMarkup(v);
      // The name and address go on the user node when users are the top level, else on each
      // product, the last level. They come from the row that opened the node.
      const bool annotated = sortByUser ? l == 0 : l + 1 == levels.size();
      if (annotated) text += UserAnnotation(row, fullName, email);
      current[l] = &parent.Add(std::move(text));
      values[l] = v;
    }
  }
  // Runs after the last row, when the number of children of each node is final.
  AddChildCounts(root, levels, 0);
}

std::string ChangeMarkupToRichText(std::string_view markup, const std::function<std::string(int)>& imageSource) {
  // At most four digits keep std::stoi within range; a longer number does not match and its tag
  // stays as it is. Case is ignored because the font tag is written as both "Font" and "FONT" in
  // this code.
  static const std::regex kImage("<IMG src=\"idx:(\\d{1,4})\">", std::regex::icase);
  static const std::regex kFont("<FONT color=\"(clRed|clGray)\">", std::regex::icase);
  std::string text(markup), out;
  std::smatch m;
  std::string rest = text;
  while (std::regex_search(rest, m, kImage)) {
    // The match refers into rest, so its prefix and number are read before rest is replaced by the
    // suffix.
    out += m.prefix().str() + "<img src=\"" + EscapeChangeMarkup(imageSource(std::stoi(m[1].str()))) + "\">";
    rest = m.suffix().str();
  }
  out += rest;
  // The second pass works on the result of the first, changing only the opening font tags in the
  // two known colours; closing tags and other markup pass through.
  rest = out;
  out.clear();
  while (std::regex_search(rest, m, kFont)) {
    const bool red = SameText(m[1].str(), "clRed");
    out += m.prefix().str() + (red ? "<font color=\"#ff0000\">" : "<font color=\"#808080\">");
    rest = m.suffix().str();
  }
  out += rest;
  return out;
}

}  // namespace rv
