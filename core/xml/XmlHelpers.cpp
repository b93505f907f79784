#include "core/xml/XmlHelpers.h"

#include <cmath>

#include "core/xml/XmlChars.h"
#include "platform/text/NumberText.h"

namespace rv {

std::string FloatToStrRounded(int decimals, double value, const TFormatSettings& fs) {
  if (decimals >= 0 && std::isfinite(value)) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // Beyond 2^62 a double holds no fraction to round (and Round would not fit).
    if (std::fabs(scaled) < 4.6e18) value = static_cast<double>(Round(scaled)) / scale;
  }
  return FloatToStr(value, fs);
}

int StrToIntDefTrim(std::string_view text, int def) {
  int value = 0;
  return TryStrToInt(xmlchars::TrimView(text), value) ? value : def;
}

}  // namespace rv
