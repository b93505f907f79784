/*
 * Checks the step that turns an XML template into a script, comparing the whole program text. Text
 * outside the double braces becomes an XMLWrite call with its quotes doubled, and code inside them
 * is copied as statements. Nothing is run here, so the expected strings fix the exact line breaks
 * as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/export/XMLTemplate.h"

namespace rv::xmloutput {
namespace {

// Text after the last code block is written even when it is empty, hence the closing XMLWrite("");
// only an empty template gives an empty program. In text a CR LF pair becomes _CR, while a single
// LF or CR becomes Chr(10) or Chr(13).
TEST(ConvertXMLTemplate, GoldenPrograms) {
  struct Case {
    const char* name;
    std::string xmlTemplate;
    std::string program;
  } cases[] = {
      {"example", "<A>{{xOut(1)}}</A>", "XMLWrite(\"<A>\")\r\nxOut(1)\r\nXMLWrite(\"</A>\")"},
      {"starts with code", "{{x = 1}}<B/>", "x = 1\r\nXMLWrite(\"<B/>\")"},
      {"ends with code", "<B/>{{x = 1}}", "XMLWrite(\"<B/>\")\r\nx = 1\r\nXMLWrite(\"\")"},
      {"quotes", "<A t=\"1\">{{xOut(\"q\"\"\")}}</A>",
       "XMLWrite(\"<A t=\"\"1\"\">\")\r\nxOut(\"q\"\"\")\r\nXMLWrite(\"</A>\")"},
      {"backslashes in code", "<A>{{xOut(1)\\n\\t\\x}}</A>",
       "XMLWrite(\"<A>\")\r\nxOut(1)\r\nXMLWrite(_CR)\r\n\r\nXMLWrite(_TAB)\r\n\\x\r\nXMLWrite(\"</A>\")"},
      {"backslashes in text and code strings", "a\\nb{{xOut(\"\\n\")}}",
       "XMLWrite(\"a\\nb\")\r\nxOut(\"\\n\")\r\nXMLWrite(\"\")"},
      {"line breaks before code are trimmed", "<A>\r\n\t{{x}}\r\n<B/>\n<C/>\r<D/>",
       "XMLWrite(\"<A>\")\r\nx\r\nXMLWrite(\"\" & _CR & \"<B/>\" & Chr(10) & \"<C/>\" & Chr(13) & \"<D/>\")"},
      {"braces", "a}}b{c}{{y}}", "XMLWrite(\"a}}b{c}\")\r\ny\r\nXMLWrite(\"\")"},
      {"brace pair inside code", "{{s = \"{{\"}}", "s = \"{{\"\r\nXMLWrite(\"\")"},
      {"trimmed", "  \r\n<A/>\r\n  ", "XMLWrite(\"<A/>\")"},
      {"empty", "", ""},
      {"product markers", "<P>{{START_PRODUCT}}<I/>{{end_product}}</P>",
       "XMLWrite(\"<P>\")\r\ngotoProduct(0)\r\nWHILE currentProduct < NUM_PRODUCTS\r\nXMLWrite(\"<I/>\")\r\n"
       "nextProduct\r\nEND WHILE\r\nXMLWrite(\"</P>\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConvertXMLTemplate(c.xmlTemplate), c.program) << c.name;
}

// Trimming stops at the first character that is no control character, so the blank in the first
// case stays.
TEST(ConvertXMLTemplate, TrimRightControlChars) {
  EXPECT_EQ(TrimRightControlChars("ab \r\n\t"), "ab ");
  EXPECT_EQ(TrimRightControlChars("\r\n"), "");
  EXPECT_EQ(TrimRightControlChars("a\r\nb"), "a\r\nb");
  EXPECT_EQ(TrimRightControlChars(""), "");
}

}  // namespace
}  // namespace rv::xmloutput
