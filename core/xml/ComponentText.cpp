/*
 * Turns a component tree into indented text and builds one back from such text. Writing walks the
 * tree recursively and appends to one string: for a component its object line, published
 * properties, defined properties, children and end. Reading is recursive descent: Object takes
 * tokens from Next and hands each value to DefinedProperty or Property, which leaves values to be
 * dropped to SkipValue. These methods share one position, one line count and one pushed-back
 * token, which has to be taken again before characters are read directly. Nesting beyond
 * MaxXMLDepth raises EPropertyError in both directions.
 */
#include "core/xml/ComponentText.h"

#include <cctype>
#include <charconv>

#include "core/base/NumberUtils.h"
#include "core/xml/XmlDom.h"
#include "platform/text/NumberText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv {

namespace {

// --- writing -------------------------------------------------------------

// 'text' with quotes doubled; control characters as #n outside the quotes.
std::string QuoteString(std::string_view s) {
  // Without this the loop would leave nothing, and the reader would find no value after the =.
  if (s.empty()) return "''";
  std::string out;
  bool open = false;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    // A control character ends the quoted run, which the reader does not let hold a line feed: a,
    // tab, 5 becomes 'a'#9'5'. The quote before the 5 keeps it out of the number.
    if (c < 32) {
      if (open) out += '\'';
      open = false;
      out += '#' + std::to_string(c);
      continue;
    }
    if (!open) out += '\'';
    open = true;
    out += ch;
    if (ch == '\'') out += '\'';
  }
  if (open) out += '\'';
  return out;
}

// A sub-object adds its name to the prefix and is written by the same method, so a Font with Size
// 9 gives the line Font.Size = 9. The depth starts at 0 for each component and stops a chain of
// sub-objects that leads back to itself.
void WriteProperties(const TPersistent& object, const std::string& prefix, const std::string& indent,
                     std::string& out, int depth) {
  if (depth > MaxXMLDepth) throw EPropertyError("Sub-objects nested too deep in " + prefix);
  static const char* hex = "0123456789ABCDEF";
  for (const TPropInfo* p : object.GetClassInfo().Properties()) {
    if (!p->IsStored(object)) continue;
    if (p->Kind == TPropKind::pkObject) {
      if (const TPersistent* sub = p->GetObject(object)) WriteProperties(*sub, prefix + p->Name + ".", indent, out, depth + 1);
      continue;
    }
    if (p->IsDefault(object)) continue;
    out += indent + prefix + p->Name;
    switch (p->Kind) {
      case TPropKind::pkInteger:
      case TPropKind::pkInt64: out += " = " + OrdinalText(*p, p->GetOrd(object)); break;
      case TPropKind::pkChar: out += " = " + std::to_string(p->GetOrd(object)); break;
      case TPropKind::pkEnum: out += " = " + EnumToStr(*p->Enum, p->GetOrd(object)); break;
      case TPropKind::pkSet:
        out += " = " + Norv_SetToStr(static_cast<std::uint32_t>(p->GetOrd(object)), p->Enum->Names);
        break;
      case TPropKind::pkFloat: out += " = " + FloatToShortestStr(p->GetFloat(object)); break;
      case TPropKind::pkString: out += " = " + QuoteString(p->GetStr(object)); break;
      case TPropKind::pkStringList: {
        out += ".Strings = (";
        for (const auto& line : p->GetList(object)) out += "\r\n" + indent + "  " + QuoteString(line);
        out += ')';
        break;
      }
      case TPropKind::pkBinary: {
        out += " = {";
        const std::string bytes = p->GetStr(object);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
          // 32 bytes to a line, so 40 bytes take one line of 64 digits and one of 16; empty data
          // gives {}.
          if (i % 32 == 0) out += "\r\n" + indent + "  ";
          const auto b = static_cast<unsigned char>(bytes[i]);
          out += hex[b >> 4];
          out += hex[b & 15];
        }
        out += '}';
        break;
      }
      case TPropKind::pkObject: break;
    }
    out += "\r\n";
  }
}

