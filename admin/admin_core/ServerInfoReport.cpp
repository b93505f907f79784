#include "admin/admin_core/ServerInfoReport.h"

#include "core/xml/XmlDom.h"
#include "core/xml/XmlReader.h"
#include "platform/check/Invariant.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

// The child elements of a "User" element, in the grid's column order; the
// last is formatted as a date.
constexpr std::array<const char*, kServerUserColumns> kUserElements = {
    "Name", "IPAddress", "InstanceID", "CurrentDB", "CurrentRetailForm", "LastAccess"};

std::string ChildText(const TNorvXMLNode& node, const char* name) {
  const TNorvXMLNode* child = node.FindChild(name);
  return child ? child->GetText() : std::string();
}

TNorvXMLNode& Child(const TNorvXMLNode& node, int index) { return *static_cast<TNorvXMLNode*>(node.GetChild(index)); }

void ReadUsers(const TNorvXMLNode& users, TServerInfoReport& report) {
  bool first = true;
  for (int i = 0; i < users.ChildCount(); ++i) {
    const TNorvXMLNode& user = Child(users, i);
    if (user.NodeType != ntElement) continue;
    TServerUserRow row;
    for (std::size_t column = 0; column + 1 < kServerUserColumns; ++column)
      row[column] = ChildText(user, kUserElements[column]);
    if (user.FindChild("LastAccess")) row.back() = FormatLastAccess(ChildText(user, "LastAccess"));
    // The first user takes the empty row the report starts with.
    if (first)
      report.Rows[1] = std::move(row);
    else
      report.Rows.push_back(std::move(row));
    first = false;
  }
}

// A root "n <what> in use" with one child per element, named by text.
template <class TName>
void ReadInUse(const TNorvXMLNode& list, const char* what, TName name, TServerInfoReport& report) {
  TServerInfoNode node;
  for (int i = 0; i < list.ChildCount(); ++i) {
    const TNorvXMLNode& item = Child(list, i);
    if (item.NodeType == ntElement) node.Children.push_back(name(item));
  }
  node.Text = std::to_string(node.Children.size()) + " " + what + " in use";
  report.Nodes.push_back(std::move(node));
}

}  // namespace

TServerInfoReport EmptyServerInfoReport() {
  TServerInfoReport report;
  TServerUserRow headings;
  for (std::size_t column = 0; column < kServerUserColumns; ++column) headings[column] = kServerUserHeadings[column];
  report.Rows = {headings, TServerUserRow{}};
  return report;
}

void ReadServerInfoReport(std::string_view document, TServerInfoReport& report) {
  RV_ASSERT(report.Rows.size() >= 2);
  TNorvXMLReader reader;
  reader.BuildDom = true;
  // An empty list ("<Forms/>") still gives its root, "0 ... in use".
  reader.DomOptions = roIncludeEmptyTags;
  reader.ParseString(document);
  const TNorvXMLNode* root = nullptr;
  for (int i = 0; i < reader.Dom().ChildCount() && !root; ++i)
    if (Child(reader.Dom(), i).NodeType == ntElement) root = &Child(reader.Dom(), i);
  if (!root) return;
  for (int i = 0; i < root->ChildCount(); ++i) {
    const TNorvXMLNode& part = Child(*root, i);
    if (part.Name == "Users")
      ReadUsers(part, report);
    else if (part.Name == "Databases")
      ReadInUse(part, "Databases", [](const TNorvXMLNode& n) { return n.GetAttribute("Name"); }, report);
    else if (part.Name == "Forms")
      ReadInUse(part, "Quotesheets", [](const TNorvXMLNode& n) { return n.GetText(); }, report);
  }
}

std::string FormatLastAccess(std::string_view text) {
  double days = 0;
  // Years 1 to 9999 only: the date routines refuse others.
  constexpr double kFirstDay = -693593.0, kLastDay = 2958466.0;
  if (text.empty() || !TryStrToFloat(text, days) || !(days >= kFirstDay && days < kLastDay)) return {};
  return FormatDateTime("mmm d, yyyy hh:nn:ss", days);
}

}  // namespace rv
