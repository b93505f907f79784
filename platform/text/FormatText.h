// Format: the original platform's printf-like formatting.
//
//   %[index:][-][width][.precision]type
//   d  integer; precision is the minimum number of digits ("%.3d": 007, -007)
//   x  integer in upper-case hexadecimal; precision as for d
//   f  fixed, precision decimals (2 when not given)
//   n  as f with thousands separators
//   e  scientific, precision significant digits (15 when not given)
//   g  general, precision significant digits (15 when not given)
//   s  text; precision is the maximum length
//   %% a percent sign
// width pads with blanks on the left ("-": on the right); "*" takes width or
// precision from the next argument.  A missing or unsuitable argument
// raises EConvertError.
#pragma once

#include "platform/text/ConvertError.h"
#include "platform/text/FormatSettings.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace rv {

class TFormatArg {
public:
  enum class Kind { Int, Float, Text };

  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  TFormatArg(T v) : kind_(Kind::Int), int_(static_cast<std::int64_t>(v)) {}
  TFormatArg(double v) : kind_(Kind::Float), float_(v) {}
  TFormatArg(float v) : kind_(Kind::Float), float_(v) {}
  TFormatArg(long double v) : kind_(Kind::Float), float_(static_cast<double>(v)) {}
  TFormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
  TFormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
  TFormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}

  Kind kind() const { return kind_; }
  std::int64_t AsInt() const { return int_; }
  double AsFloat() const { return kind_ == Kind::Int ? static_cast<double>(int_) : float_; }
  std::string_view AsText() const { return text_; }

private:
  Kind kind_;
  std::int64_t int_ = 0;
  double float_ = 0;
  std::string_view text_;
};

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args,
                   const TFormatSettings& fs = StoredFormatSettings());

}  // namespace rv
