/*
 * Tests the size rule, the ordering, the stream layout and the locking of the table definitions.
 * Sample builds the list that the stream and object list tests share, and comparisons rely on the
 * defaulted equality, which covers the caption, versions and keys as well as the fields. The
 * damage tests load into an object that already has contents, so that a partial load would show.
 */
#include "core/fielddefs/FieldDefs.h"

#include "core/base/PackedStrings.h"

#include <gtest/gtest.h>

#include <thread>

namespace rv {
namespace {

// Each type is given a size and must come back with the one the rule keeps; dtGUID is given 0 to
// show that its 16 does not come from the caller.
TEST(FieldDefList, SizeIsKeptOnlyWhereTheTypeHasOne) {
  struct Case {
    TRVDataType type;
    std::int32_t given, kept;
  } cases[] = {{dtString, 40, 40}, {dtMemo, 7, 7},    {dtXML, 9, 9},     {dtGUID, 0, 16},
               {dtInteger, 40, 0}, {dtFloat, 8, 0},   {dtBoolean, 1, 0}, {dtInt64, 8, 0}};
  TRVFieldDefList list;
  for (const Case& c : cases) {
    int i = list.AddFieldDef("T", "", "F" + std::to_string(list.GetCount()), "", c.type, c.given, "");
    EXPECT_EQ(list.GetFieldDef(i).Size, c.kept) << int(c.type);
  }
  // The count itself is the first index out of range.
  EXPECT_THROW(list.GetFieldDef(list.GetCount()), std::out_of_range);
}

// The names are added out of order, with ModelNumber in two spellings, so nine definitions have to
// become eight.
TEST(FieldDefList, NormalizeOrdersKeysStandardFieldsThenNamesAndMergesDuplicates) {
  TRVFieldDefList list;
  for (const char* f : {"zeta", "stdVersion", "Alpha", "stdProductName", "DashCode", "ModelNumber",
                        "MODELNUMBER", "beta", "Dyn_Position"})
    list.AddFieldDef("Retail_A", "", f, "", dtString, 16, "");
  list.KeyFields = {"ModelNumber", "DashCode", "Dyn_Position"};
  list.Normalize();
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetFieldDef(i).FieldName);
  // An assertion rather than an expectation, because the lines below index into the vector.
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[0], "ModelNumber");  // the first of the two duplicates stays
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
            (std::vector<std::string>{"DashCode", "Dyn_Position", "stdProductName", "stdVersion",
                                      "Alpha", "beta", "zeta"}));
  EXPECT_EQ(list.GetKeyFieldsText(), "ModelNumber;DashCode;Dyn_Position");
  // Behind the three keys, stdProductName takes place 3 and stdVersion place 4; the lookup also
  // has to ignore case.
  EXPECT_EQ(list.IndexOfField("stdversion"), 4);
  EXPECT_EQ(list.IndexOfField("nothing"), -1);
}

// The keys are listed against alphabetical order, so sorting by name alone would not put ID first.
TEST(FieldDefList, KeyFieldsMoveToTheFrontInKeyOrder) {
  TRVFieldDefList list;
  for (const char* f : {"CategoryName", "ID", "stdDBStatusCode"})
    list.AddFieldDef("Master_Categories", "", f, "", dtString, 40, "");
  list.KeyFields = {"ID", "CategoryName"};
  list.Normalize();
  EXPECT_EQ(list.GetFieldDef(0).FieldName, "ID");
  EXPECT_EQ(list.GetFieldDef(1).FieldName, "CategoryName");
  EXPECT_EQ(list.GetFieldDef(2).FieldName, "stdDBStatusCode");
}

// Fills the caption, versions, keys, a source table, an old name and a default, so that a part
// lost in streaming breaks equality. The currency and float sizes are 0 because AddFieldDef would
// keep nothing else.
TRVFieldDefList Sample(const std::string& table) {
  TRVFieldDefList list;
  list.Caption = "Acme: Spring quote";
  list.VersionDate = 45000;
  list.VersionTime = 1234;
  list.KeyFields = {"ModelNumber", "DashCode"};
  list.AddFieldDef(table, "Old_Table", "ModelNumber", "", dtString, 16, "");
  list.AddFieldDef(table, "", "Cost", "OldCost", dtCurrency, 0, "-1");
  list.AddFieldDef(table, "", "Ratio", "", dtFloat, 0, "");
  return list;
}

