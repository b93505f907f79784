/*
 * Turns table and field names and cell values into XML pieces and joins finished lines into one
 * UTF-8 document. The functions share no state, and the text is converted once, when all lines are
 * joined.
 */
#include "core/data/GridXml.h"

#include "platform/text/CodePage.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool IsNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

}  // namespace

std::string GridXMLElementName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  // The underscore goes in front of a bad first byte instead of replacing it, so "2nd Name"
  // becomes "_2nd_Name" and an empty name becomes "_".
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) out += '_';
  for (char c : name) out += IsNameByte(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::string XMLCellText(TRVDataType type, std::string_view text) {
  double days = 0;
  if (type == dtDateTime && !text.empty() && TryStrToFloatTolerant(text, days))
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", days);
  return std::string(text);
}

std::string GridXMLToUtf8(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) {
    text += l;
    text += "\r\n";
  }
  return Win1252ToUtf8(text);
}

}  // namespace rv
