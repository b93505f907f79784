#include "output/export/XMLTemplate.h"

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv::xmloutput {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kWriteStart = "XMLWrite(\"";
constexpr std::string_view kWriteEnd = "\")";

// Every occurrence of what, ignoring case, replaced by with.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view what, std::string_view with) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= what.size() && SameText(text.substr(i, what.size()), what)) {
      out += with;
      i += what.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

enum class Mode { Start, Text, Code };

// Walks the template once; the state is the mode, whether the code is
// inside a string literal, and the program written so far.
class Converter {
public:
  explicit Converter(std::string_view text) : s_(text) {}

  std::string Run() {
    if (!s_.empty() && s_[0] != '{') StartText();
    for (i_ = 0; i_ < s_.size();) Step();
    if (mode_ == Mode::Text) EndText();
    return std::move(out_);
  }

private:
  bool Next(char c) const { return i_ + 1 < s_.size() && s_[i_ + 1] == c; }

  void Step() {
    const char c = s_[i_];
    if (c == '"') return Quote();
    if (c == '\\') return Backslash();
    if (c == '{' && Next('{')) return OpenCode();
    if (c == '}' && Next('}')) return CloseCode();
    out_ += c;
    ++i_;
  }

  void Quote() {
    if (mode_ == Mode::Text) {
      out_ += "\"\"";
    } else {
      out_ += '"';
      inString_ = !inString_;
    }
    ++i_;
  }

  void Backslash() {
    if (mode_ == Mode::Text || inString_ || i_ + 1 >= s_.size()) {
      out_ += '\\';
      ++i_;
      return;
    }
    const char n = s_[i_ + 1];
    if (n == 'n') {
      out_ += "\r\nXMLWrite(_CR)\r\n";
    } else if (n == 't') {
      out_ += "\r\nXMLWrite(_TAB)\r\n";
    } else {
      out_ += '\\';
      out_ += n;
    }
    i_ += 2;
  }

  void OpenCode() {
    out_ = TrimRightControlChars(out_);
    if (mode_ == Mode::Text) {
      EndText();
      out_ += kCrLf;
      mode_ = Mode::Code;
      inString_ = false;
      i_ += 2;
    } else if (mode_ == Mode::Code) {
      out_ += '{';
      ++i_;
    } else {
      // The template's opening pair: what follows is code, so a later
      // pair inside this first block is kept like in any other.
      mode_ = Mode::Code;
      i_ += 2;
    }
  }

  void CloseCode() {
    if (mode_ == Mode::Text) {
      out_ += '}';
      ++i_;
      return;
    }
    out_ += kCrLf;
    StartText();
    i_ += 2;
  }

  void StartText() {
    out_ += kWriteStart;
    textStart_ = out_.size();
    mode_ = Mode::Text;
  }

  // A string literal of the interpreter ends at its line, so the line
  // breaks of the literal text just written are joined to the string as
  // their characters: the bytes written stay the template's.  Done when
  // the text ends, after the line breaks before "{{" have been trimmed.
  void EndText() {
    std::string text = out_.substr(textStart_);
    out_.resize(textStart_);
    for (std::size_t k = 0; k < text.size(); ++k) {
      const char c = text[k];
      if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n') {
        out_ += "\" & _CR & \"";
        ++k;
      } else if (c == '\r' || c == '\n') {
        out_ += c == '\r' ? "\" & Chr(13) & \"" : "\" & Chr(10) & \"";
      } else {
        out_ += c;
      }
    }
    out_ += kWriteEnd;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::string out_;
  std::size_t textStart_ = 0;  // where the current XMLWrite string's text begins
  Mode mode_ = Mode::Start;
  bool inString_ = false;
};

}  // namespace

std::string TrimRightControlChars(std::string_view text) {
  std::size_t e = text.size();
  while (e > 0 && static_cast<unsigned char>(text[e - 1]) < 32) --e;
  return std::string(text.substr(0, e));
}

std::string ConvertXMLTemplate(std::string_view xmlTemplate) {
  std::string text = Trim(xmlTemplate);
  text = ReplaceIgnoringCase(text, "{START_PRODUCT}", "{gotoProduct(0)\r\nWHILE currentProduct < NUM_PRODUCTS}");
  text = ReplaceIgnoringCase(text, "{END_PRODUCT}", "{nextProduct\r\nEND WHILE}");
  return Converter(text).Run();
}

}  // namespace rv::xmloutput
