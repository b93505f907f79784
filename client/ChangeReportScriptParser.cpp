/*
 * Turns the syntax tree of a calculation script into a list of assignments, each with the texts of
 * the values it depends on. Analyse first walks the tree and records every "assign" node with the
 * dependencies of its own expression. Only then does it climb from each recorded node through the
 * parent links to add those of the enclosing conditions and selectors. FindAssignments searches
 * the finished list, so it answers for the last tree analysed.
 */
#include "client/ChangeReportScriptParser.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/Wildcard.h"

namespace rv {

namespace {

using script::SyntaxNode;

// Empty parts are kept: "Q.Price" gives "Q" and "Price", "Q..Price" has an empty part in the
// middle, and an empty text gives one empty part.
std::vector<std::string> SplitAtDots(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

bool StartsWithText(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(std::string_view(text).substr(0, prefix.size()), prefix);
}

// "Company" and "Contact" are seven letters: the rest of the name follows.
std::string AddressText(const std::string& id, const std::string& name, const std::string& argument) {
  // With id "A", name "CompanyCity" and argument "x" this gives "A.Company.City.x". The matched
  // prefix guarantees the seven characters that substr(7) skips.
  if (StartsWithText(name, "Company")) return id + ".Company." + name.substr(7) + "." + argument;
  if (StartsWithText(name, "Contact")) return id + ".Contact." + name.substr(7) + "." + argument;
  return id + ".ERROR." + name + "." + argument;
}

// Every "data_val" id below node, in tree order.
void CollectValueIds(const SyntaxNode& node, std::vector<std::string>& ids) {
  if (node.kind == "data_val")
    if (const SyntaxNode* id = node.Child("id")) ids.push_back(id->text);
  for (const auto& child : node.children) CollectValueIds(*child, ids);
}

// A reference is a "data_val" holding a second "data_val" for its member; without that member
// nothing is added. The outer id is compared exactly, case included.
void AddValueTexts(const SyntaxNode& value, const std::string& id, std::vector<std::string>& into) {
  const SyntaxNode* member = value.Child("data_val");
  const SyntaxNode* memberId = member ? member->Child("id") : nullptr;
  if (!memberId) return;
  if (id == "M") {
    into.push_back("M." + memberId->text);
    return;
  }
  if (id != "A") return;
  std::vector<std::string> arguments;
  if (const SyntaxNode* args = member->Child("arg_list")) CollectValueIds(*args, arguments);
  // One text per argument id, so two arguments give two dependencies and a member without
  // arguments gives none.
  for (const std::string& argument : arguments) into.push_back(AddressText(id, memberId->text, argument));
}

}  // namespace

void CollectDependencies(const SyntaxNode& node, std::vector<std::string>& into) {
  if (node.kind == "data_val")
    if (const SyntaxNode* id = node.Child("id")) AddValueTexts(node, id->text, into);
  // The children of a matched node are visited too, so references nested in an argument list are
  // also collected in their own right.
  for (const auto& child : node.children) CollectDependencies(*child, into);
}

void TChangeReportScriptParser::Analyse(const SyntaxNode& tree) {
  // This destroys the earlier assignments, so pointers handed out by FindAssignments before this
  // call must no longer be used.
  items_.clear();
  CollectAssignments(tree);
  for (auto& assignment : items_) AddConditionDependencies(*assignment);
}

void TChangeReportScriptParser::CollectAssignments(const SyntaxNode& node) {
  if (node.kind == "assign") {
    // The first child is the target and the second the expression. A node of another shape is only
    // reported, yet its children are still searched below.
    if (node.children.size() == 2) {
      auto assignment = std::make_unique<TChangeReportAssignment>();
      assignment->Node = &node;
      assignment->Target = TargetName(*node.children[0]);
      assignment->TargetParts = SplitAtDots(assignment->Target);
      CollectDependencies(*node.children[1], assignment->Dependencies);
      items_.push_back(std::move(assignment));
    } else {
      Debug("ERROR: assign node has " + std::to_string(node.children.size()) + " children");
    }
  }
  for (const auto& child : node.children) CollectAssignments(*child);
}

// Builds the name from the outside in: id "Q" with a nested "data_ref" of id "Price" gives
// "Q.Price". If the nested part cannot be read, the name stops at what was read so far.
std::string TChangeReportScriptParser::TargetName(const SyntaxNode& node) {
  if (node.kind != "data_ref") {
    Debug("ERROR: not a data_ref node: " + node.kind);
    return {};
  }
  const SyntaxNode* id = node.Child("id");
  if (!id) {
    Debug("ERROR: data_ref has no id_string");
    return {};
  }
  if (id->text.empty()) return {};
  const SyntaxNode* next = node.Child("data_ref");
  if (!next) return id->text;
  const std::string rest = TargetName(*next);
  return rest.empty() ? id->text : id->text + "." + rest;
}

// Conditions first, nearest "if" outward, then the "case" selectors: a field
// depends on whatever decides whether its assignment runs.
void TChangeReportScriptParser::AddConditionDependencies(TChangeReportAssignment& assignment) {
  // Both branches of an "if" get its condition, as the climb does not look at which child it came
  // from.
  for (const SyntaxNode* up = assignment.Node->parent; up; up = up->parent)
    if (up->kind == "if" && !up->children.empty()) CollectDependencies(*up->children[0], assignment.Dependencies);
  for (const SyntaxNode* up = assignment.Node->parent; up; up = up->parent)
    if (up->kind == "case")
      if (const SyntaxNode* selector = up->Child("case_expr"))
        CollectDependencies(*selector, assignment.Dependencies);
}

void TChangeReportScriptParser::FindAssignments(const std::string& mask,
                                                std::vector<const TChangeReportAssignment*>& result) const {
  for (const auto& assignment : items_)
    for (const std::string& dependency : assignment->Dependencies)
      if (MatchesMask(dependency, mask)) {
        // The pointer stays owned by items_; the break keeps an assignment with several matching
        // dependencies from being added twice.
        result.push_back(assignment.get());
        break;
      }
}

void TChangeReportScriptParser::Debug(const std::string& line) const {
  if (OnDebug) OnDebug(line);
}

}  // namespace rv
