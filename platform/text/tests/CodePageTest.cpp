/*
 * Pins the conversion between Windows-1252 bytes and UTF-8, and the text helpers that ignore ASCII
 * letter case. The conversion tests go from known pairs to a round trip of all 256 byte values,
 * then to characters without a 1252 form and to malformed UTF-8. The case tests check that
 * equality, ordering and hashing agree on what counts as the same text.
 */
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

struct CodePageCase {
  std::string win1252;
  std::string utf8;
};

TEST(CodePage, ConvertsBothWays) {
  const CodePageCase cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"\xE4\xF6\xFC\xDF", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},  // äöüß
      {"\x80", "\xE2\x82\xAC"},                                   // euro sign
      {"\x99", "\xE2\x84\xA2"},                                   // trade mark
      {"\x9F", "\xC5\xB8"},                                       // Y diaeresis
      {"\xB6", "\xC2\xB6"},                                       // pilcrow, the item mark
      {"\xAC", "\xC2\xAC"},                                       // not sign, the null mark
      {"\x1F\x1E", "\x1F\x1E"},
      {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    // The bytes 81, 8D, 8F, 90 and 9D have no character in 1252 and are expected as the code
    // points of the same number: 81 becomes U+0081, which is C2 81 in UTF-8.
    EXPECT_EQ(Win1252ToUtf8(c.win1252), c.utf8);
    EXPECT_EQ(Utf8ToWin1252(c.utf8), c.win1252);
    EXPECT_TRUE(IsValidUtf8(c.utf8));
  }
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Win1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToWin1252(utf8), all);
}

TEST(CodePage, CharactersWithoutA1252FormBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToWin1252("x\xE4\xB8\xAD" "y"), "x?y");          // CJK
  EXPECT_EQ(Utf8ToWin1252("\xF0\x9F\x98\x80"), "?");             // emoji, one mark
  EXPECT_EQ(Utf8ToWin1252("\xC2\x80"), "?");                      // U+0080 is not the euro
  EXPECT_EQ(Utf8ToWin1252("\xC4\x80"), "?");                      // A macron
}

TEST(CodePage, MalformedUtf8IsDetectedAndNeverCrashes) {
  const std::string bad[] = {
      "\xE4",              // 1252 a-umlaut alone
      "abc\xC3",           // cut off at the end
      "\xC0\xAF",          // overlong slash
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\x80",              // lone continuation byte
      "\xFF",
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(IsValidUtf8(b)) << Win1252ToUtf8(b);
    // Limits which characters may come out, not how many: bad bytes may turn into question marks,
    // and the letters of "abc\xC3" may stay.
    EXPECT_EQ(Utf8ToWin1252(b).find_first_not_of("?abc"), std::string::npos);
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));
}

TEST(CodePage, OutsideTextFallsBackTo1252WhenNotUtf8) {
  // The first text is valid UTF-8 and is converted. In the second, FC cannot start a UTF-8
  // sequence, so the bytes count as 1252 and stay as they are.
  EXPECT_EQ(Utf8OrWin1252ToWin1252("M\xC3\xBC" "ller"), "M\xFCller");
  EXPECT_EQ(Utf8OrWin1252ToWin1252("M\xFCller"), "M\xFCller");
}

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abc-xyz \xE4"), "ABC-XYZ \xE4");
  EXPECT_EQ(LowerCase("ABC \xC4"), "abc \xC4");
  EXPECT_TRUE(SameText("Common_Defaults.INI", "common_defaults.ini"));
  EXPECT_FALSE(SameText("\xE4", "\xC4"));
  EXPECT_FALSE(SameText("abc", "abcd"));
}

// The byte E4 has to sort after "z". Compared as signed char it would be -28 and come first.
TEST(AsciiCase, CompareTextOrdersInUpperCaseAndUnsigned) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ab", "abc", -1}, {"b", "A", 1},
      {"Z", "_", -1},  // upper-case comparison: '_' after 'Z'
      {"z", "\xE4", -1}, {"", "", 0},
  };
  for (const auto& c : cases) {
    const int r = CompareText(c.a, c.b);
    // The test relies on the sign alone, so the result is cut down to -1, 0 or 1: r = 5 gives 1 -
    // 0 = 1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(TextLess{}(c.a, c.b), c.sign < 0);
  }
  EXPECT_EQ(TextHash{}("Options"), TextHash{}("OPTIONS"));
}

}  // namespace
}  // namespace rv
