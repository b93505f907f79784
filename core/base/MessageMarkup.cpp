/*
 * Swaps angle brackets one byte for one byte, so the text keeps its length.
 */
#include "core/base/MessageMarkup.h"

namespace rv {

std::string EscapeMessageMarkup(std::string_view text) {
  std::string escaped(text);
  for (char& c : escaped) {
    if (c == '<') c = kMarkupEscapedLess;
    else if (c == '>') c = kMarkupEscapedGreater;
  }
  return escaped;
}

}  // namespace rv
