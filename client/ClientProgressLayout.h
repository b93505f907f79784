// What the client's progress window shows, without widgets: the place of
// its title, bar and Abort button for a report, the look of a database's
// line in list mode, and the display that a nested use saves and puts back.
#pragma once

#include <cstdint>
#include <string>


namespace rv {

// Pixels inside the window's top group.
struct TClientProgressLayout {
  bool ShowTitle = false;
  bool ShowButton = true;
  int BarTop = 16;
  int ButtonTop = 44;  // meaningless without the button
  int GroupHeight = 81;
  friend bool operator==(const TClientProgressLayout&, const TClientProgressLayout&) = default;
};

// The report state that hides the Abort button (psUpdateNoAbort of the
// progress bar's reports).
inline constexpr std::uint8_t kProgressStateNoAbort = 1;

// That state hides the button; a title adds a row above the bar.
TClientProgressLayout ClientProgressLayout(std::uint8_t state, bool hasTitle);

// A database's comparison state in list mode.
enum TDatabaseCompareState : int { dcsNotCompared = 0, dcsComparing = 1, dcsDone = 2, dcsError = 3, dcsSkipped = 4 };

enum class TLineColour { Navy, Green, Red, Maroon };

struct TDatabaseLineLook {
  std::string Text;  // the name padded to 30 characters, " - ", the state's text
  TLineColour Colour = TLineColour::Maroon;
  bool Bold = false;
};

// The look of a list line "name=state"; a state that is not a number, or
// one not listed, reads "Not Compared".
TDatabaseLineLook DatabaseLineLook(const std::string& line);

// The display that SaveState keeps; the defaults are what is kept while
// nothing is saved.
struct TClientProgressDisplay {
  bool Saved = false;
  int Mode = 0;
  std::string Caption;
  std::string ButtonCaption = "Cancel";
  std::string Title;
  int Position = 0;
  int MaxPosition = -1;
  int Position2 = -1;
  int MaxPosition2 = 0;
  bool ButtonHidden = false;
  std::string BarCaption;
};

}  // namespace rv
