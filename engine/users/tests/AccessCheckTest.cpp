/*
 * Checks which result code a request gets for the right it asks for, judged from the logged-on
 * sessions and the user definitions together. The table runs against one fixed setup of three
 * sessions, each bound to its own connection. The last step moves the clerk to a database without
 * access and asks through the callable that MakeAccessCheck returns.
 */
#include "engine/users/AccessCheck.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <filesystem>

namespace rv {
namespace {

TEST(AccessCheck, RightsAsATable) {
  const test::TempFolder folder("rvaccess");
  const std::filesystem::path dir = folder.path();
  std::filesystem::create_directories(dir / "Garden.RV5");
  std::filesystem::create_directories(dir / "Closed.RV5");
  TRVUserDefList defs;
  defs.AddUser("Admin", "pw");
  // FindName ignores case and returns the listed object itself, so the change takes effect in
  // defs.
  defs.FindName("admin")->Administrator = true;
  // An administrator may use the database functions whatever this says.
  defs.FindName("admin")->AllowDatabaseFuncs = false;
  defs.AddUser("Clerk", "pw");
  auto clerk = defs.FindName("clerk");
  clerk->AllowDatabaseFuncs = false;
  clerk->Rights.AddDatabase("Garden");
  clerk->Rights.AddDatabase("Closed");
  // Garden is entry 0 and Closed entry 1, so only Closed loses its access.
  clerk->Rights.GetItem(1).Access = 0;
  defs.AddUser("Keeper", "pw");
  TRVUserList users;
  users.Add(dir.string(), "admin", "a", "h", TRVCallerOrigin{7, false});
  users.Add(dir.string(), "clerk", "c", "h", TRVCallerOrigin{8, false});
  users.Add(dir.string(), "keeper", "k", "h", TRVCallerOrigin{6, false});
  // Index 1 is the clerk, the second session added; the other two have no database open.
  users.Get(1)->OpenDatabase("Garden", nullptr);

  auto caller = [](const char* name, const char* instance, std::uint64_t connection) {
    TRVUserID id;
    id.UserName = name;
    id.Address = "h";
    id.InstanceID = instance;
    id.ConnectionID = connection;
    return id;
  };
  using R = TRVRequestRight;
  const struct {
    TRVUserID id;
    R right;
    int expected;
  } cases[] = {
      {caller("nobody", "x", 1), R::rrNone, 2000},
      {caller("nobody", "x", 1), R::rrLoggedOn, 3011},
      {caller("admin", "a", 9), R::rrLoggedOn, 3011},  // another connection
      {caller("admin", "a", 7), R::rrAdministrator, 2000},
      {caller("clerk", "c", 8), R::rrAdministrator, 3012},
      {caller("clerk", "c", 8), R::rrDatabase, 2000},
      {caller("admin", "a", 7), R::rrDatabase, 3015},  // no database open: what the handlers answer
      {caller("admin", "a", 7), R::rrDatabaseFuncs, 2000},
      {caller("keeper", "k", 6), R::rrDatabaseFuncs, 2000},
      {caller("clerk", "c", 8), R::rrDatabaseFuncs, 3012},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckRequestRight(users, defs, c.id, c.right), c.expected) << c.id.UserName;
  // The clerk got 2000 for rrDatabase with Garden open; with Closed open, whose entry has Access
  // 0, the same request gives 3010.
  users.Get(1)->OpenDatabase("Closed", nullptr);
  EXPECT_EQ(MakeAccessCheck(users, defs)(caller("clerk", "c", 8), 1000, R::rrDatabase), 3010);
}

}  // namespace
}  // namespace rv
