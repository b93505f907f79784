#include "core/widgets/FontSubstitution.h"

#include <QFontDatabase>
#include <QStringList>
#include <array>
#include <utility>

#include "core/widgets/QtText.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr std::array<std::pair<std::string_view, const char*>, 3> kSubstitutes{{
    {"Arial", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"MS Sans Serif", "Liberation Sans"},
}};

}  // namespace

QString SubstituteFontFamily(std::string_view family) {
  for (const auto& [name, substitute] : kSubstitutes)
    if (SameText(name, family)) return QString::fromLatin1(substitute);
  return ToQString(family);
}

bool FontFamilyAvailable(std::string_view family) {
  return QFontDatabase::families().contains(SubstituteFontFamily(family), Qt::CaseInsensitive);
}

QFont MakeFont(std::string_view family, int pointSize) {
  QFont font(FontFamilyAvailable(family) ? SubstituteFontFamily(family) : SubstituteFontFamily("Arial"));
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

}  // namespace rv
