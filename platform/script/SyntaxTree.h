// The parsed program as a plain tree of named nodes, for tools that read a
// script's structure (the syntax tree window, the change-report analysis).
//
// Node kinds: "program"; "function" and "sub" (children "id", "params",
// "body"); "main_block"; "body"; statements "assign" (target, value), "call",
// "dim", "if" (first child the condition, then "then", "elseif", "else"),
// "for", "for_each", "while", "do", "case" (first child "case_expr" holding
// the selector, then "case_item" nodes), "exit".  A name that is written
// to is a "data_ref", one that is read a "data_val": each holds an "id" leaf
// with the name, for a dotted name a nested "data_ref"/"data_val" for the
// next part, and for a call or index an "arg_list".  Other expressions:
// "const" leaves, "unary" and "binary" nodes whose text is the operator.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace rv::script {

struct SyntaxNode {
  std::string kind;
  std::string text;  // leaves: the token text; operators: the operator
  int line = 0;
  int column = 0;
  SyntaxNode* parent = nullptr;
  std::vector<std::unique_ptr<SyntaxNode>> children;

  SyntaxNode& Add(std::string childKind, std::string childText = std::string(), int l = 0, int c = 0);
  // The first child of that kind, or null.
  const SyntaxNode* Child(std::string_view childKind) const;
};

namespace ast { struct Program; }
std::unique_ptr<SyntaxNode> BuildSyntaxTree(const ast::Program& program);

}  // namespace rv::script
