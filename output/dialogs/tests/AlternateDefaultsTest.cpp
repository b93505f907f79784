/*
 * Offers other users' defaults files by matching file names against the user list. With Ann as the
 * current user, only bob and zed of the five users remain, sorted by name.
 */
#include "output/dialogs/AlternateDefaults.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(AlternateDefaults, OnlyEnabledOtherUsersSorted) {
  const std::vector<TAlternateUser> users = {
      {"ann", "Ann Self", true}, {"zed", "Zed Z ", true}, {"bob", "", true}, {"off", "Off", false},
      {"x/y", "Slash", true}};
  // Ann matches despite the case, "off" is disabled, ghost is no user, and "x/y" is not offered.
  // The folder before bob's file does no harm.
  const std::vector<std::string> files = {"zed_defaults.ini", "ANN_defaults.ini", "off_defaults.ini",
                                          "ghost_defaults.ini", "System/Preferences/bob_defaults.ini",
                                          "x/y_defaults.ini", "nounderscore.ini"};
  const std::vector<TAlternateUser> offered = ListAlternateUsers(files, users, "Ann");
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].Name, "bob");
  EXPECT_EQ(offered[0].FullName, "");
  EXPECT_EQ(offered[1].Name, "zed");
  EXPECT_EQ(offered[1].FullName, "Zed Z");
  EXPECT_TRUE(ListAlternateUsers({"ann_defaults.ini", "off_defaults.ini"}, users, "ann").empty());
}

}  // namespace
}  // namespace rv
