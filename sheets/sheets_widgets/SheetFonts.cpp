#include "sheets/sheets_widgets/SheetFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "core/pagemodel/NgFont.h"
#include "core/widgets/FontSubstitution.h"

namespace rv {

namespace {

QFont Make(const std::string& name, int points, int pixelsPerInch) {
  // Finding a family asks the font database; a sheet shows a few fonts on
  // hundreds of controls, each read again on every zoom.
  thread_local std::map<std::tuple<std::string, int, int>, QFont> made;
  const auto key = std::make_tuple(name, points, pixelsPerInch);
  if (const auto it = made.find(key); it != made.end()) return it->second;
  QFont font = MakeFont(name, points);
  const int ppi = pixelsPerInch > 0 ? pixelsPerInch : kSheetPixelsPerInch;
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(points) * ppi / 72.0))));
  return made.emplace(key, font).first->second;
}

}  // namespace

QFont SheetFont(const TMeasureFont& font, int pixelsPerInch) {
  QFont f = Make(font.Name, font.Size, pixelsPerInch);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  return f;
}

QFont SheetFont(const TRvcFont& font, int pixelsPerInch) {
  QFont f = Make(font.Name, font.Size(), pixelsPerInch);
  f.setBold((font.Style & fsBold) != 0);
  f.setItalic((font.Style & fsItalic) != 0);
  f.setUnderline((font.Style & fsUnderline) != 0);
  f.setStrikeOut((font.Style & fsStrikeOut) != 0);
  return f;
}

}  // namespace rv
