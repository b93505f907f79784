/*
 * Checks how RestoreWindowPosition corrects a stored rectangle on a 1024 x 768 screen.
 */
#include "client/WindowPlacement.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// A stored placement comes back inside the screen, at least 200 pixels
// each way.
TEST(WindowPlacementTest, AStoredPlacementComesBackInsideTheScreen) {
  // The size is cut to what the position leaves: 1024 - 100 = 924 wide, 768 - 300 = 468 high. At X
  // 1000 only 24 would be left, so the minimum of 200 wins and the window reaches past the edge. A
  // negative or off-screen coordinate becomes 0.
  struct TCase {
    const char* Name;
    TWindowPlacement Stored;
    TWindowPlacement Placed;
  } cases[] = {
      {"fits", {10, 20, 800, 600}, {10, 20, 800, 600}},
      {"too wide at X 100", {100, 0, 1000, 600}, {100, 0, 924, 600}},
      {"too narrow", {0, 0, 150, 600}, {0, 0, 200, 600}},
      {"too low", {0, 0, 800, 120}, {0, 0, 800, 200}},
      {"negative X", {-5, 0, 800, 600}, {0, 0, 800, 600}},
      {"negative Y", {0, -40, 800, 600}, {0, 0, 800, 600}},
      {"beyond the right edge", {1500, 0, 800, 600}, {0, 0, 800, 600}},
      {"beyond the bottom", {0, 900, 800, 600}, {0, 0, 800, 600}},
      {"too tall at Y 300", {0, 300, 800, 600}, {0, 300, 800, 468}},
      {"at the right edge, cut below the minimum", {1000, 0, 800, 600}, {1000, 0, 200, 600}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(RestoreWindowPosition(c.Stored, 1024, 768), c.Placed);
  }
}

}  // namespace
}  // namespace rv
