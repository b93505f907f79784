// Parses Basic source into the syntax of Ast.h.  Every error is reported
// with its line and column and parsing goes on after it (at the next line),
// so one pass finds all of them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/script/Ast.h"

namespace rv::script {

// The whole program: routines and the main block.
ast::Program ParseProgram(std::string_view source, std::vector<Diagnostic>& errors);

// One expression, alone on its line (for evaluation in a paused scope).
ast::ExprPtr ParseExpression(std::string_view source, std::vector<Diagnostic>& errors);

}  // namespace rv::script
