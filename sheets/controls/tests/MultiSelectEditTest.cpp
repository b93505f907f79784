/*
 * Checks an edit whose value is a bar-separated list of option codes and whose text shows the
 * matching captions. Data goes in through RVLink().SetData and comes out as Text() or
 * GetDataString(). A click or a key opens the check list; CancelMode closes it and writes the
 * checked codes back. Popup requests are recorded through OnPopupRequest, and the tests set the
 * list's items directly.
 */
#include "sheets/controls/RVMultiSelectEdit.h"

#include <gtest/gtest.h>

#include "sheets/controls/tests/ValueEditFixture.h"

namespace rv {
namespace {

using test::TValueEditFixture;
using Lines = std::vector<std::string>;

// Captions follow the option list, not the value, so "B|R" shows "Red; Blue". Codes match without
// regard to case or outer blanks, an unknown code shows nothing, and an option without "=" is its
// own code.
TEST(MultiSelectEditTest, ShowsCheckedOptionsInOptionOrder) {
  struct Case {
    Lines options;
    bool fullText;
    const char* value;
    const char* shown;
  };
  const Case cases[] = {
      {{"Red=R", "Blue=B"}, true, "B|R", "Red; Blue"},
      {{"Red=R", "Blue=B"}, false, "B|R", "B|R"},
      {{"Red=R", "Blue=B"}, true, "b| r ", "Red; Blue"},
      {{"Red=R", "Blue=B"}, true, "G", ""},
      {{"Green", "Red=R"}, true, "R|Green", "Green; Red"},
      {{"Dark=Navy=N"}, true, "N", "Dark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TRvcMultiSelectEdit edit;
    edit.SetOptionList(c.options);
    edit.ShowFullText = c.fullText;
    edit.RVLink().SetData(c.value);
    EXPECT_EQ(edit.Text(), c.shown);
  }
  TRvcMultiSelectEdit edit;
  edit.SetOptionList({"Red=R", "Blue=B"});
  std::string hint;
  edit.FormatData("R|B", IRvcControlInterface::fkHoverHint, hint, 0);
  EXPECT_EQ(hint, "Red\r\nBlue");
  // Typed text yields no value, and even R, a valid code, is refused as text.
  EXPECT_EQ(edit.UnformatText("anything typed"), "");
  EXPECT_FALSE(edit.IsValidText("R"));
}

TEST(MultiSelectEditTest, RateSectionsDropALeadingClear) {
  TRvcMultiSelectEdit edit;
  // The section has to arrive trimmed: with its blanks kept, the first option would read "Colour
  // A=A" with two inner blanks.
  edit.OnNeedRateSection = [](TRvcEdit*, const std::string& section, bool, Lines& list) {
    list = {" <CLEAR>", section + " A=A", section + " B=B"};
  };
  edit.RVLink().SetData("B");
  edit.SetRateSection(" Colour ");
  EXPECT_EQ(edit.OptionList(), (Lines{"Colour A=A", "Colour B=B"}));
  EXPECT_EQ(edit.Text(), "Colour B");
  // Options that come from a rate section are not stored with the control; clearing the section
  // makes the list storable again.
  EXPECT_FALSE(edit.IsOptionListStored());
  edit.SetRateSection("");
  EXPECT_TRUE(edit.IsOptionListStored());
}

TEST(MultiSelectEditTest, ClosingTheCheckListCommitsOnlyAChange) {
  struct Case {
    const char* name;
    const char* before;
    std::vector<bool> checks;  // per option, as the user leaves them; empty: untouched
    const char* calcProc;
    std::size_t commits;
    const char* stored;
  };
  const Case cases[] = {
      {"untouched", "R|B", {}, "", 0, "R|B"},
      // The same set in another order is a change of the text (option order).
      {"reordered", "B|R", {true, true, false}, "", 1, "R|B"},
      {"changed", "R", {false, true, true}, "", 1, "B|G"},
      {"untouched with a calculation", "R", {}, "Recalc", 1, "R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TValueEditFixture f;
    TRvcMultiSelectEdit edit;
    f.Wire(edit);
    edit.SetOptionList({"Red=R", "Blue=B", "Green=G"});
    // A calculation name forces a commit on closing even when the value is unchanged.
    edit.RVLink().CalcProc = c.calcProc;
    edit.RVLink().SetData(c.before);
    int focusBack = 0;
    edit.OnRequestFocus = [&](TRvcEdit*) { ++focusBack; };
    TRvcPopupRequest asked;
    edit.OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) { asked = r; };
    edit.Click(300, 400);
    EXPECT_EQ(asked.Kind, TRvcPopupKind::CheckList);
    ASSERT_TRUE(edit.CheckList().Visible);
    ASSERT_EQ(edit.CheckList().Items().size(), 3u);
    for (std::size_t i = 0; i < c.checks.size(); ++i) edit.CheckList().Items()[i].Checked = c.checks[i];
    edit.CancelMode();
    EXPECT_FALSE(edit.CheckList().Visible);
    EXPECT_EQ(f.Committed.size(), c.commits);
    EXPECT_EQ(edit.RVLink().GetDataString(), c.stored);
    EXPECT_EQ(focusBack, 1);
    edit.CancelMode();  // a second cancel mode with the list hidden does nothing
    EXPECT_EQ(focusBack, 1);
  }
}

TEST(MultiSelectEditTest, KeysOpenTheListButNeverType) {
  TRvcMultiSelectEdit edit;
  int opened = 0;
  TRvcPopupRequest asked;
  edit.OnPopupRequest = [&](TRvcEdit*, const TRvcPopupRequest& r) {
    ++opened;
    asked = r;
  };
  EXPECT_EQ(edit.KeyPress('\t'), TKeyPressResult::Accepted);
  EXPECT_EQ(opened, 0);
  // Dropped means the character is lost, yet the key still opens the list. Tab passes through and
  // opens nothing.
  EXPECT_EQ(edit.KeyPress('a'), TKeyPressResult::Dropped);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(asked.ScreenPoint);
  EXPECT_EQ(asked.X, edit.Width / 3 * 2);
  EXPECT_EQ(asked.Y, edit.Height / 2);
  edit.SetLocked(true);
  EXPECT_EQ(edit.KeyPress('a'), TKeyPressResult::Dropped);
  EXPECT_EQ(opened, 1);
  // 1900 + 200 passes the right edge and 1000 + 150 the bottom, so the popup is pulled back to
  // 1698, 884. The second point has room and is used as it is.
  const TRvcPopupPlace p = PlacePopupOnScreen(1900, 1000, 200, 150, 1920, 1080);
  EXPECT_EQ(p.Left, 1920 - 200 - 22);
  EXPECT_EQ(p.Top, 1080 - 150 - 46);
  const TRvcPopupPlace q = PlacePopupOnScreen(10, 20, 200, 150, 1920, 1080);
  EXPECT_EQ(q.Left, 10);
  EXPECT_EQ(q.Top, 20);
}

}  // namespace
}  // namespace rv
