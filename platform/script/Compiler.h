// Turns the parsed program into the executable tree, resolving every name.
//
// Names, looked up without regard to case, in this order:
//   1. in a routine: its parameters, its Dim'd variables, the Function's own
//      name (its result), and the names it assigns that are neither globals,
//      routines nor host variables (implicit locals);
//   2. the program's globals: names Dim'd outside routines and names the
//      main block assigns that are neither routines nor host variables;
//   3. the program's routines (a Sub only where a statement calls it);
//   4. the host's names (functions, constants, objects, classes, variables);
//   5. a name only read, known to nothing above, refers to the host name of
//      that spelling, which the host may bind after compiling (until then it
//      reads as Empty).
// Calling a name that none of these knows is a compile error naming it.
// A script that assigns a name the host binds read-only (a constant or an
// object) gets a variable of its own that hides the host name from it.
#pragma once

#include <memory>
#include <vector>

#include "platform/script/Exec.h"

namespace rv::script::detail {

std::unique_ptr<Program> CompileProgram(Engine::Impl& rt, ast::Program syntax, std::vector<Diagnostic>& errors);

// An expression in the scope of routine (null: the main block) of program
// (may be null); unknown names are errors here.
XPtr CompileExpression(Engine::Impl& rt, Program* program, const Routine* routine, const ast::Expr& expr,
                       std::vector<Diagnostic>& errors);

}  // namespace rv::script::detail
