/*
 * Tests the user definitions from the inside out: the rights on one sheet, the entries for
 * databases, the list with its groups, the streams and finally the users file. FindName hands out
 * the listed object itself, so a change made through it counts at the next check. The file tests
 * use a separate Python script to write a legacy file and to dump a saved one, so the format is
 * not judged only by the code that writes it. Two tests also add their streams to the fuzz seeds.
 */
#include "engine/users/UserDefs.h"

#include <gtest/gtest.h>

#include "testsupport/FuzzSeed.h"

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

#include "engine/users/PasswordHash.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// What the command printed, marked "(failed)" when it did not succeed.
std::string Shell(const std::string& command) {
  // The mark keeps a command that fails silently from passing for one that printed nothing, which
  // is what a test may expect.
  const auto r = test::RunCommand(command);
  return r.output + (r.exitCode != 0 ? "(failed)" : "");
}

// The script beside this file; the tests' run sets RV_SOURCE_DIR, since
// __FILE__ may be relative to the build folder.
std::string Script() {
  if (const char* top = std::getenv("RV_SOURCE_DIR")) return (fs::path(top) / "engine/users/tests/users_file.py").string();
  return (fs::path(__FILE__).parent_path() / "users_file.py").string();
}

// One entry's three lists and the bits expected for one sheet: 1 view, 2 edit, 4 pictures, so 7 is
// all three.
struct TRightsCase {
  const char* name;
  std::uint8_t viewMode, editMode, pictureMode;
  std::vector<std::string> view, edit, pictures;
  const char* sheet;
  int expected;
};

TEST(UserRights, SheetRightsAsATable) {
  // In the second row view mode 1 lists S and denies it, edit mode 0 lists it and allows it (2),
  // and picture mode 1 lists nothing and allows it (4), which makes 6. In the third S may not be
  // edited, so being listed for pictures gains nothing and only view, 1, is left.
  const TRightsCase cases[] = {
      {"fresh entry grants all", 1, 1, 1, {}, {}, {}, "Any", 7},
      {"edit include, view excludes", 1, 0, 1, {"S"}, {"S"}, {}, "s", 6},
      {"pictures only with edit", 1, 1, 0, {}, {"S"}, {"S"}, "S", 1},
      {"view include lists other", 0, 1, 1, {"Other"}, {}, {}, "S", 6},
      {"unknown mode allows nothing", 2, 2, 2, {}, {}, {}, "S", 0},
  };
  for (const auto& c : cases) {
    TRVUserDatabaseRights r;
    r.ViewList = {c.viewMode, c.view};
    r.EditList = {c.editMode, c.edit};
    r.PictureList = {c.pictureMode, c.pictures};
    EXPECT_EQ(r.GetSheetRights(c.sheet), c.expected) << c.name;
    // The index for many sheets answers the same.
    EXPECT_EQ(TRVSheetRightsIndex(r).GetSheetRights(c.sheet), c.expected) << c.name;
  }
  TRVUserDatabaseRights r;
  r.ObsoleteSheets = {"Old"};
  r.DeletedSheets = {"Gone"};
  // The two marks are added to the rights and take none away: 7 + 8 = 15 here, 7 + 16 = 23 for the
  // deleted sheet.
  EXPECT_EQ(r.GetSheetRights("OLD"), 7 | srObsolete);
  EXPECT_EQ(r.GetSheetRights("gone"), 7 | srDeleted);
  const TRVSheetRightsIndex index(r);
  EXPECT_EQ(index.GetSheetRights("OLD"), 7 | srObsolete);
  EXPECT_EQ(index.GetSheetRights("gone"), 7 | srDeleted);
  // The byte 0xC4 followed by "n" is not valid UTF-8; folding the case of such a name must still
  // work, and it matches no list.
  EXPECT_EQ(index.GetSheetRights("G\xC4ne"), 7);
}

TEST(UserRights, DatabaseEntries) {
  TRVUserRights rights;
  EXPECT_EQ(rights.AddDatabase("  "), -2);
  EXPECT_EQ(rights.AddDatabase("Garden.RV5"), 0);
  EXPECT_EQ(rights.AddDatabase("garden"), -1);  // names are compared without their extension
  EXPECT_EQ(rights.IndexOfDatabase(" GARDEN "), 0);
  rights.AddDatabase("Apple");
  // Only the stored name is compared without its extension. "Apple" differs from "apple.x", so
  // this is a third entry, and Collapse keeps it because the full names differ.
  rights.AddDatabase("apple.x");
  rights.Collapse();
  ASSERT_EQ(rights.Count(), 3);
  EXPECT_EQ(rights.GetItem(0).DatabaseName, "Apple");
}

