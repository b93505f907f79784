// How typed entry turns a text into a cell value, as the spreadsheet program
// does when a user types it: a leading apostrophe keeps text, TRUE and
// FALSE are Booleans, numbers, percents and dates under the locale's rules
// become numbers with the matching built-in format.  Formulas are never
// guessed: the caller marks them.
#pragma once

#include <string>
#include <string_view>

namespace rv {

enum class TEntryKind { Text, Number, Boolean };

struct TTypedValue {
  TEntryKind Kind = TEntryKind::Text;
  std::string Text;        // Text: the 1252 text to store
  double Number = 0;       // Number, Boolean (0 or 1)
  int NumberFormatId = 0;  // a built-in format for the cell, 0 for none
  bool QuotePrefix = false;
};

// locale is a Windows locale id; ids outside the small table read as 1033.
TTypedValue ReadTypedEntry(std::string_view text, int locale);

}  // namespace rv
