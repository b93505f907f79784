/*
 * Pins down the small record lists: index results, range errors, lookups that ignore case,
 * sorting, and the exact bytes of the database size list. The name/value list has two search
 * modes: sorting allows a binary search, and a later addition returns it to a linear one. The size
 * list is tested by saving, comparing bytes, rewinding and loading into a list that already holds
 * something.
 */
#include "core/base/NameValueList.h"
#include "core/base/NorvError.h"
#include "core/base/RecordLists.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

TEST(IntegerList, UniqueAddReturnsTheExistingIndex) {
  TIntegerList list;
  EXPECT_EQ(list.Add(7), 0);
  EXPECT_EQ(list.Add(9), 1);
  EXPECT_EQ(list.Add(7, true), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Add(7), 2);  // without unique: added again
  list.SetItem(1, -4);
  EXPECT_EQ(list.GetItem(1), -4);
  EXPECT_EQ(list.IndexOf(-4), 1);
  EXPECT_EQ(list.IndexOf(99), -1);
  EXPECT_THROW(list.GetItem(3), EListError);
  EXPECT_THROW(list.SetItem(-1, 0), EListError);
  // Later items move down one place, so -4 goes from index 1 to index 0.
  list.Delete(0);
  EXPECT_EQ(list.GetItem(0), -4);
}

TEST(NameValueList, ValuesByNameIgnoringCase) {
  TNameValueList list;
  EXPECT_TRUE(VarIsEmpty(list.GetValue("missing")));
  list.SetValue("Total", std::int64_t{5});
  list.SetValue("TOTAL", 2.5);  // replaces
  list.SetValue("Name", std::string("x"));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetValue("total"), TVariant(2.5));
  EXPECT_EQ(list.IndexOf("NAME"), 1);
  EXPECT_EQ(list.GetItem(1).Name, "Name");
  list.Add("total", true);  // no duplicate check
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetValue("Total"), TVariant(2.5));  // the first of that name
  // Removing the first match uncovers the duplicate that Add appended, so the same lookup now
  // returns true instead of 2.5.
  list.Delete(0);
  EXPECT_EQ(list.GetValue("Total"), TVariant(true));
}

TEST(NameValueList, SortedSearchAndBackToLinearAfterAnAdd) {
  TNameValueList list;
  for (const char* name : {"delta", "Alpha", "charlie", "_under", "Bravo", "echo"}) list.Add(name, {});
  list.Sort();
  ASSERT_TRUE(list.Sorted());
  EXPECT_EQ(list.GetName(0), "Alpha");
  // The underscore is 0x5F, between 'Z' (0x5A) and 'a' (0x61). Sorting and searching must fold to
  // the same case, or the binary search would look for "_under" at the wrong end.
  EXPECT_EQ(list.GetName(5), "_under");  // '_' sorts after the letters in upper case
  for (const char* name : {"ALPHA", "bravo", "Charlie", "DELTA", "echo", "_UNDER"})
    EXPECT_GE(list.IndexOf(name), 0) << name;
  EXPECT_EQ(list.IndexOf("foxtrot"), -1);
  list.Add("aaa", {});  // out of order: binary search would miss it
  EXPECT_FALSE(list.Sorted());
  // Six names came before it, so "aaa" sits at index 6, behind "_under".
  EXPECT_EQ(list.IndexOf("AAA"), 6);
  list.SetValue("zulu", {});  // appending through SetValue keeps it linear
  EXPECT_EQ(list.IndexOf("zulu"), 7);
}

