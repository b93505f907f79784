// The calculator's arithmetic: key sequences on the desk calculator, the
// four margin sums with their target clamps, the rounding of the decimals
// and the history lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/ProfitCalculator.h"

namespace rv {
namespace {

using F = TMarginField;

// Presses the keys of text; "~" is +/- and "E" is CE (keys the window maps
// from F9 and Delete).  Answers the beeps.
int Keys(TProfitCalculator& calc, const std::string& text) {
  int beeps = 0;
  for (const char c : text) {
    std::optional<TCalcKey> key = c == '~' ? TCalcKey::PlusMinus : c == 'E' ? TCalcKey::ClearEntry : CalcKeyOfChar(c);
    EXPECT_TRUE(key.has_value()) << c;
    if (key && !calc.Press(*key)) ++beeps;
  }
  return beeps;
}

TEST(ProfitCalculatorTest, KeySequencesOnTheDeskCalculator) {
  struct TCase {
    std::string Keys;
    const char* Display;
    int Beeps;
  } cases[] = {
      {"7+=", "14.", 0},        // the accumulator stands in for the missing operand
      {"7+==", "21.", 0},       // "=" again repeats the addition of 7
      {"2*3=", "6.", 0},
      {"10-4=", "6.", 0},
      {"1/3=", "0.333", 0},     // rounded to the decimals
      {"5/0=", "5.", 1},        // division by zero beeps and keeps the accumulator
      {"0/5=", "0.", 1},        // so does dividing zero
      {std::string(30, '1'), "111111111111111111111111111111.", 0},
      {std::string(31, '1'), "111111111111111111111111111111.", 1},  // a 31st digit
      {"4@", "2.", 0},
      {"4~@", "-4.", 1},        // no square root of a negative entry
      {"4~+@", "-4.", 1},       // nor of a negative accumulator
      {"9r", "0.11111111", 0},
      {"0r", "0.", 0},
      {"50%", "25.", 0},
      {"200+10%", "20.", 0},
      {"12..5.3", "12.53", 0},  // a second "." is dropped
      {"007", "7.", 0},
      {"\b", "0.", 1},          // nothing to delete
      {"12\b", "1.", 0},
      {"12E", "0.", 0},
      {"7+=5+", "5.", 0},       // a number after "=" starts a new sum
      {"~+", "-.", 1},          // an entry that is no number beeps
      {"8+2c", "0.", 0},
      {"3~", "-3.", 0},
      {"3~~", "3.", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Keys);
    TProfitCalculator calc;
    EXPECT_EQ(Keys(calc, c.Keys), c.Beeps);
    EXPECT_EQ(calc.Display(), c.Display);
  }
}

TEST(ProfitCalculatorTest, MarginSumsAndTheirTargetClamps) {
  struct TCase {
    const char* Name;
    int Decimals;
    F A;
    const char* TextA;
    F B;
    const char* TextB;
    F Result;
    std::string Expected;
    std::string ExpectedB;  // the second input as rewritten
  } cases[] = {
      {"GM from costs", 3, F::FactoryCost1, "80", F::FOBCost1, "100", F::GrossMargin1, "20.000", "100.000"},
      {"FOB 0", 3, F::FactoryCost1, "80", F::FOBCost1, "0", F::GrossMargin1, "0.000", "0.000"},
      {"negative margin", 2, F::FactoryCost1, "31", F::FOBCost1, "30", F::GrossMargin1, "-3.33", "30.00"},
      {"FOB for a target", 3, F::FactoryCost2, "80", F::GrossMargin2, "20", F::FOBCost2, "100.000", "20.000"},
      {"target 0", 3, F::FactoryCost2, "80", F::GrossMargin2, "0", F::FOBCost2, "80.001", "0.001"},
      {"target 150", 3, F::FactoryCost2, "80", F::GrossMargin2, "150", F::FOBCost2, "", "100.000"},
      {"target 100", 3, F::FactoryCost2, "80", F::GrossMargin2, "100", F::FOBCost2, "", "100.000"},
      {"factory 0", 3, F::FactoryCost2, "", F::GrossMargin2, "20", F::FOBCost2, "0.000", "20.000"},
      {"GM from retail", 3, F::ELC1, "7", F::Retail1, "10", F::GM1, "30.000", "10.000"},
      {"ELC for a target", 3, F::Retail2, "10", F::GM2, "40", F::ELC2, "6.000", "40.000"},
      {"retail 0", 3, F::Retail2, "0", F::GM2, "40", F::ELC2, "0.000", "40.000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProfitCalculator calc;
    calc.SetDecimals(c.Decimals);
    calc.SetField(c.A, c.TextA);
    calc.SetField(c.B, c.TextB);
    ASSERT_TRUE(calc.LeaveField(c.B, false));
    // A target of 100 or more computes with 99.999999.
    const std::string expected = c.Expected.empty() ? calc.Format(80 / (100 - 99.999999) * 100) : c.Expected;
    EXPECT_EQ(calc.Field(c.Result), expected);
    EXPECT_EQ(calc.Field(c.B), c.ExpectedB);
  }
}

TEST(ProfitCalculatorTest, RoundingIsHalfAwayFromZeroOnTheDecimalDigits) {
  struct TCase {
    double Value;
    int Decimals;
    double Rounded;
  } cases[] = {
      {-3.3333333, 2, -3.33}, {3.3333333, 2, 3.33}, {1.005, 2, 1.01}, {-1.005, 2, -1.01}, {2.5, 0, 3},
      {-2.5, 0, -3},          {9.9999, 3, 10},      {0.0005, 3, 0.001}, {-0.0004, 3, 0},  {12.345, 8, 12.345},
      {1e-7, 3, 0},           {123456789.125, 2, 123456789.13},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_DOUBLE_EQ(TProfitCalculator::RoundTo(c.Value, c.Decimals), c.Rounded);
  }
}

TEST(ProfitCalculatorTest, UnreadableInputsChangeNothing) {
  TProfitCalculator calc;
  calc.SetField(F::FactoryCost1, "8x");
  EXPECT_FALSE(calc.LeaveField(F::FactoryCost1, true));
  EXPECT_EQ(calc.Field(F::FactoryCost1), "8x");
  EXPECT_EQ(calc.Field(F::GrossMargin1), "0.000");
  EXPECT_TRUE(calc.History().empty());
  // The input keys: digits, Backspace, "-" and one ".".
  EXPECT_TRUE(MarginKeyAccepted("1.5", '7'));
  EXPECT_TRUE(MarginKeyAccepted("1", '.'));
  EXPECT_FALSE(MarginKeyAccepted("1.5", '.'));
  EXPECT_FALSE(MarginKeyAccepted("1", 'a'));
}

TEST(ProfitCalculatorTest, DecimalsRoundEveryFieldAgain) {
  TProfitCalculator calc;
  calc.SetField(F::Retail1, "12.345");
  calc.SetDecimals(1);
  EXPECT_EQ(calc.Field(F::Retail1), "12.3");
  EXPECT_EQ(calc.Field(F::GM2), "0.0");
  calc.SetDecimals(9);  // outside 0..8: ignored
  EXPECT_EQ(calc.Decimals(), 1);
  Keys(calc, "1.26+");
  calc.SetDecimals(1);
  EXPECT_EQ(calc.Accumulator(), "1.3");
}

TEST(ProfitCalculatorTest, HistoryLines) {
  TProfitCalculator calc;
  calc.SetField(F::FactoryCost1, "80");
  calc.SetField(F::FOBCost1, "100");
  calc.LeaveField(F::FOBCost1, false);
  EXPECT_TRUE(calc.History().empty()) << "only Enter writes a margin sum";
  calc.LeaveField(F::FOBCost1, true);
  calc.SetField(F::Retail2, "10");
  calc.SetField(F::GM2, "40");
  calc.LeaveField(F::GM2, true);
  Keys(calc, "7+=");
  const std::vector<std::string> expected{
      "FAC   80.000", "FOB   100.000", "GM% = 20.000", "-----------------", "RET   10.000", "GM%   40.000",
      "ELC = 6.000",  "-----------------", "   7",    "+  7",         "=  14"};
  EXPECT_EQ(calc.History(), expected);
  calc.HistoryVisible = false;
  Keys(calc, "=");
  EXPECT_EQ(calc.History().size(), expected.size()) << "a hidden history records nothing";
}

}  // namespace
}  // namespace rv
