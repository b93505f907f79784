/*
 * Runs Format over tables of a format, its arguments and the expected text. The first table uses
 * the default settings, and two more calls pass German separators to show which conversions read
 * them. Another test feeds the integer from Round into "%d" conversions, so the two rounding rules
 * meet there. The last one holds the inputs that must raise EConvertError and pins the wording of
 * the message.
 */
#include "platform/text/FormatText.h"
#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(Format, ConversionsAsTheSystemUsesThem) {
  TFormatSettings german;
  german.DecimalSeparator = ',';
  german.ThousandSeparator = '.';
  const struct {
    const char* format;
    // The array behind each list lives as long as cases, because the row is brace-initialised in
    // place; a copy of a row that outlives the table would dangle.
    std::initializer_list<TFormatArg> args;
    const char* text;
  } cases[] = {
      {"%s", {"abc"}, "abc"},
      {"%d", {42}, "42"},
      {"%d", {-2147483648LL}, "-2147483648"},
      {"%.3d", {7}, "007"},
      {"%.3d", {-7}, "-007"},
      {"%.2d", {123}, "123"},
      {"%.4d", {12}, "0012"},
      {"%.1d items took %.3f ms.", {3, 12.3456}, "3 items took 12.346 ms."},
      {"%.2f", {3.5}, "3.50"},
      {"%.2f", {2.456}, "2.46"},
      {"%.2f", {0.125}, "0.13"},
      {"%.0f", {998.7}, "999"},
      {"%.0f", {999.3}, "999"},
      {"%.1f", {12.345}, "12.3"},
      {"%.2f", {0.012345}, "0.01"},
      {"%.2f", {-0.001}, "0.00"},
      {"%f", {1.0}, "1.00"},
      {"%.2f", {1e17}, "100000000000000000.00"},
      {"%.2f", {1e20}, "1E20"},  // beyond 18 digits: the general form
      {"%.2f", {7}, "7.00"},  // an integer is taken as a number
      {"%.2fx%.2f", {8.5, 11.5}, "8.50x11.50"},
      {"%s - (%.3f, %.3f)", {"Box", 1.0, 2.5}, "Box - (1.000, 2.500)"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234.5}, "1,235"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {0.00012345}, "1.23E-004"},
      {"%g", {0.1 + 0.2}, "0.3"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%5s|", {"ab"}, "   ab|"},
      {"%-5s|", {"ab"}, "ab   |"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%*d", {4, 7}, "   7"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"100%%", {}, "100%"},
      {"%D %S", {1, "x"}, "1 x"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args), c.text) << c.format;
  // "%.2f" takes the decimal separator but does not group, while "%n" does both.
  EXPECT_EQ(Format("%.2f", {1234.5}, german), "1234,50");
  EXPECT_EQ(Format("%n", {1234.5}, german), "1.234,50");
}

TEST(Format, RoundingThenFormattingAsTheScriptFunctionsDo) {
  // Whole numbers with leading zeros: Round (halves to even), then "%.3d".
  EXPECT_EQ(Format("%.3d", {Round(2.5)}), "002");
  // Precision counts digits without the sign, so -7 becomes "-007", four characters.
  EXPECT_EQ(Format("%.3d", {Round(3.5)}), "004");
  EXPECT_EQ(Format("%.3d", {Round(-7.0)}), "-007");
  // Three significant digits: the decimals follow the integer digits.
  const struct {
    double value;
    const char* format;
    const char* text;
  } significant[] = {
      {0.5, "%.2f", "0.50"}, {5, "%.2f", "5.00"}, {50, "%.1f", "50.0"}, {500, "%.0f", "500"},
      {12.345, "%.1f", "12.3"}, {998.7, "%.0f", "999"}, {0.012345, "%.2f", "0.01"},
  };
  for (const auto& c : significant) EXPECT_EQ(Format(c.format, {c.value}), c.text) << c.value;
  // The tie goes to the even 1234, whereas "%.0n" above turns the same value into "1,235".
  EXPECT_EQ(Format("%d", {Round(1234.5)}), "1234");
}

TEST(Format, BadFormatsAndArgumentsAreRefused) {
  // Covers arguments of the wrong kind, too few arguments, an unknown letter, a format that ends
  // before its letter, an index past the list and a width that is no integer.
  const struct {
    const char* format;
    std::initializer_list<TFormatArg> args;
  } cases[] = {
      {"%d", {1.5}}, {"%x", {"a"}}, {"%s", {1}}, {"%f", {"1"}}, {"%d", {}}, {"%d %d", {1}},
      {"%q", {1}},   {"%", {1}},    {"%5", {1}}, {"%3:s", {"a"}}, {"%*d", {"a", 1}},
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.format, c.args), EConvertError) << c.format;
  // EXPECT_THROW checks just the type, so the message is compared in a handler; ADD_FAILURE
  // reports the case where nothing was thrown.
  try {
    Format("%d", {"x"});
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Format '%d' invalid or incompatible with argument");
  }
}

}  // namespace
}  // namespace rv
