/*
 * Checks the text forms of numbers, dates, sets and GUIDs, then sorting and searching, rectangle
 * layout and byte search in streams, mostly as an input beside its exact result. Calls that depend
 * on a locale take their format settings as an argument, either default-constructed or the German
 * set built here, so both can be tried in one test without switching any global state. Several
 * expected values fix conventions that callers must know, such as the sign of a search result or
 * the direction in which halves are rounded.
 */
#include "core/base/Geometry.h"
#include "core/base/Guid.h"
#include "core/base/NorvError.h"
#include "core/base/NumberUtils.h"
#include "core/base/SortSearch.h"
#include "core/base/StreamSearch.h"
#include "platform/text/ConvertError.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

namespace rv {
namespace {

TFormatSettings German() {
  TFormatSettings fs;
  fs.DecimalSeparator = ',';
  fs.ThousandSeparator = '.';
  fs.CurrencyString = "EUR";
  // \xE4 is a single byte, the a-umlaut of Latin-1, not UTF-8. The escape ends there because "r"
  // is no hexadecimal digit.
  fs.LongMonthNames = {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni",
                       "Juli", "August", "September", "Oktober", "November", "Dezember"};
  fs.ShortMonthNames = {"Jan", "Feb", "M\xE4r", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  return fs;
}

TEST(Numbers, TolerantReading) {
  const TFormatSettings dot;  // "." as decimal separator
  // Comma and point are both read as the decimal separator, whichever one the settings name.
  EXPECT_DOUBLE_EQ(Norv_StrToFloat("1,5", dot), 1.5);
  EXPECT_DOUBLE_EQ(Norv_StrToFloat("1.5", German()), 1.5);
  EXPECT_DOUBLE_EQ(Norv_StrToFloat(" -2.25 ", dot), -2.25);
  try {
    Norv_StrToFloat("abc", dot);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "abc is not a valid floating point Value.");
  }
  EXPECT_DOUBLE_EQ(Norv_StrToFloatDef("  ", 7, dot), 7);
  EXPECT_DOUBLE_EQ(Norv_StrToFloatDef("x1", 7, dot), 7);
  EXPECT_DOUBLE_EQ(Norv_StrToFloatDef("3,5", 7, dot), 3.5);
}

TEST(Numbers, RoundToAndSignificantDigits) {
  // The first argument is a power of ten: -2 rounds to hundredths, 2 to hundreds. Halves go away
  // from zero, so 2.25 gives 2.3, -2.25 gives -2.3 and 1250 gives 1300.
  EXPECT_DOUBLE_EQ(Norv_RoundTo(-2, 1.005 * 1000), 1005);
  EXPECT_DOUBLE_EQ(Norv_RoundTo(-1, 2.25), 2.3);
  EXPECT_DOUBLE_EQ(Norv_RoundTo(-1, -2.25), -2.3);
  EXPECT_DOUBLE_EQ(Norv_RoundTo(2, 1250), 1300);
  EXPECT_DOUBLE_EQ(Norv_RoundTo(0, 2.5), 3);
  EXPECT_EQ(Norv_RoundTo(-2, 1.15), 1.15);  // already short: given back as it is

  const TFormatSettings dot;
  // Digits before the point are never cut, so 1234.5 keeps four. The zero before the point counts
  // as a digit, which leaves 0.012345 two decimals. Halves go to the even neighbour here, unlike
  // in Norv_RoundTo: 1234.5 gives 1234 and 1235.5 gives 1236.
  const struct {
    int digits;
    double value;
    const char* text;
  } cases[] = {
      {3, 12.345, "12.3"}, {3, 998.7, "999"},   {3, 999.3, "999"},
      {3, 0.012345, "0.01"}, {3, 1234.5, "1234"}, {3, 1235.5, "1236"}, {3, -12.345, "-12.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Norv_FormatSignificant(c.digits, c.value, dot), c.text) << c.value;
  EXPECT_EQ(Norv_FormatSignificant(3, 12.345, German()), "12,3");
  // The separators are exchanged either way; the flag decides whether "$" is replaced by the
  // currency string.
  EXPECT_EQ(Norv_LocalizeNumberFormat("$#,##0.00", true, German()), "EUR#.##0,00");
  EXPECT_EQ(Norv_LocalizeNumberFormat("$#,##0.00", false, German()), "$#.##0,00");
}

TEST(Dates, MonthNamesAndFileStamps) {
  const TFormatSettings fs;  // English month names
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("05/03/2009", "dd/MM/yyyy", '/', fs), EncodeDate(2009, 3, 5));
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("5-March-2009", "d-MMMM-yyyy", '-', fs), EncodeDate(2009, 3, 5));
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("5-jun-2009", "d-MMM-yyyy", '-', fs), EncodeDate(2009, 6, 5));
  // "JUNE" is a long name: it is not read as "JUN" followed by an "E".
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("June/5/2009", "MMMM/d/yyyy", '/', fs), EncodeDate(2009, 6, 5));
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("5.M\xE4rz.2009", "d.MMMM.yyyy", '.', German()), EncodeDate(2009, 3, 5));
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("5.Okt.2009", "d.MMM.yyyy", '.', German()), EncodeDate(2009, 10, 5));
  // Text that does not fit the format gives 0.0 and raises nothing.
  EXPECT_DOUBLE_EQ(Norv_StrToDateFmt("no date", "dd/MM/yyyy", '/', fs), 0.0);
  EXPECT_EQ(Norv_DateTimeToFileStamp(EncodeDateTime(2009, 3, 5, 14, 7, 9, 0)), "2009_03_05_14_07_09");
}

