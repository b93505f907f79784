// Qt fonts of the families that forms and documents name, through the one
// substitution table of platform/fonts (Arial, Tahoma, ... to free
// metric-compatible families).
#pragma once

#include <QFont>
#include <QString>
#include <string_view>

namespace rv {

// The family to ask Qt for: the substitute of a named font (ignoring case),
// else the name as it stands.
QString SubstituteFontFamily(std::string_view family);

// True when the (substituted) family is installed.
bool FontFamilyAvailable(std::string_view family);

// A font of the family (substituted) at the point size; a family that is not
// installed falls back to Arial's substitute.
QFont MakeFont(std::string_view family, int pointSize);

}  // namespace rv
