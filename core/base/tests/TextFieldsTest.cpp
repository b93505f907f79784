/*
 * Fixes the edge cases of the delimited-text, search, wrapping and command-line helpers, mostly
 * through tables of input and expected output. Fields and character positions count from 1, while
 * list indexes count from 0. Several helpers return zero or a negative number when the search
 * fails, and the tests pin those values because callers can tell the cases apart by them.
 */
#include "core/base/CommandLine.h"
#include "core/base/ListError.h"
#include "core/base/TextFields.h"
#include "platform/win/TraceSink.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

using Strings = std::vector<std::string>;

TEST(DelimitedFields, GetField) {
  // A trailing separator opens one more, empty field: "a;b;c;" has an empty field 4, and only
  // field 5 gives the default. Empty text has no field at all, and field 0 gives the default too.
  const struct {
    const char* text;
    int n;
    const char* expected;
  } cases[] = {
      {"a;b;c", 3, "c"}, {"a;b;c;", 4, ""}, {"a;b;c;", 5, "?"}, {"", 1, "?"}, {"a;b;c;", 1, "a"},
      {"a;b;c;", 2, "b"}, {"abc", 1, "abc"}, {"abc", 2, "?"},    {"a;", 2, ""}, {"a;b", 0, "?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Norv_GetDelimitedField(c.text, ';', c.n, "?"), c.expected) << c.text << " " << c.n;
}

TEST(DelimitedFields, SetAndPackFields) {
  // Missing fields are filled in as empty ones and the result ends with a separator: setting field
  // 3 of "a;" adds an empty field 2 and gives "a;;x;".
  const struct {
    const char* value;
    const char* text;
    int n;
    const char* set;
    const char* pack;
  } cases[] = {
      {"x", "a;b;c;", 2, "a;x;c;", "a;x;c;"},
      {"x", "a;", 3, "a;;x;", "a;;x;"},
      {"x", "a;b", 4, "a;b;;x;", "a;b;;x;"},
      {"x", "", 2, ";x;", ";x;"},
      {"x", "a;b;c", 3, "a;b;x;", "a;b;x;"},  // the unterminated last field is replaced
      {"x", "a", 1, "x;", "x;"},
      {"x", "  a;b  ", 1, "x;b  ;", "x;b;"},  // packing trims, setting keeps the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Norv_SetDelimitedField(c.value, c.text, ';', c.n), c.set) << c.text << " " << c.n;
    EXPECT_EQ(Norv_PackIntoStr(c.value, c.text, ';', c.n), c.pack) << c.text << " " << c.n;
  }
}

TEST(DelimitedFields, PackBelowFieldOneTracesAndRaises) {
  std::vector<std::string> lines;
  TTraceCapture capture([&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_THROW(Norv_PackIntoStr("x", "a;b", ';', 0), EListError);
  ASSERT_EQ(lines.size(), 1u);
  // The index in the message is the field number less one, so field 0 is reported as -1. The
  // arguments follow in call order.
  EXPECT_EQ(lines[0], "EXCEPTION Norv_PackIntoStr List index out of bounds (-1) | x | a;b | ; | 0");
}

TEST(DelimitedFields, StringsAndCounts) {
  Strings list = {"old"};
  // The old content is dropped. Unlike reading a field by number, splitting adds no empty item for
  // the trailing separator, so "a;;b;" gives three.
  EXPECT_EQ(Norv_StrToStrings("a;;b;", ";", list), 3);
  EXPECT_EQ(list, (Strings{"a", "", "b"}));
  EXPECT_EQ(Norv_StrToStrings("  a,b  ", ",", list), 2);
  EXPECT_EQ(list, (Strings{"a", "b"}));
  EXPECT_EQ(Norv_StrToStrings("", ",", list), 0);
  EXPECT_TRUE(list.empty());
  // With an empty separator the whole trimmed text becomes a single item.
  EXPECT_EQ(Norv_StrToStrings(" a b ", "", list), 1);
  EXPECT_EQ(list, (Strings{"a b"}));
  EXPECT_EQ(Norv_StrToStrings("a<>b<>c", "<>", list), 3);

  EXPECT_EQ(Norv_CountItemsInStr("a;b;c;", ';'), 3);
  // This counts separators, not pieces: "a;b" has one and gives 1. Text without a separator still
  // counts as 1, and blank text as 0.
  EXPECT_EQ(Norv_CountItemsInStr("a;b", ';'), 1);
  EXPECT_EQ(Norv_CountItemsInStr("abc", ';'), 1);
  EXPECT_EQ(Norv_CountItemsInStr("  ", ';'), 0);
}

TEST(TextHelpers, WildcardsSplitsAndCharacterClasses) {
  auto w = Norv_FindWildcard("ab{{x}}cd", "{{", "}}");
  EXPECT_EQ(w.StartPos, 3);
  // The length covers both markers: "{{x}}" is 5 characters, though only "x" is returned as text.
  EXPECT_EQ(w.MatchLength, 5);
  EXPECT_EQ(w.Text, "x");
  w = Norv_FindWildcard("ab{{x", "{{", "}}");
  EXPECT_EQ(w.StartPos, -1);
  EXPECT_EQ(w.MatchLength, -1);
  EXPECT_EQ(w.Text, "");
  w = Norv_FindWildcard("}}{%%}", "{%", "%}");  // the closing marker must follow the opening one
  EXPECT_EQ(w.StartPos, 3);
  EXPECT_EQ(w.Text, "");

  std::string left, right;
  EXPECT_EQ(Norv_SplitAt("key=value=2", "=", left, right, saSplitAround), 4);
  EXPECT_EQ(left, "key");
  EXPECT_EQ(right, "value=2");
  EXPECT_EQ(Norv_SplitAt("key=value", "=", left, right, saKeepSeparator), 4);
  EXPECT_EQ(right, "=value");
  EXPECT_EQ(Norv_SplitAt("plain", "=", left, right, saSplitAround), 0);
  EXPECT_EQ(left, "plain");
  EXPECT_EQ(right, "");

  // The literal is split so that the 9 is not read as part of the hex escape. The single byte 0xE4
  // becomes one underscore.
  EXPECT_EQ(Norv_ReplaceNonAlphaNum("a-b c\xE4" "9", '_'), "a_b_c_9");
  EXPECT_EQ(Norv_DigitsOnly("(555) 123-4567"), "5551234567");
  // A digit does not count as the start of a word, so the letter after it is still raised and
  // "1st" becomes "1St".
  EXPECT_EQ(Norv_ProperCase("the 1st QUICK-brown fox"), "The 1St Quick-Brown Fox");
  EXPECT_EQ(Norv_BoolToStr(true), "True");
  EXPECT_TRUE(Norv_StrToBool("tRUE"));
  EXPECT_FALSE(Norv_StrToBool("yes"));
  EXPECT_TRUE(Norv_TextInArray("PDF", {"xls", "pdf"}));
  EXPECT_TRUE(Norv_FileExtInArray("/a.b/Report.PDF", {".xls", ".pdf"}));
  // The dot belongs to the folder here, so the file has no extension.
  EXPECT_FALSE(Norv_FileExtInArray("/a.pdf/Report", {".pdf"}));
}

TEST(TextHelpers, NthCharacterPositions) {
  EXPECT_EQ(Norv_PosOfNthChar(';', "a;b;c;", 2, 1, true), 4);
  EXPECT_EQ(Norv_PosOfNthChar(';', "a;b;c;", 1, 3, true), 4);
  // Too few matches give the number found, negated: five were wanted and three exist, hence -3. A
  // start past the end gives 0.
  EXPECT_EQ(Norv_PosOfNthChar(';', "a;b;c;", 5, 1, true), -3);
  EXPECT_EQ(Norv_PosOfNthChar(';', "a;b", 1, 9, true), 0);
  EXPECT_EQ(Norv_PosOfNthChar('x', "aXbx", 1, 1, false), 2);
  EXPECT_EQ(Norv_PosOfNthChar('x', "aXbx", 1, 1, true), 4);
  // A start of -1 means the end of the text. The separators are at 6, 4 and 2, so the second one
  // met going back is at 4.
  EXPECT_EQ(Norv_BackPosOfNthChar(';', "a;b;c;", 2, -1, true), 4);
  EXPECT_EQ(Norv_BackPosOfNthChar(';', "a;b;c;", 1, 5, true), 4);
  EXPECT_EQ(Norv_BackPosOfNthChar('X', "axbx", 3, -1, false), -2);
}

TEST(TextHelpers, WrappedLines) {
  // A line breaks at the last space that fits: 12 characters reach "The quick br", which is cut
  // back to "The quick". A word longer than the limit is cut hard, as "abcdef" at 4.
  const struct {
    const char* text;
    int start, max;
    const char* line;
  } cases[] = {
      {"The quick brown fox", 1, 12, "The quick"},
      {"  ab cd", 1, 10, "ab cd"},
      {"abcdef", 1, 4, "abcd"},
      {"The quick brown fox", 11, 12, "brown fox"},
      {"The quick brown fox   ", 11, 20, "brown fox"},
      {"", 1, 5, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Norv_GetWrappedLine(c.text, c.start, c.max), c.line) << c.text;
}

TEST(TextHelpers, SortUniqueDropsBlanksAndCaseDuplicates) {
  // Entries are compared trimmed and without case, but kept as written: " Alpha" stays with its
  // space, and the later "alpha" is dropped.
  Strings list = {"beta", " Alpha", "", "alpha", "BETA ", "  ", "gamma"};
  Norv_SortUnique(list);
  EXPECT_EQ(list, (Strings{" Alpha", "beta", "gamma"}));
  Strings empty;
  Norv_SortUnique(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(CommandLine, TheWholeKeyMustMatch) {
  // The longer key comes first on purpose: a plain prefix match for "--user" would stop at
  // "--username=x". Of two equal keys the first wins, so "second" is not returned.
  const Strings args = {"--username=x", "-RVLaunchPermit", "--user=abc", "--user=second"};
  EXPECT_EQ(Norv_GetParamValue("--user", args), "abc");
  EXPECT_EQ(Norv_GetParamValue("--username", args), "x");
  EXPECT_EQ(Norv_GetParamValue("--use", args), "");
  EXPECT_EQ(Norv_GetParamValue("--User", args), "");  // compared with case
  EXPECT_EQ(Norv_GetParamValue("-RVLaunchPermit", args), "");
  // A colon separates key and value as well as an equals sign does.
  EXPECT_EQ(Norv_GetParamValue("/db", {"/db:Main"}), "Main");
  EXPECT_EQ(Norv_GetParamValue("--none"), "");  // this program's own arguments
}

TEST(TextHelpers, CaptionsAndCharacterFilters) {
  // A blank note or suffix counts as absent, so no empty parentheses or stray colon appear.
  EXPECT_EQ(FormatCaptionWithNote("Price", " ", " "), "Price");
  EXPECT_EQ(FormatCaptionWithNote("Price", "USD", " net "), "Price (USD) : net");
  EXPECT_EQ(FilterChars("a-b_c 9!", "abc9"), "abc9");
}

}  // namespace
}  // namespace rv
