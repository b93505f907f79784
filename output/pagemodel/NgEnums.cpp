/*
 * Searches a name table from the start, ignoring case; the first match wins.
 */
#include "output/pagemodel/NgEnums.h"

#include "platform/text/AsciiCase.h"

namespace rv {

int FindEnumName(const char* const* names, std::size_t count, const std::string& name) {
  for (std::size_t i = 0; i < count; ++i)
    if (SameText(names[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace rv
