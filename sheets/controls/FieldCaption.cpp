// FieldNameToCaption of RVLinkList.h: field names as people read them.
#include <cctype>

#include "core/data/RVConstants.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsWithText(const std::string& text, std::string_view ending) {
  return text.size() >= ending.size() && SameText(std::string_view(text).substr(text.size() - ending.size()), ending);
}

// A company-type ending moves to the front as a word: "...ctFactory" gives
// "Factory ...".
std::string CompanyTypeFirst(const std::string& name) {
  for (std::string_view type : CompanyTypeNames)
    if (EndsWithText(name, type)) return std::string(type.substr(2)) + " " + name.substr(0, name.size() - type.size());
  return name;
}

}  // namespace

std::string FieldNameToCaption(const std::string& fieldName) {
  std::string name = CompanyTypeFirst(fieldName);
  std::erase(name, '_');
  if (name.size() >= 3 && SameText(std::string_view(name).substr(0, 3), "std")) name.erase(0, 3);

  std::string out;
  char previous = ' ';
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (IsLower(c) && IsUpper(previous) && i >= 2) {
      // The capital before starts the word this letter belongs to.
      out.insert(out.size() - 1, 1, ' ');
    } else if ((IsUpper(c) && IsLower(previous)) || (IsDigit(c) && IsLetter(previous)) ||
               (IsLetter(c) && IsDigit(previous))) {
      out += ' ';
    }
    out += c;
    previous = c;
  }
  std::string single;
  for (char c : out)
    if (!(c == ' ' && !single.empty() && single.back() == ' ')) single += c;
  return single;
}

}  // namespace rv
