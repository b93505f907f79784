/*
 * Checks the category list and the list of category changes. The tests cover which entries Add
 * takes, how lookups treat case, blanks and inactive entries, and when the time stamp moves.
 * Streams are checked from both sides: a Python reader decodes what the list saves, and hand-built
 * bytes show what loading refuses and what it lets through. Loading is less strict than Add, and
 * Assign brings a loaded list back under Add's rules.
 */
#include "core/data/Categories.h"

#include <gtest/gtest.h>

#include "core/base/LocalTime.h"
#include "core/data/tests/RecordPython.h"
#include "platform/text/DateText.h"

namespace rv {
namespace {

// Distinct n give distinct IDs, and the fixed last byte keeps even Id(0) from being the zero ID
// that Add refuses.
TGUID Id(std::uint32_t n) {
  TGUID g;
  g.D1 = n;
  g.D4[7] = 0xAB;
  return g;
}

TEST(CategoryList, AddRefusesBlankNamesZeroIDsAndRepeatedIDs) {
  TRVCategoryList list;
  struct Case {
    TGUID id;
    const char* name;
    int answer;
  };
  // An answer of 0 or more is the new entry's index, -1 a repeated ID and -2 a blank name or zero
  // ID. Refused entries take no place, so Toys under Id(3) lands at index 1.
  const Case cases[] = {
      {Id(1), "  Books ", 0}, {Id(2), "   ", -2}, {TGUID{}, "Toys", -2}, {Id(1), "Other", -1}, {Id(3), "Toys", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(list.Add(c.id, c.name, true), c.answer) << c.name;
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->Name, "Books");  // trimmed, and the first name kept
  EXPECT_EQ(list.TimeStamp(), 0.0);           // adding does not stamp
}

TEST(CategoryList, DeactivateStampsOnlyWhenItFindsTheCategory) {
  TRVCategoryList list;
  list.Add(Id(1), "Books", true);
  list.SetTimeStamp(100.0);
  EXPECT_EQ(list.Deactivate(Id(9)), -1);
  EXPECT_EQ(list.TimeStamp(), 100.0);

  const auto before = list.GetItem(0);
  const double now = Norv_LocalToUTC(Now());
  EXPECT_EQ(list.Deactivate(Id(1)), 0);
  EXPECT_FALSE(list.GetItem(0)->Active);
  // Stamps count in days, so 1.0 / 86400 * 5 allows five seconds between reading the clock and the
  // call.
  EXPECT_NEAR(list.TimeStamp(), now, 1.0 / 86400 * 5);
  // An entry a reader already holds does not change under it.
  EXPECT_TRUE(before->Active);
}

TEST(CategoryList, IndexOfNameTakesTheFirstEqualName) {
  TRVCategoryList list;
  list.Add(Id(1), "Garden", true);
  list.Add(Id(2), "books", false);
  list.Add(Id(3), "Books", true);
  EXPECT_EQ(list.IndexOfName("  BOOKS ", false), 1);
  // The inactive "books" comes first and decides.
  EXPECT_EQ(list.IndexOfName(" books ", true), -1);
  EXPECT_EQ(list.IndexOfName("garden", true), 0);
  EXPECT_EQ(list.IndexOfName("Tools", false), -1);
  EXPECT_EQ(list.IndexOfID(Id(3)), 2);
  EXPECT_EQ(list.IndexOfID(Id(4)), -1);
}

TEST(CategoryList, StreamBytesAsAnIndependentReaderSeesThem) {
  TRVCategoryList list;
  list.Add(Id(1), "Books", true);
  list.Add(Id(0x1234), "Caf\xE9", false);
  // A quarter is exact in binary, so the stamp can be compared for equality after the round trip.
  list.SetTimeStamp(45000.25);
  TMemoryStream stream;
  list.SaveToStream(stream);
  EXPECT_EQ(DecodeRecordWithPython("categories", stream.Bytes()),
            "{\"count\": 2, \"items\": [[\"{00000001-0000-0000-0000-0000000000AB}\", \"Books\", 1], "
            "[\"{00001234-0000-0000-0000-0000000000AB}\", \"Caf\\u00e9\", 0]], \"stamp\": 45000.25}");

  TRVCategoryList loaded;
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.TimeStamp(), 45000.25);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded.GetItem(i)->ID, list.GetItem(i)->ID);
    EXPECT_EQ(loaded.GetItem(i)->Name, list.GetItem(i)->Name);
    EXPECT_EQ(loaded.GetItem(i)->Active, list.GetItem(i)->Active);
  }
}

TEST(CategoryList, DamagedStreamsRaiseAndLeaveTheListAsItWas) {
  TRVCategoryList list;
  list.Add(Id(1), "Books", true);
  // The explicit lengths matter: without them a literal such as "\x01\0\0\0" would end at its
  // first zero byte.
  const std::string cases[] = {
      // A count far beyond the bytes that follow.
      std::string("\xFF\xFF\xFF\x7F", 4) + std::string(8, '\0'),
      // A negative count.
      std::string("\xFF\xFF\xFF\xFF", 4) + std::string(8, '\0'),
      // One category whose name claims 100 bytes.
      std::string("\x01\0\0\0", 4) + std::string(8, '\0') + std::string(16, '\x01') + "\xA0\x03" + "ab",
  };
  // One list serves all the cases, so a load that changed it before raising would show in the
  // checks after it.
  for (const auto& bytes : cases) {
    TMemoryStream stream(bytes);
    EXPECT_THROW(list.LoadFromStream(stream), EStreamError);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0)->Name, "Books");
  }
}

TEST(CategoryList, AssignCopiesOnlyWhatAddAccepts) {
  // A stream can hold what Add refuses: a zero ID, a blank name, a repeat.
  TMemoryStream stream;
  stream.WriteI32(4);
  stream.WriteDouble(7.5);
  const std::pair<TGUID, std::string> rows[] = {{Id(1), "A"}, {TGUID{}, "B"}, {Id(2), ""}, {Id(1), "C"}};
  for (const auto& [id, name] : rows) {
    WriteGUID(stream, id);
    // The length byte for these short names is 0x80 plus the length times eight: 0x80 for a blank
    // name, 0x88 for "A".
    stream.WriteU8(static_cast<std::uint8_t>(0x80 | (name.size() << 3)));
    stream.WriteBytes(name);
    stream.WriteU8(1);
  }
  stream.SetPosition(0);
  TRVCategoryList source;
  source.LoadFromStream(stream);
  EXPECT_EQ(source.Count(), 4);

  TRVCategoryList copy;
  copy.Assign(source);
  // Of the four loaded rows only the first passes Add. The stamp still comes across, although
  // adding does not set one.
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItem(0)->Name, "A");
  EXPECT_EQ(copy.TimeStamp(), 7.5);
}

TEST(CategoryChangeList, FindsRenamesByOldNameInAnyCase) {
  TCategoryChangeList changes;
  EXPECT_EQ(changes.AddChange(ccDelete, "Toys", ""), 0);
  EXPECT_EQ(changes.AddChange(ccRename, "Garden", "Outdoor"), 1);
  EXPECT_EQ(changes.IndexOfOldName("gARDEN"), 1);
  // New names are not searched, so the target of a rename is not found.
  EXPECT_EQ(changes.IndexOfOldName("Outdoor"), -1);
  EXPECT_EQ(changes.GetItem(1).NewName, "Outdoor");
}

}  // namespace
}  // namespace rv
