#include "admin/admin_core/LogDayBlocks.h"

#include "core/base/TextTrim.h"

namespace rv {

namespace {

constexpr std::size_t kDateLength = 8;

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> LogDayBlocks(std::string_view log) {
  const std::string trimmed = Trim(log);
  if (trimmed.empty()) return {};
  std::vector<std::string> lines;
  for (std::string& line : SplitLines(trimmed)) {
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
    start += line.size() + 1;
  }
  return runs;
}

std::string LogLinesAsFile(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace rv
