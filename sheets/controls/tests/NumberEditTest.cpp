/*
 * Checks the float, integer and memo edits, mainly how a value differs between what is stored and
 * what is shown. Values enter either through the link, as from a data row, or as typed text that
 * is committed on leaving, and the two ways are treated differently when a value does not fit. The
 * tests wire an edit to TValueEditFixture first, then set its formatting, then give it data; the
 * fixture collects commits in Committed and questions in Prompts.
 */
#include "sheets/controls/RVNumberEdits.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/text/NumberText.h"
#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv {
namespace {

using test::TValueEditFixture;

// One case of the float edit: a set-up, then either a stored value and the
// text shown, or typed text and the value stored.
struct FloatCase {
  const char* name;
  std::function<void(TRvcFloatEdit&)> setup;
  const char* stored;  // the value filled in through the link, or nullptr
  const char* typed;   // the text the user types and commits, or nullptr
  // Compared in both kinds of case, so a display setting that altered the stored value would show
  // up here.
  const char* expectStored;
  const char* expectShown;
};

// Unless a case changes them, two decimals are shown and six are stored: typed 1.23456789 is
// stored as 1.234568 and shown as 1.23. Setting RndVisible or RndData to -1 turns that rounding
// off.
TEST(FloatEditTest, ShowsRoundsAndStoresValues) {
  auto none = [](TRvcFloatEdit&) {};
  const FloatCase cases[] = {
      {"fixed decimals", none, "3.5", nullptr, "3.5", "3.50"},
      {"currency", [](TRvcFloatEdit& e) { e.CurrencySymbol = "$"; }, "3.5", nullptr, "3.5", "$3.50"},
      {"currency typed back", [](TRvcFloatEdit& e) { e.CurrencySymbol = "$"; }, nullptr, "$4.25", "4.25", "$4.25"},
      {"empty with currency", [](TRvcFloatEdit& e) { e.CurrencySymbol = "$"; }, "", nullptr, "", ""},
      {"shortest text", [](TRvcFloatEdit& e) { e.DisplayVisibleRnd = false; }, "3.14159", nullptr, "3.14159", "3.14"},
      {"shortest text, short value", [](TRvcFloatEdit& e) { e.DisplayVisibleRnd = false; }, "3.5", nullptr, "3.5",
       "3.5"},
      {"no display rounding", [](TRvcFloatEdit& e) { e.RndVisible = -1; }, "3.14159", nullptr, "3.14159", "3.14159"},
      {"no display rounding, shortest",
       [](TRvcFloatEdit& e) {
         e.RndVisible = -1;
         e.DisplayVisibleRnd = false;
       },
       "3.14159", nullptr, "3.14159", "3.14159"},
      {"stored with six decimals", none, nullptr, "1.23456789", "1.234568", "1.23"},
      {"no data rounding", [](TRvcFloatEdit& e) { e.RndData = -1; }, "1.23456789", nullptr, "1.23456789", "1.23"},
      {"implied decimals",
       [](TRvcFloatEdit& e) {
         // The decimals implied by the mask apply to typed digits only. A value from the link
         // already has its point, so 12.5 is shown as 12.50 and not as 0.12 or 1.25.
         e.SetFormatting("XXX.XX");
         e.FormatDirection = fmtReverse;
       },
       "12.5", nullptr, "12.5", "12.50"},
      {"implied decimals typed",
       [](TRvcFloatEdit& e) {
         e.SetFormatting("XXX.XX");
         e.FormatDirection = fmtReverse;
       },
       nullptr, "12.50", "12.5", "12.50"},
      {"negative half, shortest",
       [](TRvcFloatEdit& e) {
         // -1.25 is exact in binary, so this is a true tie. Ties go away from zero, to -1.3 here
         // and 1.3 in the next case; rounding to even would give 1.2 in both.
         e.RndVisible = 1;
         e.DisplayVisibleRnd = false;
       },
       "-1.25", nullptr, "-1.25", "-1.3"},
      {"positive half, shortest",
       [](TRvcFloatEdit& e) {
         e.RndVisible = 1;
         e.DisplayVisibleRnd = false;
       },
       "1.25", nullptr, "1.25", "1.3"},
      {"no number", none, nullptr, "abc", "", ""},
      {"stored text normalised", none, "012.50", nullptr, "12.5", "12.50"},
      {"whole number padded", none, "12", nullptr, "12", "12.00"},
      {"no decimals shown", [](TRvcFloatEdit& e) { e.RndVisible = 0; }, "12.5", nullptr, "12.5", "13"},
      {"no decimals, whole", [](TRvcFloatEdit& e) { e.RndVisible = 0; }, "-12", nullptr, "-12", "-12"},
      {"small value", none, "0.05", nullptr, "0.05", "0.05"},
      {"many digits", none, "1234567.123456", nullptr, "1234567.123456", "1234567.12"},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.name);
    TValueEditFixture f;
    TRvcFloatEdit edit;
    f.Wire(edit);
    // The setup runs before the value arrives, so the text is formatted with the case's settings
    // from the start.
    c.setup(edit);
    if (c.stored) edit.RVLink().SetData(c.stored);
    if (c.typed) TValueEditFixture::Type(edit, c.typed);
    EXPECT_EQ(edit.RVLink().GetDataString(), c.expectStored);
    EXPECT_EQ(edit.Text(), c.expectShown);
    EXPECT_TRUE(f.Prompts->Asked.empty());
  }
}

