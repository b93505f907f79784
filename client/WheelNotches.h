// The mouse wheel on the sheet: a wheel's deltas are summed until they make
// a notch of 120, so a fine-grained wheel or a touch pad scrolls as a
// notched wheel does instead of never (each delta below 120 would give no
// step) or too often.  Each notch moves a sheet's page 25 pixels; the
// briefcase's sync list moves a row (19 pixels).
#pragma once

namespace rv {

inline constexpr int kWheelNotch = 120;
inline constexpr int kWheelNotchPixels = 25;
inline constexpr int kSyncListNotchPixels = 19;

class TWheelNotches {
public:
  // Adds a delta (positive: away from the user); answers the whole notches
  // it completes, keeping the rest for the next one.
  int Add(int delta);
  void Reset() { rest_ = 0; }

private:
  int rest_ = 0;
};

// The scroll bar's move for that many notches: up for positive notches.
inline int WheelScrollPixels(int notches, int notchPixels = kWheelNotchPixels) { return -notches * notchPixels; }

}  // namespace rv
