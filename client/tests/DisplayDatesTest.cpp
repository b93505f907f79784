// The regional date format is shown only when it reads its own dates back
// and the user chose it; an unreadable one falls back to "dd-MMM-yy".
#include <gtest/gtest.h>

#include "client/DisplayDates.h"

namespace rv {
namespace {

TEST(DisplayDatesTest, TheRegionalFormatIsShownOnlyWhenChosenAndReadable) {
  struct TCase {
    const char* Format;
    char Separator;
    bool UseRegional;
    bool Readable;
    const char* Shown;
  } cases[] = {
      {"M/d/yyyy", '/', true, true, "M/d/yyyy"},
      {"M/d/yyyy", '/', false, true, "dd-MMM-yy"},
      {"dd.MM.yyyy", '.', true, true, "dd.MM.yyyy"},
      {"dd-MMM-yy", '-', true, true, "dd-MMM-yy"},
      {"yyyy", '/', true, false, "dd-MMM-yy"},
      {"dddd", '/', false, false, "dd-MMM-yy"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    TRVProgramSettings settings;
    TFormatSettings regional = UserFormatSettings();
    regional.ShortDateFormat = c.Format;
    regional.DateSeparator = c.Separator;
    settings.SetClientDateFormat(regional);
    EXPECT_EQ(SettleDisplayDates(settings, c.UseRegional, regional), c.Readable);
    EXPECT_EQ(settings.DisplayDateFormat(), c.Shown);
    EXPECT_EQ(settings.RVUseClientDateFormat, c.UseRegional && c.Readable);
    if (!c.Readable) {
      EXPECT_EQ(settings.ClientDateFormat, "dd-MMM-yy");
      EXPECT_EQ(settings.ClientDateSeparator, '-');
    }
  }
}

}  // namespace
}  // namespace rv
