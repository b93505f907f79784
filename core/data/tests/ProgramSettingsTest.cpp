/*
 * Checks that the program-wide settings have usable defaults, can be replaced at start-up, and
 * refuse a second replacement when invariant checks are compiled in.
 */
#include "core/data/ProgramSettings.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(ProgramSettings, StartUpSettlesTheValuesOnce) {
  EXPECT_EQ(ProgramSettings().ScreenDPI.PixelsPerInchX, 96);
  EXPECT_EQ(ProgramSettings().RVDateFormat, "dd-MMM-yy");
  TRVProgramSettings settings;
  // A resolution of 0 falls back to 96, so only X changes, and its ratio is 144 / 96 = 1.5.
  settings.SetScreenDPI(144, 0);
  TFormatSettings user;
  user.ShortDateFormat = "dd.MM.yyyy";
  user.DateSeparator = '.';
  settings.SetClientDateFormat(user);
  SetProgramSettings(settings);
  EXPECT_EQ(ProgramSettings().ScreenDPI.PixelsPerInchX, 144);
  EXPECT_EQ(ProgramSettings().ScreenDPI.PixelsPerInchY, 96);
  EXPECT_DOUBLE_EQ(ProgramSettings().ScreenDPI.RatioX, 1.5);
  EXPECT_EQ(ProgramSettings().ClientDateFormat, "dd.MM.yyyy");
  EXPECT_EQ(ProgramSettings().ClientDateSeparator, '.');
#if defined(RV_CHECK_INVARIANTS)
  EXPECT_DEATH(SetProgramSettings(settings), "invariant failed: !again");
#endif
}

}  // namespace
}  // namespace rv