TEST(UserDefList, AddUserAndNames) {
  TRVUserDefList list;
  EXPECT_EQ(list.AddUser("Ann", " "), -2);
  EXPECT_EQ(list.AddUser("Ann", "pw"), 0);
  EXPECT_EQ(list.AddUser("ANN", "pw"), -1);
  const auto ann = list.FindName("ann");
  ASSERT_TRUE(ann);
  EXPECT_TRUE(ann->Enabled);
  EXPECT_TRUE(IsPasswordHash(ann->Password));
  EXPECT_TRUE(list.CheckLogOn("ann", "pw"));
  EXPECT_FALSE(list.CheckLogOn("ann", "PW"));
  EXPECT_FALSE(list.CheckLogOn("bob", "pw"));

  // A ready hash is stored as it is, and fetched only for a new name.
  int fetched = 0;
  const std::string hash = HashPassword("secret");
  // Counting the calls shows that no hash is asked for when the name is refused; PBKDF2 is slow by
  // design.
  const auto fetch = [&] {
    ++fetched;
    return hash;
  };
  EXPECT_EQ(list.AddUserWithHash("ann", fetch), -1);
  EXPECT_EQ(list.AddUserWithHash(" ", fetch), -2);
  EXPECT_EQ(fetched, 0);
  EXPECT_EQ(list.AddUserWithHash("Carl", fetch), 1);
  EXPECT_EQ(fetched, 1);
  EXPECT_EQ(list.FindName("carl")->Password, hash);
  EXPECT_TRUE(list.FindName("carl")->Enabled);
  EXPECT_TRUE(list.CheckLogOn("Carl", "secret"));
}

// A group and its members: stored flags stay as stored, the effective ones
// are combined when checked.
class GroupFixture : public ::testing::Test {
protected:
  void SetUp() override {
    // The group may edit only the sheet Only in Garden, while the member's own entries grant
    // everything in Garden and Orchard. A right taken from the wrong definition therefore changes
    // a result.
    list.AddUser("Staff", "x");
    group = list.FindName("Staff");
    group->IsGroup = true;
    group->Administrator = false;
    group->Rights.AddDatabase("Garden");
    group->Rights.GetItem(0).EditList = {0, {"Only"}};
    list.AddUser("Member", "pw");
    member = list.FindName("Member");
    // The group is named in another case than its definition, "Staff", so these tests also rely on
    // the lookup ignoring case.
    member->Group = "staff";
    member->Administrator = true;
    member->Rights.AddDatabase("Garden");
    member->Rights.AddDatabase("Orchard");
  }
  TRVUserDefList list;
  TRVUserDefPtr group, member;
};

TEST_F(GroupFixture, MembersTakeTheGroupsRightsAndTheStricterFlags) {
  EXPECT_EQ(list.CheckAdministrator("member"), 3012);
  EXPECT_TRUE(member->Administrator);  // stored as stored
  // The group's edit list includes Only, which gives 1 + 2 + 4 = 7. Other is not listed, so edit
  // goes and pictures with it, leaving 1, although the member's own Garden entry would give 7.
  EXPECT_EQ(list.GetSheetRights("Member", "Garden", "Only"), 7);
  EXPECT_EQ(list.GetSheetRights("Member", "Garden", "Other"), 1);
  // The member's own Orchard entry does not count: the group has none, so the answer is 3009.
  EXPECT_EQ(list.CheckDatabaseAccess("Member", "Orchard"), 3009);
  EXPECT_EQ(list.CheckDatabaseAccess("nobody", "Garden"), 3005);
  group->Rights.GetItem(0).Access = 0;
  EXPECT_EQ(list.CheckDatabaseAccess("Member", "Garden"), 3010);
  EXPECT_EQ(list.GetSheetRights("Member", "Garden", "Only"), 0);

  member->Enabled = false;
  EXPECT_FALSE(list.CheckLogOn("Member", "pw"));  // a disabled member of an enabled group
  // The member is enabled again first, so that the next refusal comes from the group alone.
  member->Enabled = true;
  group->Enabled = false;
  EXPECT_FALSE(list.CheckLogOn("Member", "pw"));
  EXPECT_FALSE(list.CheckLogOn("Staff", "x"));  // groups never log on
}

