#include "client/WheelNotches.h"

namespace rv {

int TWheelNotches::Add(int delta) {
  // A turn the other way starts afresh rather than undoing the rest.
  if ((delta > 0 && rest_ < 0) || (delta < 0 && rest_ > 0)) rest_ = 0;
  rest_ += delta;
  const int notches = rest_ / kWheelNotch;
  rest_ -= notches * kWheelNotch;
  return notches;
}

}  // namespace rv
