#include "core/base/CheckDigits.h"

#include <gtest/gtest.h>

#include <string>

namespace rv {
namespace {

using TRule = std::string (*)(std::string_view);

struct TCase {
  const char* rule;
  TRule set;
  const char* code;
  const char* expected;
};

// Published codes and their check digits, then the length rules.
const TCase kCases[] = {
    {"UPC-A", SetUPCACheckDigit, "03600029145", "036000291452"},
    {"UPC-A", SetUPCACheckDigit, "036000291452", "036000291452"},     // a correct digit stays
    {"UPC-A", SetUPCACheckDigit, "036000291459", "036000291452"},     // a wrong one is replaced
    {"UPC-A", SetUPCACheckDigit, "01234567890", "012345678905"},
    {"UPC-A", SetUPCACheckDigit, "0360002914", "0360002914"},         // 10 digits: unchanged
    {"UPC-A", SetUPCACheckDigit, "0360002914529", "036000291452"},    // 13 digits: cut to 12
    {"EAN-13", SetEAN13CheckDigit, "400638133393", "4006381333931"},
    {"EAN-13", SetEAN13CheckDigit, "9780306406157", "9780306406157"},  // ISBN-13 of 0-306-40615-2
    {"EAN-13", SetEAN13CheckDigit, "9501101530008", "9501101530003"},
    {"EAN-13", SetEAN13CheckDigit, "40063813339", "40063813339"},
    {"EAN-13", SetEAN13CheckDigit, "40063813339319", "4006381333931"},
    {"GTIN-14", SetGTIN14CheckDigit, "0003600029145", "00036000291452"},  // the UPC-A above
    {"GTIN-14", SetGTIN14CheckDigit, "10614141000010", "10614141000019"},
    {"GTIN-14", SetGTIN14CheckDigit, "1003600029145", "10036000291459"},
    {"GTIN-14", SetGTIN14CheckDigit, "100360002914", "100360002914"},
    {"ISBN-10", SetISBN10CheckDigit, "030640615", "0306406152"},
    {"ISBN-10", SetISBN10CheckDigit, "0306406159", "0306406152"},
    {"ISBN-10", SetISBN10CheckDigit, "080442957", "080442957X"},          // check value 10
    {"ISBN-10", SetISBN10CheckDigit, "000000000", "0000000000"},          // check value 11
    {"ISBN-10", SetISBN10CheckDigit, "03064061", "03064061"},             // other lengths unchanged
    {"ISBN-10", SetISBN10CheckDigit, "03064061520", "03064061520"},
    {"UPC-A", SetUPCACheckDigit, "", ""},
    {"EAN-13", SetEAN13CheckDigit, "400638133393-", "4006381333931"},     // a non-digit in the check place
    {"EAN-13", SetEAN13CheckDigit, "4006381333 3", "4006381333 30"},      // a blank counts as 0 and stays
};

TEST(CheckDigits, PublishedCodesAndLengthRules) {
  for (const auto& c : kCases) EXPECT_EQ(c.set(c.code), c.expected) << c.rule << " " << c.code;
}

// The result of every rule is a fixed point: a code with its check digit
// comes back as it is.
TEST(CheckDigits, ResultsAreStable) {
  for (const auto& c : kCases) {
    const std::string once = c.set(c.code);
    EXPECT_EQ(c.set(once), once) << c.rule << " " << c.code;
  }
}

}  // namespace
}  // namespace rv
