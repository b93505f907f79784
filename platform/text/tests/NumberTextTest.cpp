/*
 * Pins how numbers become text and how text becomes numbers again, mostly by tables of input and
 * expected result. The writing side covers the general form, the FloatToStrF forms and FormatFloat
 * patterns; the reading side covers strict and tolerant floats and integers with hexadecimal. A
 * seeded random test joins both sides by writing values, reading them back and writing them again.
 * Calls that pass no settings use the defaults, and German() supplies the swapped separators to
 * show what depends on them.
 */
#include "platform/text/NumberText.h"

#include "StoredTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace rv {
namespace {

// Swaps the two separators and leaves the other settings at their defaults.
TFormatSettings German() {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  return fs;
}

TEST(NumberText, StoredTextsUnderTheCLocale) { testing_support::ExpectStoredTexts(); }

// Plain notation holds up to 15 integer digits: 1e14 is written out, 1e15 turns to "1E15". On the
// small side 0.0001 stays plain and 0.00001 becomes "1E-5". The sign of negative zero is dropped.
TEST(NumberText, FloatToStrIsTheGeneralFormWith15Digits) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {100, "100"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      {1e14, "100000000000000"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {-2.5e-300, "-2.5E-300"},
      {999999999999999.9, "1E15"},  // rounding carries into a new digit
      {3.14159, "3.14159"},
      {inf, "INF"},
      {-inf, "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text) << c.text;
  // The general form never groups, so the German thousand separator does not show up here.
  EXPECT_EQ(FloatToStr(-1234.5, German()), "-1234,5");
}

TEST(NumberText, FloatToStrFForms) {
  using F = TFloatFormat;
  const struct {
    double value;
    F format;
    // precision limits the significant digits. digits is the number of decimals for ffFixed and
    // ffNumber, but the least number of exponent digits for ffExponent: 2 gives "E+03", 0 gives
    // "E-4". With ffFixed and precision 8, 123456789 has nine integer digits and so falls back to
    // "1.2345679E8".
    int precision, digits;
    const char* text;
  } cases[] = {
      {1234.5, F::ffFixed, 15, 2, "1234.50"},
      {1234.5, F::ffFixed, 15, 0, "1235"},  // halves away from zero
      {2.5, F::ffFixed, 15, 0, "3"},
      {-2.5, F::ffFixed, 15, 0, "-3"},
      {0.125, F::ffFixed, 15, 2, "0.13"},
      {1.005, F::ffFixed, 15, 2, "1.00"},  // binary 1.00499999...
      {-0.001, F::ffFixed, 15, 2, "0.00"},
      {0.5, F::ffFixed, 15, 3, "0.500"},
      {3.5, F::ffFixed, 8, 2, "3.50"},
      {1e20, F::ffFixed, 15, 2, "1E20"},  // more integer digits than the precision
      {123456789.0, F::ffFixed, 8, 2, "1.2345679E8"},
      {1234567.891, F::ffNumber, 15, 2, "1,234,567.89"},
      {-999.5, F::ffNumber, 15, 0, "-1,000"},
      {999.4, F::ffNumber, 15, 0, "999"},
      {1234.5, F::ffExponent, 4, 2, "1.235E+03"},
      {0.00012345, F::ffExponent, 3, 0, "1.23E-4"},
      {0, F::ffExponent, 4, 2, "0.000E+00"},
      {1234.5, F::ffGeneral, 3, 0, "1.23E3"},
      {1234.5, F::ffGeneral, 4, 0, "1235"},
      {1.5e20, F::ffGeneral, 15, 2, "1.5E20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.text) << c.text;
  EXPECT_EQ(FloatToStrF(1234567.891, F::ffNumber, 15, 2, German()), "1.234.567,89");
}

// "0" forces a digit and "#" shows one only if needed, so "#" turns 0 into an empty text. Digits
// beyond the placeholders go in front of the first one: "00-00" makes "1234-56" of 123456. A
// negative section gets the value without its sign, hence "(5.00)"; without such a section the
// minus goes before the whole text, as in "-$1,234.50". With an exponent, the integer placeholders
// set how many digits precede the point: "00.0E+0" gives "12.3E+2" for 1234.5.
TEST(NumberText, FormatFloatPatterns) {
  const struct {
    const char* pattern;
    double value;
    const char* text;
  } cases[] = {
      {"0.00", 2.5, "2.50"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 1.005, "1.00"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.0", -0.01, "0.0"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 0, "0"},
      {"#,##0", 999, "999"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0.00", 0.5, "0.50"},
      {"0.###", 1, "1"},
      {"0.###", 2.5, "2.5"},
      {"0.###", 1.23456, "1.235"},
      {"0.###", 0.0004, "0"},
      {"0.##", 1.999, "2"},
      {"#.##", 0.5, ".5"},
      {"#", 0, ""},
      {"000", 7, "007"},
      {"000", 1234, "1234"},
      {"00-00", 1234, "12-34"},
      {"00-00", 123456, "1234-56"},
      {"0.0%", 12.5, "12.5%"},  // "%" is copied, the value is not scaled
      {"0%", 0.5, "1%"},
      {"0.00;(0.00)", -5, "(5.00)"},
      {"0.00;(0.00)", 5, "5.00"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;;zero", -5, "-5.00"},  // an empty negative section falls back to the first
      {"0.00;(0.00)", 0, "0.00"},
      {"\"Total: \"0", 5, "Total: 5"},
      {"'x;y' 0", 5, "x;y 5"},
      {"$#,##0.00", -1234.5, "-$1,234.50"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.0E-0", 0.000123, "1.2E-4"},
      {"0.0E-0", 12300, "1.2E4"},
      {"00.0E+0", 1234.5, "12.3E+2"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0", 1e20, "100000000000000000000"},
      {"", 1.5, "1.5"},
      {"abc", 5, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, German()), "1.234,50");
}

TEST(NumberText, RoundingRules) {
  // Round: halves to even.  SimpleRound: halves away from zero.
  const struct {
    // Both neighbours of ties are listed, since 2.5 and 3.5 go to 2 and 4; a table with just one
    // of them could not tell this rule from plain rounding up or down.
    double value;
    std::int64_t rounded;
  } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.51, 3}, {-0.5, 0}, {1234.5, 1234}};
  for (const auto& c : rounds) EXPECT_EQ(Round(c.value), c.rounded) << c.value;
  // Neither value has a 64-bit integer to stand for it, so Round raises instead of returning some
  // number.
  EXPECT_THROW(Round(1e300), EConvertError);
  EXPECT_THROW(Round(std::nan("")), EConvertError);

  const struct {
    double value;
    // Counts decimals when positive and powers of ten when negative: with -2, 1250 is 12.5
    // hundreds and becomes 1300.
    int n;
    const char* text;
  } simple[] = {
      {1.25, 1, "1.3"},    {-1.25, 1, "-1.3"},  {3.14159, 2, "3.14"}, {3.5, 2, "3.5"},
      {2.456, 2, "2.46"},  {1.23456789, 6, "1.234568"}, {2.5, 0, "3"}, {1234.5, -2, "1200"},
      {1250, -2, "1300"},
  };
  // Compared as text because a result such as 2.46 has no exact binary value; the 15 digits of
  // FloatToStr hide a difference in the last bits.
  for (const auto& c : simple) EXPECT_EQ(FloatToStr(SimpleRound(c.value, c.n)), c.text) << c.value << " " << c.n;
}

// Blanks around a number are accepted, one inside it is not. Overflow as in "1e999" is refused
// rather than read as infinity, and the words "nan" and "inf" are refused too, though FloatToStr
// can write such values.
TEST(NumberText, StrToFloatIsStrictAndTheTolerantReaderTakesBothSeparators) {
  const struct {
    const char* text;
    bool strictOk;
    double value;
  } cases[] = {
      {"1.5", true, 1.5},     {" 1.5 ", true, 1.5}, {"-.5", true, -0.5},   {"5.", true, 5},
      {"+2", true, 2},        {"1e3", true, 1000},  {"1.5E-2", true, 0.015},
      {"1,5", false, 1.5},    {"", false, 0},       {"abc", false, 0},     {"1.2.3", false, 0},
      {"1e", false, 0},       {".", false, 0},      {"1 000", false, 0},   {"1e999", false, 0},
      {"nan", false, 0},      {"inf", false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.strictOk) << c.text;
    // A refused row is checked for the refusal alone; its value column is not used.
    if (c.strictOk) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // The tolerant reader takes a point or a comma whatever the settings say, while StrToFloat
  // accepts just the separator of its settings.
  EXPECT_DOUBLE_EQ(StrToFloatTolerant("1,5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatTolerant("1.5", German()), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloatTolerant("1,5", German()), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", German()), 1.5);
  EXPECT_THROW(StrToFloat("1.5", German()), EConvertError);
  EXPECT_EQ(StrToFloatDef("x", 7), 7);

  // With both separators present the text is ambiguous, so even the tolerant reader raises. Its
  // message has no quotes and differs in wording from the one of StrToFloat below.
  try {
    StrToFloatTolerant("1.234,5");
    ADD_FAILURE() << "a number with both separators was read";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "1.234,5 is not a valid floating point Value.");
  }
  try {
    StrToFloat("x1");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid floating point value");
  }
}

TEST(NumberText, NumbersSurviveTheTextRoundTrip) {
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced with the
  // same standard library; the distributions may differ between libraries.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-20, 20);
  for (int i = 0; i < 2000; ++i) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    // The shortest form must give back the identical double, hence EXPECT_EQ on floating-point
    // values.
    EXPECT_EQ(StrToFloat(FloatToShortestStr(v)), v) << FloatToShortestStr(v);
    // Fifteen digits lose the last bits. The relative error is at most about 5e-15, reached just
    // above a power of ten, so 1e-14 leaves room for it.
    const double back = StrToFloat(FloatToStr(v));
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << FloatToStr(v);
    // Writing again what was read gives the same stored text.
    EXPECT_EQ(FloatToStr(back), FloatToStr(v));
  }
}

// Hexadecimal text is read as a bit pattern: "$FFFFFFFF" fills 32 bits and gives -1, while
// "$100000000" needs a 33rd and is refused. Decimal text must lie in the signed range. A leading
// blank is accepted, a trailing one is not.
TEST(NumberText, StrToIntAcceptsHexadecimalAndChecksTheRange) {
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"12", true, 12},           {" 12", true, 12},         {"+5", true, 5},       {"-7", true, -7},
      {"$FF", true, 255},         {"$ff", true, 255},        {"-$10", true, -16},   {"0x1F", true, 31},
      {"$FFFFFFFF", true, -1},    {"$7FFFFFFF", true, 2147483647},
      {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},   {"-2147483649", false, 0}, {"$100000000", false, 0},
      {"12 ", false, 0},          {"12a", false, 0},         {"", false, 0},        {"$", false, 0},
      {"-", false, 0},            {"1.5", false, 0},         {"$G", false, 0},
  };
  for (const auto& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // The same rules at 64 bits: sixteen F digits are -1, and one past the largest signed value
  // raises.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", -1), -1);
  try {
    StrToInt("12a");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
  }
}

// Units are decimal: 1500000 bytes are "1.5mb". A small size other than zero shows as "0.1mb",
// although 150 bytes would round to 0.0, so that it can be told from an empty one.
TEST(NumberText, MegabytesForPeople) {
  // Both separators are set by hand, so the expected texts do not hang on the defaults.
  TFormatSettings fs;
  fs.ThousandSeparator = ',';
  fs.DecimalSeparator = '.';
  const std::pair<std::uint64_t, const char*> sizes[] = {
      {0, "0.0mb"},          {150, "0.1mb"},         {99999, "0.1mb"},
      {1500000, "1.5mb"},    {2000000000000ull, "2,000.0gb"}, {1ull << 63, "0.1mb"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(FormatMegabytes(bytes, fs), text) << bytes;
  fs.ThousandSeparator = '.';
  fs.DecimalSeparator = ',';
  EXPECT_EQ(FormatMegabytes(2000000000000ull, fs), "2.000,0gb");
}

}  // namespace
}  // namespace rv
