#include "core/data/GridText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/data/DataGridBytes.h"

namespace rv {

namespace {

template <typename T>
bool ParseInteger(std::string_view text, T& value) {
  std::size_t b = 0;
  while (b < text.size() && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  text.remove_prefix(b);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  T v{};
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return false;
  value = v;
  return true;
}

}  // namespace

bool ParseInt32(std::string_view text, std::int32_t& value) { return ParseInteger(text, value); }
bool ParseInt64(std::string_view text, std::int64_t& value) { return ParseInteger(text, value); }

bool ParseNumber(std::string_view text, double& value) {
  text = TrimControl(text);
  if (text.empty()) return false;
  std::string s(text);
  if (s.find('.') == std::string::npos)
    for (char& c : s)
      if (c == ',') c = '.';
  const char* first = s.data();
  if (*first == '+') ++first;
  double v = 0;
  auto [p, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::string FormatNumber(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", value);
  std::string s(buf);
  // "%g" writes "1e+20"; the stored form is "1E20" like the rest of the
  // system's general number texts.
  const std::size_t e = s.find('e');
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    const bool negative = exponent[0] == '-';
    exponent.erase(0, exponent.find_first_not_of("+-0"));
    s = mantissa + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
  }
  return s;
}

std::string FormatXMLDateTime(double days) {
  // Milliseconds since the epoch day, rounded as the platform does before it
  // cuts the time into fields.
  const double ms = std::round(days * 86400000.0);
  long long total = static_cast<long long>(ms);
  long long day = total / 86400000;
  long long rest = total % 86400000;
  if (rest < 0) {
    // Before the epoch the fraction still counts forward within the day.
    rest = -rest;
  }
  using namespace std::chrono;
  const sys_days epoch = sys_days(year{1899} / December / 30);
  const year_month_day ymd{epoch + std::chrono::days(day)};
  const long long secs = rest / 1000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), secs / 3600,
                (secs / 60) % 60, secs % 60);
  return buf;
}

std::vector<std::string> SplitItems(std::string_view text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t p = text.find(kItemSep, start);
    if (p == std::string_view::npos) {
      items.emplace_back(text.substr(start));
      break;
    }
    items.emplace_back(text.substr(start, p - start));
    start = p + 1;
  }
  return items;
}

}  // namespace rv
