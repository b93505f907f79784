// What the status bar shows for the product on a sheet, and the texts of
// the status questions: the quote status (low byte of the status word)
// with its author and date, the colour and pictures of each status, and
// whether the sheet is locked or unlocked by it.  The window only paints
// what this answers.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

inline constexpr std::uint8_t kStatusNone = 0;
inline constexpr std::uint8_t kStatusLocked = 1;
inline constexpr std::uint8_t kStatusQuoted = 2;
inline constexpr std::uint8_t kStatusWorkInProgress = 3;

enum class TStatusColour { Unchanged, Black, Red, Blue, Green };
enum class TSheetLock { Keep, Lock, Unlock };

struct TFormStatusView {
  std::string Text;
  TStatusColour Colour = TStatusColour::Unchanged;
  int StatusImage = 12;
  int SetStatusImage = 58;
  int MenuImage = 19;
  std::string SetStatusHint;  // the set-status button's hint
  TSheetLock Lock = TSheetLock::Keep;
  bool StatusGroupEnabled = false;  // the "StatusBar" action group
};

// "Locked", "Quoted", "Work In Progress"; "" for none.
const char* QuoteStatusName(std::uint8_t status);

// sheetEnabled false: no product is shown.  rights: the user's sheet
// rights bits (2 editable, 8 obsolete).  dateText: the local date-time
// text of the status.
TFormStatusView FormStatusView(bool sheetEnabled, std::uint8_t status, const std::string& author,
                               const std::string& dateText, int rights, bool sheetLocked);

// A status date (UTC) as the status bar and the questions show it: the
// display date format and the long time, in local time; empty for none
// (0).  A status without an author or a date is shown without " by " or
// " on ".
std::string StatusDateText(double utc);

// The status word with its low byte replaced; the product status (high
// byte) stays whatever the quote status becomes.
std::uint16_t WithQuoteStatus(std::uint16_t word, std::uint8_t status);

// The warning of the current-product master update on a Locked or Quoted
// product.
std::string UpdateProhibitedText(const std::string& nodeText, std::uint8_t status, const std::string& author,
                                 const std::string& dateText);

// The question before a Locked or Quoted product goes back to Work In
// Progress; a lock set by another user is named as overridden.
std::string WorkInProgressQuestion(const std::string& nodeText, std::uint8_t status, const std::string& author,
                                   const std::string& dateText, const std::string& userName);

}  // namespace rv
