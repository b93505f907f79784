/*
 * Copies a parsed program into a tree of SyntaxNode objects. BuildSyntaxTree creates the root and
 * hands each routine body and the main block to AddBlock, which calls AddStmt for each statement;
 * that in turn uses AddExpr and AddChain for expressions and AddBlock again for nested blocks.
 * Each helper appends to the parent it is given, so the order of calls fixes the order of
 * children, which readers depend on. Texts and positions are copied, so the tree does not need the
 * Program afterwards.
 */
#include "platform/script/SyntaxTree.h"

#include "platform/script/Ast.h"

namespace rv::script {

// The new node lives on the heap, so the returned reference stays valid while more siblings are
// added; the builders below count on that. Children point back to this node by address, so a node
// that has children must not be moved.
SyntaxNode& SyntaxNode::Add(std::string childKind, std::string childText, int l, int c) {
  auto n = std::make_unique<SyntaxNode>();
  n->kind = std::move(childKind);
  n->text = std::move(childText);
  n->line = l;
  n->column = c;
  n->parent = this;
  children.push_back(std::move(n));
  return *children.back();
}

const SyntaxNode* SyntaxNode::Child(std::string_view childKind) const {
  for (const auto& c : children)
    if (c->kind == childKind) return c.get();
  return nullptr;
}

namespace {

using ast::Expr;
using ast::Stmt;

void AddExpr(SyntaxNode& parent, const Expr& e);

// A dotted name or call chain (M.Price, A.Company(1), Q.F[2]) as nested
// "data_ref"/"data_val" nodes; false when the chain does not start at a name.
bool AddChain(SyntaxNode& parent, const Expr& e, const char* kind) {
  // For A.Company(1) this collects the call, then the member, and stops at the name A. Walking it
  // backwards yields A, inside it Company, and the arg_list under Company.
  std::vector<const Expr*> parts;  // Name, Member or Call links from the outside in
  const Expr* p = &e;
  while (p->kind == Expr::Kind::Member || p->kind == Expr::Kind::Call) {
    parts.push_back(p);
    p = p->a.get();
  }
  // Leaves before anything is added, so the caller can still record the expression in another form
  // under the same parent.
  if (p->kind != Expr::Kind::Name) return false;
  SyntaxNode* node = &parent.Add(kind, "", p->line, p->column);
  node->Add("id", p->name, p->line, p->column);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    const Expr& link = **it;
    if (link.kind == Expr::Kind::Member) {
      node = &node->Add(kind, "", link.line, link.column);
      node->Add("id", link.name, link.line, link.column);
    } else {
      // node stays where it is, so a member that follows a call is placed next to the arg_list.
      // Arguments are read even when the chain itself is written to, hence AddExpr.
      SyntaxNode& args = node->Add("arg_list", link.brackets ? "[]" : "()", link.line, link.column);
      for (const ast::ExprPtr& a : link.args) AddExpr(args, *a);
    }
  }
  return true;
}

void AddExpr(SyntaxNode& parent, const Expr& e) {
  switch (e.kind) {
    case Expr::Kind::Literal: {
      std::string text;
      try {
        // Objects and Null get fixed words before ToString is tried. Should the conversion throw,
        // the node is still added, with empty text.
        text = e.literal.IsObject() ? "Nothing" : e.literal.IsNull() ? "Null" : e.literal.ToString();
      } catch (...) {
      }
      parent.Add("const", text, e.line, e.column);
      return;
    }
    case Expr::Kind::Name:
    case Expr::Kind::Member:
    case Expr::Kind::Call:
      // A chain that starts at something other than a name becomes an "expr" node: first the inner
      // expression, then the member's id or the arguments.
      if (AddChain(parent, e, "data_val")) return;
      {
        SyntaxNode& n = parent.Add("expr", "", e.line, e.column);
        if (e.a) AddExpr(n, *e.a);
        if (e.kind == Expr::Kind::Member) n.Add("id", e.name, e.line, e.column);
        if (e.kind == Expr::Kind::Call) {
          SyntaxNode& args = n.Add("arg_list", "", e.line, e.column);
          for (const ast::ExprPtr& a : e.args) AddExpr(args, *a);
        }
      }
      return;
    case Expr::Kind::Unary: {
      SyntaxNode& n = parent.Add("unary", TokName(e.op), e.line, e.column);
      AddExpr(n, *e.a);
      return;
    }
    case Expr::Kind::Binary: {
      SyntaxNode& n = parent.Add("binary", TokName(e.op), e.line, e.column);
      AddExpr(n, *e.a);
      AddExpr(n, *e.b);
      return;
    }
  }
}

void AddBlock(SyntaxNode& parent, const ast::Block& block, const char* kind);

void AddStmt(SyntaxNode& parent, const Stmt& s) {
  switch (s.kind) {
    case Stmt::Kind::Assign: {
      SyntaxNode& n = parent.Add("assign", "", s.line, s.column);
      // The target is added first in either form, so the value is always the second child.
      if (!AddChain(n, *s.target, "data_ref")) AddExpr(n, *s.target);
      AddExpr(n, *s.value);
      return;
    }
    case Stmt::Kind::Call: {
      SyntaxNode& n = parent.Add("call", "", s.line, s.column);
      AddExpr(n, *s.target);
      return;
    }
    case Stmt::Kind::Dim: {
      SyntaxNode& n = parent.Add("dim", "", s.line, s.column);
      for (const ast::DimItem& d : s.dims) {
        // Array bounds hang below the id of their own variable, which keeps several variables in
        // one statement apart.
        SyntaxNode& id = n.Add("id", d.name, d.line, d.column);
        for (const ast::ExprPtr& b : d.bounds) AddExpr(id, *b);
      }
      return;
    }
    case Stmt::Kind::If: {
      SyntaxNode& n = parent.Add("if", "", s.line, s.column);
      // conds[i] belongs to blocks[i]. The first pair goes directly under the "if" node, each
      // later pair into its own "elseif" placed at its condition.
      for (std::size_t i = 0; i < s.conds.size(); ++i) {
        if (i == 0) {
          AddExpr(n, *s.conds[0]);
          AddBlock(n, s.blocks[0], "then");
        } else {
          SyntaxNode& ei = n.Add("elseif", "", s.conds[i]->line, s.conds[i]->column);
          AddExpr(ei, *s.conds[i]);
          AddBlock(ei, s.blocks[i], "then");
        }
      }
      if (s.hasElse) AddBlock(n, s.elseBlock, "else");
      return;
    }
    case Stmt::Kind::For:
    case Stmt::Kind::ForEach: {
      SyntaxNode& n = parent.Add(s.kind == Stmt::Kind::For ? "for" : "for_each", "", s.line, s.column);
      AddChain(n, *s.target, "data_ref");
      AddExpr(n, *s.value);
      // Limit and step carry no label and are told apart by position alone, so their order must
      // stay.
      if (s.limit) AddExpr(n, *s.limit);
      if (s.step) AddExpr(n, *s.step);
      AddBlock(n, s.body, "body");
      return;
    }
    case Stmt::Kind::While:
    case Stmt::Kind::Do: {
      SyntaxNode& n = parent.Add(s.kind == Stmt::Kind::While ? "while" : "do", s.until ? "until" : "while",
                                 s.line, s.column);
      // A loop may have no condition; its first child is then the body, and the node's text says
      // nothing about a test.
      if (!s.conds.empty() && s.conds[0]) AddExpr(n, *s.conds[0]);
      AddBlock(n, s.body, "body");
      return;
    }
    case Stmt::Kind::Select: {
      SyntaxNode& n = parent.Add("case", "", s.line, s.column);
      AddExpr(n.Add("case_expr", "", s.selector->line, s.selector->column), *s.selector);
      for (const ast::CaseClause& c : s.cases) {
        SyntaxNode& item = n.Add("case_item", c.isElse ? "else" : "", c.line, c.column);
        for (const ast::CaseItem& ci : c.items) {
          AddExpr(item, *ci.a);
          // An item with a second expression adds two nodes in a row.
          if (ci.b) AddExpr(item, *ci.b);
        }
        AddBlock(item, c.body, "body");
      }
      return;
    }
    case Stmt::Kind::Exit: parent.Add("exit", TokName(s.exitWhat), s.line, s.column); return;
  }
}

void AddBlock(SyntaxNode& parent, const ast::Block& block, const char* kind) {
  // The node is added even for an empty block, so readers can count on finding it. It has no
  // position of its own: line and column stay 0.
  SyntaxNode& b = parent.Add(kind);
  for (const ast::StmtPtr& s : block) AddStmt(b, *s);
}

}  // namespace

std::unique_ptr<SyntaxNode> BuildSyntaxTree(const ast::Program& program) {
  auto root = std::make_unique<SyntaxNode>();
  root->kind = "program";
  for (const ast::Routine& r : program.routines) {
    SyntaxNode& n = root->Add(r.isFunction ? "function" : "sub", "", r.line, r.column);
    n.Add("id", r.name, r.line, r.column);
    SyntaxNode& params = n.Add("params");
    for (const ast::Param& p : r.params) params.Add("id", p.name, p.line, p.column);
    AddBlock(n, r.body, "body");
  }
  AddBlock(*root, program.main, "main_block");
  return root;
}

}  // namespace rv::script
