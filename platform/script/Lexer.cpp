/*
 * Turns script text into a flat list of tokens and collects the errors it meets. Step looks at the
 * current character and hands over to the scanner for it, which moves pos_ on and appends its
 * token; Run repeats this to the end of the text. An error does not stop the scan, so one pass can
 * report several. Line breaks become tokens of their own, while blanks, comments and joined lines
 * leave none.
 */
#include "platform/script/Lexer.h"

#include <unordered_map>

#include "platform/script/Convert.h"
#include "platform/text/AsciiCase.h"

namespace rv::script {

namespace {

struct KeywordName {
  const char* text;
  Tok kind;
};

// Read in both directions: KeywordMap goes from word to kind, TokName from kind to spelling. Rem
// is absent because Word treats it as a comment.
const KeywordName kKeywords[] = {
    {"And", Tok::And},       {"As", Tok::As},         {"ByRef", Tok::ByRef},   {"ByVal", Tok::ByVal},
    {"Call", Tok::Call},     {"Case", Tok::Case},     {"Dim", Tok::Dim},       {"Do", Tok::Do},
    {"Each", Tok::Each},     {"Else", Tok::Else},     {"ElseIf", Tok::ElseIf}, {"Empty", Tok::Empty},
    {"End", Tok::EndKw},     {"Exit", Tok::Exit},     {"False", Tok::False},   {"For", Tok::For},
    {"Function", Tok::Function}, {"If", Tok::If},     {"In", Tok::In},         {"Is", Tok::Is},
    {"Loop", Tok::Loop},     {"Mod", Tok::Mod},       {"Next", Tok::Next},     {"Not", Tok::Not},
    {"Nothing", Tok::Nothing}, {"Null", Tok::Null},   {"Or", Tok::Or},         {"Select", Tok::Select},
    {"Set", Tok::Set},       {"Step", Tok::Step},     {"Sub", Tok::Sub},       {"Then", Tok::Then},
    {"To", Tok::To},         {"True", Tok::True},     {"Until", Tok::Until},   {"Wend", Tok::Wend},
    {"While", Tok::While},   {"Xor", Tok::Xor},
};

// Built on the first call and deliberately never freed, so it stays usable while other statics are
// destroyed at exit.
const std::unordered_map<std::string, Tok, TextHash, TextEqual>& KeywordMap() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string, Tok, TextHash, TextEqual>();
    for (const auto& k : kKeywords) (*m)[k.text] = k.kind;
    return m;
  }();
  return *map;
}

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
public:
  // Keeps a view and a reference: the source and the error list must outlive the scan.
  Lexer(std::string_view src, std::vector<Diagnostic>& errors) : s_(src), errors_(errors) {}

  std::vector<Token> Run() {
    while (pos_ < s_.size()) Step();
    // The closing tokens stand just past the text. The added Newline ends a last line that has no
    // break, so even an empty source gives Newline, End.
    tokLine_ = line_;
    tokCol_ = Col();
    Add(Tok::Newline, "");
    Add(Tok::End, "");
    return std::move(out_);
  }

