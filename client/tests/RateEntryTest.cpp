// The rate dialog's rules: what a typed rate may hold and how it is read
// under the user's decimal separator, the rounding and showing of a cell,
// and the confirmation asked before the rates go into products.
#include "client/RateEntry.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// Both separators are set, since "," for decimals needs another sign for thousands.
TFormatSettings CommaFormat() {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  return fs;
}

// A comma user may type either sign as the decimal point, but "1,000" is refused because it could
// mean a thousand. "0,500" is read as 0.5, since no group of thousands starts with a lone 0. With
// "." as the separator a comma is refused outright, and so is an exponent such as "1e3".
TEST(RateEntryTest, TypedRatesAreReadByTheUsersSeparatorAndNeverMistakenForThousands) {
  const TFormatSettings dot = StoredFormatSettings(), comma = CommaFormat();
  struct TCase {
    const char* Text;
    bool CommaUser;
    bool Read;
    double Value;
  } cases[] = {
      {"0,5", true, true, 0.5},    {"0.5", true, true, 0.5},      {"", true, true, 0},
      {" 12,25 ", true, true, 12.25}, {"-1,5", true, true, -1.5},  {"1,000", true, false, 0},
      {"12,345,678", true, false, 0}, {"1,5.2", true, false, 0},   {"0,500", true, true, 0.5},
      {"0,5", false, false, 0},    {"1.2.3", false, false, 0},    {"1e3", false, false, 0},
      {"abc", false, false, 0},    {"1.23456789", false, true, 1.23456789},
  };
  for (const TCase& c : cases) {
    // The start value matches no expected result, so a reader that reports success without writing
    // the value fails, also for the empty text that must give 0.
    double value = -99;
    EXPECT_EQ(ReadTypedRate(c.Text, c.CommaUser ? comma : dot, value), c.Read) << c.Text;
    if (c.Read) EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
  }
}

TEST(RateEntryTest, KeysTakeDigitsASignAndOneDecimalPoint) {
  // The key is judged against the text already typed. Either sign counts as the one decimal point,
  // so "1,2" refuses a "." as well.
  const TFormatSettings comma = CommaFormat();
  EXPECT_TRUE(RateKeyAccepted("1", '2', comma));
  EXPECT_TRUE(RateKeyAccepted("", '-', comma));
  EXPECT_TRUE(RateKeyAccepted("1", '.', comma));
  EXPECT_TRUE(RateKeyAccepted("1", ',', comma));
  EXPECT_FALSE(RateKeyAccepted("1.2", '.', comma));  // "1.2.3": the second "." is refused
  EXPECT_FALSE(RateKeyAccepted("1,2", '.', comma));
  EXPECT_FALSE(RateKeyAccepted("1", 'a', comma));
  EXPECT_FALSE(RateKeyAccepted("1", ',', StoredFormatSettings()));
}

TEST(RateEntryTest, CellsRoundHalfAwayFromZeroAndShowTheirFormat) {
  const TFormatSettings comma = CommaFormat();
  const TRateRow six = MakeRateRow("Duty", "", "", "", -1, 6);
  EXPECT_EQ(six.Value, "0");  // an empty cell shows 0
  EXPECT_EQ(six.ProductValue, "0");
  struct TCase {
    const char* Text;
    int Round;
    const char* Rounded;
  } cases[] = {{"1.23456789", 6, "1.234568"}, {"0,125", 2, "0.13"}, {"-0.125", 2, "-0.13"},
               {"", 6, "0"},                  {"2.5", 0, "3"},      {"7", -1, "7"}};
  for (const TCase& c : cases) {
    const TRateRow row = MakeRateRow("Duty", "0", "0", "", -1, c.Round);
    EXPECT_EQ(RoundRateCell(c.Text, row, comma), c.Rounded) << c.Text;
  }
  EXPECT_THROW(RoundRateCell("x", six, comma), ERateCellError);
  // Two decimals are shown although the cell rounds to four. Where the shown decimals are -1, as
  // in the "Load" row, the rounding digits take their place and 1.5 appears as "1.500".
  const TRateRow money = MakeRateRow("Freight", "1.5", "", "$", 2, 4);
  EXPECT_EQ(RateCellDisplay("1.5", money, comma), "$1,50");
  EXPECT_EQ(RateCellDisplay("1.5", MakeRateRow("Load", "", "", "", -1, 3), StoredFormatSettings()), "1.500");
  // A text that is no number is painted as it stands.
  EXPECT_EQ(RateCellDisplay("1.2.3", money, comma), "1.2.3");
  // A default row carries no format, so the text passes through unchanged, even its "." for a
  // comma user.
  TRateRow plain;
  EXPECT_EQ(RateCellDisplay("4.25", plain, comma), "4.25");
}

TEST(RateEntryTest, TheConfirmationCutsLongDescriptionsAndNamesTheScope) {
  // The two lengths sit on either side of the limit: 40 characters stay whole, 41 are cut to the
  // first 25, which is why the b's end exactly there.
  const std::string forty(40, 'a'), fortyOne = std::string(25, 'b') + std::string(16, 'c');
  const std::vector<TRateRow> rows = {MakeRateRow(forty, "1", "", "", -1, 6),
                                      MakeRateRow(fortyOne, "2.5", "", "", -1, 6)};
  EXPECT_EQ(RatesSummary(rows), "<Bfs8>" + forty + " :  1<Bfs8>" + std::string(25, 'b') + " :  2.5");
  const TClientMessage all = RatesConfirmation(rsAllProducts, "Shop", rows);
  EXPECT_EQ(all.Caption, "Update Rates for All Products");
  EXPECT_NE(all.Text.find("ALL products for<>Shop"), std::string::npos);
  EXPECT_NE(all.Text.find("Locked or Quoted status will NOT be updated"), std::string::npos);
  const TClientMessage chosen = RatesConfirmation(rsChosenProducts, "Shop", rows);
  EXPECT_EQ(chosen.Caption, "Update Rates for Selected Products");
  EXPECT_EQ(chosen.Text.find("NOT be updated"), std::string::npos);
  EXPECT_EQ(chosen.Buttons, (std::vector<std::string>{"Yes", "No"}));
}

}  // namespace
}  // namespace rv
