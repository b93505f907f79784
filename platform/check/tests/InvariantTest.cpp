/*
 * Exercises the invariant macros in both build modes: a holding condition passes through, while a
 * broken one aborts or, in release builds, yields a value the caller acts on.
 */
#include "platform/check/Invariant.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

int Clamp(int position, int size) {
  if (RV_NEVER(position > size)) position = size;
  return position;
}

bool Present(const int* p) { return RV_ALWAYS(p != nullptr); }

TEST(Invariant, HoldingConditionsPassThrough) {
  RV_ASSERT(1 + 1 == 2);
  EXPECT_EQ(Clamp(3, 5), 3);
  int x = 0;
  EXPECT_TRUE(Present(&x));
}

#if defined(RV_CHECK_INVARIANTS)
TEST(InvariantDeathTest, BrokenConditionsAbortWithWhereAndWhat) {
  EXPECT_DEATH(RV_ASSERT(2 < 1), "invariant failed: 2 < 1");
  // The expected text is a regular expression, so the parentheses are escaped.
  EXPECT_DEATH(Clamp(9, 5), "invariant failed: !\\(position > size\\)");
  EXPECT_DEATH(Present(nullptr), "invariant failed: p != nullptr");
}
#else
TEST(Invariant, ReleaseBuildsHandleTheCondition) {
  EXPECT_EQ(Clamp(9, 5), 5);
  EXPECT_FALSE(Present(nullptr));
}
#endif

}  // namespace
}  // namespace rv