private:
  // Lets scanners look ahead without bounds checks. A zero byte in the source reads the same as
  // the end, so loops that run to a line's end compare with the size instead.
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
  // Counts bytes from 1: a tab is one column, a UTF-8 letter outside ASCII several.
  int Col() const { return static_cast<int>(pos_ - lineStart_) + 1; }

  void Add(Tok kind, std::string text) {
    Token t;
    t.kind = kind;
    t.line = tokLine_;
    t.column = tokCol_;
    t.text = std::move(text);
    out_.push_back(std::move(t));
  }

  // Call only after pos_ has passed the break, since the new line is taken to start at pos_.
  void NewLine() {
    ++line_;
    lineStart_ = pos_;
  }

  void SkipToEol() {
    while (pos_ < s_.size() && s_[pos_] != '\n' && s_[pos_] != '\r') ++pos_;
  }

  bool PrevIsDot() const { return !out_.empty() && out_.back().kind == Tok::Dot; }

  void Step() {
    const char c = s_[pos_];
    // Fixed before a scanner moves pos_, so a token and its error carry the position where it
    // began.
    tokLine_ = line_;
    tokCol_ = Col();
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\0') { ++pos_; return; }
    if (c == '\r' || c == '\n') {
      pos_ += (c == '\r' && At(pos_ + 1) == '\n') ? 2 : 1;
      Add(Tok::Newline, "");
      NewLine();
      return;
    }
    // Stops in front of the break, so the line still gets its Newline token.
    if (c == '\'' || (c == '/' && At(pos_ + 1) == '/')) { SkipToEol(); return; }
    if (c == '"') { String(); return; }
    if (IsDigit(c)) { Number(); return; }
    // Must come before the word test, which also accepts '_': "_x" is a name, a lone "_" joins
    // lines.
    if (c == '_' && !IsIdentChar(At(pos_ + 1))) { Continuation(); return; }
    if (IsIdentStart(c)) { Word(); return; }
    ++pos_;
    switch (c) {
      case '+': Add(Tok::Plus, "+"); return;
      case '-': Add(Tok::Minus, "-"); return;
      case '*': Add(Tok::Star, "*"); return;
      case '/': Add(Tok::Slash, "/"); return;
      case '\\': Add(Tok::Backslash, "\\"); return;
      case '^': Add(Tok::Caret, "^"); return;
      case '&': Add(Tok::Amp, "&"); return;
      case '=': Add(Tok::Eq, "="); return;
      case '(': Add(Tok::LParen, "("); return;
      case ')': Add(Tok::RParen, ")"); return;
      case '[': Add(Tok::LBracket, "["); return;
      case ']': Add(Tok::RBracket, "]"); return;
      case ',': Add(Tok::Comma, ","); return;
      case '.': Add(Tok::Dot, "."); return;
      case ':': Add(Tok::Colon, ":"); return;
      case '<':
        if (At(pos_) == '>') { ++pos_; Add(Tok::Ne, "<>"); return; }
        if (At(pos_) == '=') { ++pos_; Add(Tok::Le, "<="); return; }
        Add(Tok::Lt, "<");
        return;
      case '>':
        if (At(pos_) == '=') { ++pos_; Add(Tok::Ge, ">="); return; }
        Add(Tok::Gt, ">");
        return;
      default: break;
    }
    // The cast matters where char is signed. Bytes outside printable ASCII appear by number, one
    // error each: a two-byte UTF-8 letter gives two.
    std::string shown = (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126)
                            ? "#" + std::to_string(static_cast<unsigned char>(c))
                            : std::string(1, c);
    errors_.push_back({tokLine_, tokCol_, "Invalid character '" + shown + "'"});
    Add(Tok::Invalid, shown);
  }

  void String() {
    std::string text;
    ++pos_;
    for (;;) {
      // The break is left unread, so the next Step still ends the line, and the text so far
      // becomes a String token.
      if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') {
        errors_.push_back({tokLine_, tokCol_, "Unterminated string"});
        break;
      }
      const char c = s_[pos_++];
      if (c == '"') {
        // A doubled quote stands for one: "a""b" yields a"b.
        if (At(pos_) == '"') { text += '"'; ++pos_; continue; }
        break;
      }
      text += c;
    }
    Add(Tok::String, std::move(text));
  }

  void Number() {
    const std::size_t start = pos_;
    while (IsDigit(At(pos_))) ++pos_;
    // The dot belongs to the number only when a digit follows: "1.5" is one token, "1.x" is 1, a
    // dot and a name.
    if (At(pos_) == '.' && IsDigit(At(pos_ + 1))) {
      ++pos_;
      while (IsDigit(At(pos_))) ++pos_;
    }
    if ((At(pos_) == 'e' || At(pos_) == 'E') &&
        (IsDigit(At(pos_ + 1)) || ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && IsDigit(At(pos_ + 2))))) {
      // Passes the e and the sign or first digit; for "2e+3" the loop then takes the 3.
      pos_ += 2;
      while (IsDigit(At(pos_))) ++pos_;
    }
    const std::string_view text = s_.substr(start, pos_ - start);
    Add(Tok::Number, std::string(text));
    if (!TextToNumber(text, out_.back().number)) out_.back().number = Value(0.0);
    // "12ab" gives the token 12 and one error at the a; the rest is skipped so that no stray name
    // follows.
    if (IsIdentStart(At(pos_))) {
      errors_.push_back({line_, Col(), "Invalid number '" + std::string(text) + s_[pos_] + "'"});
      while (IsIdentChar(At(pos_))) ++pos_;
    }
  }

  void Word() {
    const std::size_t start = pos_;
    while (IsIdentChar(At(pos_))) ++pos_;
    std::string word(s_.substr(start, pos_ - start));
    // After a dot any word is a member name, so Q.End or Q.Rem works. Blanks add no token, hence
    // "Q . End" does too.
    if (!PrevIsDot()) {
      if (SameText(word, "Rem")) { SkipToEol(); return; }
      auto it = KeywordMap().find(word);
      if (it != KeywordMap().end()) { Add(it->second, std::move(word)); return; }
    }
    Add(Tok::Ident, std::move(word));
  }

  // " _" followed by nothing but blanks or a comment joins the next line.
  void Continuation() {
    std::size_t p = pos_ + 1;
    while (At(p) == ' ' || At(p) == '\t') ++p;
    if (At(p) == '\'' ) { while (p < s_.size() && s_[p] != '\n' && s_[p] != '\r') ++p; }
    if (p >= s_.size() || At(p) == '\n' || At(p) == '\r') {
      pos_ = p;
      if (pos_ < s_.size()) {
        // No Newline token is added, which is what joins the lines, but the line count must still
        // advance.
        pos_ += (s_[pos_] == '\r' && At(pos_ + 1) == '\n') ? 2 : 1;
        NewLine();
      }
      return;
    }
    // Only the underscore is consumed; whatever follows it is scanned as usual.
    ++pos_;
    errors_.push_back({tokLine_, tokCol_, "Invalid character '_'"});
    Add(Tok::Invalid, "_");
  }

  std::string_view s_;
  std::vector<Diagnostic>& errors_;
  std::vector<Token> out_;
  std::size_t pos_ = 0;
  std::size_t lineStart_ = 0;
  int line_ = 1;
  int tokLine_ = 1;
  int tokCol_ = 1;
};

}  // namespace