// XX.X has two places before the point and 123.4 needs three. The mask also sets RndData to 1, its
// single decimal.
TEST(FloatEditTest, TooLargeForTheMaskIsClearedOnlyWhenTheUserCommitsIt) {
  {
    TValueEditFixture f;
    TRvcFloatEdit edit;
    f.Wire(edit);
    edit.RVLink().SetDataName("Wi<dth");
    edit.SetFormatting("XX.X");
    TValueEditFixture::Type(edit, "123.4");
    ASSERT_EQ(f.Prompts->Asked.size(), 1u);
    const TPromptRequest& q = f.Prompts->Asked[0];
    // The field name passes escaped, so its "<" starts no mark-up.
    EXPECT_EQ(q.Text, "<Bfs9>Number too large for field \"Wi\x8F" "dth\"<><fs9>123.4 does not meet the formatting"
                      "<fs9>requirements of XX.X, so this field will be cleared.");
    EXPECT_EQ(q.Caption, "Number Formatting Error");
    EXPECT_EQ(q.Kind, TPromptKind::Error);
    EXPECT_EQ(q.ButtonCaptions, std::vector<std::string>{"OK"});
    EXPECT_EQ(edit.RVLink().GetDataString(), "");
    EXPECT_EQ(edit.RndData, 1);
  }
  {
    // The same value from a product row: kept, flagged, nobody asked.
    TValueEditFixture f;
    TRvcFloatEdit edit;
    f.Wire(edit);
    edit.RVLink().SetDataName("Wi<dth");
    edit.SetFormatting("XX.X");
    edit.RVLink().SetData("123.4");
    EXPECT_TRUE(f.Prompts->Asked.empty());
    EXPECT_EQ(edit.RVLink().GetDataString(), "123.4");
    EXPECT_TRUE(edit.ValueFlagged());
    EXPECT_EQ(edit.Color, kStatePink);
    EXPECT_EQ(edit.RndData, 1);
    // A later value that fits takes back both the flag and the colour.
    edit.RVLink().SetData("12.3");
    EXPECT_FALSE(edit.ValueFlagged());
    EXPECT_EQ(edit.Color, kStateWhite);
  }
}

// Entering and leaving alone must not commit the text, or 2.456 would be replaced by the rounded
// 2.46 just by tabbing through.
TEST(FloatEditTest, LeavingWithoutTypingKeepsTheUnroundedValue) {
  TValueEditFixture f;
  TRvcFloatEdit edit;
  f.Wire(edit);
  edit.RVLink().SetData("2.456");
  EXPECT_EQ(edit.Text(), "2.46");
  edit.DoEnter();
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "2.456");
  EXPECT_TRUE(f.Committed.empty());
  std::string current;
  // GetCurrentData goes by the shown text, so it gives 2.46 while the link still holds 2.456.
  edit.GetCurrentData(0, current);
  EXPECT_EQ(current, "2.46");
}

