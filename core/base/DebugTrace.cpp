/*
 * Turns text, formatted arguments and numbers into one string each for TraceWrite, and does no
 * formatting while the flag is off.
 */
#include "core/base/DebugTrace.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/win/TraceSink.h"

namespace rv {

void Norv_DebugStr(const std::string& text, bool enabled) {
  if (enabled) TraceWrite(text);
}

void Norv_DebugFmt(bool enabled, const char* format, ...) {
  if (!enabled) return;
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf, which only measures, uses up args; the second needs its own copy.
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    TraceWrite(format);
    return;
  }
  // One more than n, for the NUL that vsnprintf writes; it is left out of the traced string.
  std::vector<char> buf(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buf.data(), buf.size(), format, again);
  va_end(again);
  TraceWrite(std::string(buf.data(), static_cast<std::size_t>(n)));
}

void Norv_DebugInt(std::int64_t value, bool enabled) {
  if (enabled) TraceWrite(std::to_string(value));
}

void Norv_DebugFloat(double value, bool enabled) {
  if (!enabled) return;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  TraceWrite(std::string(buf, r.ptr));
}

}  // namespace rv
