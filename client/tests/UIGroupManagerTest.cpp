// The group manager over plain flags: the groups' first states, the last
// group switched deciding a shared command, names in any case, and who may
// edit the master sheet.
#include <gtest/gtest.h>

#include <array>

#include "client/ClientActions.h"
#include "client/MenuSeparators.h"
#include "client/UIGroupManager.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// Stands in for the window's actions with two flag arrays, so a test can read what the groups did
// to each action. Menus and the toolbar are accepted and ignored.
class TFlagStates : public IClientActionStates {
public:
  TFlagStates() {
    // Starts from the action table's own states, so an action that no group has switched still
    // shows its table value.
    for (std::size_t i = 0; i < kClientActionCount; ++i) {
      enabled[i] = kClientActions[i].Enabled;
      visible[i] = kClientActions[i].Visible;
    }
  }
  bool ActionEnabled(TClientAction a) const override { return enabled[Index(a)]; }
  void SetActionEnabled(TClientAction a, bool on) override { enabled[Index(a)] = on; }
  void SetActionVisible(TClientAction a, bool on) override { visible[Index(a)] = on; }
  void UpdateSeparators() override { ++separatorUpdates; }
  bool SetMenuVisible(std::string_view, bool) override { return true; }
  void ArrangeToolbar(int) override {}
  // Serves as index into both arrays and the action table, so the enumerators must run from 0 in
  // the order of kClientActions.
  static std::size_t Index(TClientAction a) { return static_cast<std::size_t>(a); }

  std::array<bool, kClientActionCount> enabled{}, visible{};
  int separatorUpdates = 0;
};

TEST(UIGroupManagerTest, BuildingGivesTheFirstStatesAndTheLastSwitchDecides) {
  TFlagStates states;
  TRvUIGroupManager groups(states);
  groups.BuildGroups();
  using A = TClientAction;
  EXPECT_TRUE(states.ActionEnabled(A::SelectDatabase)) << "General";
  EXPECT_TRUE(states.ActionEnabled(A::DuplicateProduct)) << "Master, switched after ActiveForm's first state";
  EXPECT_FALSE(states.ActionEnabled(A::BatchClear)) << "BatchActive starts disabled";
  EXPECT_FALSE(states.ActionEnabled(A::DatabaseManagement)) << "switched only at activation";
  EXPECT_FALSE(states.ActionEnabled(A::SetRetailersDisplayed));
  EXPECT_FALSE(states.ActionEnabled(A::SortProductList));
  EXPECT_GE(groups.IndexOfGroup("ViewLastSheets"), 0);
  EXPECT_EQ(groups.Group(groups.IndexOfGroup("ViewLastSheets")).Actions.size(), 10u);

  // DuplicateProduct belongs to both ActiveForm and Master. Switching either group writes the
  // action's state directly, with no vote between them, so the order of the calls decides the
  // outcome.
  groups.SetGroupEnabled("ACTIVEFORM", false);
  EXPECT_FALSE(states.ActionEnabled(A::DuplicateProduct));
  groups.SetGroupEnabled("master", true);
  EXPECT_TRUE(states.ActionEnabled(A::DuplicateProduct)) << "the last group switched decides";

  // Taken after building, so only the updates caused by the calls below are counted. One
  // visibility change must cause exactly one separator update.
  const int before = states.separatorUpdates;
  groups.SetGroupVisible("quote", false);
  EXPECT_FALSE(states.visible[TFlagStates::Index(A::ProductArrangeCreated)]);
  EXPECT_EQ(states.separatorUpdates, before + 1);
  // An unknown group name is passed over without an error, and the separators are not worked out
  // again.
  groups.SetGroupVisible("no such group", false);
  groups.SetGroupEnabled("no such group", false);
  EXPECT_EQ(states.separatorUpdates, before + 1);

  // The first call creates the group. The second finds it in spite of the other case and does not
  // add the action twice. A group made this way starts disabled and invisible until it is
  // switched.
  groups.AddAction("New", A::Exit);
  groups.AddAction("new", A::Exit);
  const TRvUIActionGroup& added = groups.Group(groups.IndexOfGroup("NEW"));
  EXPECT_EQ(added.Actions.size(), 1u);
  EXPECT_FALSE(added.Enabled);
  EXPECT_FALSE(added.Visible);
}

TEST(UIGroupManagerTest, SeparatorsShowOnlyBetweenVisibleEntries) {
  // [A, -, B, -, C] with some of A, B, C hidden.
  struct TCase {
    bool A, B, C;
    // First is the separator between A and B, Second the one between B and C. With B hidden only
    // First shows, so A and C are parted by one line and not two. With A or C left alone both
    // vanish, since a separator needs a visible entry on each side.
    bool First, Second;
  } cases[] = {
      {true, true, true, true, true},   {true, false, true, true, false}, {true, true, false, true, false},
      {false, true, true, false, true}, {true, false, false, false, false}, {false, false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << c.B << c.C);
    // Each pair says whether the entry is a separator and whether it is visible. Both separators
    // go in as visible, so a hidden one in the result was decided here. The results keep the
    // positions of the input, which puts the separators at 1 and 3.
    const auto decided = DecideSeparators({{false, c.A}, {true, true}, {false, c.B}, {true, true}, {false, c.C}});
    EXPECT_EQ(decided[1].Visible, c.First);
    EXPECT_EQ(decided[3].Visible, c.Second);
  }
}

TEST(UIGroupManagerTest, TheMasterSheetIsEditableByRightsAndPermission) {
  // Without an entry for the database AllowMasterEdit decides alone; with one, both the edit right
  // and the permission are needed. So the same permission gives true in the first case and false
  // in the fourth.
  struct TCase {
    bool Entry;       // the user's rights name the database
    bool EditRight;   // and give the master sheet srEdit there
    bool AllowMasterEdit;
    bool Editable;
  } cases[] = {
      {false, false, true, true},  {false, false, false, false}, {true, true, true, true},
      {true, false, true, false},  {true, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Entry << c.EditRight << c.AllowMasterEdit);
    TRVUserDef user;
    user.AllowMasterEdit = c.AllowMasterEdit;
    if (c.Entry) {
      const int index = user.Rights.AddDatabase("Main");
      TRVUserDatabaseRights& rights = user.Rights.GetItem(index);
      // The edit list is in its default mode, where items are exceptions: left empty it allows the
      // master sheet, and naming RVMaster takes the right away.
      if (!c.EditRight) rights.EditList.Items = {"RVMaster"};  // excluded from editing
    }
    EXPECT_EQ(CanEditMaster(user, "Main", "RVMaster"), c.Editable);
  }
}

}  // namespace
}  // namespace rv