TEST(SetsAndGuids, TextForms) {
  const std::vector<std::string> formats = {"sfPDF", "sfExcel", "sfText", "sfXML"};
  EXPECT_EQ(Norv_SetToStr(0, formats), "[]");
  // Bit i stands for formats[i], so 0b1011 names items 0, 1 and 3. The order of the list is
  // therefore part of the meaning of a stored number.
  EXPECT_EQ(Norv_SetToStr(0b1011, formats), "[sfPDF,sfExcel,sfXML]");
  // Blanks and case are ignored and an unknown name is dropped, which leaves bits 0 and 3.
  EXPECT_EQ(Norv_StrToSet(" [sfPDF, SFXML ,sfUnknown] ", formats), 0b1001u);
  EXPECT_EQ(Norv_StrToSet("[]", formats), 0u);
  EXPECT_EQ(Norv_StrToSet(Norv_SetToStr(0b0110, formats), formats), 0b0110u);

  const TGUID none = Norv_StrToGUIDDef("{99999999-9999-9999-9999-999999999999}");
  EXPECT_EQ(none.D1, 0x99999999u);
  EXPECT_EQ(GUIDToString(none), "{99999999-9999-9999-9999-999999999999}");
  const TGUID g = Norv_StrToGUIDDef("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}");
  EXPECT_EQ(GUIDToString(g), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(GUIDToHexDigits(g), "0A1B2C3D4E5F60718293A4B5C6D7E8F9");
  EXPECT_EQ(g.D4[0], 0x82);
  TMemoryStream s;
  WriteGUID(s, g);
  // D1 is 0x0A1B2C3D and is stored lowest byte first, the reverse of its order in the text.
  EXPECT_EQ(s.Bytes().substr(0, 4), std::string("\x3D\x2C\x1B\x0A", 4));  // memory layout
  s.SetPosition(0);
  EXPECT_TRUE(Norv_SameGUID(ReadGUID(s), g));
  // Missing braces, a digit outside 0 to F or a trailing blank each give the null GUID, not an
  // exception.
  for (const char* bad : {"", "0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8fg}",
                          "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9} "})
    EXPECT_TRUE(Norv_StrToGUIDDef(bad).IsNull()) << bad;
}

// New GUIDs carry the version-4 and RFC 4122 variant bits, differ from each
// other, and differ between threads (each thread seeds its own generator).
TEST(SetsAndGuids, CreatedGuidsAreRandomAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const TGUID g = CreateGUID();
    EXPECT_EQ(g.D3 >> 12, 4);
    EXPECT_EQ(g.D4[0] >> 6, 2);
    seen.insert(GUIDToString(g));
  }
  std::string other;
  // The join comes before "other" is read, so the two threads need no lock.
  std::thread([&] { other = GUIDToString(CreateGUID()); }).join();
  seen.insert(other);
  EXPECT_EQ(seen.size(), 1001u);
}

