// The leveled debug trace of the page model.  A trace is written when its
// level reaches the threshold; the threshold belongs to the caller (a draw
// call, a print job), so one job's level never leaks into another's.
#pragma once

#include <string>

namespace rv {

constexpr int kDefaultTraceThreshold = 10;

void DebugTrace(const std::string& text, int level, int threshold = kDefaultTraceThreshold);

}  // namespace rv
