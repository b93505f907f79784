/*
 * Cuts delimited texts into fields, reads or replaces a field by its 1-based number, and does
 * small searches and clean-ups on byte strings. Nothing is kept between calls: results come back
 * by value or through reference parameters. Reading and replacing in place work from the list of
 * delimiter positions, while packing splits the text into a list and rebuilds it. Positions are
 * 0-based inside and become 1-based on return.
 */
#include "core/base/TextFields.h"

#include <algorithm>

#include "core/base/DebugTrace.h"
#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The positions are 0-based and ascending, so field n lies between entries n - 2 and n - 1:
// "a;b;c" gives 1 and 3, and field 2 is the byte at 2.
std::vector<std::size_t> DelimiterPositions(std::string_view text, char delimiter) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == delimiter) at.push_back(i);
  return at;
}

}  // namespace

std::string Norv_BoolToStr(bool value) { return value ? "True" : "False"; }

bool Norv_StrToBool(std::string_view text) { return SameText(text, "True"); }

int Norv_StrToStrings(std::string_view text, std::string_view delimiter, std::vector<std::string>& list) {
  try {
    // The list is emptied before text is copied, so text must not view one of its items.
    list.clear();
    const std::string s = Trim(text);
    if (s.empty()) return 0;
    // An empty delimiter would be found at from each time without moving it on, and the loop below
    // would not end.
    if (delimiter.empty()) {
      list.push_back(s);
      return 1;
    }
    std::size_t from = 0;
    // For "a;;b;" the finds are at 1, 2 and 4; from then equals the length, 5, so no empty last
    // piece is added.
    for (std::size_t at; (at = s.find(delimiter, from)) != std::string::npos; from = at + delimiter.size())
      list.push_back(s.substr(from, at - from));
    if (from < s.size()) list.push_back(s.substr(from));
    return static_cast<int>(list.size());
  } catch (...) {
    // The logged size is the number of pieces gathered before the failure.
    Norv_DebugStr("EXCEPTION IN Norv_StrToStrings   " +
                  std::to_string(reinterpret_cast<std::uintptr_t>(&list)) + "   " +
                  std::to_string(list.size()));
    throw;
  }
}

std::string Norv_PackIntoStr(std::string_view value, std::string_view text, char delimiter, int n) {
  try {
    // The message carries the 0-based index, so n = 0 reports -1. The check must come before the
    // casts, which would turn a negative n into a huge size.
    if (n < 1) throw EListError("List index out of bounds (" + std::to_string(n - 1) + ")");
    std::vector<std::string> fields;
    Norv_StrToStrings(text, std::string_view(&delimiter, 1), fields);
    // Only ever grows the list: "a;b" with n = 4 becomes "a", "b", "", "", and the last one then
    // takes the value.
    if (fields.size() < static_cast<std::size_t>(n)) fields.resize(static_cast<std::size_t>(n));
    fields[static_cast<std::size_t>(n - 1)] = std::string(value);
    std::string out;
    for (const auto& f : fields) {
      out += f;
      out += delimiter;
    }
    return out;
  } catch (const std::exception& e) {
    Norv_DebugStr("EXCEPTION Norv_PackIntoStr " + std::string(e.what()) + " | " + std::string(value) +
                  " | " + std::string(text) + " | " + std::string(1, delimiter) + " | " + std::to_string(n));
    throw;
  }
}

std::string Norv_SetDelimitedField(std::string_view value, std::string_view text, char delimiter, int n) {
  // A last field without its delimiter counts as a field, so that it is
  // replaced rather than run together with the value.
  std::string s(text);
  if (!s.empty() && s.back() != delimiter) s += delimiter;
  // With the final delimiter in place, there are as many positions as fields.
  const auto at = DelimiterPositions(s, delimiter);
  if (n >= 1 && at.size() >= static_cast<std::size_t>(n)) {
    // In "a;b;c;" field 2 runs from 2 to 3, so only "b" is exchanged and the delimiters on both
    // sides stay.
    const std::size_t begin = n == 1 ? 0 : at[static_cast<std::size_t>(n - 2)] + 1;
    const std::size_t end = at[static_cast<std::size_t>(n - 1)];
    s.replace(begin, end - begin, value);
    return s;
  }
  // For "a;" and n = 3 this is 3 - 1 - 1 = 1 empty field before the value. An n below 1 also lands
  // here and appends the value as a new last field.
  const int missing = std::max(0, n - static_cast<int>(at.size()) - 1);
  s.append(static_cast<std::size_t>(missing), delimiter);
  s += value;
  s += delimiter;
  return s;
}

