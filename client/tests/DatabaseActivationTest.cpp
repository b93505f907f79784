#include "client/DatabaseActivation.h"

#include <gtest/gtest.h>

#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

TRVUserDef UserWithRightsOn(const std::vector<std::pair<std::string, std::uint8_t>>& databases) {
  TRVUserDef user;
  user.Name = "ann";
  for (const auto& [name, access] : databases) {
    const int index = user.Rights.AddDatabase(name);
    user.Rights.GetItem(index).Access = access;
  }
  return user;
}

// The dialog's entries: available only with a rights entry that grants
// access; a database without an entry is denied, never used.
TEST(DatabaseActivationTest, ADatabaseIsAvailableOnlyThroughARightsEntryThatGrantsAccess) {
  const TRVUserDef user = UserWithRightsOn({{"Main", 1}, {"Locked", 0}});
  const TDatabaseLists lists = TDatabaseActivation::DatabaseLists({"Main", "Other", "Locked"}, user);
  EXPECT_EQ(lists.Available, std::vector<std::string>{"Main=Available"});
  EXPECT_EQ(lists.Denied, (std::vector<std::string>{"Locked=Access Denied", "Other=Access Denied"}));
}

TEST(DatabaseActivationTest, ASheetOfADatabaseWithoutARightsEntryHasNoRights) {
  const TRVUserDef user = UserWithRightsOn({{"Main", 1}});
  EXPECT_NE(TDatabaseActivation::SheetRights(user, "Main", "Acme") & srView, 0);
  EXPECT_EQ(TDatabaseActivation::SheetRights(user, "Other", "Acme"), 0);
  EXPECT_EQ(TDatabaseActivation::SheetRights(user, "Other", "RVMaster"), 0);
}

// The customer edition reads the right to edit the master from the server;
// a read that fails keeps what the user record says instead of granting it.
TEST(DatabaseActivationTest, AFailedReadOfTheMasterEditRightKeepsTheRecordsValue) {
  TRVClientPort port;
  port.SetIsRemote(true);
  port.Host = "127.0.0.1";
  port.Port = 1;  // nothing listens there
  port.TimeOut = 2;
  TRVUserDef user = UserWithRightsOn({{"Main", 1}});
  for (const bool allowed : {false, true}) {
    user.AllowMasterEdit = allowed;
    EXPECT_EQ(TDatabaseActivation::MasterEditAllowed(port, user, "Brenwick"), allowed);
    EXPECT_EQ(TDatabaseActivation::MasterEditAllowed(port, user, "RVEnterprise"), allowed);
  }
}

}  // namespace
}  // namespace rv
