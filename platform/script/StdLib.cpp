/*
 * Fills a script engine with its built-in functions. Each is defined by name with the argument
 * counts it takes and a lambda that reads the arguments from the call context, converts them and
 * returns a Value. The helpers are shared by these lambdas: they turn arguments into text,
 * lengths, dates or arrays and raise a ScriptFault when one does not fit. Replace, Join, Space and
 * String also call CheckValueMemory, as their results can outgrow their arguments. The lambdas
 * keep no state between calls; what they share is the engine behind the context, for its format
 * settings and dialogs.
 */
#include "platform/script/StdLib.h"

#include <cmath>

#include "platform/script/Convert.h"
#include "platform/script/Engine.h"
#include "platform/script/ValueMemory.h"
#include "platform/text/AsciiCase.h"

namespace rv::script {

namespace {

using Ctx = CallContext;

// Never returns, which is what lets Interval end on this call without a return statement.
[[noreturn]] void Invalid(std::string_view fn, std::string_view why) {
  throw ScriptFault("Invalid argument to " + std::string(fn) + ": " + std::string(why));
}

const FormatSettings& Fs(Ctx& c) { return c.engine.Formats(); }
std::string Text(Ctx& c, std::size_t i) { return c.args[i].ToString(Fs(c)); }
// Looks at every argument, not just the text, so Left("abc", Null) gives Null too. Callers test
// this before they convert anything.
bool AnyNull(Ctx& c) {
  for (const Value& v : c.args)
    if (v.IsNull()) return true;
  return false;
}

// Callers cast the result to size_t, where -1 would become a huge length, so negative values must
// stop here.
std::int64_t Count(Ctx& c, std::size_t i, std::string_view fn) {
  const std::int64_t n = c.args[i].ToInt64();
  if (n < 0) Invalid(fn, "a negative length");
  return n;
}

// A missing argument means an exact comparison, and so does any value but 1, the value of
// vbTextCompare.
bool TextCompare(Ctx& c, std::size_t i) { return c.args.size() > i && c.args[i].ToInt() == 1; }

// Returns a zero-based byte position or npos; InStr adds 1 for the script. Callers deal with an
// empty needle first. Ignoring case, it compares a slice of hay at each position in turn.
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from, bool ignoreCase) {
  if (!ignoreCase) return hay.find(needle, from);
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i)
    if (SameText(hay.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

// Strips the space character alone, so tabs and line breaks stay. Text made of spaces ends with b
// equal to e and gives an empty string.
Value Trimmed(Ctx& c, bool left, bool right) {
  if (AnyNull(c)) return Value::Null();
  std::string s = Text(c, 0);
  std::size_t b = 0, e = s.size();
  if (left)
    while (b < e && s[b] == ' ') ++b;
  if (right)
    while (e > b && s[e - 1] == ' ') --e;
  return Value(s.substr(b, e - b));
}

// The reference points into the argument's own array, so it must not be kept beyond the call.
const ArrBuf& ArrayArg(Ctx& c, std::size_t i, std::string_view fn) {
  if (!c.args[i].IsArray()) Invalid(fn, std::string("an array is needed, found ") + c.args[i].TypeName());
  return *c.args[i].RawArray();
}

// Dimensions count from 1 in scripts, and a.upper holds one entry for each. The caller subtracts 1
// before indexing with the result.
int Dimension(Ctx& c, const ArrBuf& a, std::string_view fn) {
  const int dim = c.args.size() > 1 ? c.args[1].ToInt() : 1;
  if (dim < 1 || dim > static_cast<int>(a.upper.size())) Invalid(fn, "no such dimension");
  return dim;
}

double DateArg(Ctx& c, std::size_t i) { return c.args[i].ToDate(Fs(c)); }

void RegisterStrings(Engine& e) {
  e.DefineFunction("Len", 1, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    return Value::Int(static_cast<std::int64_t>(Text(c, 0).size()));
  });
  e.DefineFunction("Left", 2, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    // substr cuts a length that runs past the end, so Left("abc", 10) is "abc".
    return Value(Text(c, 0).substr(0, static_cast<std::size_t>(Count(c, 1, "Left"))));
  });
  e.DefineFunction("Right", 2, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    const std::string s = Text(c, 0);
    const auto n = static_cast<std::size_t>(Count(c, 1, "Right"));
    // The size test must come first: with unsigned sizes, s.size() - n would wrap around for an n
    // longer than the text.
    return Value(n >= s.size() ? s : s.substr(s.size() - n));
  });
  e.DefineFunction("Mid", 2, 3, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    const std::string s = Text(c, 0);
    const std::int64_t start = c.args[1].ToInt64();
    if (start < 1) Invalid("Mid", "the start must be 1 or more");
    // A start past the end is no fault: Mid("abc", 4) is empty. Start is known to be positive
    // here, so the cast keeps its value.
    if (static_cast<std::size_t>(start) > s.size()) return Value(std::string());
    const std::size_t n = c.args.size() > 2 ? static_cast<std::size_t>(Count(c, 2, "Mid")) : std::string::npos;
    return Value(s.substr(static_cast<std::size_t>(start - 1), n));
  });
  e.DefineFunction("InStr", 2, 4, [](Ctx& c) -> Value {
    // InStr(text, part) or InStr(start, text, part[, compare])
    std::size_t first = 0;
    std::int64_t start = 1;
    // With three or more arguments the first is the start, so a comparison mode can be given only
    // together with a start.
    if (c.args.size() >= 3) {
      start = c.args[0].ToInt64();
      if (start < 1) Invalid("InStr", "the start must be 1 or more");
      first = 1;
    }
    if (c.args[first].IsNull() || c.args[first + 1].IsNull()) return Value::Null();
    const std::string hay = Text(c, first), needle = Text(c, first + 1);
    // An empty part is found at the start itself, even just behind the last character: for "abc"
    // and start 4 the result is 4, while a part with text gives 0.
    if (static_cast<std::size_t>(start) > hay.size() + (needle.empty() ? 1 : 0)) return Value(std::int32_t{0});
    if (needle.empty()) return Value::Int(start);
    const std::size_t at = Find(hay, needle, static_cast<std::size_t>(start - 1), c.args.size() == 4 && TextCompare(c, 3));
    return Value::Int(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
  });
  e.DefineFunction("Replace", 3, 6, [](Ctx& c) -> Value {
    if (c.args[0].IsNull()) return Value::Null();
    const std::string s = Text(c, 0), find = Text(c, 1), with = Text(c, 2);
    std::int64_t start = c.args.size() > 3 ? c.args[3].ToInt64() : 1;
    // A negative count never reaches 0 in the loop below, so it means no limit.
    std::int64_t count = c.args.size() > 4 ? c.args[4].ToInt64() : -1;
    const bool ignoreCase = TextCompare(c, 5);
    if (start < 1) Invalid("Replace", "the start must be 1 or more");
    if (static_cast<std::size_t>(start) > s.size()) return Value(std::string());
    // As in the Basic of old: the result begins at start.
    const std::string_view from = std::string_view(s).substr(static_cast<std::size_t>(start - 1));
    if (find.empty() || count == 0) return Value(std::string(from));
    std::string out;
    std::size_t pos = 0;
    while (count != 0) {
      const std::size_t at = Find(from, find, pos, ignoreCase);
      if (at == std::string_view::npos) break;
      // The size is checked before the text grows, so an oversized result faults before the
      // append.
      CheckValueMemory(out.size() + (at - pos) + with.size());
      out.append(from.substr(pos, at - pos));
      out += with;
      // The search goes on behind the match in the source text, so inserted text is never searched
      // again. Replacing "a" by "aa" therefore ends.
      pos = at + find.size();
      if (count > 0) --count;
    }
    out.append(from.substr(pos));
    return Value(std::move(out));
  });
  e.DefineFunction("Trim", 1, [](Ctx& c) { return Trimmed(c, true, true); });
  e.DefineFunction("LTrim", 1, [](Ctx& c) { return Trimmed(c, true, false); });
  e.DefineFunction("RTrim", 1, [](Ctx& c) { return Trimmed(c, false, true); });
  e.DefineFunction("UCase", 1, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    return Value(UpperCase(Text(c, 0)));
  });
  e.DefineFunction("LCase", 1, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    return Value(LowerCase(Text(c, 0)));
  });
  e.DefineFunction("Chr", 1, [](Ctx& c) -> Value {
    const std::int64_t code = c.args[0].ToInt64();
    if (code < 0 || code > 255) Invalid("Chr", "the code must be 0 to 255");
    return Value(std::string(1, static_cast<char>(code)));
  });
  e.DefineFunction("Asc", 1, [](Ctx& c) -> Value {
    const std::string s = Text(c, 0);
    if (s.empty()) Invalid("Asc", "the text is empty");
    // Going through unsigned char gives bytes above 127 the codes 128 to 255 instead of negative
    // numbers, matching what Chr accepts.
    return Value(static_cast<std::int32_t>(static_cast<unsigned char>(s[0])));
  });
  e.DefineFunction("Split", 1, 4, [](Ctx& c) -> Value {
    const std::string s = Text(c, 0);
    const std::string delim = c.args.size() > 1 ? Text(c, 1) : " ";
    std::int64_t limit = c.args.size() > 2 ? c.args[2].ToInt64() : -1;
    const bool ignoreCase = TextCompare(c, 3);
    std::vector<Value> parts;
    if (s.empty() || limit == 0) return Value::ArrayOf({});
    if (delim.empty()) return Value::ArrayOf({Value(s)});
    std::size_t pos = 0;
    for (;;) {
      // One place is kept for the rest of the text, which is added uncut after the loop: "a,b,c"
      // split at "," with limit 2 gives "a" and "b,c". A negative limit never stops the loop.
      if (limit > 0 && static_cast<std::int64_t>(parts.size()) == limit - 1) break;
      const std::size_t at = Find(s, delim, pos, ignoreCase);
      if (at == std::string::npos) break;
      parts.emplace_back(s.substr(pos, at - pos));
      pos = at + delim.size();
    }
    // Runs even when nothing is left, so "a," split at "," gives "a" and an empty item.
    parts.emplace_back(s.substr(pos));
    return Value::ArrayOf(std::move(parts));
  });
  e.DefineFunction("Join", 1, 2, [](Ctx& c) -> Value {
    const ArrBuf& a = ArrayArg(c, 0, "Join");
    const std::string delim = c.args.size() > 1 ? Text(c, 1) : " ";
    std::string out;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
      if (i) out += delim;
      // A Null item adds no text but keeps its delimiter, so the positions of the others still
      // show.
      if (!a.items[i].IsNull()) out += a.items[i].ToString(Fs(c));
      CheckValueMemory(out.size());
    }
    return Value(std::move(out));
  });
  e.DefineFunction("StrComp", 2, 3, [](Ctx& c) -> Value {
    if (c.args[0].IsNull() || c.args[1].IsNull()) return Value::Null();
    const std::string a = Text(c, 0), b = Text(c, 1);
    // Both comparisons promise only the sign of r, hence the reduction to -1, 0 or 1 below.
    int r = TextCompare(c, 2) ? CompareText(a, b) : a.compare(b);
    return Value(static_cast<std::int32_t>(r < 0 ? -1 : (r > 0 ? 1 : 0)));
  });
  e.DefineFunction("Space", 1, [](Ctx& c) -> Value {
    const auto n = static_cast<std::size_t>(Count(c, 0, "Space"));
    CheckValueMemory(n);
    return Value(std::string(n, ' '));
  });
  e.DefineFunction("String", 2, [](Ctx& c) -> Value {
    const auto n = static_cast<std::size_t>(Count(c, 0, "String"));
    CheckValueMemory(n);
    char ch;
    // Text gives its first character; anything else is taken as a character code, so String(3, 65)
    // is "AAA" while String(3, "65") is "666".
    if (c.args[1].IsString()) {
      if (c.args[1].RawString().empty()) Invalid("String", "the character is empty");
      ch = c.args[1].RawString()[0];
    } else {
      const std::int64_t code = c.args[1].ToInt64();
      if (code < 0 || code > 255) Invalid("String", "the code must be 0 to 255");
      ch = static_cast<char>(code);
    }
    return Value(std::string(n, ch));
  });
}