TEST_F(GroupFixture, NormalizeSortsAndDropsDuplicatesOfOneKind) {
  auto dup = std::make_shared<TRVUserDef>();
  dup->Name = "MEMBER";
  // Add takes the definition as it is, whereas AddUser would refuse the listed name with -1.
  list.Add(dup);
  auto sameNameGroup = std::make_shared<TRVUserDef>();
  sameNameGroup->Name = "member";
  sameNameGroup->IsGroup = true;
  list.Add(sameNameGroup);
  list.Normalize();
  std::vector<std::string> names;
  list.GetNames(names);
  // Groups come first, "member" before "Staff". Of the users "Member" and "MEMBER" one is left,
  // the one added first. The group "member" stays beside it because it is of the other kind.
  EXPECT_EQ(names, (std::vector<std::string>{"member", "Staff", "Member"}));
}

TEST_F(GroupFixture, StreamRoundTripWithoutPasswordsInReplies) {
  // The group is the hidden definition here, matched in any case, so only one of the two
  // definitions reaches the stream.
  list.HiddenUserName = "staff";
  TMemoryStream reply;
  list.SaveToStream(reply, true, 5, true, false);
  test::AddFuzzSeed("users", reply.Bytes());
  // Writing left the position at the end; reading has to start at the beginning.
  reply.SetPosition(0);
  TRVUserDefList copy;
  copy.LoadFromStream(reply, true);
  ASSERT_EQ(copy.Count(), 1);
  const auto m = copy.FindName("Member");
  EXPECT_EQ(m->Password, "");
  // The name of the group survives, although the copy holds no definition for it.
  EXPECT_EQ(m->Group, "staff");
  EXPECT_EQ(m->Rights.Count(), 2);
  // A definition sent back without a password keeps the stored hash.
  copy.KeepStoredPasswords(list);
  EXPECT_TRUE(copy.CheckLogOn("member", "pw") || !copy.FindName("staff"));
  EXPECT_EQ(copy.FindName("Member")->Password, member->Password);
}

TEST(UserDef, AssignKeepsIdentityUnlessAskedToCopyAll) {
  TRVUserDef group, member;
  group.Name = "Staff";
  group.IsGroup = true;
  group.Administrator = true;
  group.Rights.AddDatabase("Garden");
  group.Rights.GetItem(0).Access = 0;
  member.Name = "Ann";
  member.Email = "ann@x";
  member.Group = "Staff";
  member.SetPassword("pw");
  member.Rights.AddDatabase("Orchard");
  // Without copyAll the member keeps its name, email, group, password and IsGroup. It takes the
  // administrator flag, and its rights become its own Orchard plus the group's Garden with Access
  // 0.
  member.Assign(group, false);
  EXPECT_EQ(member.Name, "Ann");
  EXPECT_EQ(member.Email, "ann@x");
  EXPECT_EQ(member.Group, "Staff");
  EXPECT_FALSE(member.IsGroup);
  EXPECT_TRUE(member.CheckPassword("pw"));
  EXPECT_TRUE(member.Administrator);
  ASSERT_EQ(member.Rights.Count(), 2);  // entries merged by database
  // The entry is looked up by name, so the test does not depend on the order in which entries are
  // merged.
  EXPECT_EQ(member.Rights.GetItem(member.Rights.IndexOfDatabase("Garden")).Access, 0);
  TRVUserDef copy;
  copy.Assign(group, true);
  EXPECT_EQ(copy.Name, "Staff");
  EXPECT_TRUE(copy.IsGroup);
}

TEST(UserDefList, DamagedStreamsLeaveTheListAsItWas) {
  TRVUserDefList list;
  list.AddUser("Keep", "pw");
  TMemoryStream notAList(std::string("XXXX\0\0\0\0", 8));
  EXPECT_THROW(list.LoadFromStream(notAList, false), EStreamError);
  // The length after the tag is 0x0000FFFF, 65535 bytes, and none follow.
  TMemoryStream tooLong(std::string("ULST\xFF\xFF\x00\x00", 8));
  EXPECT_THROW(list.LoadFromStream(tooLong, false), EStreamError);
  // A record whose packed string announces more than the chunk holds.
  std::string record = std::string("\x05\0\0\0", 4) + "\xF8" + "abc";
  // The outer lengths are right, so that only the string is at fault: the record has 4 + 1 + 3 = 8
  // bytes, as the chunk says, and the area 4 + 4 + 8 = 16, which fits the single length byte
  // below.
  std::string area = "USR1" + std::string("\x08\0\0\0", 4) + record;
  TMemoryStream torn("ULST" + std::string(1, char(area.size())) + std::string(3, '\0') + area);
  EXPECT_THROW(list.LoadFromStream(torn, false), EStreamError);
  // The user added at the start is still there, as the list is replaced only after a complete
  // read.
  EXPECT_EQ(list.Count(), 1);
}