TEST(DatabaseSizeList, StreamForm) {
  TRVDatabaseSizeList empty;
  TMemoryStream s0;
  empty.SaveToStream(s0);
  EXPECT_EQ(s0.Bytes(), std::string(4, '\0'));

  TRVDatabaseSizeList list;
  list.Add("", 1, 2);
  list.Add("Main", 0x0102030405060708LL, -1);
  TMemoryStream s;
  list.SaveToStream(s);
  // The form is a 4-byte count, then for each record a 2-byte name length, the name and two 8-byte
  // sizes, all little-endian. Here that is 4 + 18 + 22 = 44 bytes. The literals are given explicit
  // lengths because they contain zero bytes.
  const std::string expected = std::string("\x02\x00\x00\x00", 4) + std::string("\x00\x00", 2) +
                               std::string("\x01\0\0\0\0\0\0\0", 8) + std::string("\x02\0\0\0\0\0\0\0", 8) +
                               std::string("\x04\x00Main", 6) +
                               std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) + std::string(8, '\xFF');
  EXPECT_EQ(s.Bytes(), expected);

  TRVDatabaseSizeList back;
  // This entry must vanish: loading replaces the contents, so the count afterwards is 2 and not 3.
  back.Add("old", 0, 0);
  s.SetPosition(0);
  back.LoadFromStream(s);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.GetName(1), "Main");
  EXPECT_EQ(back.GetItem(1).DataSize, 0x0102030405060708LL);
  // Only the sizes go back to zero; the records stay, so index 1 is still valid.
  back.ClearSizes();
  EXPECT_EQ(back.GetItem(1).DataSize, 0);
  EXPECT_EQ(back.GetItem(1).PictureSize, 0);

  TRVDatabaseSizeList tooLong;
  // A length of 65535 would still fit the 2-byte field, yet saving refuses it.
  tooLong.Add(std::string(65535, 'n'), 0, 0);
  TMemoryStream s2;
  EXPECT_THROW(tooLong.SaveToStream(s2), ENorvError);
}

TEST(DatabaseSizeList, DamagedStreamsAreRefused) {
  // A record takes at least 2 + 8 + 8 = 18 bytes, so five need 90. In the last case the name
  // claims 0xFFF0 = 65520 bytes where 16 remain.
  const std::string cases[] = {
      std::string("\x05\x00\x00\x00", 4) + std::string(18, '\0'),           // 5 records in 18 bytes
      std::string("\xFF\xFF\xFF\xFF", 4),                                   // negative count
      std::string("\x01\x00\x00\x00", 4) + std::string("\xF0\xFF", 2) + std::string(16, '\0'),  // name too long
  };
  for (const auto& bytes : cases) {
    TMemoryStream s(bytes);
    TRVDatabaseSizeList list;
    EXPECT_THROW(list.LoadFromStream(s), EStreamError);
    // A refused load leaves no half-read records behind.
    EXPECT_EQ(list.Count(), 0);
  }
}

TEST(FileTimeRecList, FindAndSortIgnoringCase) {
  TFileTimeRecList list;
  list.Add("b.dat", TFileTime{0, 2});
  list.Add("A.DAT", TFileTime{0, 1});
  list.Add("c.dat", TFileTime{0, 3});
  EXPECT_EQ(list.IndexOf("a.dat"), 1);
  EXPECT_EQ(list.IndexOf("d.dat"), -1);
  list.Sort();
  EXPECT_EQ(list.GetItem(0).FileName, "A.DAT");
  EXPECT_EQ(list.GetItem(2).FileTime.dwHighDateTime, 3u);
}

TEST(SmallRecordLists, GuidPairsCheckoutsAndBooleans) {
  TGUID a, b;
  a.D1 = 1;
  b.D1 = 2;
  TGUIDSubstitutionList subs;
  EXPECT_EQ(subs.Add(a, b), 0);
  EXPECT_EQ(subs.GetItem(0).NewID, b);
  TRVCheckoutList checkouts;
  checkouts.Add(b, 42);
  EXPECT_EQ(checkouts.GetItem(0).LastVersion, 42);
  TBooleanList flags;
  flags.Add(true);
  flags.Add(false);
  EXPECT_TRUE(flags.GetItem(0));
  EXPECT_FALSE(flags.GetItem(1));
  EXPECT_THROW(flags.GetItem(2), EListError);
}

}  // namespace
}  // namespace rv