std::string TokName(Tok kind) {
  switch (kind) {
    case Tok::End: return "end of script";
    case Tok::Newline: return "end of line";
    case Tok::Ident: return "name";
    case Tok::Number: return "number";
    case Tok::String: return "string";
    case Tok::Invalid: return "invalid character";
    case Tok::Plus: return "'+'";
    case Tok::Minus: return "'-'";
    case Tok::Star: return "'*'";
    case Tok::Slash: return "'/'";
    case Tok::Backslash: return "'\\'";
    case Tok::Caret: return "'^'";
    case Tok::Amp: return "'&'";
    case Tok::Eq: return "'='";
    case Tok::Ne: return "'<>'";
    case Tok::Lt: return "'<'";
    case Tok::Gt: return "'>'";
    case Tok::Le: return "'<='";
    case Tok::Ge: return "'>='";
    case Tok::LParen: return "'('";
    case Tok::RParen: return "')'";
    case Tok::LBracket: return "'['";
    case Tok::RBracket: return "']'";
    case Tok::Comma: return "','";
    case Tok::Dot: return "'.'";
    case Tok::Colon: return "':'";
    default: break;
  }
  // Kinds without a case above are looked up by their keyword spelling.
  for (const auto& k : kKeywords)
    if (k.kind == kind) return std::string("'") + k.text + "'";
  return "token";
}

// Relies on the order of Tok: a kind that is no keyword must be declared before And.
bool IsKeyword(Tok kind) { return kind >= Tok::And; }

// Errors are appended; entries already in the list stay.
std::vector<Token> Tokenize(std::string_view source, std::vector<Diagnostic>& errors) {
  return Lexer(source, errors).Run();
}

}  // namespace rv::script
