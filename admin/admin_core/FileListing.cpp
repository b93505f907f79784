/*
 * Rewrites one listed line at a time: the text is cut at its brackets, the extension after them
 * picks how the version is read, and the parts are joined again with padding. A failed reading
 * travels up as nullopt, and the line is then returned unchanged.
 */
#include "admin/admin_core/FileListing.h"

#include <array>
#include <optional>

#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

enum class TVersionKind { FileVersion, BuildDay };

// How each kind of program file carries its version.  Libraries, programs
// (which have no extension here) and task plug-ins carry a file version;
// sheet files and templates the day they were built.
struct TListedKind {
  std::string_view Extension;
  TVersionKind Kind;
};
// Extensions are held in lower case with their dot, as KindOf lowers the listed one before
// comparing; the empty entry matches a line that ends at ")".
constexpr std::array<TListedKind, 6> kListedKinds = {{
    {".so", TVersionKind::FileVersion},
    {"", TVersionKind::FileVersion},
    {".rtp", TVersionKind::FileVersion},
    {".rvx", TVersionKind::BuildDay},
    {".rvt", TVersionKind::BuildDay},
    {".rtx", TVersionKind::BuildDay},
}};

std::optional<TVersionKind> KindOf(std::string_view extension) {
  const std::string lower = LowerCase(extension);
  for (const TListedKind& kind : kListedKinds)
    if (kind.Extension == lower) return kind.Kind;
  return std::nullopt;
}

std::optional<unsigned> HexGroup(std::string_view digits) {
  // Both callers pass four digits, so the value stays within 65535; an empty text would give 0.
  unsigned value = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// Sixteen hexadecimal digits as four groups of four, each a decimal number.
std::optional<std::string> FileVersionText(std::string_view version) {
  if (version.size() != 16) return std::nullopt;
  std::string text;
  for (std::size_t group = 0; group < 4; ++group) {
    const std::optional<unsigned> value = HexGroup(version.substr(group * 4, 4));
    if (!value) return std::nullopt;
    if (group) text += '.';
    text += std::to_string(*value);
  }
  return text;
}

// The first four hexadecimal digits as a day number.
std::optional<std::string> BuildDayText(std::string_view version) {
  if (version.size() < 4) return std::nullopt;
  // Digits after the fourth are ignored: "9C40" and "9C40FFFF" both give day 40000.
  const std::optional<unsigned> day = HexGroup(version.substr(0, 4));
  if (!day) return std::nullopt;
  return FormatDateTime("mmm dd, yyyy", static_cast<double>(*day));
}

}  // namespace

std::string RewriteFileListingLine(std::string_view line) {
  const std::size_t open = line.find('(');
  const std::size_t close = line.find(')', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || close == std::string_view::npos) return std::string(line);
  const std::string_view extension = line.substr(close + 1);
  const std::string_view version = line.substr(open + 1, close - open - 1);
  // An unknown extension keeps the version as listed; only a known kind can turn this into
  // nullopt.
  std::optional<std::string> shown(std::string{version});
  if (const std::optional<TVersionKind> kind = KindOf(extension))
    shown = *kind == TVersionKind::FileVersion ? FileVersionText(version) : BuildDayText(version);
  if (!shown) return std::string(line);
  std::string left = std::string(line.substr(0, open)) + std::string(extension) + " ";
  if (left.size() < kFileListingColumn) left.append(kFileListingColumn - left.size(), '.');
  return left + " " + *shown;
}

}  // namespace rv
