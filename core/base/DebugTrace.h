// The debug trace: short lines for the system's low-level trace sink
// (platform/win/TraceSink.h; stderr unless a sink is installed).
#pragma once

#include <cstdint>
#include <string>

namespace rv {

void Norv_DebugStr(const std::string& text, bool enabled = true);
// printf-style formatting; the flag comes first because the arguments follow.
void Norv_DebugFmt(bool enabled, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Norv_DebugInt(std::int64_t value, bool enabled = true);
// The shortest text that reads back as the same double ("." as separator).
void Norv_DebugFloat(double value, bool enabled = true);

}  // namespace rv