// "Name = (" then each list as "(" and its quoted strings, each on a line.
void WriteDefinedProperties(const TPersistent& object, const std::string& indent, std::string& out) {
  // There is no stored or default test here: a value without lists still gives Name = (). Only the
  // component's own are written, not those of its sub-objects, and Object looks them up on the
  // component alone too.
  for (const TDefinedProperty* d : object.GetClassInfo().DefinedProperties()) {
    out += indent + d->Name + " = (";
    for (const auto& list : d->Write(object)) {
      out += "\r\n" + indent + "  (";
      for (const auto& item : list) out += "\r\n" + indent + "    " + QuoteString(item);
      out += ')';
    }
    out += ")\r\n";
  }
}

void WriteObject(const TComponent& c, const std::string& indent, std::string& out, int depth) {
  if (depth > MaxXMLDepth) throw EPropertyError("Components nested too deep");
  out += indent + "object " + (c.Name.empty() ? "" : c.Name + ": ") + c.GetClassInfo().Name + "\r\n";
  WriteProperties(c, "", indent + "  ", out, 0);
  WriteDefinedProperties(c, indent + "  ", out);
  for (int i = 0; i < c.ComponentCount(); ++i) WriteObject(*c.GetComponent(i), indent + "  ", out, depth + 1);
  out += indent + "end\r\n";
}

// --- reading -------------------------------------------------------------

enum class Tok { End, Ident, Number, String, Symbol };

// Test kind before text: a string holds its decoded bytes without quotes, so the string '(' and
// the symbol ( have the same text.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // an identifier, a number, a decoded string or a symbol
};

class TextReader {
public:
  TextReader(std::string_view text, const TComponentTextOptions& options) : s_(text), options_(options) {}

  // Reads from the object word to the matching end, setting each property as it comes. What
  // follows the outermost end is left unread.
  std::unique_ptr<TComponent> Object(int depth) {
    if (depth > MaxXMLDepth) Fail("components nested too deep");
    Token t = Next();
    if (t.kind != Tok::Ident || !IsObjectWord(t.text)) Fail("expecting object");
    std::string first = Expect(Tok::Ident, "a class name").text;
    std::string name, cls = first;
    // Only the colon tells a name from a class: object ed1: TEdit gives the name ed1, object TEdit
    // an empty name.
    if (PeekSymbol(':')) {
      Next();
      name = first;
      cls = Expect(Tok::Ident, "a class name").text;
    }
    const TClassInfo* info = options_.ResolveClass ? options_.ResolveClass(cls) : FindClass(cls);
    if (!info || !info->Factory) Fail("class " + cls + " not found");
    std::unique_ptr<TPersistent> made = info->Factory();
    auto* raw = dynamic_cast<TComponent*>(made.get());
    if (!raw) Fail("class " + cls + " is no component");
    // Released only after the cast has succeeded, so made still destroys an object of a wrong
    // class when Fail throws.
    made.release();
    std::unique_ptr<TComponent> component(raw);
    component->Name = name;
    for (;;) {
      Token p = Next();
      if (p.kind != Tok::Ident) Fail("expecting a property, object or end");
      if (SameText(p.text, "end")) return component;
      if (IsObjectWord(p.text)) {
        // The nested call wants to read the object word itself. It finishes the child before
        // AddComponent runs, so a child's properties are set while it has no owner.
        Back(p);
        component->AddComponent(Object(depth + 1));
        continue;
      }
      if (!PeekSymbol('=')) Fail("expecting = after " + p.text);
      Next();
      if (const TDefinedProperty* d = component->GetClassInfo().FindDefinedProperty(p.text)) DefinedProperty(*component, *d);
      else Property(*component, p.text);
    }
  }

private:
  static bool IsObjectWord(const std::string& w) {
    return SameText(w, "object") || SameText(w, "inherited") || SameText(w, "inline");
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EPropertyError("Error reading component text, line " + std::to_string(line_) + ": " + what);
  }

