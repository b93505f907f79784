/*
 * Supplies the XML output's scripts with functions for writing text, attributes and tags, and for
 * code lookups, GTINs, identifiers and dates. The writing functions append to Output in the order
 * of the calls and give the script an empty value, while the others only return a result.
 * AppendTag and AppendTagAttributes extend a string the caller owns; FormatTag and TagAttributes
 * wrap them to return a new one. Output is not cleared here, so whoever runs a script must do that
 * first.
 */
#include "output/export/XMLScriptLibrary.h"

#include <algorithm>
#include <cstdio>

#include "core/base/CheckDigits.h"
#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlEntities.h"
#include "output/export/XMLCodeLists.h"
#include "platform/text/DateText.h"
#include "platform/text/DateTime.h"

namespace rv::xmloutput {
namespace {

using script::CallContext;
using script::Value;

std::string Text(CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }

// The format must take exactly three integers in the order year, month, day. The buffer has room
// for 15 characters; a longer result would be cut off.
std::string DateDigits(TDateTime date, const char* format) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, format, y, m, d);
  return buf;
}

std::string Lookup(const TCSVGrid& grid, std::string_view key, const std::string& value, std::string_view column) {
  // Starts empty, so a lookup that leaves it untouched answers "".
  std::string result;
  grid.Lookup(key, value, result, column);
  return result;
}

// Takes a plain function pointer, so only lambdas without captures can be passed.
void DefineTextFunction(script::Engine& e, std::string_view name, std::string (*fn)(const std::string&)) {
  e.DefineFunction(name, 1, [fn](CallContext& c) { return Value(fn(Text(c, 0))); });
}

}  // namespace

// Items are split at each bar and then at their first equals sign, so a value may contain "=" but
// not "|". Names are trimmed, values are not, and blank items are skipped: "a=1||b" appends a="1"
// and b="".
void AppendTagAttributes(std::string& out, std::string_view items) {
  bool any = false;
  std::size_t start = 0;
  while (start <= items.size()) {
    std::size_t bar = items.find('|', start);
    if (bar == std::string_view::npos) bar = items.size();
    const std::string_view item = items.substr(start, bar - start);
    // For the last item bar is the end of the text, so start lands one past it and the loop stops.
    start = bar + 1;
    if (Trim(item).empty()) continue;
    const std::size_t eq = item.find('=');
    const std::string name = Trim(item.substr(0, eq));
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    // A refused name raises while earlier items are already in out; AppendTag relies on its own
    // rollback for that.
    CheckXMLName(name, "attribute");
    // One blank before the first item, one after each.
    if (!any) out += ' ';
    any = true;
    out.append(name).append("=\"").append(XMLEscape(value)).append("\" ");
  }
}

std::string TagAttributes(std::string_view items) {
  std::string out;
  AppendTagAttributes(out, items);
  return out;
}

void AppendTag(std::string& out, std::string_view name, std::string_view items, std::string_view value) {
  CheckXMLName(name, "element");
  // If an attribute name is refused, out is cut back to this length, so no half-written tag stays
  // behind.
  const std::size_t before = out.size();
  out.append("<").append(name);
  try {
    AppendTagAttributes(out, items);
  } catch (...) {
    out.resize(before);
    throw;
  }
  // An empty value gives the self-closing form; a value of blanks is not empty and gets an opening
  // and a closing tag.
  if (value.empty()) {
    out.append("/>");
    return;
  }
  out.append(">").append(XMLEscapeText(value)).append("</").append(name).append(">");
}

std::string FormatTag(std::string_view name, std::string_view items, std::string_view value) {
  std::string out;
  AppendTag(out, name, items, value);
  return out;
}

