/*
 * Turns doubles and integers into text and reads them back. Most writers first get rounded decimal
 * digits and an exponent from ToDecimal and then only lay those digits out, so rounding happens in
 * one place; FloatToShortestStr uses std::to_chars instead. FormatFloat picks a section of its
 * pattern, ParseSection turns that into items, and ApplyPattern fills the items with digits. The
 * readers rest on ParseFloat and ParseInt, which accept a text whole or not at all; the Try
 * functions return that result, and the throwing and default-value functions are built on them.
 * Separators come from the settings passed in, and nothing is kept between calls.
 */
#include "platform/text/NumberText.h"

#include "platform/text/DecimalDigits.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace rv {

using detail::TDecimal;
using detail::ToDecimal;

namespace {

// A NaN is tested first and shows no sign, whatever its sign bit says.
std::string SpecialText(const TDecimal& d) {
  if (d.kind == TDecimal::Kind::NaN) return "NAN";
  return d.negative ? "-INF" : "INF";
}

// minDigits can only add zeros: 5 with 3 gives "005", while 1234 with 3 stays "1234".
std::string PadNumber(unsigned value, int minDigits) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
  return s;
}

// Inserts the thousands separator between groups of three integer digits.
std::string Grouped(const std::string& intDigits, char sep) {
  std::string out;
  const std::size_t n = intDigits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += intDigits[i];
    // Counting the digits still to come forms the groups from the right. In "1234567" six are left
    // after the 1 and three after the 4, which gives "1,234,567".
    const std::size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

// "1.2345E-7": the general form's scientific notation.
std::string GeneralExponent(const TDecimal& d, int expDigits, char decSep) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += decSep;
    out += d.digits.substr(1);
  }
  // A TDecimal has its point before the first digit, so 1234.5 is 0.12345 with exponent 4. This
  // form shows one digit ahead of the point, so its exponent is one less.
  const int e = d.exponent - 1;
  out += 'E';
  if (e < 0) out += '-';
  out += PadNumber(static_cast<unsigned>(std::abs(e)), expDigits);
  return out;
}

// Lays the digits out as a plain number or in scientific form, depending on where the point falls.
// No zeros are added to reach the precision, which is why 1234.5 stays "1234.5" at 15 digits.
std::string General(double value, int precision, int expDigits, char decSep) {
  const TDecimal d = ToDecimal(value, precision, detail::kNoDecimalLimit);
  if (d.kind != TDecimal::Kind::Finite) return SpecialText(d);
  // Leaving before the sign is written means that a negative zero, too, gives "0".
  if (d.IsZero()) return "0";
  if (precision > detail::kMaxPrecision) precision = detail::kMaxPrecision;
  // At precision 15, 123456789012345 has exponent 15 and stays plain, while 1E15 has 16 and turns
  // scientific. At the small end 0.0001 has exponent -3 and stays plain, while 0.00001 has -4 and
  // gives "1E-5".
  if (d.exponent > precision || d.exponent < -3) return GeneralExponent(d, expDigits, decSep);
  std::string out = d.negative ? "-" : "";
  const std::string intPart = detail::IntegerDigits(d);
  out += intPart.empty() ? "0" : intPart;
  // The digits not used up before the point are decimals. 1234.5 has 5 digits and exponent 4, so
  // one decimal; 0.05 has 1 digit and exponent -1, so two, "05"; 1200 with the digits "12" gives
  // -2, so no separator is written.
  const int fracCount = static_cast<int>(d.digits.size()) - d.exponent;
  if (fracCount > 0) {
    out += decSep;
    out += detail::FractionDigits(d, fracCount);
  }
  return out;
}