// Integers come back as they were and result is ignored, since a 64-bit value would lose digits on
// the way through double. A date stays a date; any other kind becomes a double.
Value KeepNumericKind(const Value& n, double result) {
  if (n.Kind() == VarKind::Integer || n.Kind() == VarKind::Int64) return n;
  return n.Kind() == VarKind::Date ? Value::Date(result) : Value(result);
}

void RegisterConversions(Engine& e) {
  e.DefineFunction("CStr", 1, [](Ctx& c) { return Value(Text(c, 0)); });
  e.DefineFunction("CInt", 1, [](Ctx& c) { return Value(c.args[0].ToInt()); });
  e.DefineFunction("CLng", 1, [](Ctx& c) { return Value(c.args[0].ToInt64()); });
  e.DefineFunction("CDbl", 1, [](Ctx& c) { return Value(c.args[0].ToDouble()); });
  e.DefineFunction("CBool", 1, [](Ctx& c) { return Value(c.args[0].ToBool()); });
  e.DefineFunction("CDate", 1, [](Ctx& c) { return Value::Date(DateArg(c, 0)); });
  e.DefineFunction("Int", 1, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    const Value n = c.args[0].ToNumber();
    // Rounds down, so Int(-2.5) is -3, where Fix below gives -2.
    return KeepNumericKind(n, std::floor(n.ToDouble()));
  });
  e.DefineFunction("Fix", 1, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    const Value n = c.args[0].ToNumber();
    return KeepNumericKind(n, std::trunc(n.ToDouble()));
  });
  e.DefineFunction("Round", 1, 2, [](Ctx& c) -> Value {
    if (c.args[0].IsNull()) return Value::Null();
    const Value n = c.args[0].ToNumber();
    const int digits = c.args.size() > 1 ? c.args[1].ToInt() : 0;
    if (digits < 0 || digits > 15) Invalid("Round", "the number of decimals must be 0 to 15");
    if (n.Kind() == VarKind::Integer || n.Kind() == VarKind::Int64) return n;
    const double scale = std::pow(10.0, digits);
    // Ties go to the even neighbour: 0.125 with 2 decimals is scaled to 12.5, rounded to 12 and
    // returned as 0.12. A date comes back as a plain double.
    return Value(RoundHalfEven(n.ToDouble() * scale) / scale);
  });
  e.DefineFunction("Abs", 1, [](Ctx& c) -> Value {
    if (AnyNull(c)) return Value::Null();
    const Value n = c.args[0].ToNumber();
    // llabs works in 64 bits, so the smallest 32-bit value, -2147483648, has a positive
    // counterpart here.
    if (n.Kind() == VarKind::Integer) return Value::Int(std::llabs(n.RawInt()));
    // INT64_MIN has no positive counterpart in 64 bits, so it falls through and is returned as a
    // double.
    if (n.Kind() == VarKind::Int64 && n.RawInt64() != INT64_MIN) return Value::Int(std::llabs(n.RawInt64()));
    return KeepNumericKind(Value(0.0), std::fabs(n.ToDouble()));
  });
  e.DefineFunction("IsNumeric", 1, [](Ctx& c) -> Value {
    const Value& v = c.args[0];
    if (v.IsString()) {
      Value n;
      // Only whether the text can be read as a number counts; the number itself is dropped.
      return Value(TextToNumber(v.RawString(), n));
    }
    return Value(v.IsNumeric() && v.Kind() != VarKind::Date);
  });
  e.DefineFunction("IsEmpty", 1, [](Ctx& c) { return Value(c.args[0].IsEmpty()); });
  e.DefineFunction("IsNull", 1, [](Ctx& c) { return Value(c.args[0].IsNull()); });
  e.DefineFunction("IsArray", 1, [](Ctx& c) { return Value(c.args[0].IsArray()); });
  e.DefineFunction("VarType", 1, [](Ctx& c) { return Value(static_cast<std::int32_t>(VarTypeCode(c.args[0]))); });
}