TEST(FloatEditTest, TypingColoursByTheValueRoundedToStore) {
  TValueEditFixture f;
  TRvcFloatEdit edit;
  f.Wire(edit);
  edit.RVLink().SetMasterData("2.5");
  edit.DoEnter();
  // Six stored decimals: 2.5000001 is stored as 2.5, the master's value.
  edit.TextTyped("2.5000001", 9);
  EXPECT_EQ(edit.RVLink().CompareState(), rcsSameAsMaster);
  // The comparison state follows each typed text at once, before DoExit commits anything.
  edit.TextTyped("2.6", 3);
  EXPECT_EQ(edit.RVLink().CompareState(), rcsDiffersFromMaster);
  edit.DoExit();
  EXPECT_EQ(edit.RVLink().GetDataString(), "2.6");
  // With formatting while typing a leading zero goes and the caret ends.
  TRvcFloatEdit masked;
  f.Wire(masked);
  masked.SetFormatting("XXX.XX");
  masked.FormatDirection = fmtReverse;
  masked.SetFormatWhileTyping(true);
  masked.DoEnter();
  // The last two digits become the decimals, so 0125 turns into 1.25. The caret was passed in as 1
  // and comes back as 4, the length of the new text.
  EXPECT_EQ(masked.TextTyped("0125", 1), 4);
  EXPECT_EQ(masked.Text(), "1.25");
  masked.DoExit();
  EXPECT_EQ(masked.RVLink().GetDataString(), "1.25");
}

TEST(FloatEditTest, CompareFactorScalesMastersAndAppliedValues) {
  TValueEditFixture f;
  TRvcFloatEdit edit;
  f.Wire(edit);
  edit.RVLink().SetCompareFactor(2.54);
  std::string text;
  // Only the master is scaled: 2 * 2.54 = 5.08, while a default stays 2.
  edit.FormatData("2", IRvcControlInterface::fkMaster, text, 0);
  EXPECT_EQ(text, "5.08");
  edit.FormatData("2", IRvcControlInterface::fkDefault, text, 0);
  EXPECT_EQ(text, "2");
  // An applied value is scaled before it is committed: 10 * 2.54 = 25.4.
  edit.ChangeData(&edit.RVLink(), "10");
  ASSERT_EQ(f.Committed.size(), 1u);
  EXPECT_EQ(f.Committed[0], "25.4");
  EXPECT_TRUE(edit.IsValidText("1.5"));
  EXPECT_FALSE(edit.IsValidText("1.5x"));
  EXPECT_FALSE(edit.IsRateValue());
  edit.RateName = "Freight";
  EXPECT_TRUE(edit.IsRateValue());
  EXPECT_TRUE(edit.GetControlTraits().IsFloatEdit);
  EXPECT_EQ(edit.GetControlTraits().DisplayPrecision, 2);
}

TEST(FloatEditTest, StoredNumbersPassUnreadOnlyWhenRoundingKeepsThem) {
  // The shortcut must give what reading, rounding and writing back gives.
  struct Case {
    const char* text;
    int decimals;
    bool stored;
  };
  // Text passes only in the form that writing the number back would give, so 012.5, 12.50, .5 and
  // -0 fail, and 12.55 fails at one decimal because it needs rounding. Fifteen significant digits
  // pass and sixteen do not, since a double holds only fifteen reliably. Leading zeros do not
  // count as significant, so 0.000000000000001234 passes at 18 decimals.
  const Case cases[] = {
      {"12.5", 2, true},   {"12.5", 1, true},    {"12.55", 1, false}, {"-12", 0, true},
      {"0.05", 2, true},   {"0.00012", 5, true}, {"012.5", 2, false}, {"12.50", 2, false},
      {"12.", 2, false},   {".5", 2, false},     {"1E5", 2, false},   {"-0", 2, false},
      {"", 2, false},      {"-", 2, false},      {"1 2", 2, false},   {"1234567890123456", 0, false},
      {"123456789012345", 0, true}, {"0.000000000000001234", 18, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsStoredNumberText(c.text, c.decimals), c.stored);
    TRvcFloatEdit edit;
    edit.RndData = c.decimals;
    edit.RndVisible = c.decimals;
    std::string value = c.text;
    // ValidateLinkData rewrites the value in place. Text that counts as stored must come out
    // unchanged; for the others the result is not compared.
    edit.ValidateLinkData(&edit.RVLink(), value);
    if (c.stored) {
      EXPECT_EQ(value, c.text);
    }
  }
  // Values that take the shortcut are shown and compared as the long way
  // shows them.
  for (const char* text : {"12.5", "0.05", "-3", "1234567.12"}) {
    TRvcFloatEdit edit;
    edit.RVLink().SetData(text);
    std::string fixed;
    // Three decimals make the fixed text pad, 12.5 to 12.500, while the shortest text must equal
    // the input because no sample has more than three decimals.
    edit.RndVisible = 3;
    edit.FormatText(text, fixed);
    edit.DisplayVisibleRnd = false;
    std::string shortest;
    edit.FormatText(text, shortest);
    EXPECT_EQ(fixed, FloatToStrF(StrToFloat(text), TFloatFormat::ffFixed, 15, 3)) << text;
    EXPECT_EQ(shortest, text);
  }
}