// Unlike General, this form shows exactly precision digits and a sign on the exponent in both
// directions: 1234.5 with precision 3 and three exponent digits gives "1.23E+003".
std::string Exponent(double value, int precision, int expDigits, char decSep) {
  if (precision < 1) precision = 1;
  if (precision > detail::kMaxPrecision) precision = detail::kMaxPrecision;
  const TDecimal d = ToDecimal(value, precision, detail::kNoDecimalLimit);
  if (d.kind != TDecimal::Kind::Finite) return SpecialText(d);
  std::string digits = d.digits.empty() ? "0" : d.digits;
  // Zeros fill up the digits ToDecimal did not need, so 1.5 at precision 4 shows "1.500".
  digits.resize(static_cast<std::size_t>(precision), '0');
  std::string out = d.negative ? "-" : "";
  out += digits[0];
  if (precision > 1) {
    out += decSep;
    out += digits.substr(1);
  }
  // Zero has no leading digit to take an exponent from, so it is shown with exponent 0.
  const int e = d.IsZero() ? 0 : d.exponent - 1;
  out += e < 0 ? "E-" : "E+";
  out += PadNumber(static_cast<unsigned>(std::abs(e)), expDigits);
  return out;
}

std::string Fixed(double value, int precision, int digits, bool grouped, const TFormatSettings& fs) {
  if (digits < 0) digits = 0;
  if (digits > detail::kMaxPrecision) digits = detail::kMaxPrecision;
  const TDecimal d = ToDecimal(value, precision, digits);
  if (d.kind != TDecimal::Kind::Finite) return SpecialText(d);
  // An integer part longer than the precision has places for which no digit was computed. General
  // then shows the value in scientific form, so 1E20 at precision 18 gives "1E20" and not a row of
  // zeros.
  if (d.exponent > precision) return General(value, precision, 0, fs.DecimalSeparator);
  std::string out = d.negative ? "-" : "";
  std::string intPart = detail::IntegerDigits(d);
  if (intPart.empty()) intPart = "0";
  out += grouped ? Grouped(intPart, fs.ThousandSeparator) : intPart;
  if (digits > 0) {
    out += fs.DecimalSeparator;
    out += detail::FractionDigits(d, digits);
  }
  return out;
}

// ---- FormatFloat -------------------------------------------------------

// One section of a pattern, taken apart.
struct TPatternItem {
  enum class Kind { IntDigit, FracDigit, Point, Exponent, Literal } kind;
  char ch = 0;          // '0' or '#' for digits; 'E' or 'e' for the exponent
  bool plus = false;    // exponent: "E+" shows the sign of positive exponents
  int expDigits = 0;    // exponent: minimum digits
  std::string text;     // literal
};

// A parsed section: the items in output order, plus the counts ApplyPattern needs before it can
// place the first digit. "#,##0.0#" has intDigits 4, minInt 1, fracDigits 2, minFrac 1 and
// thousands set.
struct TPattern {
  std::vector<TPatternItem> items;
  int intDigits = 0, fracDigits = 0;
  int minInt = 0;   // integer places from the first "0" on
  int minFrac = 0;  // decimals up to the last "0"
  bool thousands = false, scientific = false;
  bool hasDigits() const { return intDigits + fracDigits > 0; }
};

// Splits at ";" outside quotes.
std::vector<std::string_view> Sections(std::string_view pattern) {
  // The views point into pattern, so they must not outlive it. The last part is added after the
  // loop, so there is at least one section, even for an empty pattern, and "0;;" gives three, two
  // of them empty.
  std::vector<std::string_view> out;
  char quote = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(pattern.substr(start));
  return out;
}

