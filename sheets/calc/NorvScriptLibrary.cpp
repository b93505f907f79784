/*
 * Defines the general script functions on an engine and holds the text rules behind them. Register
 * empties the globals store and then runs four helpers, for text, numbers, globals and string
 * lists; the lambdas they define do the work when a script calls them. Arguments come in through
 * Text, Int and Num. The globals functions and the debug output refer back into the library
 * object, so it must live as long as scripts can run on the engine.
 */
#include "sheets/calc/NorvScriptLibrary.h"

#include <algorithm>
#include <cmath>

#include "core/base/DebugTrace.h"
#include "core/base/NumberUtils.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "platform/script/Convert.h"
#include "platform/text/FormatText.h"
#include "platform/text/NumberText.h"

namespace rv {

using script::CallContext;
using script::Value;

namespace {

// sheets/calc/RVCalcLibrary.cpp looks the class up by the same text for FreeStringList, so the two
// constants must stay equal.
constexpr const char* kStringListClass = "TStringList";

// Converts with the engine's format settings, so a number passed where text is expected is written
// the calculator's way.
std::string Text(CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }
int Int(CallContext& c, std::size_t i) { return c.Arg(i).ToInt(); }
double Num(CallContext& c, std::size_t i) { return c.Arg(i).ToDouble(); }

// A Basic text position from 1, clamped into the text.
std::string Copy(const std::string& text, int start, int count) {
  // A start below 1 moves to 1 without shortening count: Copy("ABC", -2, 2) gives "AB".
  if (start < 1) start = 1;
  // Tested before substr, which throws when the start lies beyond the text. A count that runs past
  // the end needs no test, as substr stops there.
  if (count <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

// Searches hay but copies from text, so the parts that are not replaced keep their case. Positions
// found in hay are used in text, which holds as long as UpperCase keeps the length. With "aXbx",
// "x" and "-", ignoring case and replacing all, hay is "AXBX", the hits are at 1 and 3, and the
// result is "a-b-".
std::string ReplaceText(const std::string& text, const std::string& oldText, const std::string& newText,
                        bool caseSensitive, bool all) {
  // An empty needle would be found at from again and again without moving on, and the loop would
  // not end.
  if (oldText.empty()) return text;
  const std::string hay = caseSensitive ? text : UpperCase(text);
  const std::string needle = caseSensitive ? oldText : UpperCase(oldText);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, from)) {
    out.append(text, from, at - from);
    out += newText;
    // The search goes on behind the replaced piece and looks at the old text, so a newText that
    // contains oldText is not replaced again.
    from = at + needle.size();
    if (!all) break;
  }
  // Adds what follows the last hit; without a hit, from is still 0 and this copies the whole text.
  out.append(text, from, std::string::npos);
  return out;
}

// DoIf's condition: Booleans as they are, integers when not 0, the empty
// text never; anything else by the variant rules.  A value that is no
// Boolean but a number goes to the debug output and does not hold; one that
// is neither stops the script with the conversion error.
bool Holds(const Value& v, const std::function<void(const std::string&)>& debug) {
  switch (v.Kind()) {
    case script::VarKind::Boolean: return v.RawBool();
    case script::VarKind::Integer: return v.RawInt() != 0;
    case script::VarKind::Int64: return v.RawInt64() != 0;
    case script::VarKind::Empty: return false;
    default: break;
  }
  // Caught before ToBool, so that an empty text counts as false and does not end in a conversion
  // error.
  if (v.IsString() && v.RawString().empty()) return false;
  try {
    return v.ToBool();
  } catch (const script::ScriptFault&) {
    debug(FloatToShortestStr(v.ToDouble()));
    return false;
  }
}

// Kinds 0 to 2 are the values of utUPC12, utEAN13 and utUPC14; another kind, such as utAuto,
// chooses by the length of code, with the 12-digit pattern for lengths other than 13 and 14. The
// patterns hold 12, 13 and 14 stars. "012345678905" with kind 3 has 12 characters and is masked to
// "0-12345-67890-5".
std::string UpcPattern(const std::string& code, int kind) {
  static const char* kUpc12 = "*-*****-*****-*";
  static const char* kEan13 = "*-******-******";
  static const char* kUpc14 = "*-**-*****-*****-*";
  switch (kind) {
    case 0: return kUpc12;
    case 1: return kEan13;
    case 2: return kUpc14;
    default: break;
  }
  if (code.size() == 13) return kEan13;
  if (code.size() == 14) return kUpc14;
  return kUpc12;
}

// Backslashes are doubled first; done later, that step would also double the ones written for tabs
// and line ends. Only the pair CR LF becomes \n, and a CR or LF standing alone is left as it is.
std::string ReplaceLineReturns(const std::string& text) {
  std::string s = ReplaceText(Trim(text), "\\", "\\\\", true, true);
  s = ReplaceText(s, "\t", "\\t", true, true);
  return ReplaceText(s, "\r\n", "\\n", true, true);
}

// A dot in front of the last separator belongs to a folder: "a.b/c" with ".txt" gives "a.b/c.txt".
// Otherwise the last dot and what follows are replaced, so "c.old.xls" gives "c.old.txt". The new
// extension must bring its own dot, and an empty one removes the old.
std::string ChangeExt(const std::string& fileName, const std::string& ext) {
  const std::size_t slash = fileName.find_last_of("/\\:");
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

// A failure in formatting gives an empty text, so F2S and F2SX do not stop the script over it.
std::string FormatOrEmpty(const std::string& pattern, double value, const TFormatSettings& fs) {
  try {
    return FormatFloat(pattern, value, fs);
  } catch (const std::exception&) {
    return {};
  }
}

// DoIf and ODS capture debug by value, because the function object that Register passes is a
// temporary and is gone when a script runs.
void RegisterText(script::Engine& e, const std::function<void(const std::string&)>& debug) {
  e.DefineFunction("Repeat", 2, [](CallContext& c) -> Value {
    const std::string t = Text(c, 0);
    const int n = Int(c, 1);
    // Only the first character is repeated: Repeat("ab", 3) gives "aaa". An empty text must be
    // caught before t[0] is read.
    return Value(t.empty() || n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), t[0]));
  });
  e.DefineFunction("Mid", 3, [](CallContext& c) { return Value(Copy(Text(c, 0), Int(c, 1), Int(c, 2))); });
  e.DefineFunction("Right", 2, [](CallContext& c) -> Value {
    const std::string t = Text(c, 0);
    // A negative count becomes 0 and gives an empty text; without this the cast to size_t would
    // make it huge and return the whole text.
    const int n = std::max(0, Int(c, 1));
    return Value(static_cast<std::size_t>(n) >= t.size() ? t : t.substr(t.size() - static_cast<std::size_t>(n)));
  });
  // Mask trims the value before masking; UPCMask below takes the code as passed, so blanks in it
  // count towards the length that chooses a pattern.
  e.DefineFunction("Mask", 2, [](CallContext& c) { return Value(NorvMask(Trim(Text(c, 0)), Text(c, 1))); });
  e.DefineFunction("UPCMask", 2, [](CallContext& c) {
    const std::string code = Text(c, 0);
    return Value(NorvMask(code, UpcPattern(code, Int(c, 1))));
  });
  e.DefineFunction("_CR", 0, [](CallContext&) { return Value("\r\n"); });
  e.DefineFunction("_TAB", 0, [](CallContext&) { return Value("\t"); });
  e.DefineFunction("GetLine", 2, [](CallContext& c) -> Value {
    const int n = Int(c, 1);
    // Lines count from 1, but the message gives the index from 0, so GetLine(t, 0) reports -1. A
    // number past the last line is no error and gives an empty text.
    if (n < 1) throw script::ScriptFault("List index out of bounds (" + std::to_string(n - 1) + ")");
    std::vector<std::string> lines;
    const std::string t = Trim(Text(c, 0));
    std::size_t start = 0;
    // Runs one step past the last character, so that a last line without a line end is added too.
    // "a\r\nb" adds "a" at index 1, skips the LF, and adds "b" at index 4.
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size() && t[i] != '\r' && t[i] != '\n') continue;
      // An empty line between line ends is kept, but nothing is added at the end of the text when
      // no characters are left.
      if (i < t.size() || start < t.size()) lines.push_back(t.substr(start, i - start));
      // Steps over the LF of a CR LF pair, which would otherwise count as a further, empty line.
      if (i + 1 < t.size() && t[i] == '\r' && t[i + 1] == '\n') ++i;
      start = i + 1;
    }
    return Value(static_cast<std::size_t>(n) <= lines.size() ? lines[static_cast<std::size_t>(n - 1)] : std::string());
  });
  e.DefineFunction("StripNonNumbers", 1, [](CallContext& c) { return Value(Norv_DigitsOnly(Text(c, 0))); });
  e.DefineFunction("SameText", 2, [](CallContext& c) {
    return Value(static_cast<std::int32_t>(SameText(Text(c, 0), Text(c, 1)) ? 1 : 0));
  });
  e.DefineFunction("WordBreak", 3, [](CallContext& c) {
    return Value(Norv_GetWrappedLine(Text(c, 0), Int(c, 1), Int(c, 2)));
  });
  e.DefineFunction("PadString", 3, [](CallContext& c) { return Value(NorvPad(Text(c, 0), Text(c, 1), Int(c, 2), false)); });
  e.DefineFunction("PrePadString", 3, [](CallContext& c) { return Value(NorvPad(Text(c, 0), Text(c, 1), Int(c, 2), true)); });
  e.DefineFunction("PadWithSpaces", 2, [](CallContext& c) { return Value(NorvPad(Text(c, 0), " ", Int(c, 1), false)); });
  e.DefineFunction("PrePadWithSpaces", 2, [](CallContext& c) { return Value(NorvPad(Text(c, 0), " ", Int(c, 1), true)); });
  e.DefineFunction("IfNotBlank", 1, [](CallContext& c) {
    const std::string t = Text(c, 0);
    return Value(Trim(t).empty() ? std::string() : t);
  });
  e.DefineFunction("AppendString", 3, [](CallContext& c) -> Value {
    const std::string t = Text(c, 0), add = Text(c, 1);
    // The separator goes in only when both texts hold more than blanks, so building a list piece
    // by piece leaves no separator at its ends.
    if (Trim(add).empty()) return Value(t);
    if (Trim(t).empty()) return Value(add);
    return Value(t + Text(c, 2) + add);
  });
  e.DefineFunction("ReplaceLineReturns", 1, [](CallContext& c) { return Value(ReplaceLineReturns(Text(c, 0))); });
  // Quotes inside the text are doubled: a"b becomes "a""b".
  e.DefineFunction("DblQuotedStr", 1, [](CallContext& c) {
    return Value("\"" + ReplaceText(Text(c, 0), "\"", "\"\"", true, true) + "\"");
  });
  e.DefineFunction("ChangeFileExt", 2, [](CallContext& c) { return Value(ChangeExt(Text(c, 0), Text(c, 1))); });
  e.DefineFunction("Split", 2, [](CallContext& c) {
    std::vector<std::string> parts;
    Norv_StrToStrings(Text(c, 0), Text(c, 1), parts);
    std::vector<Value> items(parts.begin(), parts.end());
    return Value::ArrayOf(std::move(items));
  });
  // The fourth argument makes the search case-sensitive. Replace changes the first hit alone, and
  // ReplaceAll goes through the whole text.
  e.DefineFunction("Replace", 4, [](CallContext& c) {
    return Value(ReplaceText(Text(c, 0), Text(c, 1), Text(c, 2), c.Arg(3).ToBool(), false));
  });
  e.DefineFunction("ReplaceAll", 4, [](CallContext& c) {
    return Value(ReplaceText(Text(c, 0), Text(c, 1), Text(c, 2), c.Arg(3).ToBool(), true));
  });
  e.DefineFunction("DoIf", 3, [debug](CallContext& c) { return Holds(c.Arg(0), debug) ? c.Arg(1) : c.Arg(2); });
  e.DefineFunction("ODS", 1, [debug](CallContext& c) {
    debug("SCRIPT: " + Text(c, 0));
    return Value();
  });
}

