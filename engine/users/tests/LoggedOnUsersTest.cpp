/*
 * Tests the list of logged-on sessions: which callers count as the same one, how a database's
 * status reaches the sessions that have it open, and the exact bytes of the state stream. Sessions
 * go in through Add, are reached by index through Get, and are looked up by name, address,
 * instance and origin together. The last test replaces the data layer through DataFactory and
 * saves a product into memory.
 */
#include "engine/users/LoggedOnUsers.h"

#include "core/data/MemoryDataInterface.h"
#include "core/data/ProductDataGrid.h"

#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <filesystem>

namespace rv {
namespace {

// ConnectionID keeps its default here, because these tests pass the connection separately as the
// caller's origin.
TRVUserID Id(const char* name, const char* address, const char* instance) {
  TRVUserID id;
  id.UserName = name;
  id.Address = address;
  id.InstanceID = instance;
  return id;
}

TEST(LoggedOnUsers, IdentityRules) {
  TRVUserList list;
  const TRVCallerOrigin conn1{1, false}, conn2{2, false};
  EXPECT_EQ(list.Add("/db", " ann ", "i1", "10.0.0.1", conn1), 0);
  EXPECT_EQ(list.Add("/db", "ANN", "i1", "10.0.0.1 ", conn1), -1);  // same caller in any case
  EXPECT_EQ(list.Add("/db", "ann", "i2", "10.0.0.1", conn1), 1);     // another instance
  EXPECT_EQ(list.Add("/db", "", "i3", "10.0.0.1", conn1), -2);
  EXPECT_EQ(list.Add("/db", "bob", "i3", " ", conn1), -2);
  // The entry was added as " ann "; its name is kept trimmed and in upper case.
  EXPECT_EQ(list.Get(0)->UserName, "ANN");
  EXPECT_GT(list.Get(0)->LastAccess, 0);

  // An entry belongs to the connection that logged it on.
  EXPECT_TRUE(list.FindUser(Id("Ann", "10.0.0.1", "i1"), conn1));
  EXPECT_FALSE(list.FindUser(Id("Ann", "10.0.0.1", "i1"), conn2));
  EXPECT_FALSE(list.FindUser(Id("Ann", "10.0.0.1", "i1"), TRVCallerOrigin{1, true}));
  // Another connection gets 3005, the code for an unknown user, and the entry stays for its owner
  // to remove in the next step.
  EXPECT_EQ(list.Remove(Id("ann", "10.0.0.1", "i1"), conn2), 3005);
  EXPECT_EQ(list.Remove(Id("ann", "10.0.0.1", "i1"), conn1), 2000);
  // The entry of instance i2 is left.
  EXPECT_EQ(list.Count(), 1);

  // Internal sessions are found by engine code only.
  list.Add("/db", "ann", "", "1.0.0.130", TRVCallerOrigin{0, true});
  EXPECT_FALSE(list.FindUser(Id("ann", "1.0.0.130", ""), TRVCallerOrigin{0, false}));
  EXPECT_TRUE(list.FindUser(Id("ann", "1.0.0.130", ""), TRVCallerOrigin{0, true}));
}

TEST(LoggedOnUsers, StatusRules) {
  TRVUserList list;
  list.Add("/db", "a", "1", "x");
  list.Add("/db", "b", "1", "x");
  const auto a = list.Get(0), b = list.Get(1);
  // A status of 2 is not taken over; the entry keeps its 0.
  a->SetStatus(2);
  EXPECT_EQ(a->Status, 0);
  a->SetStatus(1);
  a->SetStatus(0);
  EXPECT_EQ(a->Status, 0);
  // Nothing has a database open: no entry matches, texts stay empty.
  list.SetUserStatusByDatabase("Garden", 1, "locked", nullptr);
  EXPECT_EQ(b->StatusText, "");
  EXPECT_EQ(list.NumUsersByDatabase("garden"), 0);
  EXPECT_EQ(list.NumUsersByOpenForm(""), 2);
}

TEST(LoggedOnUsers, DatabasesAndStatusTexts) {
  const test::TempFolder folder("rvlogged");
  const std::filesystem::path dir = folder.path();
  // The folder is in lower case on purpose, while the sessions open it as "Garden".
  std::filesystem::create_directories(dir / "garden.rv5");
  TRVUserList list;
  list.Add(dir.string(), "a", "1", "x");
  list.Add(dir.string(), "b", "1", "x");
  list.Add(dir.string(), "c", "1", "x");
  const auto a = list.Get(0), b = list.Get(1), c = list.Get(2);
  a->OpenDatabase("Garden", nullptr);
  b->OpenDatabase("Garden", nullptr);
  EXPECT_EQ(a->GetDatabaseName(), "garden");  // the folder as it is on disk
  EXPECT_EQ(list.NumUsersByDatabase("GARDEN"), 2);
  // The last argument is the session that causes the change. It gets the database status but no
  // text, b gets the text and the status, and c, with no database open, gets nothing.
  list.SetUserStatusByDatabase("Garden", 1, "Database momentarily locked", a.get());
  EXPECT_EQ(a->StatusText, "");
  EXPECT_EQ(a->DatabaseStatus, 1);
  EXPECT_EQ(b->StatusText, "Database momentarily locked");
  EXPECT_EQ(b->Status, 1);
  EXPECT_EQ(c->StatusText, "");
  // Going back to 0 clears the text; the one passed here is not stored.
  list.SetUserStatusByDatabase("Garden", 0, "ignored", nullptr);
  EXPECT_EQ(b->StatusText, "");
  EXPECT_EQ(b->Status, 0);
  a->OpenDatabase("", nullptr);
  EXPECT_EQ(a->GetDatabaseName(), "");
}

TEST(LoggedOnUsers, StateStream) {
  TRVUserList empty;
  TMemoryStream s;
  empty.SaveToStream(s);
  // The explicit length is needed because the literal holds zero bytes: -1 and a count of 0, four
  // bytes each.
  EXPECT_EQ(s.Bytes(), std::string("\xFF\xFF\xFF\xFF\0\0\0\0", 8));
  TRVUserList one;
  one.Add("/db", "ab", "I", "h");
  // The byte before each string is 0x80 plus eight times its length: 0x90 before "AB", 0x88 before
  // "h", 0x80 alone for an empty one.
  TMemoryStream t;
  one.SaveToStream(t);
  // -1, 1, "AB", "h", "", "", "I", 0
  EXPECT_EQ(t.Bytes(), std::string("\xFF\xFF\xFF\xFF\x01\0\0\0", 8) + "\x90" "AB" "\x88" "h" "\x80" "\x80" "\x88" "I" +
                           std::string(1, '\0'));
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

// A session holds its data interfaces as the abstract base, so an engine
// handler test can give it the memory interface in place of the table layer.
TEST(LoggedOnUsers, SessionsWorkOnTheDataInterfaceTheyAreGiven) {
  TRVUserList list;
  TRVMemoryDataInterface* master = nullptr;
  int made = 0;
  list.DataFactory = [&]() -> std::unique_ptr<TRVDataInterface> {
    auto data = std::make_unique<TRVMemoryDataInterface>();
    // The second interface made is the session's master data. The session owns it, so the raw
    // pointer is good only while list holds the session.
    if (made++ == 1) master = data.get();
    return data;
  };
  ASSERT_EQ(list.Add("/db", "ann", "i1", "10.0.0.1"), 0);
  ASSERT_NE(master, nullptr);
  TRVUser& user = *list.Get(0);
  ASSERT_EQ(user.MasterData->OpenTables(nullptr, "Master_General"), RESULT_OK);
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  grid.AddColumn("Master_General", "stdProductName", dtString);
  grid.SetCell(1, grid.AddKeyRow("AB", "01", true), "Kettle");
  EXPECT_EQ(user.SaveProducts(true, grid, false, true, true, false), RESULT_OK);
  // Looking into the interface itself shows that SaveProducts went through the one the factory
  // made.
  EXPECT_EQ(master->Products.RowCount(), 1);
  EXPECT_EQ(user.SetColumnKinds(true, grid), RESULT_NOT_IMPLEMENTED);
}

}  // namespace
}  // namespace rv