// Reads one section from left to right. Once the exponent has been read, digits, points and commas
// are plain text, and neighbouring literal characters are joined into one item.
TPattern ParseSection(std::string_view s) {
  TPattern p;
  bool point = false;
  int firstZero = -1;
  auto literal = [&](std::string_view t) {
    if (!p.items.empty() && p.items.back().kind == TPatternItem::Kind::Literal) p.items.back().text += t;
    else p.items.push_back({TPatternItem::Kind::Literal, 0, false, 0, std::string(t)});
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"' || c == '\'') {
      const auto end = s.find(c, i + 1);
      // A quote that is not closed takes the rest of the section as literal text.
      const std::size_t stop = end == std::string_view::npos ? s.size() : end;
      literal(s.substr(i + 1, stop - i - 1));
      i = stop;
    } else if ((c == '0' || c == '#') && !p.scientific) {
      if (!point) {
        if (c == '0' && firstZero < 0) firstZero = p.intDigits;
        ++p.intDigits;
        p.items.push_back({TPatternItem::Kind::IntDigit, c, false, 0, {}});
      } else {
        ++p.fracDigits;
        // Overwritten at each "0", so the last one counts: "0.0#0#" has minFrac 3, and the "#"
        // between the zeros is always shown too.
        if (c == '0') p.minFrac = p.fracDigits;
        p.items.push_back({TPatternItem::Kind::FracDigit, c, false, 0, {}});
      }
    } else if (c == '.' && !p.scientific) {
      // Only the first point counts; later ones, like ",", show nothing.
      if (!point) p.items.push_back({TPatternItem::Kind::Point, c, false, 0, {}});
      point = true;
    } else if (c == ',' && !p.scientific) {
      p.thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') &&
               !p.scientific) {
      TPatternItem e{TPatternItem::Kind::Exponent, c, s[i + 1] == '+', 0, {}};
      i += 2;
      while (i < s.size() && s[i] == '0' && e.expDigits < 4) ++e.expDigits, ++i;
      // The loop has stepped past the exponent's last zero and the for statement will step again;
      // without this, the character after the exponent would be lost.
      --i;
      p.scientific = true;
      p.items.push_back(e);
    } else {
      literal(s.substr(i, 1));
    }
  }
  // A "#" after the first "0" counts as a required place: "#0#" gives minInt 2.
  p.minInt = firstZero < 0 ? 0 : p.intDigits - firstZero;
  return p;
}