std::string MakeGTIN14(std::string_view code) {
  const std::string digits = Trim(code);
  if (digits.empty()) return {};
  const bool allDigits = std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
  const std::size_t n = digits.size();
  if (!allDigits || (n != 8 && n != 12 && n != 13 && n != 14))
    throw script::ScriptFault("MakeGTIN: \"" + digits + "\" is no GTIN-8, UPC-A, EAN-13 or GTIN-14 code");
  // Leading zeros do not alter the check digit, which is weighted from the right, so shorter codes
  // can be padded first: 036000291452 becomes 00036000291452.
  const std::string padded = std::string(14 - n, '0') + digits;
  const std::string checked = SetGTIN14CheckDigit(padded);
  // A wrong check digit is reported and not silently corrected, since it usually means that some
  // digit of the code was mistyped.
  if (checked != padded)
    throw script::ScriptFault("MakeGTIN: the check digit of \"" + digits + "\" is wrong (it should be " +
                              checked.substr(13) + ")");
  return checked;
}

std::string NewGDSNIdentifier() {
  const std::string guid = GUIDToString(CreateGUID());
  // The first and last characters of the GUID text are its braces and are dropped.
  return DateDigits(Now(), "%04d%02d%02d") + "-" + guid.substr(1, guid.size() - 2);
}

void TXMLScriptLibrary::Register(script::Engine& e) {
  // Builds the handler behind four names. The text is added unescaped, so scripts can write markup
  // through it and must escape plain data themselves.
  auto write = [this](bool lineEnd) {
    return [this, lineEnd](CallContext& c) {
      Output += Text(c, 0);
      if (lineEnd) Output += "\r\n";
      return Value();
    };
  };
  e.DefineFunction("xOut", 1, write(false));
  e.DefineFunction("XMLWrite", 1, write(false));
  e.DefineFunction("xOutLn", 1, write(true));
  e.DefineFunction("XMLWriteLn", 1, write(true));
  e.DefineFunction("Attr", 2, [this](CallContext& c) {
    const std::string name = Text(c, 0), value = Text(c, 1);
    // A blank value leaves the attribute out altogether, and its name is then not checked.
    if (Trim(value).empty()) return Value();
    CheckXMLName(name, "attribute");
    // No blank is added on either side, so the script has to separate attributes itself.
    Output += name + "=\"" + XMLEscape(value) + "\"";
    return Value();
  });
  auto tag = [this](bool skipEmpty) {
    return [this, skipEmpty](CallContext& c) {
      const std::string value = Text(c, 2);
      // The value is not trimmed, so TagNE still writes a tag for a value of blanks, while an
      // empty one drops the tag with its attributes.
      if (skipEmpty && value.empty()) return Value();
      AppendTag(Output, Text(c, 0), Text(c, 1), value);
      return Value();
    };
  };
  e.DefineFunction("Tag", 3, tag(false));
  e.DefineFunction("TagNE", 3, tag(true));
  e.DefineFunction("GDSNIdentifier", 0, [](CallContext&) { return Value(NewGDSNIdentifier()); });
  e.DefineFunction("GUIDString", 0, [](CallContext&) { return Value(GUIDToString(CreateGUID())); });
  DefineTextFunction(e, "CountryToISO", [](const std::string& v) { return Lookup(CountryCodes(), "RVName", v, "Code"); });
  DefineTextFunction(e, "GPCName", [](const std::string& v) { return Lookup(GPCCodes(), "GPC", v, "name"); });
  DefineTextFunction(e, "GPCDefinition",
                     [](const std::string& v) { return Lookup(GPCCodes(), "GPC", v, "definition"); });
  DefineTextFunction(e, "MakeGTIN", [](const std::string& v) { return MakeGTIN14(v); });
  // The argument is read with the engine's formats, but the result has a fixed order of year,
  // month and day.
  e.DefineFunction("sqlFormatDate", 1, [](CallContext& c) {
    return Value(DateDigits(c.Arg(0).ToDate(c.engine.Formats()), "%04d-%02d-%02d"));
  });
}

}  // namespace rv::xmloutput
