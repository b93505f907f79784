// The parsed form of a Basic program, before names are resolved.  The
// compiler turns it into the executable tree (Exec.h); the syntax tree that
// hosts may inspect is built from it (SyntaxTree.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/script/Lexer.h"
#include "platform/script/Value.h"

namespace rv::script::ast {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Expr {
  enum class Kind { Literal, Name, Member, Call, Unary, Binary };
  Kind kind = Kind::Literal;
  int line = 0, column = 0;
  Value literal;              // Literal
  std::string name;           // Name; Member: the member name
  Tok op = Tok::End;          // Unary, Binary
  bool brackets = false;      // Call written with [ ]
  bool parenthesized = false; // written inside ( ): passed by value even to ByRef
  ExprPtr a, b;               // Member: a = object; Call: a = callee; Unary: a; Binary: a op b
  std::vector<ExprPtr> args;  // Call
};

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;
using Block = std::vector<StmtPtr>;

struct DimItem {
  std::string name;
  int line = 0, column = 0;
  bool isArray = false;
  std::vector<ExprPtr> bounds;  // empty with isArray: "Dim a()"
};

struct CaseItem {
  enum class Kind { Equal, Range, Is };
  Kind kind = Kind::Equal;
  Tok op = Tok::Eq;  // for Is
  ExprPtr a, b;
};

struct CaseClause {
  int line = 0, column = 0;
  bool isElse = false;
  std::vector<CaseItem> items;
  Block body;
};

struct Stmt {
  enum class Kind { Assign, Call, Dim, If, For, ForEach, While, Do, Select, Exit };
  Kind kind = Kind::Call;
  int line = 0, column = 0;
  ExprPtr target;             // Assign, Call (the call expression), For / ForEach (the variable)
  ExprPtr value;              // Assign; For: start; ForEach: the array
  ExprPtr limit, step;        // For
  std::vector<DimItem> dims;  // Dim
  std::vector<ExprPtr> conds; // If: one per branch; While / Do: [0] (may be null)
  std::vector<Block> blocks;  // If: one per condition
  Block elseBlock;            // If
  bool hasElse = false;
  bool preTest = true;        // Do: the condition stands after Do
  bool until = false;         // Do: Until in place of While
  Block body;                 // loops
  ExprPtr selector;           // Select
  std::vector<CaseClause> cases;
  Tok exitWhat = Tok::End;    // Exit: For, Do, Function or Sub
};

struct Param {
  std::string name;
  bool byRef = true;
  int line = 0, column = 0;
};

struct Routine {
  std::string name;
  bool isFunction = false;
  int line = 0, column = 0;
  std::vector<Param> params;
  Block body;
};

struct Program {
  std::vector<Routine> routines;
  Block main;
};

}  // namespace rv::script::ast
