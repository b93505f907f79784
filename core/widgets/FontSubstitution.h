// The fonts that the system's forms and documents name (Arial, Tahoma,
// MS Sans Serif) are not free; each maps to a metric-compatible free family
// through one table, so text measures as the layouts expect.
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
