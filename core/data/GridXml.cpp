#include "core/data/GridXml.h"

namespace rv {

namespace {

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

bool IsNameStart(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::string Escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': attribute ? out += "&quot;" : out += c; break;
      case '\'': attribute ? out += "&apos;" : out += c; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string GridXMLElementName(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 1);
  if (name.empty() || !IsNameStart(static_cast<unsigned char>(name[0]))) out += '_';
  for (char c : name) out += IsNameByte(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::string GridXMLEscapeText(std::string_view text) { return Escape(text, false); }
std::string GridXMLEscapeAttr(std::string_view text) { return Escape(text, true); }

}  // namespace rv
