/*
 * Builds one text from a pattern and a list of typed arguments in a single left-to-right pass.
 * Plain characters are copied; a "%" item is read field by field, its argument is taken and turned
 * into text by IntDigits, FloatToStrF or a plain copy, and the result is padded to the width. One
 * cursor into the argument list serves the value, a "*" width and a "*" precision alike, so the
 * order in which the fields are read decides which argument each one gets.
 */
#include "platform/text/FormatText.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

#include <cstdlib>

namespace rv {

namespace {

[[noreturn]] void Invalid(std::string_view format) {
  throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// Collects the digits from the lowest up and pads them before the sign is added, so precision
// counts digits alone: -7 with precision 3 gives "-007".
std::string IntDigits(std::int64_t v, bool hex, int precision) {
  std::string digits;
  const bool negative = v < 0 && !hex;
  std::uint64_t u;
  if (hex) {
    // Negative values show their two's complement: 32 bits when they fit
    // an Integer, else 64.
    u = v < 0 && v >= INT32_MIN ? static_cast<std::uint32_t>(static_cast<std::int32_t>(v))
                                : static_cast<std::uint64_t>(v);
  } else {
    // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose magnitude does
    // not fit the signed type.
    u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  }
  // The body runs at least once, so 0 gives "0" and not an empty text.
  do {
    const unsigned d = static_cast<unsigned>(hex ? u % 16 : u % 10);
    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10));
    u = hex ? u / 16 : u / 10;
  } while (u);
  if (static_cast<int>(digits.size()) < precision)
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

}  // namespace

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args, const TFormatSettings& fs) {
  std::string out;
  const TFormatArg* next = args.begin();
  auto take = [&]() -> const TFormatArg& {
    if (next == args.end()) throw EConvertError("No argument for format '" + std::string(format) + "'");
    return *next++;
  };
  auto number = [&](std::size_t& i) {
    // A number written in the format, or "*" for the next argument.
    if (i < format.size() && format[i] == '*') {
      ++i;
      const TFormatArg& a = take();
      if (a.kind() != TFormatArg::Kind::Int) Invalid(format);
      return static_cast<int>(a.AsInt());
    }
    // -1 stands for "no number written", which lets the caller tell a missing precision from an
    // explicit 0.
    int n = -1;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      n = (n < 0 ? 0 : n * 10) + (format[i++] - '0');
      if (n > 100000) Invalid(format);
    }
    return n;
  };

  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (++i >= format.size()) Invalid(format);
    if (format[i] == '%') {
      out += '%';
      continue;
    }
    // An argument index "n:" chooses the argument and the ones after it.
    std::size_t j = i;
    // The digits are read ahead through j, because only a ":" after them makes them an index. In
    // "%5d" there is none, so i stays where it is and the 5 is read again as the width.
    int index = -1;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && index < 100000)
      index = (index < 0 ? 0 : index * 10) + (format[j++] - '0');
    if (index >= 0 && j < format.size() && format[j] == ':') {
      if (static_cast<std::size_t>(index) >= args.size()) throw EConvertError("No argument for format '" + std::string(format) + "'");
      next = args.begin() + index;
      i = j + 1;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') left = true, ++i;
    const int width = number(i);
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = number(i);
      // A bare "." and a negative "*" value both become precision 0.
      if (precision < 0) precision = 0;
    }
    if (i >= format.size()) Invalid(format);
    const char type = AsciiLower(format[i]);
    const TFormatArg& a = take();
    std::string text;
    switch (type) {
      case 'd':
      case 'x':
        if (a.kind() != TFormatArg::Kind::Int) Invalid(format);
        text = IntDigits(a.AsInt(), type == 'x', precision);
        break;
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        // An integer argument is accepted here, since AsFloat converts it; only text is refused.
        if (a.kind() == TFormatArg::Kind::Text) Invalid(format);
        const double v = a.AsFloat();
        if (type == 'f') text = FloatToStrF(v, TFloatFormat::ffFixed, 18, precision < 0 ? 2 : precision, fs);
        else if (type == 'n') text = FloatToStrF(v, TFloatFormat::ffNumber, 18, precision < 0 ? 2 : precision, fs);
        else if (type == 'e') text = FloatToStrF(v, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, fs);
        else text = FloatToStrF(v, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 0, fs);
        break;
      }
      case 's':
        if (a.kind() != TFormatArg::Kind::Text) Invalid(format);
        text = a.AsText();
        if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text.resize(static_cast<std::size_t>(precision));
        break;
      default:
        Invalid(format);
    }
    // The width is a minimum: a longer text is left whole.
    if (width > 0 && static_cast<std::size_t>(width) > text.size()) {
      const std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace rv