TEST(SortAndSearch, PartitionSortAndInsertionIndexes) {
  // A fixed seed gives the same items on each run, and 500 items out of 100 possible values are
  // bound to hold duplicates.
  std::mt19937 rng(3);
  std::vector<int> items(500);
  for (auto& v : items) v = static_cast<int>(rng() % 100);
  auto cmp = [](int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); };
  Norv_QuickSort(items, 0, static_cast<int>(items.size()) - 1, cmp);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  std::vector<int> empty;
  Norv_QuickSort(empty, 0, -1, cmp);

  const std::vector<int> sorted = {10, 20, 30, 40};
  auto find = [&](int key) {
    // The callback compares the item at mid with the key, in that order: a negative result means
    // the item comes before the key.
    return Norv_BinarySearch(0, 3, [&](int mid) { return cmp(sorted[static_cast<std::size_t>(mid)], key); });
  };
  // A hit gives its index plus one. A miss gives minus the insertion index, minus one: 25 belongs
  // at index 2, hence -3, and 99 at index 4, hence -5.
  EXPECT_EQ(find(10), 1);
  EXPECT_EQ(find(40), 4);
  EXPECT_EQ(find(5), -1);
  EXPECT_EQ(find(25), -3);
  EXPECT_EQ(find(99), -5);
  bool called = false;
  // An empty range gives 0, which is neither a hit nor an insertion index, and does not call the
  // comparison.
  EXPECT_EQ(Norv_BinarySearch(0, -1, [&](int) { return called = true, 0; }), 0);
  EXPECT_FALSE(called);
}

TEST(Geometry, FitAndCentre) {
  // 200 by 100 is halved to 100 by 50, and the 50 left over in height is split evenly, so the top
  // is 25.
  EXPECT_EQ(Norv_FitRect(200, 100, TRect{0, 0, 100, 100}), (TRect{0, 25, 100, 75}));
  EXPECT_EQ(Norv_FitRect(50, 20, TRect{10, 10, 110, 110}), (TRect{35, 50, 85, 70}));  // never enlarged
  // Bottom lies above Top, and the height counts as 100. The picture shrinks to 50 by 50 and its
  // top is 100 + (100 - 50) / 2 = 125.
  EXPECT_EQ(Norv_FitRect(100, 100, TRect{0, 100, 50, 0}), (TRect{0, 125, 50, 175}));  // absolute height

  // Just the addresses are used, to tell one parent from another.
  const int parent = 0, other = 0;
  std::vector<TControlBox> group = {{&parent, {0, 0, 10, 10}}, {&parent, {20, 0, 30, 20}}};
  // The group moves as one block. It spans 30 by 20, so it shifts by (100 - 30) / 2 = 35 and (60 -
  // 20) / 2 = 20, and the gap between the boxes stays.
  Norv_CenterCtrlsInParent(group, 100, 60, ccHorizontal | ccVertical);
  EXPECT_EQ(group[0].Bounds, (TRect{35, 20, 45, 30}));
  EXPECT_EQ(group[1].Bounds, (TRect{55, 20, 65, 40}));
  Norv_CenterCtrlsInParent(group, 200, 60, ccHorizontal);
  EXPECT_EQ(group[0].Bounds.Left, 85);
  EXPECT_EQ(group[0].Bounds.Top, 20);
  // Boxes with different parents have no common area to be centred in, so the call raises.
  group.push_back({&other, {0, 0, 1, 1}});
  EXPECT_THROW(Norv_CenterCtrlsInParent(group, 1, 1, ccHorizontal), ENorvError);
}

TEST(StreamSearch, FindsEveryOccurrenceAtItsOwnOffset) {
  // Offsets count from the beginning of the stream, not from start: "abcabc" searched from 1 gives
  // 3. An empty text is not found, and a start beyond the end gives -1.
  const struct {
    std::string haystack;
    std::string text;
    std::int64_t start;
    std::int64_t offset;
  } cases[] = {
      {"RVFM header", "RVFM", 0, 0},
      {"xRVFM", "RVFM", 0, 1},           // after a mismatch: reported at its own offset
      {"RRVFM", "RVFM", 0, 1},           // a restart inside a partial match
      {"abab", "abc", 0, -1},            // no false match on a missing last byte
      {"aaab", "aab", 0, 1},
      {"abcabc", "abc", 1, 3},
      {"abc", "abc", 4, -1},
      {"abc", "", 0, -1},
      {"", "a", 0, -1},
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.haystack);
    // Any position other than the start would do: the check below shows that the search puts the
    // caller's position back.
    s.SetPosition(2);
    EXPECT_EQ(Norv_FindInStream(c.text, s, c.start), c.offset) << c.haystack << " / " << c.text;
    EXPECT_EQ(s.Position(), 2);
  }
  // A match across the search's block boundary, far into the stream.
  std::string big(200000, 'x');
  // The 12 bytes begin six before offset 65536 and end six after it. Searching from 65531 below
  // misses them, since the match starts one byte earlier.
  big.replace(65530, 12, "<TRVQuoteInf");
  TMemoryStream s(big);
  EXPECT_EQ(Norv_FindInStream("<TRVQuoteInf", s, 0), 65530);
  EXPECT_EQ(Norv_FindInStream("<TRVQuoteInf", s, 65531), -1);
}

}  // namespace
}  // namespace rv