// Works in two steps: it computes the integer digits, decimals and exponent as separate texts,
// then walks the items and puts them in place. absValue must not be negative; the sign comes only
// from withMinus.
std::string ApplyPattern(const TPattern& p, double absValue, bool withMinus, const TFormatSettings& fs) {
  std::string intPart, fracPart, expText;
  bool zero;
  if (p.scientific) {
    // The integer and decimal places together are the significant digits. "0.00E+00" has 3, so
    // 1234.5 gives the digits "123", split into "1" and "23".
    const int places = std::min(std::max(p.intDigits + p.fracDigits, 1), detail::kMaxPrecision);
    const TDecimal d = ToDecimal(absValue, places, detail::kNoDecimalLimit);
    zero = d.IsZero();
    std::string digits = d.digits;
    digits.resize(static_cast<std::size_t>(p.intDigits + p.fracDigits), '0');
    intPart = digits.substr(0, static_cast<std::size_t>(p.intDigits));
    fracPart = digits.substr(static_cast<std::size_t>(p.intDigits));
    // Leading integer places that are "#" drop their zeros.
    std::size_t lead = 0;
    // The first digit of a nonzero value is not "0", so this only acts on zero: "#.0E+0" shows it
    // as ".0E+0".
    while (lead < intPart.size() && intPart[lead] == '0' &&
           static_cast<int>(intPart.size() - lead) > p.minInt)
      ++lead;
    intPart.erase(0, lead);
    // The exponent makes up for the integer places shown. 1234.5 has exponent 4, so "0.00E+00"
    // gives "1.23E+03" and "00.0E+0" gives "12.3E+2".
    const int e = zero ? 0 : d.exponent - p.intDigits;
    expText = e < 0 ? "-" : "";
    for (const auto& item : p.items)
      if (item.kind == TPatternItem::Kind::Exponent) {
        if (e >= 0 && item.plus) expText = "+";
        expText = std::string(1, item.ch) + expText + PadNumber(static_cast<unsigned>(std::abs(e)), item.expDigits);
      }
  } else {
    // A value below 1 has no integer digits here, so "#.00" shows 0.5 as ".50"; "0.00" gets its
    // "0" from the minInt padding below.
    const TDecimal d = ToDecimal(absValue, 15, p.fracDigits);
    zero = d.IsZero();
    intPart = detail::IntegerDigits(d);
    fracPart = detail::FractionDigits(d, p.fracDigits);
  }
  // Zeros in optional places go, those up to the last "0" stay: with "0.0##", 1.5 has the decimals
  // "500" and ends as "1.5".
  while (static_cast<int>(fracPart.size()) > p.minFrac && !fracPart.empty() && fracPart.back() == '0')
    fracPart.pop_back();
  if (static_cast<int>(intPart.size()) < p.minInt)
    intPart.insert(0, static_cast<std::size_t>(p.minInt) - intPart.size(), '0');

  // zero is judged after rounding, so -0.001 under "0.00" gives "0.00" without a minus.
  std::string out = withMinus && !zero ? "-" : "";
  const int n = static_cast<int>(intPart.size());
  int intPlace = 0, fracPlace = 0;
  auto putIntDigit = [&](int i) {
    out += intPart[static_cast<std::size_t>(i)];
    const int left = n - 1 - i;
    // Separators follow the digits actually shown, not the places of the pattern, so 12 under
    // "#,##0" gets none.
    if (p.thousands && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
  };
  for (const auto& item : p.items) {
    switch (item.kind) {
      case TPatternItem::Kind::IntDigit: {
        // Digits fill the places from the right; the first place takes all
        // the digits the pattern has no room for.
        const int j = intPlace - (p.intDigits - n);
        // With "00" and 1234 the first place writes "123" and the second "4". With "##0" and 12
        // the first place has j = -1 and writes nothing, and the other two write "1" and "2".
        if (intPlace == 0 && n > p.intDigits) {
          for (int i = 0; i <= n - p.intDigits; ++i) putIntDigit(i);
        } else if (j >= 0) {
          putIntDigit(j);
        }
        ++intPlace;
        break;
      }
      case TPatternItem::Kind::Point:
        // Without decimals left the separator goes too: 3 under "0.##" gives "3".
        if (!fracPart.empty()) out += fs.DecimalSeparator;
        break;
      case TPatternItem::Kind::FracDigit:
        if (fracPlace < static_cast<int>(fracPart.size())) out += fracPart[static_cast<std::size_t>(fracPlace)];
        ++fracPlace;
        break;
      case TPatternItem::Kind::Exponent: out += expText; break;
      case TPatternItem::Kind::Literal: out += item.text; break;
    }
  }
  return out;
}

}  // namespace

std::string FloatToStr(double value, const TFormatSettings& fs) {
  return General(value, 15, 0, fs.DecimalSeparator);
}

// Brings the arguments into range and picks the layout. For the general and exponent forms digits
// is the least number of exponent digits, at most 4; for the fixed and number forms it is the
// number of decimals.
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (precision < 1) precision = 1;
  if (precision > detail::kMaxPrecision) precision = detail::kMaxPrecision;
  if (digits < 0) digits = 0;
  switch (format) {
    case TFloatFormat::ffGeneral: return General(value, precision, std::min(digits, 4), fs.DecimalSeparator);
    case TFloatFormat::ffExponent: return Exponent(value, precision, std::min(digits, 4), fs.DecimalSeparator);
    case TFloatFormat::ffFixed: return Fixed(value, precision, digits, false, fs);
    case TFloatFormat::ffNumber: return Fixed(value, precision, digits, true, fs);
  }
  return {};
}

std::string FloatToShortestStr(double value, const TFormatSettings& fs) {
  // NaN and infinities go through FloatToStr so that they get the same "NAN" and "INF" texts as in
  // the other writers.
  if (std::isnan(value) || std::isinf(value)) return FloatToStr(value, fs);
  if (value == 0) return "0";
  char buf[64];
  // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
  // so it fits buf.
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, res.ptr);
  // to_chars writes "1e+20"; the system's own form is "1E20".
  const auto e = s.find('e');
  if (e != std::string::npos) {
    std::string exp = s.substr(e + 1);
    if (!exp.empty() && exp[0] == '+') exp.erase(0, 1);
    s = s.substr(0, e) + "E" + exp;
  }
  for (char& c : s)
    if (c == '.') c = fs.DecimalSeparator;
  return s;
}