TEST(IntEditTest, AcceptsIntegersAndCutsMaskedValues) {
  TValueEditFixture f;
  TRvcIntEdit edit;
  f.Wire(edit);
  EXPECT_EQ(edit.RVLink().DataType(), dtInteger);
  // A leading blank and the hexadecimal form $1F are accepted, but a lone sign or an empty text is
  // no integer.
  for (const char* good : {"12", "-5", "$1F", " 7"}) EXPECT_TRUE(edit.IsValidText(good)) << good;
  for (const char* bad : {"12a", "", "1.5", "-"}) EXPECT_FALSE(edit.IsValidText(bad)) << bad;
  EXPECT_EQ(edit.KeyPress('a'), TKeyPressResult::Refused);
  EXPECT_EQ(edit.KeyPress('-'), TKeyPressResult::Accepted);
  EXPECT_EQ(edit.KeyPress('7'), TKeyPressResult::Accepted);
  edit.RVLink().SetData("12345");
  EXPECT_EQ(edit.RVLink().GetDataString(), "12345");  // no mask: no cut
  edit.SetFormatting("XXX");
  // The mask has three places and keeps the first three digits. This is a cut and not a rounding,
  // and it changes the stored value itself.
  edit.RVLink().SetData("98765");
  EXPECT_EQ(edit.RVLink().GetDataString(), "987");
}

TEST(MemoEditTest, KeepsLinesWithoutLimitAndRendersATextArea) {
  TValueEditFixture f;
  TRvcMemoEdit edit;
  f.Wire(edit);
  EXPECT_EQ(edit.RVLink().DataType(), dtMemo);
  // Size 0 stands for no limit, which the text of over 300 characters below relies on.
  EXPECT_EQ(edit.RVLink().DataSize(), 0);
  EXPECT_TRUE(edit.MultilineControl());
  const std::string lines = "first line\r\nsecond line " + std::string(300, 'x');
  edit.RVLink().SetData(lines);
  EXPECT_EQ(edit.RVLink().GetDataString(), lines);
  edit.DoEnter();
  // Entering puts the caret at the start and selects nothing, so the first key typed does not
  // replace the memo.
  EXPECT_EQ(edit.SelStart(), 0);
  EXPECT_EQ(edit.SelLength(), 0);
  EXPECT_FALSE(edit.KeyDown(kKeyReturn, 0));  // a line, not a commit
  EXPECT_TRUE(f.Committed.empty());
  edit.RVLink().SetDataTable("Product");
  edit.RVLink().SetDataName("Notes");
  std::string html;
  edit.RenderHTML(false, 0, html, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test. The name
  // joins table and field as Product-Notes.
  EXPECT_EQ(html.rfind("<textarea rvtype=\"TRvcMemoEdit\" name=\"Product-Notes\" style=\"", 0), 0u) << html;
  // The twelve characters begin with the ">" of the opening tag, so the text area is rendered
  // without content.
  EXPECT_EQ(html.substr(html.size() - 12), "></textarea>");
  html.clear();
  // With true as the first argument a div takes the place of the text area, under the same name.
  edit.RenderHTML(true, 0, html, 0);
  EXPECT_EQ(html.rfind("<div class=\"textarea\" name=\"Product-Notes\"", 0), 0u) << html;
}

}  // namespace
}  // namespace rv
