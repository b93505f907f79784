// Splits Basic source into tokens.  Keywords and names are case-insensitive;
// comments ("'", "Rem", "//") and line continuations (" _" at the end of a
// line) never reach the parser.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/script/Value.h"

namespace rv::script {

struct Diagnostic {
  int line = 0;    // from 1
  int column = 0;  // from 1
  std::string message;
};

enum class Tok : std::uint8_t {
  End, Newline, Ident, Number, String, Invalid,
  Plus, Minus, Star, Slash, Backslash, Caret, Amp,
  Eq, Ne, Lt, Gt, Le, Ge,
  LParen, RParen, LBracket, RBracket, Comma, Dot, Colon,
  // keywords
  And, As, ByRef, ByVal, Call, Case, Dim, Do, Each, Else, ElseIf, Empty, EndKw, Exit,
  False, For, Function, If, In, Is, Loop, Mod, Next, Not, Nothing, Null, Or, Select,
  Set, Step, Sub, Then, To, True, Until, Wend, While, Xor,
};

struct Token {
  Tok kind = Tok::End;
  int line = 1;
  int column = 1;
  std::string text;  // the name as written, a string's content, a keyword's spelling
  Value number;      // for Tok::Number
};

// The spelling of a token kind for messages ("'Then'", "end of line").
std::string TokName(Tok kind);
bool IsKeyword(Tok kind);

// Tokenizes the whole source; lexical errors go to errors and lexing goes on.
std::vector<Token> Tokenize(std::string_view source, std::vector<Diagnostic>& errors);

}  // namespace rv::script