std::string Norv_GetDelimitedField(std::string_view text, char delimiter, int n, std::string_view def) {
  if (text.empty() || n < 1) return std::string(def);
  const auto at = DelimiterPositions(text, delimiter);
  const std::size_t wanted = static_cast<std::size_t>(n);
  // k delimiters bound k + 1 fields. Field 3 of "a;b" is the default, but field 3 of "a;b;" exists
  // and is empty.
  if (at.size() + 1 < wanted) return std::string(def);
  const std::size_t begin = n == 1 ? 0 : at[wanted - 2] + 1;
  const std::size_t end = at.size() >= wanted ? at[wanted - 1] : text.size();
  return std::string(text.substr(begin, end - begin));
}

TNorvWildcardString Norv_FindWildcard(std::string_view text, std::string_view opening, std::string_view closing) {
  TNorvWildcardString result;
  const std::size_t open = text.find(opening);
  if (open == std::string_view::npos) return result;
  // Searching after the opening marker lets both markers be the same text. In "x[ab]y" open is 1,
  // inner 2 and close 4, which gives StartPos 2, MatchLength 4 and Text "ab".
  const std::size_t inner = open + opening.size();
  const std::size_t close = text.find(closing, inner);
  if (close == std::string_view::npos) return result;
  result.StartPos = static_cast<int>(open) + 1;
  result.MatchLength = static_cast<int>(close + closing.size() - open);
  result.Text = std::string(text.substr(inner, close - inner));
  return result;
}

// Works byte by byte and keeps the length; accented Windows-1252 letters are replaced too.
std::string Norv_ReplaceNonAlphaNum(std::string_view text, char ch) {
  std::string out(text);
  for (auto& c : out)
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c)) c = ch;
  return out;
}

std::string Norv_DigitsOnly(std::string_view text) {
  std::string out;
  for (char c : text)
    if (IsAsciiDigit(c)) out += c;
  return out;
}

int Norv_SplitAt(std::string_view text, std::string_view separator, std::string& left, std::string& right,
                 int mode) {
  // An empty separator would match at once, so it is treated as not found.
  const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
  if (at == std::string_view::npos) {
    left = std::string(text);
    right.clear();
    return 0;
  }
  // left is written before right is cut from text, so text must not view left. "a=b" split at "="
  // returns 2.
  left = std::string(text.substr(0, at));
  right = std::string(mode == saKeepSeparator ? text.substr(at) : text.substr(at + separator.size()));
  return static_cast<int>(at) + 1;
}

