/*
 * Maps a requested family name to the family installed in its place through one small constant
 * table.
 */
#include "platform/fonts/FontNames.h"

#include <iterator>

#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr TFontSubstitute kSubstitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
    {"System", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
};

}  // namespace

const TFontSubstitute* FontSubstitutesBegin() { return std::begin(kSubstitutes); }
const TFontSubstitute* FontSubstitutesEnd() { return std::end(kSubstitutes); }

// The first row whose name matches, ignoring case, wins; "Tahoma" gives "Liberation Sans", while
// "Verdana" has no row and comes back as a copy.
std::string SubstituteFontName(std::string_view family) {
  for (const TFontSubstitute& row : kSubstitutes)
    if (SameText(row.Name, family)) return std::string(row.Substitute);
  return std::string(family);
}

}  // namespace rv