std::string FormatFloat(std::string_view pattern, double value, const TFormatSettings& fs) {
  if (std::isnan(value) || std::isinf(value)) return FloatToStr(value, fs);
  const auto sections = Sections(pattern);
  // The section is chosen from the value before rounding. -0.001 under "0.00;(0.00)" therefore
  // uses the second one and gives "(0.00)".
  std::size_t index = value < 0 ? 1 : value == 0 ? 2 : 0;
  // A missing or empty section falls back to the first. Under "0.0;;" a -5 takes this way and, as
  // index is no longer 1, gets a minus: "-5.0".
  if (index >= sections.size() || sections[index].empty()) index = 0;
  if (sections[index].empty()) return FloatToStr(value, fs);
  const TPattern p = ParseSection(sections[index]);
  // A section without digit places is only text: "'none'" gives "none" for -5 as well, with no
  // minus in front.
  if (!p.hasDigits()) return ApplyPattern(p, 0, false, fs);
  // The negative section writes its own sign; the first one used for a
  // negative value gets a leading "-".
  return ApplyPattern(p, std::fabs(value), value < 0 && index != 1, fs);
}

// ---- Reading numbers -----------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Strict reader: [sign] digits [decSep digits] [E [sign] digits], at least
// one digit in the mantissa.
bool ParseFloat(std::string_view text, char decSep, double& value) {
  const std::string_view s = TrimBlanks(text);
  std::string plain;  // the same number with "." for std::from_chars
  std::size_t i = 0;
  // std::from_chars does not take a leading "+", so it is dropped here; the one after the "E" is
  // allowed and is copied.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') plain += '-';
    ++i;
  }
  int mantissaDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') plain += s[i++], ++mantissaDigits;
  if (i < s.size() && s[i] == decSep) {
    plain += '.';
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') plain += s[i++], ++mantissaDigits;
  }
  // Digits on both sides of the separator are counted together, so "5." and ".5" are numbers and
  // "." alone is not.
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    int expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') plain += s[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  // Anything left over makes the whole text invalid. With "." as the separator, "1,234.5" stops at
  // the comma and fails.
  if (i != s.size()) return false;
  double v = 0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // A number too large for a double, such as "1E999", is reported through ec and refused. value is
  // written only after these checks, so a failed call leaves it as it was.
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return false;
  if (std::isinf(v)) return false;
  value = v;
  return true;
}

// Integer reader on 64 bits.  hexRange is the unsigned range hexadecimal
// may use; decimal must fit [minValue, maxValue].
bool ParseInt(std::string_view text, std::int64_t minValue, std::int64_t maxValue, std::uint64_t hexRange,
              std::int64_t& value) {
  std::string_view s = text;
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  std::uint64_t magnitude = 0;
  // Parsing into an unsigned type refuses a second sign, as in "--5". The end check refuses
  // trailing blanks, which this reader, unlike ParseFloat, does not trim.
  const auto res = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
  if (base == 16) {
    if (magnitude > hexRange) return false;
    // Hexadecimal covers the unsigned range and wraps into the signed type.
    std::int64_t v = static_cast<std::int64_t>(magnitude);
    // For the 32-bit range bit 31 is the sign, so "$FFFFFFFF" becomes -1 before a leading "-" is
    // applied, and "-$FFFFFFFF" gives 1.
    if (hexRange == 0xFFFFFFFFull) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    value = negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v)) : v;
    return true;
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(maxValue) + 1 ||
        (magnitude == static_cast<std::uint64_t>(maxValue) + 1 && minValue != -maxValue - 1))
      return false;
    // The lowest value has a magnitude one above maxValue. For 64 bits it cannot be negated as a
    // signed number, so minValue is used directly.
    value = magnitude == static_cast<std::uint64_t>(maxValue) + 1 ? minValue
                                                                  : -static_cast<std::int64_t>(magnitude);
    return true;
  }
  if (magnitude > static_cast<std::uint64_t>(maxValue)) return false;
  value = static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace

