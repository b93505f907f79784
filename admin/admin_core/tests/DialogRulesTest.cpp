// The small dialogs' rules as tables: the keys a name and a password edit
// take, pastes checked character by character, and the merge buttons.
#include <gtest/gtest.h>

#include "admin/admin_core/DialogRules.h"

namespace rv {
namespace {

// A key is judged together with the text already in the edit. A blank is refused in an empty name
// but taken after "ann", while a password refuses it in both places. In return a password takes
// '.' and the byte E9, which a name refuses.
TEST(DialogRulesTest, KeysOfNameAndPasswordEdits) {
  struct {
    TKeyRule Rule;
    const char* Text;
    char Key;
    bool Accepted;
  } const cases[] = {
      {TKeyRule::Name, "", 'a', true},      {TKeyRule::Name, "", 'Z', true},
      {TKeyRule::Name, "", '7', true},      {TKeyRule::Name, "", '_', true},
      {TKeyRule::Name, "", '-', true},      {TKeyRule::Name, "", '(', true},
      {TKeyRule::Name, "", ')', true},      {TKeyRule::Name, "", ' ', false},  // no leading blank
      {TKeyRule::Name, "ann", ' ', true},   {TKeyRule::Name, "ann", '.', false},
      {TKeyRule::Name, "ann", '@', false},  {TKeyRule::Name, "ann", '\xE9', false},
      {TKeyRule::Name, "ann", '\\', false}, {TKeyRule::Name, "ann", ';', false},
      {TKeyRule::Password, "", ' ', false}, {TKeyRule::Password, "pw", ' ', false},
      {TKeyRule::Password, "", '.', true},  {TKeyRule::Password, "", '\xE9', true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(KeyAccepted(c.Rule, c.Text, c.Key), c.Accepted) << c.Text << "+" << c.Key;
}

// Each accepted character joins the text before the next one is judged. In " Sales Team" the first
// blank meets an empty name and is dropped, while the second follows "Sales" and stays. After "x"
// the leading blank of " y;z" is fine and only the semicolon goes.
TEST(DialogRulesTest, PastesPassTheRuleCharacterByCharacter) {
  struct {
    TKeyRule Rule;
    const char* Text;
    const char* Typed;
    const char* Accepted;
    bool Refused;
  } const cases[] = {
      {TKeyRule::Name, "", "   ", "", true},  // a name of only blanks cannot be typed
      {TKeyRule::Name, "", " Sales Team", "Sales Team", true},
      {TKeyRule::Name, "", "Sales Team", "Sales Team", false},
      {TKeyRule::Name, "x", " y;z", " yz", true},
      {TKeyRule::Password, "", "a b", "ab", true},
      {TKeyRule::Password, "", "s3cr!t", "s3cr!t", false},
  };
  for (const auto& c : cases) {
    const TTypedText typed = FilterTyped(c.Rule, c.Text, c.Typed);
    EXPECT_EQ(typed.Accepted, c.Accepted) << c.Typed;
    // Refused is set as soon as one character was dropped, even if the rest of the paste was
    // taken.
    EXPECT_EQ(typed.Refused, c.Refused) << c.Typed;
  }
}

TEST(DialogRulesTest, TextsAndPlacements) {
  EXPECT_EQ(NewKindCaption("Group"), "New Group");
  EXPECT_EQ(NewKindLabel("User"), "New User Name:");
  EXPECT_EQ(InvalidNameText("Group", ""), "Invalid Group Name: ");
  // The group name is set into a text of two lines parted by CR LF, and the test fixes that break
  // as well as the words.
  EXPECT_EQ(DeleteGroupQuestion("Sales"),
            "You have asked to delete the Sales group.\r\nWhat would you like to do with the users in that group?");
  EXPECT_EQ(MergeDefaultsInformation("kim"), "Select the user whose defaults you wish to merge into kim");
  // The pair sits around the middle of the dialog with 5 on either side. For width 426 the middle
  // is 213, so Cancel starts at 213 - 5 - 75 = 133 and Merge at 213 + 5 = 218.
  const TButtonPairPlacement placed = MergeButtonPlacement(426, 75);
  EXPECT_EQ(placed.CancelLeft + 75, 213 - 5);
  EXPECT_EQ(placed.MergeLeft, 213 + 5);
}

}  // namespace
}  // namespace rv
