#include "client/DatabaseActivation.h"

#include <gtest/gtest.h>

#include "core/settings/Prefs.h"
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

// The window's side of an activation that fails at once: the messages.
class TMessageHost : public TActivationHost {
public:
  std::vector<TClientMessage> Shown;
  int ShowMessage(const TClientMessage& message) override {
    Shown.push_back(message);
    return 0;
  }
  void LogProcess(const std::string&) override {}
  void CloseMain() override {}
  void PostEdits() override {}
  void SaveUserOptions() override {}
  int RunDatabaseDialog(const TDatabaseDialogSetup&) override { return 0; }
  bool AskNewDatabaseName(const std::vector<std::string>&, std::string&) override { return false; }
  void SetGroup(const std::string&, bool) override {}
  void ShowStatusProgress(const std::string&, const std::string&) override {}
  void ClearSheets() override {}
  bool LoadMasterForm() override { return false; }
  std::int64_t PrepareMasterSheet(bool, bool) override { return 0; }
  void LoadUserOptions() override {}
  void ClearDatabaseViews() override {}
  int FillSheetList() override { return 0; }
  void DatabaseActivated(const std::string&) override {}
  bool HistoryTracked() override { return false; }
};

// The port's failure names the host it tried: that text is shown, never
// read as the dialog's mark-up.
TEST(DatabaseActivationTest, AFailedUserReadShowsThePortsMessageAsText) {
  TRVClientPort port;
  port.SetIsRemote(true);
  port.Host = "no<Bfs20>host.invalid";
  port.Port = 1;
  port.TimeOut = 2;
  TRVUserDef user = UserWithRightsOn({{"Main", 1}});
  TRVPrefs prefs;
  TMessageHost host;
  TDatabaseActivation activation(port, user, prefs.ClientPrefs, host);
  EXPECT_FALSE(activation.ActivateDatabase("Main"));
  ASSERT_EQ(host.Shown.size(), 1u);
  EXPECT_EQ(host.Shown[0].Caption, "No User Information");
  EXPECT_NE(host.Shown[0].Text.find("host.invalid"), std::string::npos) << host.Shown[0].Text;
  EXPECT_EQ(host.Shown[0].Text.find("<Bfs20>"), std::string::npos) << host.Shown[0].Text;
}

}  // namespace
}  // namespace rv
