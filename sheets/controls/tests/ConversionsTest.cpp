#include "sheets/controls/RVConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

// Every factor from the unit definitions in exact fractions (1 in = 2.54
// cm, 1 ft = 12 in, 1 yd = 36 in, 1 lb = 0.45359237 kg, cubes as cubes),
// computed by Python and rounded once to a double.
const char* kFactorScript = R"PY(
from fractions import Fraction as F
inch = {"IN": F(1), "FT": F(12), "YDS": F(36), "CM": F(100, 254), "M": F(10000, 254), "MM": F(10, 254)}
cube = {"C" + ("YD" if k == "YDS" else "BM" if k == "M" else "MM" if k == "MM" else k): v ** 3 for k, v in inch.items()}
kg = {"KG": F(1), "LBS": F(45359237, 100000000)}
for table in (inch, cube, kg):
    for t, tv in table.items():
        for s, sv in table.items():
            if s in ("MM", "CMM"):
                continue
            print(t, s, repr(float(sv / tv)))
)PY";

TEST(ConversionsTest, FactorsMatchTheUnitDefinitions) {
  const test::TCommandResult r =
      test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(kFactorScript) + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::istringstream lines(r.output);
  std::string target, source;
  double expected = 0;
  int pairs = 0;
  while (lines >> target >> source >> expected) {
    const double got = ConvertUnits(target, source);
    // The listed factors are the nearest doubles, or one unit in the last
    // place from them where the table was computed in binary.
    EXPECT_NEAR(got, expected, std::abs(expected) * 4e-16) << target << " per " << source;
    ++pairs;
  }
  EXPECT_EQ(pairs, 6 * 5 + 6 * 5 + 2 * 2) << r.output;
}

TEST(ConversionsTest, CodesKindsAndEmptyUnits) {
  struct Case {
    const char* target;
    const char* source;
    double factor;
  };
  const Case cases[] = {
      {"CM", "IN", 2.54},
      {"IN", "CM", 0.3937007874015748},
      {"cm", " in ", 2.54},  // any case, padded
      {"CM", "FT", 30.48},
      {"MM", "FT", 304.8},
      {"CFT", "IN", 0.0005787037037037037},  // a length source stands for its cube
      {"CBM", "CFT", 0.028316846592},
      {"IN", "MM", 0},  // MM and CMM are targets only
      {"CIN", "CMM", 0},
      {"LBS", "KG", 2.2046226218487757},
      {"KG", "IN", 0},  // mixed kinds
      {"IN", "KG", 0},
      {"CFT", "LBS", 0},
      {"XX", "IN", 0},
      {"KG", "", 1},  // one empty unit takes the other
      {"", "cft", 1},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ConvertUnits(c.target, c.source), c.factor) << c.target << "/" << c.source;
  for (const char* blank : {"", "  "}) {
    try {
      ConvertUnits(blank, "");
      FAIL() << "two empty units must raise";
    } catch (const EConversionError& e) {
      EXPECT_STREQ(e.what(), "Both Conversion Arguments are nil");
    }
  }
}

}  // namespace
}  // namespace rv
