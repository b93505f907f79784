/*
 * Gives each font a number by its place in an append-only vector, treating a name (ignoring case)
 * with the same style as one font.
 */
#include "output/pagemodel/RVFontList.h"

#include <stdexcept>

#include "platform/text/AsciiCase.h"

namespace rv {

int TRVFontList::IndexOfFont(const std::string& name, std::uint8_t style) const {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].Style == style && SameText(fonts_[i].Name, name)) return static_cast<int>(i);
  return -1;
}

int TRVFontList::AddFont(const std::string& name, std::uint8_t style) {
  int index = IndexOfFont(name, style);
  if (index >= 0) return index;
  // Appending keeps earlier indexes unchanged, so "/F" names already written still fit.
  fonts_.push_back(TRVFont{name, style});
  return Count() - 1;
}

const TRVFont& TRVFontList::GetFont(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return fonts_[static_cast<std::size_t>(index)];
}

}  // namespace rv
