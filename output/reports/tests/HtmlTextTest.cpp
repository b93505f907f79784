#include "output/reports/HtmlText.h"

#include <gtest/gtest.h>

#include "core/base/NorvError.h"

namespace rv {
namespace {

TEST(RemoveTags, StripsClosedTagsAndKeepsTheRest) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a<b>c", "ac"},
      {"a>b", "a>b"},          // a closing character outside a tag stays
      {"a<b", "a<b"},          // an unclosed tag is kept as it stands
      {"<<a>b>", "b>"},        // an opening character inside a tag does nothing
      {"", ""},
      {"<b>bold</b> and <i>it</i>", "bold and it"},
      {"x<p align=\"right\">y</p><z", "xy<z"},
      {"12\" Doll", "12\" Doll"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveTags(c.text, '<', '>'), c.expected) << c.text;
  EXPECT_EQ(RemoveTags("a[b]c[d", '[', ']'), "ac[d");
}

TEST(RemoveTags, EqualCharactersRaiseWithBothNamed) {
  try {
    RemoveTags("abc", '|', '|');
    FAIL() << "no error";
  } catch (const ENorvError& e) {
    EXPECT_STREQ(e.what(), "RemoveTags: StartChar (|) cannot be the same as EndChar (|)");
  }
}

}  // namespace
}  // namespace rv
