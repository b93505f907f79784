/*
 * Checks that stored texts keep their form whatever the process locale is, and that the settings
 * of a named locale can be read without switching to it. The fixture puts the whole process under
 * a German locale for one test. The plain tests below it need no such locale and cover the fixed
 * settings, a locale that does not exist and the translation of strftime patterns.
 */
#include "platform/text/FormatSettings.h"

#include "StoredTexts.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace rv {
namespace {

constexpr const char* kGerman = "de_DE.UTF-8";

// Sets the whole process locale for one test and puts it back afterwards,
// as a program started with LC_ALL=de_DE.UTF-8 would run.
class GermanProcessLocale : public ::testing::Test {
protected:
  void SetUp() override {
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the next setlocale call may overwrite the text that old points to.
    saved_ = old ? old : "C";
    if (!std::setlocale(LC_ALL, kGerman))
      GTEST_SKIP() << "the locale " << kGerman << " is not installed (scripts/setup.sh generates it)";
  }
  // Runs after a skipped test too, so later tests in this process do not inherit German number
  // formats.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }
  std::string saved_;
};

TEST_F(GermanProcessLocale, StoredTextsDoNotChange) {
  // The C library itself now writes "1,5".
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.1f", 1.5);
  // Proves that the locale is really in force. Without the comma the checks after it would pass
  // for no reason, so the test stops here.
  ASSERT_STREQ(buf, "1,5");
  testing_support::ExpectStoredTexts();
}

TEST_F(GermanProcessLocale, LocaleSettingsAreReadWithoutTouchingTheProcess) {
  const auto de = FormatSettingsFromLocale(kGerman);
  ASSERT_TRUE(de.has_value());
  EXPECT_EQ(de->DecimalSeparator, ',');
  EXPECT_EQ(de->ThousandSeparator, '.');
  EXPECT_EQ(de->DateSeparator, '.');
  // The pattern holds "/" and the dot sits in DateSeparator, which is how "ddddd" below writes
  // 05.03.2009. DatePatternFromStrftime by itself leaves the dots in, as its table shows.
  EXPECT_EQ(de->ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(de->LongTimeFormat, "hh:nn:ss");
  EXPECT_EQ(de->ShortTimeFormat, "hh:nn");
  EXPECT_EQ(de->LongMonthNames[2], "M\xE4rz");  // 1252, not UTF-8
  EXPECT_EQ(de->LongDayNames[0], "Sonntag");
  EXPECT_EQ(de->CurrencyString, "\x80");  // the euro sign in 1252
  EXPECT_EQ(de->CurrencyFormat, 3);       // "1 EUR"

  const TDateTime when = EncodeDateTime(2009, 3, 5, 14, 7, 9, 0);
  EXPECT_EQ(FormatDateTime("ddddd tt", when, *de), "05.03.2009 14:07:09");
  EXPECT_EQ(FormatDateTime("d. mmmm yyyy", when, *de), "5. M\xE4rz 2009");
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, *de), "1.234,50");
  EXPECT_EQ(FloatToStr(1234.5, *de), "1234,5");
  EXPECT_EQ(StrToDate("05.03.2009", *de), EncodeDate(2009, 3, 5));
  EXPECT_EQ(StrToFloatTolerant("1,5", *de), 1.5);
  // The point is accepted as a decimal sign although it is the thousands separator in these
  // settings; read as that, the text would not give 1.5.
  EXPECT_EQ(StrToFloatTolerant("1.5", *de), 1.5);
  // Reading the German settings did not change the process locale.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), kGerman);
}

TEST(FormatSettings, FixedSettingsAndMissingLocales) {
  const TFormatSettings& fs = StoredFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, '.');
  EXPECT_EQ(fs.ShortDateFormat, "MM/dd/yyyy");
  EXPECT_EQ(fs.LongMonthNames[11], "December");
  EXPECT_FALSE(FormatSettingsFromLocale("xx_NOWHERE.UTF-8").has_value());
  const auto c = FormatSettingsFromLocale("C");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->DecimalSeparator, '.');
  EXPECT_EQ(c->ShortDateFormat, "mm/dd/yyyy");  // not the two-digit year of "%m/%d/%y"
}

// "%I" and "%H" both become "hh"; what makes the hour a 12-hour one is the "ampm" that "%p" adds.
// "%e" and "%-d" have no leading zero and so become a single "d".
TEST(FormatSettings, StrftimePatternsBecomeDatePatterns) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"%d.%m.%Y", "dd.mm.yyyy"}, {"%m/%d/%y", "mm/dd/yy"}, {"%Y-%m-%d", "yyyy-mm-dd"},
      {"%H:%M:%S", "hh:nn:ss"},   {"%I:%M:%S %p", "hh:nn:ss ampm"}, {"%r", "hh:nn:ss ampm"},
      {"%e %B %Y", "d mmmm yyyy"}, {"%-d/%-m/%Y", "d/m/yyyy"}, {"%D", "mm/dd/yy"}, {"100%%", "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(DatePatternFromStrftime(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace rv