TEST(FieldDefList, StreamFormRoundTripsInTheDocumentedLayout) {
  TRVFieldDefList list = Sample("T");
  TMemoryStream s;
  list.SaveToStream(s);
  // Walk the layout: caption, keys, the two version words, the fields.
  s.SetPosition(0);
  // Read with the primitive readers instead of LoadFromStream, since a mistake made alike in
  // saving and loading would still round-trip.
  EXPECT_EQ(Norv_ReadPackedStr(s), "Acme: Spring quote");
  ASSERT_EQ(s.ReadI32(), 2);
  EXPECT_EQ(Norv_ReadPackedStr(s), "ModelNumber");
  EXPECT_EQ(Norv_ReadPackedStr(s), "DashCode");
  EXPECT_EQ(s.ReadU16(), 45000);
  EXPECT_EQ(s.ReadU16(), 1234);
  ASSERT_EQ(s.ReadI32(), 3);
  EXPECT_EQ(Norv_ReadPackedStr(s), "T");
  EXPECT_EQ(Norv_ReadPackedStr(s), "Old_Table");
  EXPECT_EQ(Norv_ReadPackedStr(s), "ModelNumber");
  EXPECT_EQ(Norv_ReadPackedStr(s), "");
  EXPECT_EQ(s.ReadU8(), dtString);
  EXPECT_EQ(s.ReadI32(), 16);
  EXPECT_EQ(Norv_ReadWordStr(s), "");
  s.SetPosition(0);
  TRVFieldDefList back;
  back.LoadFromStream(s);
  EXPECT_EQ(back, list);
  // Nothing may be left over, as lists are stored back to back in an object list.
  EXPECT_EQ(s.Remaining(), 0);

  // A float written with size 8 reads back with size 0.
  TMemoryStream raw;
  TRVFieldDefList one;
  one.AddFieldDef("T", "", "F", "", dtString, 8, "");
  one.SaveToStream(raw);
  std::string bytes = raw.Bytes();
  // Counted from the end, where the layout is fixed: 2 bytes for the empty default, 4 for the size
  // and 1 for the type. Changing the type alone leaves a float with the stored size 8.
  std::size_t typeAt = bytes.size() - 2 - 4 - 1;  // empty word string, size, type
  ASSERT_EQ(static_cast<unsigned char>(bytes[typeAt]), dtString);
  bytes[typeAt] = static_cast<char>(dtFloat);
  TMemoryStream changed(bytes);
  TRVFieldDefList read;
  read.LoadFromStream(changed);
  EXPECT_EQ(read.GetFieldDef(0).DataType, dtFloat);
  EXPECT_EQ(read.GetFieldDef(0).Size, 0);
}

TEST(FieldDefList, DamagedStreamsAreRefusedAndChangeNothing) {
  TRVFieldDefList list = Sample("T");
  TMemoryStream s;
  list.SaveToStream(s);
  std::string good = s.Bytes();
  TRVFieldDefList target = Sample("Kept");
  // Each cut is shorter than the full stream, so every prefix tried is incomplete and has to be
  // refused.
  for (std::size_t cut = 0; cut < good.size(); cut += 3) {
    TMemoryStream part(good.substr(0, cut));
    EXPECT_THROW(target.LoadFromStream(part), EStreamError) << cut;
  }
  // Empty caption, then a key count far beyond the bytes that follow.
  TMemoryStream h("\x80" + std::string("\xFF\xFF\xFF\x7F", 4));
  EXPECT_THROW(target.LoadFromStream(h), EStreamError);
  // Compared once after all the failures; the table name Kept differs from the T in the streams,
  // so even one replaced field would be seen.
  EXPECT_EQ(target, Sample("Kept"));
}

TEST(FieldDefListObjectList, StreamsAssignsAndListsTableNames) {
  TRVFieldDefListObjectList lists;
  lists.Add(std::make_unique<TRVFieldDefList>(Sample("Retail_A")));
  // Differs from the list before it only in case, so GetTableNames must skip it and keep the first
  // spelling.
  lists.Add(std::make_unique<TRVFieldDefList>(Sample("retail_a")));
  lists.Add(std::make_unique<TRVFieldDefList>(Sample("Retail_B")));
  TRVFieldDefListObjectList copy;
  copy.AssignFrom(lists);
  ASSERT_EQ(copy.GetCount(), 3);
  EXPECT_EQ(copy.GetList(2), lists.GetList(2));
  // Starts non-empty to show that names are appended and existing entries stay.
  std::vector<std::string> names{"first"};
  copy.GetTableNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "Retail_A", "Retail_B"}));
  EXPECT_THROW(copy.GetList(3), std::out_of_range);

  // The explicit length keeps the zero bytes, at which a plain literal would end. The stream holds
  // a count with no lists behind it.
  TMemoryStream bad(std::string("\x05\x00\x00\x00", 4));
  EXPECT_THROW(copy.LoadFromStream(bad), EStreamError);
  EXPECT_EQ(copy.GetCount(), 3);
}

// The loader puts in the same contents each time, so a reader must see exactly one name however
// the threads interleave. An emptied or half-filled list would give a different result.
TEST(FieldDefListObjectList, ReadersAndALoaderRunTogether) {
  TRVFieldDefListObjectList lists;
  lists.Add(std::make_unique<TRVFieldDefList>(Sample("Retail_A")));
  TMemoryStream s;
  lists.SaveToStream(s);
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) {
      // A fresh stream for each round, because loading moves the read position to the end.
      TMemoryStream copy(s.Bytes());
      lists.LoadFromStream(copy);
    }
  });
  for (int i = 0; i < 200; ++i) {
    std::vector<std::string> names;
    lists.GetTableNames(names);
    // Must stay non-fatal: an assertion would return before the join, and destroying a joinable
    // std::thread ends the program.
    EXPECT_EQ(names, std::vector<std::string>{"Retail_A"});
  }
  loader.join();
}

}  // namespace
}  // namespace rv
