/*
 * Turns a font name into a QFont by way of SubstituteFontName, checking the substitute against the
 * installed families.
 */
#include "core/widgets/FontSubstitution.h"

#include <QFontDatabase>
#include <QStringList>

#include "core/widgets/QtText.h"
#include "platform/fonts/FontNames.h"

namespace rv {

QString SubstituteFontFamily(std::string_view family) {
  return ToQString(SubstituteFontName(family));
}

bool FontFamilyAvailable(std::string_view family) {
  return QFontDatabase::families().contains(SubstituteFontFamily(family), Qt::CaseInsensitive);
}

QFont MakeFont(std::string_view family, int pointSize) {
  QFont font(FontFamilyAvailable(family) ? SubstituteFontFamily(family) : SubstituteFontFamily(kFallbackFontName));
  // Qt does not accept a point size of 0, so 0 here means that the default size stays.
  if (pointSize > 0) font.setPointSize(pointSize);
  return font;
}

}  // namespace rv
