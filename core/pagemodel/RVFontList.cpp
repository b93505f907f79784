/*
 * Numbers PDF fonts by their position in a vector: AddFont searches linearly and appends only on a
 * miss, so earlier numbers stay put until Clear.
 */
#include "core/pagemodel/RVFontList.h"

#include "core/base/ListError.h"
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
  fonts_.push_back(TRVFont{name, style});
  return Count() - 1;
}

const TRVFont& TRVFontList::GetFont(int index) const {
  CheckListIndex(index, fonts_.size());
  return fonts_[static_cast<std::size_t>(index)];
}

// Does not look for duplicates: when a rename makes two entries equal, IndexOfFont returns the
// lower index.
void TRVFontList::SetName(int index, const std::string& name) {
  CheckListIndex(index, fonts_.size());
  fonts_[static_cast<std::size_t>(index)].Name = name;
}

}  // namespace rv