void RegisterNumbers(script::Engine& e) {
  auto datePart = [&e](const char* name, int which) {
    // Captures which by value, since the script calls this after RegisterNumbers has returned.
    e.DefineFunction(name, 1, [which](CallContext& c) {
      int y, m, d;
      script::DateParts(c.Arg(0).ToDate(c.engine.Formats()), y, m, d);
      return Value(static_cast<std::int32_t>(which == 0 ? d : which == 1 ? m : y));
    });
  };
  datePart("Day", 0);
  datePart("Month", 1);
  datePart("Year", 2);
  e.DefineFunction("RoundTo", 2, [](CallContext& c) -> Value {
    const std::string t = Text(c, 0);
    // An empty text stays empty and does not turn into 0.
    if (t.empty()) return Value("");
    const double scale = std::pow(10.0, Int(c, 1));
    // The digits may be negative to round before the decimal point: RoundTo(1234, -2) scales by
    // 0.01 to 12.34, rounds to 12 and divides back to 1200.
    return Value(script::RoundHalfEven(Norv_StrToFloat(t, c.engine.Formats()) * scale) / scale);
  });
  // Cuts towards zero: Int(-2.7) gives -2, where rounding down would give -3.
  e.DefineFunction("Int", 1, [](CallContext& c) { return Value(std::trunc(Num(c, 0))); });
  e.DefineFunction("Sqrt", 1, [](CallContext& c) { return Value(std::sqrt(Num(c, 0))); });
  e.DefineFunction("FormatNumDigits", 2, [](CallContext& c) {
    return Value(Norv_FormatSignificant(Int(c, 1), Num(c, 0), c.engine.Formats()));
  });
  e.DefineFunction("FormatInt", 2, [](CallContext& c) {
    const double v = script::RoundHalfEven(Num(c, 0));
    // Digits are made from the absolute value so that the zeros go behind the sign. The width
    // counts digits without the sign: FormatInt(-7, 3) gives "-007". A value such as -0.3 rounds
    // to zero and shows no minus, as v < 0 is then false.
    std::string digits = std::to_string(static_cast<long long>(std::fabs(v)));
    const int width = Int(c, 1);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return Value(v < 0 ? "-" + digits : digits);
  });
  e.DefineFunction("NorvFormatFloat", 3, [](CallContext& c) {
    return Value(NorvFormatFloat(Text(c, 0), Int(c, 1), Int(c, 2), c.engine.Formats()));
  });
  e.DefineFunction("F2S", 1, [](CallContext& c) { return Value(FormatOrEmpty("0.###", Num(c, 0), c.engine.Formats())); });
  e.DefineFunction("F2SX", 2, [](CallContext& c) {
    // Keeps the count from becoming a negative, and so huge, length for the string of '#' below,
    // and limits the pattern to 30 decimals.
    const int decimals = std::clamp(Int(c, 1), 0, 30);
    return Value(FormatOrEmpty("0." + std::string(static_cast<std::size_t>(decimals), '#'), Num(c, 0),
                               c.engine.Formats()));
  });
  // These values must match the cases of UpcPattern; 3 has no case there and so falls through to
  // the choice by length.
  e.DefineConstant("utUPC12", Value(0));
  e.DefineConstant("utEAN13", Value(1));
  e.DefineConstant("utUPC14", Value(2));
  e.DefineConstant("utAuto", Value(3));
}

