#include "output/pagemodel/NgFont.h"

#include "output/pagemodel/NgEnums.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::string FontStyleToText(TNgFontStyles style) {
  std::string text = "[";
  const auto& names = TEnumNames<TFontStyle>::names;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (!(style & (1u << i))) continue;
    if (text.size() > 1) text += ",";
    text += names[i];
  }
  return text + "]";
}

TNgFontStyles TextToFontStyle(const std::string& text) {
  TNgFontStyles style = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(',', pos);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(pos, end - pos);
    std::size_t a = item.find_first_not_of(" \t[]");
    std::size_t b = item.find_last_not_of(" \t[]");
    if (a != std::string::npos) {
      int i = TextToEnumIndex<TFontStyle>(item.substr(a, b - a + 1));
      if (i >= 0) style |= static_cast<TNgFontStyles>(1u << i);
    }
    pos = end + 1;
  }
  return style;
}

void TNgFont::CopyFrom(const TNgFont& font) {
  Name = font.Name;
  Size = font.Size;
  Color = font.Color;
  Style = font.Style;
}

bool TNgFont::SameAs(const TNgFont& font) const {
  return SameText(Name, font.Name) && Size == font.Size && Color == font.Color &&
         Style == font.Style;
}

}  // namespace rv
