// The state of a progress display and the one call through which long
// operations report to it, without widgets.
//
// A report carries a main pair (Position of MaxPosition), a state, a title,
// a caption and a sub-progress pair.  Callers pass -1 and 0 to switch the
// display off, 1 and 1 with a title for a display that only says it is
// busy, and a position and maximum per step.  A title or caption of "|"
// leaves the one shown in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rv {

enum TProgressStateCode : std::uint8_t {
  psUpdate = 0,
  psUpdateNoAbort = 1,  // a progress window shows no Abort button
  psStart = 2,          // activates
  psEnd = 3,            // deactivates
};

struct TProgressArgs {
  int Position = -1;
  int MaxPosition = 0;
  std::uint8_t State = psUpdate;
  std::string Title = "|";
  std::string Caption = "|";
  int Position2 = -1;
  int MaxPosition2 = 0;
};

// Where long operations report: the status bar's progress, a progress
// window, or nothing.
using TProgressProc = std::function<void(const TProgressArgs& args)>;

class TProgressState {
public:
  bool Activated = false;
  std::string Title;
  std::string Caption;
  int Position = -1;
  int MaxPosition = 0;
  int Position2 = -1;
  int MaxPosition2 = 0;

  // Takes a report; answers the new Activated.
  bool Update(const TProgressArgs& args);

  // The text shown while active: the title and the caption (each when not
  // empty and not "|"), joined by " - " when both are there.
  std::string DisplayText() const;
  // Bar widths within an area; 0 when there is nothing to draw (inactive,
  // no position, or no maximum).  A position beyond the maximum fills the
  // area.
  int MainBarWidth(int areaWidth) const;
  int SubBarWidth(int areaWidth) const;
};

struct TRGB {
  std::uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};
// Column column of a horizontal gradient width columns wide, rounded per
// channel: start x (1 - t) + end x t with t = column / width.
TRGB GradientColumn(TRGB start, TRGB end, int column, int width);

}  // namespace rv