void RegisterGlobals(script::Engine& e, std::map<std::string, Value, TextLess>& globals) {
  e.DefineFunction("ClearGlobals", 0, [&globals](CallContext&) {
    globals.clear();
    return Value();
  });
  e.DefineFunction("GetGlobal", 1, [&globals](CallContext& c) -> Value {
    // Uses find and not the index operator, so that asking for an unknown name does not add it to
    // the store.
    auto it = globals.find(Text(c, 0));
    return it == globals.end() ? Value() : it->second;
  });
  e.DefineFunction("SetGlobal", 2, [&globals](CallContext& c) {
    globals[Text(c, 0)] = c.Arg(1);
    return Value();
  });
}

void RegisterStringLists(script::Engine& e) {
  using L = TScriptStringList;
  script::ClassInfo& strings = e.Class("TStrings");
  strings.Method("Add", 1, [](CallContext& c) {
    c.Self<L>().Lines.push_back(Text(c, 0));
    return Value();
  });
  strings.Property(
      "Strings",
      [](CallContext& c) -> Value {
        const auto& lines = c.Self<L>().Lines;
        // Counts from 0, unlike GetLine. The test is needed because indexing a vector does not
        // check its range.
        const int i = Int(c, 0);
        if (i < 0 || i >= static_cast<int>(lines.size()))
          throw script::ScriptFault("List index out of bounds (" + std::to_string(i) + ")");
        return Value(lines[static_cast<std::size_t>(i)]);
      },
      {}, true);
  strings.Method("Count", 0, [](CallContext& c) { return Value(c.Self<L>().Lines.size()); });
  // Answers the first line that SameText accepts, or -1 when there is none.
  strings.Method("IndexOf", 1, [](CallContext& c) {
    const auto& lines = c.Self<L>().Lines;
    const std::string t = Text(c, 0);
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (SameText(lines[i], t)) return Value(i);
    return Value(-1);
  });
  strings.Method("Clear", 0, [](CallContext& c) {
    c.Self<L>().Lines.clear();
    return Value();
  });
  strings.Method("Text", 0, [](CallContext& c) {
    std::string t;
    // The last line gets a line end too, so one line "a" gives "a" with CR LF behind it; an empty
    // list gives an empty text.
    for (const std::string& line : c.Self<L>().Lines) t += line + "\r\n";
    return Value(std::move(t));
  });
  script::ClassInfo& list = e.Class(kStringListClass);
  // Both script classes stand for the same C++ type, so going up to the parent leaves the pointer
  // unchanged.
  list.Inherits(strings, [](void* p) { return p; });
  list.Method("Sort", 0, [](CallContext& c) {
    auto& lines = c.Self<L>().Lines;
    // A stable sort keeps lines that compare equal in the order they were added.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    return Value();
  });
}

}  // namespace

