// The dependency analysis of a change report: for every assignment to a
// sheet field in a calculation script, which master values ("M.<name>") and
// address values ("A.Company.<rest>.<arg>", "A.Contact.<rest>.<arg>", else
// "A.ERROR.<Name>.<arg>") decide its value - those of its own expression,
// then of every enclosing "if" condition (nearest first), then of every
// enclosing "case" selector.  It reads the plain syntax tree of
// platform/script/SyntaxTree.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/script/SyntaxTree.h"

namespace rv {

struct TChangeReportAssignment {
  std::string Target;                    // "Q.Price"
  std::vector<std::string> TargetParts;  // Target split at "."
  std::vector<std::string> Dependencies;  // in the order found; repeats kept
  // The "assign" node; valid while the analysed tree lives.
  const script::SyntaxNode* Node = nullptr;
};

class TChangeReportScriptParser {
public:
  // Debug lines about nodes the analysis cannot read.
  std::function<void(const std::string& line)> OnDebug;

  // Replaces the assignments with those of the tree.
  void Analyse(const script::SyntaxNode& tree);
  // Appends every assignment with a dependency matching mask (wildcards,
  // ignoring case), each once per call, in assignment order; result is not
  // searched, so a second call appends the same assignment again.
  void FindAssignments(const std::string& mask, std::vector<const TChangeReportAssignment*>& result) const;

  int Count() const { return static_cast<int>(items_.size()); }
  const TChangeReportAssignment& Items(int index) const { return *items_.at(static_cast<std::size_t>(index)); }

private:
  void CollectAssignments(const script::SyntaxNode& node);
  std::string TargetName(const script::SyntaxNode& node);
  void AddConditionDependencies(TChangeReportAssignment& assignment);
  void Debug(const std::string& line) const;

  std::vector<std::unique_ptr<TChangeReportAssignment>> items_;
};

// The dependency texts of node and everything below it, appended to into.
void CollectDependencies(const script::SyntaxNode& node, std::vector<std::string>& into);

}  // namespace rv
