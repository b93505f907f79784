/*
 * Turns marked-up text into plain text in one pass over its bytes. PlainTextView calls RemoveTags
 * only when the text holds a \"<\" and trims by narrowing a view, so its result is valid only
 * while text and scratch stay unchanged.
 */
#include "output/reports/HtmlText.h"

#include "core/base/NorvError.h"
#include "core/base/TextTrim.h"

namespace rv {

std::string RemoveTags(std::string_view text, char startChar, char endChar) {
  if (startChar == endChar)
    throw ENorvError(std::string("RemoveTags: StartChar (") + startChar + ") cannot be the same as EndChar (" +
                     endChar + ")");
  std::string out;
  out.reserve(text.size());
  std::size_t tagStart = std::string_view::npos;  // npos: outside a tag
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (tagStart == std::string_view::npos) {
      // Only the first opening character counts until the tag is closed: \"1<2<b>x\" becomes
      // \"1x\", with \"2<b\" dropped as part of the tag.
      if (c == startChar)
        tagStart = i;
      else
        out += c;
    } else if (c == endChar) {
      tagStart = std::string_view::npos;
    }
  }
  // An unclosed tag is no mark-up: it was text that happened to hold the
  // opening character.
  if (tagStart != std::string_view::npos) out.append(text.substr(tagStart));
  return out;
}

std::string_view PlainTextView(const std::string& text, std::string& scratch) {
  std::string_view plain = text;
  if (text.find('<') != std::string::npos) {
    scratch = RemoveTags(text, '<', '>');
    plain = scratch;
  }
  while (!plain.empty() && IsTrimmedByte(plain.front())) plain.remove_prefix(1);
  while (!plain.empty() && IsTrimmedByte(plain.back())) plain.remove_suffix(1);
  return plain;
}

}  // namespace rv
