/*
 * Copies a formula from left to right and swaps the prefix of one sheet, its name and the !, for
 * another prefix or #REF!. The scanner steps over string literals, quoted names and runs of name
 * characters as units; other characters pass through one at a time. Names that do not match keep
 * their original spelling, quotes included.
 */
#include "platform/excel/FormulaRefs.h"

#include "platform/excel/CellRef.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::string RewriteSheetRefs(std::string_view f, std::string_view oldName, const std::string* newName) {
  const std::string replacement = newName ? QuoteSheetName(*newName) + "!" : std::string("#REF!");
  std::string out;
  out.reserve(f.size());
  std::size_t i = 0;
  while (i < f.size()) {
    const char c = f[i];
    if (c == '"') {  // a string literal: copied as it stands
      std::size_t j = i + 1;
      while (j < f.size()) {
        // A doubled quote is an escaped one and does not end the literal.
        if (f[j] == '"' && j + 1 < f.size() && f[j + 1] == '"') j += 2;
        else if (f[j] == '"') break;
        else ++j;
      }
      out.append(f.substr(i, j + 1 - i));
      i = j + 1;
      continue;
    }
    if (c == '\'') {  // a quoted sheet name
      std::string name;
      std::size_t j = i + 1;
      while (j < f.size()) {
        if (f[j] == '\'' && j + 1 < f.size() && f[j + 1] == '\'') {
          name += '\'';
          j += 2;
        } else if (f[j] == '\'') {
          break;
        } else {
          name += f[j++];
        }
      }
      // Doubled quotes were undone in name, so it compares with the plain oldName.
      if (j + 1 < f.size() && f[j + 1] == '!' && SameText(name, oldName)) {
        out += replacement;
        i = j + 2;
      } else {
        out.append(f.substr(i, std::min(f.size(), j + 1) - i));
        i = j + 1;
      }
      continue;
    }
    // A run after ] belongs to another workbook, as in [1]Sheet1!A1, and one after ! is what the
    // sheet prefix points at; neither may match as a sheet name.
    const bool startsName = IsNameChar(c) && (i == 0 || (!IsNameChar(f[i - 1]) && f[i - 1] != ']' && f[i - 1] != '!'));
    if (startsName) {
      std::size_t j = i;
      while (j < f.size() && IsNameChar(f[j])) ++j;
      if (j < f.size() && f[j] == '!' && SameText(f.substr(i, j - i), oldName)) {
        out += replacement;
      } else {
        out.append(f.substr(i, j - i));
        if (j < f.size() && f[j] == '!') out += '!';
        else --j;
      }
      i = j + 1;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace rv
