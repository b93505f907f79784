/*
 * Checks that colours convert to text and back, that system colours resolve to fixed RGB values,
 * and that the debug switch turns on and off.
 */
#include "core/base/Colors.h"
#include "core/base/DebugMode.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(ColorsTest, NamesAndValuesBothWays) {
  struct Case {
    TColor value;
    const char* text;
  };
  const Case cases[] = {
      {clMoneyGreen, "clMoneyGreen"}, {clCream, "clCream"},   {clSkyBlue, "clSkyBlue"},
      {clFuchsia, "clFuchsia"},       {clBtnFace, "clBtnFace"}, {clInfoBk, "clInfoBk"},
      {clNone, "clNone"},             {0x00BFFFFF, "$00BFFFFF"}, {static_cast<TColor>(0xFF0000FF), "$FF0000FF"},
  };
  for (const auto& c : cases) {
    // Unnamed values come out as $ and eight hex digits, so the top byte survives the round trip.
    EXPECT_EQ(ColorToString(c.value), c.text);
    EXPECT_EQ(StringToColor(c.text), c.value) << c.text;
  }
  EXPECT_EQ(clMoneyGreen, 0xC0DCC0);
  EXPECT_EQ(clCream, 0xF0FBFF);
  EXPECT_EQ(clSkyBlue, 0xF0CAA6);
  EXPECT_EQ(StringToColor("CLRED"), clRed);
  // Decimal text is accepted too; 255 is 0x0000FF, and red sits in the low byte.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_EQ(ColorToIdent(0x123456), "");
  TColor c = 0;
  EXPECT_FALSE(IdentToColor("clPlaid", c));
  EXPECT_THROW(StringToColor("clPlaid"), EColorError);
}

TEST(ColorsTest, SystemColoursHaveFixedValues) {
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
  EXPECT_EQ(ColorToRGB(clInfoBk), 0xE1FFFF);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clSkyBlue), clSkyBlue);
  EXPECT_EQ(ColorToRGB(clNone), clNone);
}

TEST(ColorsTest, DebugModeIsOneSwitch) {
  EXPECT_FALSE(RVDebugMode());
  SetRVDebugMode(true);
  EXPECT_TRUE(RVDebugMode());
  // The switch outlives the test, so it is put back for tests running later in the process.
  SetRVDebugMode(false);
}

}  // namespace
}  // namespace rv