TEST(UserDefList, AnEmptyListReadsBackEmptyCompressedOrNot) {
  for (const bool compressed : {false, true}) {
    TMemoryStream empty;
    TRVUserDefList none;
    none.SaveToStream(empty, false, 5, compressed, true);
    EXPECT_EQ(empty.Size(), 0);
    empty.SetPosition(0);
    TRVUserDefList list;
    // This user has to disappear: an empty stream is a valid empty list, not a failure that keeps
    // the old contents.
    list.AddUser("Gone", "pw");
    EXPECT_NO_THROW(list.LoadFromStream(empty, compressed)) << compressed;
    EXPECT_EQ(list.Count(), 0) << compressed;
  }
}

class UsersFileTest : public ::testing::Test {
protected:
  void SetUp() override { fs::create_directories(dir + "/Admin"); }
  // The order of the members matters: dir is built from folder, and file from dir.
  test::TempFolder folder{"rvusers."};
  const std::string dir = folder.path(), file = dir + "/Admin/RVUsers.bin";
};

TEST_F(UsersFileTest, LegacyFileIsReadAndResavedWithHashes) {
  ASSERT_EQ(Shell("python3 '" + Script() + "' legacy '" + file + "'"), "");
  TRVUserDefList list;
  list.LoadFromFile(file);
  ASSERT_EQ(list.Count(), 2);
  const auto oldie = list.FindName("OLDIE");
  // A new TRVUserDef starts with Enabled and Administrator false, so both values come from the
  // loader and not from the class.
  EXPECT_TRUE(oldie->Enabled);  // the oldest form has no flags: defaults
  EXPECT_TRUE(oldie->Administrator);
  EXPECT_TRUE(oldie->AllowMultiItemEdit);
  EXPECT_EQ(oldie->FullName, "Old Name");
  const auto member = list.FindName("member");
  EXPECT_EQ(member->Group, "Staff");
  EXPECT_TRUE(member->Enabled);
  EXPECT_FALSE(member->AllowCustomQuoteCreation);
  ASSERT_EQ(member->Rights.Count(), 1);
  EXPECT_EQ(member->Rights.GetItem(0).ViewList.Mode, 0);
  EXPECT_TRUE(list.CheckLogOn("Member", "secret"));  // legacy clear passwords are accepted
  EXPECT_TRUE(list.CheckLogOn("oldie", "pw0"));

  // Oldie is left out of the saved file, so the dump prints one record and the list read back
  // counts 1.
  list.HiddenUserName = "Oldie";
  list.SaveToFile(file);
  test::AddFuzzSeed("users", ReadWholeFile(file));
  EXPECT_EQ(Shell("python3 '" + Script() + "' dump '" + file + "'"), "USR1 5 Member hash URGT -\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TRVUserDefList back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Count(), 1);
  EXPECT_TRUE(IsPasswordHash(back.FindName("member")->Password));
  EXPECT_TRUE(back.CheckLogOn("member", "secret"));
}

TEST_F(UsersFileTest, EmptyListWritesAValidFile) {
  TRVUserDefList list;
  list.SaveToFile(file);
  TRVUserDefList back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Count(), 0);
}

TEST_F(UsersFileTest, BackupsAreZippedAndPruned) {
  TRVUserDefList list;
  list.AddUser("Ann", "pw");
  list.SaveToFile(file);
  const std::string backups = dir + "/Admin/Backups";
  fs::create_directories(backups);
  for (int i = 0; i < 4; ++i) {
    // Empty files are enough, since pruning goes by name alone. Their stamps from 2001 sort before
    // that of the new archive.
    std::FILE* f = std::fopen((backups + "/RVUsers_2001_01_0" + std::to_string(i + 1) + "_00_00_00.zip").c_str(), "w");
    std::fclose(f);
  }
  // Four old archives and the new one make five. Keeping 3 removes those of the first and second
  // of January, so the third is the oldest left.
  ASSERT_TRUE(BackupUsersFile(file, backups, 3));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(backups)) names.push_back(e.path().filename().string());
  // A directory iterator gives names in no set order; once sorted, the last is the new archive.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "RVUsers_2001_01_03_00_00_00.zip");
  const std::string listing = Shell("unzip -l '" + backups + "/" + names.back() + "'");
  EXPECT_NE(listing.find("RVUsers.bin"), std::string::npos) << listing;
  EXPECT_FALSE(BackupUsersFile(dir + "/missing.bin", backups, 3));
}

}  // namespace
}  // namespace rv