  void SkipBlanks() {
    while (pos_ < s_.size() && static_cast<unsigned char>(s_[pos_]) <= 32) {
      if (s_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  void Back(Token t) { pending_ = std::move(t), hasPending_ = true; }

  bool PeekSymbol(char c) {
    if (hasPending_) return pending_.kind == Tok::Symbol && pending_.text[0] == c;
    SkipBlanks();
    return pos_ < s_.size() && s_[pos_] == c;
  }

  Token Expect(Tok kind, const char* what) {
    Token t = Next();
    if (t.kind != kind) Fail(std::string("expecting ") + what);
    return t;
  }

  // A string: quoted runs and #n characters, joined by "+" across lines.
  std::string StringValue() {
    std::string out;
    for (;;) {
      if (pos_ < s_.size() && s_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          // A line feed in quotes is an error, so this loop need not count lines and a forgotten
          // quote is reported where it is missing.
          if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("unterminated string");
          if (s_[pos_] == '\'') {
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else if (pos_ < s_.size() && s_[pos_] == '#') {
        ++pos_;
        std::size_t start = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        unsigned code = 0;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + pos_, code);
        // The tests catch a # without digits, a number too large for unsigned and a value beyond
        // Unicode. 8364, the euro sign, passes and becomes byte 128.
        if (start == pos_ || ec != std::errc() || code > 0x10FFFF) Fail("bad character code");
        // Codes above 255 are Unicode characters: their Windows-1252 byte,
        // or "?" for a character that code page lacks.
        const int byte = code <= 255 ? static_cast<int>(code) : CodePointToWin1252(static_cast<char32_t>(code));
        out += byte < 0 ? '?' : static_cast<char>(byte);
      } else {
        break;
      }
      if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
      // A "+" at the end of a line continues the string on the next.
      std::size_t save = pos_;
      // The look-ahead may cross line ends. Unless a + and another string piece follow, position
      // and line go back together, or the same line ends would be counted twice.
      int saveLine = line_;
      SkipBlanks();
      if (pos_ < s_.size() && s_[pos_] == '+') {
        ++pos_;
        SkipBlanks();
        if (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) continue;
      }
      pos_ = save;
      line_ = saveLine;
      break;
    }
    return out;
  }

  // At the end of the text each call gives Tok::End again, so a loop that waits for a closing
  // symbol has to stop on it itself.
  Token Next() {
    if (hasPending_) {
      hasPending_ = false;
      return std::move(pending_);
    }
    SkipBlanks();
    Token t;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    // The dot is included so that a path such as Font.Size or Lines.Strings arrives as one token.
    auto isIdent = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'; };
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t start = pos_;
      while (pos_ < s_.size() && isIdent(s_[pos_])) ++pos_;
      t.kind = Tok::Ident;
      t.text = std::string(s_.substr(start, pos_ - start));
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '$') {
      // The first character is taken as it stands, then letters too, for $1F and 1.5E-3; a sign
      // inside counts only after E. Whether the result is a number shows when the property is set.
      std::size_t start = pos_++;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.' ||
                                  ((s_[pos_] == '-' || s_[pos_] == '+') && (s_[pos_ - 1] == 'E' || s_[pos_ - 1] == 'e'))))
        ++pos_;
      t.kind = Tok::Number;
      t.text = std::string(s_.substr(start, pos_ - start));
    } else if (c == '\'' || c == '#') {
      t.kind = Tok::String;
      t.text = StringValue();
    } else {
      t.kind = Tok::Symbol;
      t.text = std::string(1, c);
      ++pos_;
    }
    return t;
  }

  void Property(TComponent& component, const std::string& path) {
    TPropTarget target = FindPropPath(component, path);
    // Lines.Strings has 13 characters, so cutting 8 leaves Lines. The full path is tried first,
    // and a match that is no string list counts as not found.
    if (!target.Prop && path.size() > 8 && SameText(std::string_view(path).substr(path.size() - 8), ".Strings")) {
      target = FindPropPath(component, std::string_view(path).substr(0, path.size() - 8));
      if (target.Prop && target.Prop->Kind != TPropKind::pkStringList) target = {};
    }
    if (!target.Prop && options_.SkipUnknownProperties) return SkipValue();
    if (!target.Prop) Fail("property " + path + " does not exist in " + component.GetClassInfo().Name);
    const TPropInfo& p = *target.Prop;
    TPersistent& obj = *target.Object;
    Token v = Next();
    auto invalid = [&]() { Fail("invalid value for property " + path); };
    try {
      if (v.kind == Tok::Symbol && v.text == "<") {
        // A collection: the property model has no collection kind, so its
        // items are read over and left out.
        Back(v);
        SkipValue();
      } else if (v.kind == Tok::Symbol && v.text == "(") {
        std::vector<std::string> lines;
        for (Token item = Next(); !(item.kind == Tok::Symbol && item.text == ")"); item = Next()) {
          // The end of the text is no string either, so an unclosed list fails here instead of
          // looping.
          if (item.kind != Tok::String) invalid();
          lines.push_back(item.text);
        }
        if (p.Kind != TPropKind::pkStringList) invalid();
        p.SetList(obj, std::move(lines));
      } else if (v.kind == Tok::Symbol && v.text == "{") {
        std::string hexText;
        for (;;) {
          // Read by character, which is right only while no token is pending. Blanks drop out, so
          // a line may break even between the two digits of a byte.
          SkipBlanks();
          if (pos_ >= s_.size()) Fail("unterminated binary data");
          if (s_[pos_] == '}') {
            ++pos_;
            break;
          }
          hexText += s_[pos_++];
        }
        if (p.Kind != TPropKind::pkBinary || hexText.size() % 2) invalid();
        std::string bytes;
        for (std::size_t i = 0; i < hexText.size(); i += 2) {
          unsigned b = 0;
          auto [end, ec] = std::from_chars(hexText.data() + i, hexText.data() + i + 2, b, 16);
          // from_chars stops without an error at the first wrong character, as in 1G, so the end
          // has to be checked as well.
          if (ec != std::errc() || end != hexText.data() + i + 2) invalid();
          bytes += static_cast<char>(b);
        }
        p.SetStr(obj, std::move(bytes));
      } else if (v.kind == Tok::Symbol && v.text == "[") {
        std::string items;
        for (Token item = Next(); !(item.kind == Tok::Symbol && item.text == "]"); item = Next()) {
          if (item.kind == Tok::End) Fail("unterminated set");
          // Blanks are gone and commas come as symbols, so [opA, opB] reaches TextToSet as
          // opA,opB.
          items += item.text;
        }
        if (p.Kind != TPropKind::pkSet) invalid();
        p.SetOrd(obj, TextToSet(*p.Enum, items));
      } else if (v.kind == Tok::String) {
        if (p.Kind == TPropKind::pkString) p.SetStr(obj, std::move(v.text));
        else if (p.Kind == TPropKind::pkChar && v.text.size() == 1) p.SetOrd(obj, static_cast<unsigned char>(v.text[0]));
        else invalid();
      } else if (v.kind == Tok::Number || v.kind == Tok::Ident) {
        if (p.Kind == TPropKind::pkString || p.Kind == TPropKind::pkStringList || p.Kind == TPropKind::pkBinary ||
            p.Kind == TPropKind::pkObject)
          invalid();
        SetPropText(obj, p.Name, v.text);
      } else {
        invalid();
      }
    } catch (const EPropertyError& e) {
      // Messages from Fail already carry a line; those raised while a value is converted or set
      // get theirs here.
      if (std::string_view(e.what()).starts_with("Error reading")) throw;
      Fail(e.what());
    }
  }

  // "(" then lists of strings in parentheses, then ")".
  void DefinedProperty(TComponent& component, const TDefinedProperty& d) {
    TDefinedValue value;
    const Token open = Next();
    if (open.kind != Tok::Symbol || open.text != "(") Fail("expecting ( for " + d.Name);
    for (Token list = Next(); !(list.kind == Tok::Symbol && list.text == ")"); list = Next()) {
      if (!(list.kind == Tok::Symbol && list.text == "(")) Fail("expecting a list in " + d.Name);
      // One entry per inner list, empty ones included. Read is called once, after the last ), so
      // it does not see a value cut short.
      auto& items = value.emplace_back();
      for (Token item = Next(); !(item.kind == Tok::Symbol && item.text == ")"); item = Next()) {
        if (item.kind != Tok::String) Fail("expecting a string in " + d.Name);
        items.push_back(std::move(item.text));
      }
    }
    try {
      d.Read(component, std::move(value));
    } catch (const std::exception& e) {
      Fail(d.Name + ": " + e.what());
    }
  }

  // Reads one value of any form and drops it: a string, number or
  // identifier, a set, a list, binary data in braces, or a collection of
  // items ("<" item ... end ... ">") whose properties are read over alike.
  void SkipValue(int depth = 0) {
    if (depth > MaxXMLDepth) Fail("values nested too deep");
    Token v = Next();
    // Reads up to the closing symbol. An opening one inside is put back and skipped as a value of
    // its own, so ((a)) ends at the outer ). A bracket in quotes is part of a string token and
    // does not count.
    auto until = [&](char close) {
      for (Token item = Next(); !(item.kind == Tok::Symbol && item.text[0] == close); item = Next()) {
        if (item.kind == Tok::End) Fail(std::string("expecting ") + close);
        if (item.kind == Tok::Symbol && (item.text == "(" || item.text == "[" || item.text == "<" || item.text == "{")) {
          Back(item);
          SkipValue(depth + 1);
        }
      }
    };
    if (v.kind == Tok::End) Fail("expecting a value");
    if (v.kind != Tok::Symbol) return;
    switch (v.text[0]) {
      case '(': until(')'); return;
      case '[': until(']'); return;
      case '{':
        while (pos_ < s_.size() && s_[pos_] != '}') {
          if (s_[pos_] == '\n') ++line_;
          ++pos_;
        }
        if (pos_ >= s_.size()) Fail("unterminated binary data");
        ++pos_;
        return;
      case '<':
        for (;;) {
          Token t = Next();
          if (t.kind == Tok::Symbol && t.text == ">") return;
          if (t.kind != Tok::Ident || !SameText(t.text, "item")) Fail("expecting item or >");
          for (Token p = Next(); !(p.kind == Tok::Ident && SameText(p.text, "end")); p = Next()) {
            if (p.kind != Tok::Ident || !PeekSymbol('=')) Fail("expecting a property of a collection item");
            Next();
            SkipValue(depth + 1);
          }
        }
      default: Fail("unexpected " + v.text);
    }
  }

  // A view, so the text has to outlive the reader.
  std::string_view s_;
  TComponentTextOptions options_;
  // Moves together with line_: each line feed passed over has to be counted once.
  std::size_t pos_ = 0;
  int line_ = 1;
  Token pending_;
  bool hasPending_ = false;
};

}  // namespace

std::string ComponentToDFMText(const TComponent& component) {
  std::string out;
  WriteObject(component, "", out, 0);
  return out;
}

std::unique_ptr<TComponent> ReadComponentText(std::string_view text, const TComponentTextOptions& options) {
  TextReader reader(text, options);
  // If reading fails, the exception destroys the unfinished components on its way, so the caller
  // gets a whole tree or none.
  return reader.Object(0);
}

}  // namespace rv
