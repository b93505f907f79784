/*
 * Feeds wheel deltas one at a time to a TWheelNotches and compares each returned notch count, then
 * checks the sign and scale of WheelScrollPixels.
 */
#include "client/WheelNotches.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv {
namespace {

TEST(WheelNotchesTest, DeltasAreSummedIntoNotchesOf120) {
  struct TCase {
    const char* Name;
    std::vector<int> Deltas;
    std::vector<int> Notches;
  } cases[] = {
      {"notched wheel", {120, 120, -120}, {1, 1, -1}},
      {"fine steps", {40, 40, 40, 40}, {0, 0, 1, 0}},
      {"a fast turn", {360}, {3}},
      {"a turn back drops the rest", {80, -80, -40}, {0, 0, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new wheel for each case, as the sum left by one would shift the next.
    TWheelNotches wheel;
    std::vector<int> notches;
    for (int delta : c.Deltas) notches.push_back(wheel.Add(delta));
    EXPECT_EQ(notches, c.Notches);
  }
  EXPECT_EQ(WheelScrollPixels(2), -50);
  EXPECT_EQ(WheelScrollPixels(-1), 25);
}

}  // namespace
}  // namespace rv
