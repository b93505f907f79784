// The texts that stored data depends on, as one table, so the same cases can
// be checked under the C locale and under a German one.
#pragma once

#include "platform/text/DateText.h"
#include "platform/text/FormatText.h"
#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rv::testing_support {

// One row: what labels a failure, make produces the text when called, and expected is the literal
// it must equal. std::function lets rows with and without a captured date share one type.
struct StoredTextCase {
  const char* what;
  std::function<std::string()> make;
  const char* expected;
};

// Must be inline, as a header that several test sources may include defines it. It does not touch
// the locale; the caller sets that up first.
inline void ExpectStoredTexts() {
  // Single-digit month, day, minute and second show whether leading zeros are written, and month
  // and day differ so that a swap is noticed. As a number the date is day 39877, and the time is
  // 50829.123 of 86400 seconds, or .5883000347.
  const TDateTime when = EncodeDateTime(2009, 3, 5, 14, 7, 9, 123);
  const StoredTextCase cases[] = {
      {"FloatToStr 0.1+0.2", [] { return FloatToStr(0.1 + 0.2); }, "0.3"},
      {"FloatToStr 1.15 shortest", [] { return FloatToStr(1.1500000000000001); }, "1.15"},
      {"FloatToStr 1234.5", [] { return FloatToStr(1234.5); }, "1234.5"},
      {"FloatToStr -0.25", [] { return FloatToStr(-0.25); }, "-0.25"},
      {"FloatToStr 1E20", [] { return FloatToStr(1e20); }, "1E20"},
      {"FloatToShortestStr", [] { return FloatToShortestStr(0.1 + 0.2); }, "0.30000000000000004"},
      {"Format %.2f", [] { return Format("%.2f", {3.5}); }, "3.50"},
      {"Format %.3f", [] { return Format("%.3f", {0.0625}); }, "0.063"},
      {"FormatFloat 0.###", [] { return FormatFloat("0.###", 1234.5678); }, "1234.568"},
      {"FormatFloat #,##0.00", [] { return FormatFloat("#,##0.00", 1234567.891); }, "1,234,567.89"},
      {"FloatToStrF ffNumber", [] { return FloatToStrF(12345.67, TFloatFormat::ffNumber, 6, 1); }, "12,345.7"},
      {"StrToFloat back", [] { return FloatToStr(StrToFloat("1234.5")); }, "1234.5"},
      {"date-time value", [when] { return FloatToStr(when); }, "39877.5883000347"},
      {"folder registry date", [when] { return FormatDateTime("MM/DD/YYYY hh:nn:ss", when); }, "03/05/2009 14:07:09"},
      {"file stamp", [when] { return FormatDateTime("yyyy_mm_dd_hh_nn_ss", when); }, "2009_03_05_14_07_09"},
      {"log line time", [when] { return FormatDateTime("yyyymmdd hh:nn:ss:zzz", when); }, "20090305 14:07:09:123"},
      {"month name", [when] { return FormatDateTime("dd-MMM-yyyy", when); }, "05-Mar-2009"},
      {"StrToDate back", [] { return FloatToStr(StrToDate("03/05/2009")); }, "39877"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run lists each text that changed.
  for (const auto& c : cases) EXPECT_EQ(c.make(), c.expected) << c.what;
}

}  // namespace rv::testing_support
