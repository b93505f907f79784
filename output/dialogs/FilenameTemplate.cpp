#include "output/dialogs/FilenameTemplate.h"

#include <algorithm>

#include "core/base/TextTrim.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

std::string FormatPart(const std::string& format, TDateTime when, const TFormatSettings& fs) {
  std::string text = FormatDateTime(format.empty() ? "c" : format, when, fs);
  // A date separator or a "/" of the format would cut the name into folders.
  std::replace(text.begin(), text.end(), '/', '-');
  std::replace(text.begin(), text.end(), '\\', '-');
  return text;
}

}  // namespace

std::string ExpandFilenameTemplate(std::string_view nameTemplate, TDateTime when, const TFormatSettings& fs) {
  std::string result(nameTemplate);
  // The search goes on after each replacement: everything before it holds
  // no "{" any more, and a quoted brace inside a format cannot start the
  // expansion over again.
  std::size_t from = 0;
  for (;;) {
    const std::size_t open = result.find('{', from);
    if (open == std::string::npos) break;
    const std::size_t close = result.find('}', open);
    if (close == std::string::npos) break;
    const std::string format = Trim(std::string_view(result).substr(open + 1, close - open - 1));
    const std::string part = FormatPart(format, when, fs);
    result.replace(open, close - open + 1, part);
    from = open + part.size();
  }
  return result;
}

}  // namespace rv
