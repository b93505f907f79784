// How a log page shows a server or task log.  Each line of a log is a
// 22-character prefix (the time "yyyymmdd hh:nn:ss:zzz" and a blank) and
// the message.  The lines are grouped into one block per day, with an
// empty line between days, and each message is set in bold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

inline constexpr std::size_t kLogPrefixLength = 22;
// Lines shorter than this (the day separators) stay plain.
inline constexpr std::size_t kLogBoldMinimum = 25;

// The trimmed log split into lines (CR LF or LF), with an empty line
// between every two neighbours whose first 8 characters (the date) differ.
// An empty log gives no lines.
std::vector<std::string> LogDayBlocks(std::string_view log);

// A run of characters set in bold, counted in the text of the lines joined
// with one character between lines (as a text edit holds them).
struct TLogBoldRun {
  std::size_t Start = 0;
  std::size_t Length = 0;
  bool operator==(const TLogBoldRun&) const = default;
};
std::vector<TLogBoldRun> LogBoldRuns(const std::vector<std::string>& lines);

}  // namespace rv