// Adds months keeping the day, or the last day of a shorter month.
double AddMonths(double serial, std::int64_t months) {
  int y, m, d;
  DateParts(serial, y, m, d);
  // Counts months from year 0 with January as 0. November 2024 plus 3 gives 2024 * 12 + 10 + 3 =
  // 24301, which splits into year 2025 and month 2.
  const std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
  // Division truncates toward zero, so negative totals are shifted to round down. A total of -1
  // gives year -1 and month 12; without the shift nm would leave the range 1 to 12.
  const int ny = static_cast<int>(total >= 0 ? total / 12 : (total - 11) / 12);
  const int nm = static_cast<int>(total - static_cast<std::int64_t>(ny) * 12) + 1;
  // Relies on DateSerialOf carrying over month 13 and days past the month's end. For 31 January
  // 2023 plus one month, candidate is 3 March and firstNext 1 March, so the result is 28 February.
  const double firstNext = DateSerialOf(ny, nm + 1, 1);
  const double candidate = DateSerialOf(ny, nm, d);
  const double day = candidate >= firstNext ? firstNext - 1 : candidate;
  // The month arithmetic works on whole days, so the time of day is added back.
  return day + (serial - std::trunc(serial));
}

// Whole units since serial 0, rounded down on both sides of it. Rounding to seconds first keeps a
// fraction such as 1/24 from landing just below its hour.
std::int64_t Units(double serial, std::int64_t unitSeconds) {
  const auto secs = static_cast<std::int64_t>(std::llround(serial * 86400.0));
  return secs >= 0 ? secs / unitSeconds : -((-secs + unitSeconds - 1) / unitSeconds);
}

