// Text and delimited-field helpers.  Texts are Windows-1252 bytes; positions
// are 1-based as the stored forms count them.  A delimited text has the
// delimiter after every field ("a;b;c;"); readers also accept a last field
// without it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rv {

std::string Norv_BoolToStr(bool value);  // "True" / "False"
bool Norv_StrToBool(std::string_view text);  // "True" ignoring case

// Clears the list and fills it with the trimmed text cut at every
// delimiter: each piece, empty ones too, and the rest after the last
// delimiter when it is not empty ("a;;b;" gives "a", "", "b").  An empty
// delimiter gives the whole trimmed text as one item; an empty text none.
// Returns the count.
int Norv_StrToStrings(std::string_view text, std::string_view delimiter, std::vector<std::string>& list);

// Field n (1-based) of the text set to value, missing fields added, the
// result rebuilt with the delimiter after every field: ("x", "a;b", ';', 4)
// gives "a;b;;x;".  Raises EListError for n below 1.
std::string Norv_PackIntoStr(std::string_view value, std::string_view text, char delimiter, int n);
// Field n replaced in place when the text has at least n delimiters (a
// final delimiter added when missing), else the value appended after the
// missing delimiters: ("x", "a;", ';', 3) gives "a;;x;".
std::string Norv_SetDelimitedField(std::string_view value, std::string_view text, char delimiter, int n);
// Field n; with exactly n - 1 delimiters the rest after the last one; the
// default when the text is empty or has fewer than n - 1 delimiters.
std::string Norv_GetDelimitedField(std::string_view text, char delimiter, int n, std::string_view def);

struct TNorvWildcardString {
  int StartPos = -1;     // position of the opening marker, -1 without a match
  int MatchLength = -1;  // the whole match, both markers included
  std::string Text;      // what stands between the markers
};
// The first opening marker and the first closing marker after it.
TNorvWildcardString Norv_FindWildcard(std::string_view text, std::string_view opening, std::string_view closing);

// Every character other than 0-9, A-Z, a-z replaced by ch.
std::string Norv_ReplaceNonAlphaNum(std::string_view text, char ch);
// The digits 0-9 of the text, in order.
std::string Norv_DigitsOnly(std::string_view text);

enum : int {
  saSplitAround = 0,    // left before the separator, right after it
  saKeepSeparator = 2,  // left before it, right the separator and the rest
};
// Splits at the first separator and returns its position; without one, left
// is the text, right empty and the result 0.
int Norv_SplitAt(std::string_view text, std::string_view separator, std::string& left, std::string& right,
                 int mode);

// Sorts ignoring case and removes blank items and items equal (trimmed,
// ignoring case) to the one before them.
void Norv_SortUnique(std::vector<std::string>& list);

// A letter after a non-letter (or first) in upper case, one after a letter
// in lower case; only ASCII letters count: "1st" gives "1St".
std::string Norv_ProperCase(std::string_view text);

// Position of the n-th occurrence of ch at or after start; 0 when start lies
// beyond the text; minus the number found when there are fewer than n.
// Without case sensitivity a-z compare as A-Z.
int Norv_PosOfNthChar(char ch, std::string_view text, int n, int start, bool caseSensitive);
// The same counting backwards from position from (-1: the last character).
int Norv_BackPosOfNthChar(char ch, std::string_view text, int n, int from, bool caseSensitive);

// The number of delimiters in the text; 1 when there is none and the text is
// not blank; 0 for a blank text.
int Norv_CountItemsInStr(std::string_view text, char delimiter);

// The line of at most maxLength characters that starts at position start,
// broken at the last blank or tab (see the word-wrap rules in the source).
std::string Norv_GetWrappedLine(std::string_view text, int start, int maxLength);

// True when the text equals one of the texts, ignoring case.
bool Norv_TextInArray(std::string_view text, const std::vector<std::string>& texts);
// True when the file's extension, dot included, equals one of them,
// ignoring case.
bool Norv_FileExtInArray(std::string_view fileName, const std::vector<std::string>& extensions);

// Name, " (" Extra ")" when Extra is not blank, " : " + the trimmed Note
// when it is not blank.
std::string FormatCaptionWithNote(const std::string& name, const std::string& extra, const std::string& note);
// The characters of text that are in chars, in order.
std::string FilterChars(std::string_view text, std::string_view chars);

}  // namespace rv