void TNorvScriptLibrary::Register(script::Engine& engine) {
  // Registering again starts with an empty store. The map itself stays in place, which matters
  // because the globals functions hold a reference to it.
  globals_.clear();
  // The receiver is looked up at each call: the owner may set it later.
  RegisterText(engine, [this](const std::string& text) {
    if (OnDebugOutput) OnDebugOutput(text);
    else Norv_DebugStr(text);
  });
  RegisterNumbers(engine);
  RegisterGlobals(engine, globals_);
  RegisterStringLists(engine);
}

script::Value NewScriptStringList(script::Engine& engine) {
  return Value::Owned(std::make_shared<TScriptStringList>(), &engine.Class(kStringListClass));
}

// Characters of value beyond the last star are dropped, while signs in the pattern are copied
// until a star finds nothing left. "123" with "*-**-*" gives "1-23-": the second dash is already
// out when the last star ends the walk.
std::string NorvMask(const std::string& value, const std::string& pattern) {
  std::string out;
  std::size_t next = 0;
  for (char p : pattern) {
    if (p != '*') {
      out += p;
      continue;
    }
    if (next >= value.size()) break;
    out += value[next++];
  }
  return out;
}

std::string NorvPad(const std::string& text, const std::string& pad, int width, bool atStart) {
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  // Too long a text loses its end, also when the padding would go at the start.
  if (text.size() >= w) return text.substr(0, w);
  // An empty pad must be replaced, since adding an empty unit would keep the loop below from ever
  // filling the gap.
  const std::string unit = pad.empty() ? std::string(" ") : pad;
  std::string fill;
  while (fill.size() < w - text.size()) fill += unit;
  return (atStart ? fill + text : text + fill).substr(0, w);
}

// A text that is no number counts as 0. For "-3.5", width 8 and 2 decimals, the number text is
// "-3.50"; its five characters are fewer than 8, so "3.50" is padded to 7 and the sign put in
// front, giving "-0003.50".
std::string NorvFormatFloat(const std::string& valueText, int width, int decimals, const TFormatSettings& fs) {
  const double value = Norv_StrToFloatDef(valueText, 0.0, fs);
  const std::string text = FloatToStrF(value, TFloatFormat::ffFixed, width, std::clamp(decimals, 0, 18), fs);
  // Zeros go between the sign and the digits: "000-3.50" would be no number.
  if (!text.empty() && text[0] == '-' && static_cast<int>(text.size()) < width)
    return "-" + NorvPad(text.substr(1), "0", width - 1, true);
  return NorvPad(text, "0", width, true);
}

}  // namespace rv
