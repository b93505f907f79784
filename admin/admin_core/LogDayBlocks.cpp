/*
 * Splits a log into lines with an empty line between days, and finds the stretches to show bold.
 */
#include "admin/admin_core/LogDayBlocks.h"

#include "core/base/TextLines.h"
#include "core/base/TextTrim.h"

namespace rv {

namespace {

constexpr std::size_t kDateLength = 8;

}  // namespace

std::vector<std::string> LogDayBlocks(std::string_view log) {
  const std::string trimmed = Trim(log);
  if (trimmed.empty()) return {};
  std::vector<std::string> lines;
  for (std::string& line : SplitTextLines(trimmed)) {
    // The last entry is always a log line here, because an empty one is added only right before
    // the next line.
    if (!lines.empty() && lines.back().substr(0, kDateLength) != line.substr(0, kDateLength)) lines.emplace_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<TLogBoldRun> LogBoldRuns(const std::vector<std::string>& lines) {
  std::vector<TLogBoldRun> runs;
  std::size_t start = 0;
  for (const std::string& line : lines) {
    if (line.size() >= kLogBoldMinimum) runs.push_back({start + kLogPrefixLength, line.size() - kLogPrefixLength});
    // The extra 1 counts the line break, so positions refer to the lines joined by one character.
    start += line.size() + 1;
  }
  return runs;
}

}  // namespace rv