bool TryStrToFloat(std::string_view text, double& value, const TFormatSettings& fs) {
  return ParseFloat(text, fs.DecimalSeparator, value);
}

double StrToFloat(std::string_view text, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(text, v, fs)) throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

double StrToFloatDef(std::string_view text, double def, const TFormatSettings& fs) {
  double v;
  return TryStrToFloat(text, v, fs) ? v : def;
}

bool TryStrToFloatTolerant(std::string_view text, double& value, const TFormatSettings& fs) {
  // No attempt accepts thousands separators, so under the stored settings "1,234" fails with "."
  // and is then read with "," as 1.234, not as 1234. "1,234.5" fails all three.
  return ParseFloat(text, fs.DecimalSeparator, value) || ParseFloat(text, ',', value) ||
         ParseFloat(text, '.', value);
}

double StrToFloatTolerant(std::string_view text, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloatTolerant(text, v, fs))
    throw EConvertError(std::string(text) + " is not a valid floating point Value.");
  return v;
}

bool TryStrToInt64(std::string_view text, std::int64_t& value) {
  return ParseInt(text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                  std::numeric_limits<std::uint64_t>::max(), value);
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  std::int64_t v;
  if (!ParseInt(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                0xFFFFFFFFull, v))
    return false;
  // Negating a hexadecimal value can leave the 32-bit range: "-$80000000" is first -2147483648 and
  // then 2147483648, which is refused here.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t v;
  if (!TryStrToInt(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return v;
}

std::int64_t StrToInt64(std::string_view text) {
  std::int64_t v;
  if (!TryStrToInt64(text, v)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return v;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t def) {
  std::int32_t v;
  return TryStrToInt(text, v) ? v : def;
}

std::int64_t Round(double value) {
  // Halves go to the even neighbour, whatever the floating-point
  // environment's rounding mode is.
  const double t = std::trunc(value);
  double r = std::round(value);
  // std::round takes halves away from zero, so an exact half needs a choice: for 2.5 the truncated
  // 2 is even and is kept, for 3.5 the 3 is odd and the rounded 4 is taken.
  if (std::fabs(value - t) == 0.5) r = std::fmod(t, 2.0) == 0 ? t : r;
  // The upper bound is 2^63 itself, which no longer fits, hence "<". Written as a negated
  // condition, the test also catches NaN, since comparisons with it are false.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EConvertError("Invalid floating point operation: " + FloatToStr(value) + " cannot be rounded to an integer");
  return static_cast<std::int64_t>(r);
}

double SimpleRound(double value, int n) {
  // 10^-n as the class library computes it: 1 / 10^n for n >= 0.
  double factor = 1;
  for (int i = 0; i < std::abs(n); ++i) factor *= 10;
  if (n > 0) factor = 1 / factor;
  // With n = 1, 1.25 is scaled to 12.5, moved to 13 and scaled back to 1.3. A negative n rounds
  // before the point: 1250 with n = -2 goes through 12.5 and 13 to 1300.
  const double scaled = value / factor;
  return std::trunc(value < 0 ? scaled - 0.5 : scaled + 0.5) * factor;
}

std::string FormatMegabytes(std::uint64_t bytes, const TFormatSettings& fs) {
  double value = 0;
  const char* suffix = "mb";
  // Small sizes are raised to 0.1, so that something with content is not shown as "0.0mb" like an
  // empty one.
  if (bytes > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || (bytes >= 1 && bytes <= 99999)) {
    value = 0.1;
  } else if (bytes > 0) {
    value = static_cast<double>(bytes) / 1000000.0;
    // Units are powers of 1000. 2,500,000,000,000 bytes are 2,500,000 megabytes, above the limit,
    // and become "2,500.0gb" with "," and "." as separators.
    if (value > 999999) {
      value /= 1000;
      suffix = "gb";
    }
  }
  return FloatToStrF(value, TFloatFormat::ffNumber, 6, 1, fs) + suffix;
}

}  // namespace rv