// Returns the lower-case name and refuses unknown ones, so the last branches of DateAdd and
// DateDiff can only be reached by the intervals they are meant for.
std::string Interval(Ctx& c, std::string_view fn) {
  const std::string i = LowerCase(Text(c, 0));
  static const char* known[] = {"yyyy", "q", "m", "y", "d", "w", "ww", "h", "n", "s"};
  for (const char* k : known)
    if (i == k) return i;
  Invalid(fn, "unknown interval \"" + i + "\"");
}

void RegisterDates(Engine& e) {
  e.DefineFunction("Now", 0, [](Ctx&) { return Value::Date(NowSerial()); });
  // A serial counts days, with the time of day as its fraction: 45000.75 splits into the date
  // 45000 and the time 0.75, which is 18:00.
  e.DefineFunction("Date", 0, [](Ctx&) { return Value::Date(std::trunc(NowSerial())); });
  e.DefineFunction("Time", 0, [](Ctx&) {
    const double now = NowSerial();
    return Value::Date(now - std::trunc(now));
  });
  struct Part {
    const char* name;
    int which;
  };
  // The numbers are indexes into v below, where DateParts fills 0 to 2 and TimeParts 3 to 5; the
  // two must change together.
  static const Part parts[] = {{"Year", 0}, {"Month", 1}, {"Day", 2}, {"Hour", 3}, {"Minute", 4}, {"Second", 5}};
  for (const Part& p : parts) {
    const int which = p.which;
    e.DefineFunction(p.name, 1, [which](Ctx& c) -> Value {
      if (AnyNull(c)) return Value::Null();
      const double d = DateArg(c, 0);
      int v[6];
      DateParts(d, v[0], v[1], v[2]);
      TimeParts(d, v[3], v[4], v[5]);
      return Value(static_cast<std::int32_t>(v[which]));
    });
  }
  e.DefineFunction("DateSerial", 3, [](Ctx& c) {
    return Value::Date(DateSerialOf(c.args[0].ToInt(), c.args[1].ToInt(), c.args[2].ToInt()));
  });
  e.DefineFunction("DateAdd", 3, [](Ctx& c) -> Value {
    const std::string interval = Interval(c, "DateAdd");
    const std::int64_t n = c.args[1].ToInt64();
    const double d = DateArg(c, 2);
    // Years, quarters and months differ in length, so they go through AddMonths; the other
    // intervals are fixed fractions or multiples of a day.
    if (interval == "yyyy") return Value::Date(AddMonths(d, n * 12));
    if (interval == "q") return Value::Date(AddMonths(d, n * 3));
    if (interval == "m") return Value::Date(AddMonths(d, n));
    if (interval == "ww") return Value::Date(d + static_cast<double>(n) * 7);
    if (interval == "h") return Value::Date(d + static_cast<double>(n) / 24);
    if (interval == "n") return Value::Date(d + static_cast<double>(n) / 1440);
    if (interval == "s") return Value::Date(d + static_cast<double>(n) / 86400);
    return Value::Date(d + static_cast<double>(n));  // d, y, w
  });
  e.DefineFunction("DateDiff", 3, [](Ctx& c) -> Value {
    const std::string interval = Interval(c, "DateDiff");
    const double a = DateArg(c, 1), b = DateArg(c, 2);
    int ya, ma, da, yb, mb, db;
    DateParts(a, ya, ma, da);
    DateParts(b, yb, mb, db);
    std::int64_t r;
    // Most branches count boundaries crossed, not time passed: 31 December to 1 January is one
    // "yyyy", and 10:59 to 11:00 is one "h". "w" counts full spans of seven days, so 13 days give
    // 1, while "ww" first moves both dates back to the day WeekdayOf numbers 1 and so counts week
    // starts.
    if (interval == "yyyy") r = yb - ya;
    else if (interval == "q") r = (yb * 4 + (mb - 1) / 3) - (ya * 4 + (ma - 1) / 3);
    else if (interval == "m") r = (static_cast<std::int64_t>(yb) * 12 + mb) - (static_cast<std::int64_t>(ya) * 12 + ma);
    else if (interval == "w") r = static_cast<std::int64_t>(std::trunc(b) - std::trunc(a)) / 7;
    else if (interval == "ww")
      r = static_cast<std::int64_t>((std::trunc(b) - (WeekdayOf(b) - 1)) - (std::trunc(a) - (WeekdayOf(a) - 1))) / 7;
    else if (interval == "h") r = Units(b, 3600) - Units(a, 3600);
    else if (interval == "n") r = Units(b, 60) - Units(a, 60);
    else if (interval == "s") r = Units(b, 1) - Units(a, 1);
    else r = static_cast<std::int64_t>(std::trunc(b) - std::trunc(a));
    return Value::Int(r);
  });
}