void Norv_SortUnique(std::vector<std::string>& list) {
  if (list.empty()) return;
  // The stable sort keeps equal items in their old order, so the earliest spelling in a run of
  // equals survives.
  std::stable_sort(list.begin(), list.end(),
                   [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  // Going down, an erase moves only items already checked. Index 0 is left to the last step; the
  // early return keeps size() - 1 from wrapping.
  for (std::size_t i = list.size() - 1; i >= 1; --i) {
    const std::string item = Trim(list[i]);
    if (item.empty() || SameText(item, Trim(list[i - 1]))) list.erase(list.begin() + static_cast<long>(i));
  }
  if (Trim(list.front()).empty()) list.erase(list.begin());
}

// Any non-letter starts a new word, an apostrophe included: "don't" gives "Don'T".
std::string Norv_ProperCase(std::string_view text) {
  std::string out(text);
  bool afterLetter = false;
  for (auto& c : out) {
    if (IsAsciiLetter(c)) {
      c = afterLetter ? AsciiLower(c) : AsciiUpper(c);
      afterLetter = true;
    } else {
      afterLetter = false;
    }
  }
  return out;
}

namespace {

bool SameChar(char a, char b, bool caseSensitive) {
  return caseSensitive ? a == b : AsciiUpper(a) == AsciiUpper(b);
}

}  // namespace

// found rises only on a match. In "banana", the second 'a' from position 3 is at 6, and asking for
// a third gives -2. An n below 1 is never reached, so the result is minus the full count.
int Norv_PosOfNthChar(char ch, std::string_view text, int n, int start, bool caseSensitive) {
  const int length = static_cast<int>(text.size());
  if (start > length) return 0;
  int found = 0;
  for (int pos = std::max(start, 1); pos <= length; ++pos)
    if (SameChar(text[static_cast<std::size_t>(pos - 1)], ch, caseSensitive) && ++found == n) return pos;
  return -found;
}

int Norv_BackPosOfNthChar(char ch, std::string_view text, int n, int from, bool caseSensitive) {
  const int length = static_cast<int>(text.size());
  // A from of 0 or below -1 is left alone and the loop does not run, giving 0.
  if (from == -1 || from > length) from = length;
  int found = 0;
  for (int pos = from; pos >= 1; --pos)
    if (SameChar(text[static_cast<std::size_t>(pos - 1)], ch, caseSensitive) && ++found == n) return pos;
  return -found;
}

// Counts ended fields: "a;b;" gives 2 and "a;b" gives 1.
int Norv_CountItemsInStr(std::string_view text, char delimiter) {
  const int count = static_cast<int>(std::count(text.begin(), text.end(), delimiter));
  if (count > 0) return count;
  return Trim(text).empty() ? 0 : 1;
}

// Blanks and tabs from start on are skipped; characters are then taken while
// the line is shorter than maxLength.  A blank or tab is a break point before
// itself, the text's last character one after itself; the line is cut at the
// last break point it met, or returned whole (an unbroken word of exactly
// maxLength characters) when it met none.
std::string Norv_GetWrappedLine(std::string_view text, int start, int maxLength) {
  const std::string s = TrimRight(text);
  std::size_t i = static_cast<std::size_t>(std::max(start, 1) - 1);
  while (i < s.size() && IsBlankOrTab(s[i])) ++i;
  std::string line;
  std::size_t lastBreak = std::string::npos;
  // Leading blanks are gone, so a break is never at 0 and the line is not empty while text remains
  // and maxLength is positive. "one two three" at 9 collects "one two t", with breaks at 3 and 7,
  // and returns "one two".
  while (static_cast<int>(line.size()) < maxLength && i < s.size()) {
    const char c = s[i];
    if (IsBlankOrTab(c)) lastBreak = line.size();
    line += c;
    if (i + 1 == s.size()) lastBreak = line.size();
    ++i;
  }
  return lastBreak == std::string::npos ? line : line.substr(0, lastBreak);
}

bool Norv_TextInArray(std::string_view text, const std::vector<std::string>& texts) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return SameText(t, text); });
}

bool Norv_FileExtInArray(std::string_view fileName, const std::vector<std::string>& extensions) {
  // Looking for path separators as well keeps a dot in a folder name from counting: "a.b/c" has no
  // extension, "x.tar.gz" has ".gz".
  const std::size_t dot = fileName.find_last_of("./\\");
  const std::string_view ext =
      dot == std::string_view::npos || fileName[dot] != '.' ? std::string_view() : fileName.substr(dot);
  return Norv_TextInArray(ext, extensions);
}

// extra goes in untrimmed, unlike note.
std::string FormatCaptionWithNote(const std::string& name, const std::string& extra, const std::string& note) {
  std::string text = name;
  if (!Trim(extra).empty()) text += " (" + extra + ")";
  if (!Trim(note).empty()) text += " : " + Trim(note);
  return text;
}

// Repeated characters stay; empty chars gives an empty result.
std::string FilterChars(std::string_view text, std::string_view chars) {
  std::string out;
  for (char c : text)
    if (chars.find(c) != std::string_view::npos) out += c;
  return out;
}

}  // namespace rv
