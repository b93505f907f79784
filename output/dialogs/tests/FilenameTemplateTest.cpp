#include "output/dialogs/FilenameTemplate.h"

#include <gtest/gtest.h>

#include "platform/text/DateTime.h"

namespace rv {
namespace {

TEST(FilenameTemplate, ExpandsEachBracedFormat) {
  const TDateTime when = EncodeDate(2008, 1, 30) + EncodeTime(14, 5, 9, 0);
  const TFormatSettings fs;
  struct TCase {
    const char* nameTemplate;
    const char* expected;
  } const cases[] = {
      {"Acme - {yyyymmdd}", "Acme - 20080130"},
      {"Acme - { yyyy-mm-dd }", "Acme - 2008-01-30"},   // blanks inside the braces are dropped
      {"A{yy}B{mmm}C", "A08BJanC"},
      {"Acme {yyyy", "Acme {yyyy"},                     // no closing brace: left as it stands
      {"{d} {yyyy", "30 {yyyy"},
      {"no braces}", "no braces}"},
      {"Acme {mm/dd/yy}", "Acme 01-30-08"},             // separators never reach the file name
      {"Acme {yyyy\\mm}", "Acme 2008-01"},
      {"{hh-nn am/pm}", "02-05 pm"},
      {"{}", "01-30-2008 14:05:09"},                    // empty: short date and long time
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ExpandFilenameTemplate(c.nameTemplate, when, fs), c.expected) << c.nameTemplate;
}

}  // namespace
}  // namespace rv