void RegisterArrays(Engine& e) {
  e.DefineFunction("UBound", 1, 2, [](Ctx& c) {
    const ArrBuf& a = ArrayArg(c, 0, "UBound");
    return Value(a.upper[static_cast<std::size_t>(Dimension(c, a, "UBound") - 1)]);
  });
  e.DefineFunction("LBound", 1, 2, [](Ctx& c) {
    const ArrBuf& a = ArrayArg(c, 0, "LBound");
    // Called only for its fault on a bad dimension; the lower bound is 0 in each one.
    Dimension(c, a, "LBound");
    return Value(std::int32_t{0});
  });
  e.DefineFunction("Array", 0, kAnyCount,
                   [](Ctx& c) { return Value::ArrayOf(std::vector<Value>(c.args.begin(), c.args.end())); });
}

void RegisterDialogs(Engine& e) {
  e.DefineFunction("ShowMessage", 1, [](Ctx& c) {
    c.engine.Dialogs().ShowMessage(c.args[0].IsNull() ? std::string() : Text(c, 0));
    return Value();
  });
  e.DefineFunction("MsgBox", 1, 3, [](Ctx& c) {
    const int buttons = c.args.size() > 1 ? c.args[1].ToInt() : 0;
    const std::string title = c.args.size() > 2 ? Text(c, 2) : std::string();
    return Value(static_cast<std::int32_t>(c.engine.Dialogs().MsgBox(Text(c, 0), buttons, title)));
  });
  e.DefineFunction("InputBox", 1, 3, [](Ctx& c) {
    const std::string title = c.args.size() > 1 ? Text(c, 1) : std::string();
    const std::string def = c.args.size() > 2 ? Text(c, 2) : std::string();
    return Value(c.engine.Dialogs().InputBox(Text(c, 0), title, def));
  });
  // Button sets, icons and default buttons use separate number ranges, so a script can add them:
  // vbYesNo + vbQuestion is 36. The answers vbOK to vbNo reuse low numbers and are only meant for
  // comparing with the result of MsgBox.
  e.DefineEnum({{"vbOKOnly", 0}, {"vbOKCancel", 1}, {"vbAbortRetryIgnore", 2}, {"vbYesNoCancel", 3},
                {"vbYesNo", 4}, {"vbRetryCancel", 5}, {"vbCritical", 16}, {"vbQuestion", 32},
                {"vbExclamation", 48}, {"vbInformation", 64}, {"vbDefaultButton1", 0},
                {"vbDefaultButton2", 256}, {"vbDefaultButton3", 512}, {"vbOK", 1}, {"vbCancel", 2},
                {"vbAbort", 3}, {"vbRetry", 4}, {"vbIgnore", 5}, {"vbYes", 6}, {"vbNo", 7},
                {"vbBinaryCompare", 0}, {"vbTextCompare", 1}});
}

}  // namespace

// The groups share no names, so their order does not matter.
void RegisterStandardLibrary(Engine& engine) {
  RegisterStrings(engine);
  RegisterConversions(engine);
  RegisterDates(engine);
  RegisterArrays(engine);
  RegisterDialogs(engine);
}

}  // namespace rv::script
