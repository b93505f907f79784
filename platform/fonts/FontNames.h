// The fonts that forms, sheets and documents name (Arial, Tahoma, Times New
// Roman, ...) are not free; each maps to a metric-compatible free family
// through this one table, so text measures and looks as the layouts expect.
// Widgets and the headless measuring service both read it.
#pragma once

#include <string>
#include <string_view>

namespace rv {

// The family that stands in for Arial when a named family is missing.
inline constexpr std::string_view kFallbackFontName = "Arial";

// The substitute of a named family (ignoring case), else the name as it
// stands.
std::string SubstituteFontName(std::string_view family);

// One row of the table, for whoever needs to list it (tests, settings).
struct TFontSubstitute {
  std::string_view Name;
  std::string_view Substitute;
};
const TFontSubstitute* FontSubstitutesBegin();
const TFontSubstitute* FontSubstitutesEnd();

}  // namespace rv
