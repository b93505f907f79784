/*
 * Tests the product list, its packed status word, its exact-match searcher and the list of model
 * and dash pairs. Small fixtures fill a list with rows in a known order, a change is applied, and
 * the result is read back by position, by lookup or from stream bytes. Lookups are measured
 * against a plain walk of the entries, batch updates against the same updates made singly, and
 * product streams against a separate Python decoder. Entries are shared: a pointer taken from the
 * list reaches the stored entry, while a merge puts a replacement in its place. One test runs
 * writers and readers together and joins them before its final checks.
 */
#include "core/data/Products.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/base/TextTrim.h"
#include "core/codec/CompressionException.h"
#include "core/codec/QuickCompress.h"
#include "core/data/tests/RecordPython.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

TEST(ProductStatus, NormalizeKeepsEachByteWithinItsFourValues) {
  // Each of the two low bytes is judged alone and becomes 0 when it is above 3. So 0x0402 keeps
  // its low 2 and loses the 4, giving 0x0002. Bits above the lower 16 are dropped, as 0x10203
  // shows, and -1 has 0xFF in both bytes, which gives 0.
  const std::pair<std::int32_t, std::uint16_t> cases[] = {
      {0x0004, 0x0000}, {0x0402, 0x0002}, {0x0301, 0x0301}, {0x0503, 0x0003},
      {0x10203, 0x0203}, {-1, 0x0000},   {0x0100, 0x0100},
  };
  for (const auto& [stored, normal] : cases) EXPECT_EQ(NormalizeProductStatus(stored), normal) << stored;
  TRVProduct p;
  p.SetStatus(0x0102);
  // The quote status is the low byte and the product status the high one, and setting either must
  // leave the other: 0x0102 becomes 0x0103 here, then 0x0203 after the product status is set to 2.
  p.SetQuoteStatus(3);
  EXPECT_EQ(p.GetStatus(), 0x0103);
  p.SetProductStatus(2);
  EXPECT_EQ(p.GetStatus(), 0x0203);
  EXPECT_EQ(p.GetProductStatus(), 2);
}

// Add answers with the new entry's index, or with -1 for a pair already present and -2 for a blank
// model. Blanks at the ends and letter case do not make a pair different, so "ab " with " x" meets
// the stored "AB" with "X". A blank dash code is allowed.
TEST(ProductList, AddRefusesBlankAndPresentPairs) {
  TRVProductList list;
  EXPECT_EQ(list.Add(" AB ", "X", " Lamp "), 0);
  EXPECT_EQ(list.Add("ab ", " x", "Other"), -1);
  EXPECT_EQ(list.Add("   ", "X", "Blank"), -2);
  EXPECT_EQ(list.Add("CD", "", "Chair"), 1);  // appended
  EXPECT_EQ(list.GetItem(0)->ProductName, "Lamp");
  // Add has no time parameter, yet the entry must carry a revision time, or a client asking for
  // later changes would miss it.
  EXPECT_GT(list.GetItem(0)->LastRevised, 0.0);
  list.SetSortOptions(TRVProductSortOptions::Of({psLastChange}));
  EXPECT_EQ(list.Add("EF", "", "Table"), 0);  // a newest-first list takes it at the top
  EXPECT_EQ(list.GetItem(0)->ModelNumber, "EF");
  EXPECT_EQ(list.Find(" cd", "")->ProductName, "Chair");
  EXPECT_EQ(list.Find("CD", "1"), nullptr);
  // The list holds three entries, so 3 is the first index past the end.
  EXPECT_THROW(list.GetItem(3), EListError);
}

// The stored entry of the merge cases, behind another one.
void FillMergeList(TRVProductList& list) {
  list.AddProduct("Z9", "", "Other", "", "", "", 0, 1.0, 0, false, false, clNone, "");
  // M1 stands at index 1, behind Z9, so a test can see when an operation moves it to the top. Its
  // status 0x0102 is product status 1 with quote status 2.
  list.AddProduct("M1", "D", "Name", "Cat", "ann", "B1", 0x0102, 50.0, 40.0, false, false, clNone, "Brand");
}

TEST(ProductList, AddOrUpdateReportsOnlyVisibleChanges) {
  struct Case {
    const char* what;
    std::function<void(TRVProduct&)> change;
    bool changed;
  };
  // The flag is the answer expected from UpdateFrom. A name or author that differs only in case
  // does not count as a change, but a brand that differs only in case does.
  const Case cases[] = {
      {"nothing", [](TRVProduct&) {}, false},
      {"name case", [](TRVProduct& p) { p.ProductName = "NAME"; }, false},
      {"author case", [](TRVProduct& p) { p.LastAuthor = "ANN"; }, false},
      {"category", [](TRVProduct& p) { p.Category = "Toys"; }, true},
      {"brand case", [](TRVProduct& p) { p.BrandName = "brand"; }, true},
      {"quote status", [](TRVProduct& p) { p.SetQuoteStatus(3); }, true},
      {"product status", [](TRVProduct& p) { p.SetProductStatus(2); }, true},
      {"revised", [](TRVProduct& p) { p.LastRevised = 50.5; }, true},
      {"quoted", [](TRVProduct& p) { p.LastQuoted = 41.0; }, true},
      {"rates review", [](TRVProduct& p) { p.NeedRatesReview = true; }, true},
      {"highlight", [](TRVProduct& p) { p.HighlightColor = kMarkedProductColor; }, true},
  };
  for (const auto& c : cases) {
    TRVProductList list;
    FillMergeList(list);
    list.MarkDeleted("M1", "D");
    list.Add("Y8", "", "Third");  // appended: M1 is no longer first
    // This pointer keeps the deleted entry alive across the merge. It lets the test tell a
    // replaced entry from one edited in place, which would alter data that another reader may be
    // walking.
    const auto held = list.Find("m1", "d");
    TRVProduct incoming = *held;
    // The stored entry is inactive after the deletion, so each case also revives it. Revival alone
    // is not reported: the "nothing" case expects false although the entry in the list becomes
    // active.
    incoming.Active = true;
    incoming.LastRevised = held->LastRevised;
    c.change(incoming);
    EXPECT_EQ(list.UpdateFrom(incoming), c.changed) << c.what;
    const auto entry = list.GetItem(0);
    EXPECT_EQ(entry->ModelNumber, "M1") << c.what;
    EXPECT_TRUE(entry->Active) << c.what;
    EXPECT_FALSE(held->Active) << "a held entry changed under its reader: " << c.what;
    if (c.changed) {
      TRVProduct expected = incoming;
      EXPECT_EQ(entry->GetStatus(), expected.GetStatus()) << c.what;
      EXPECT_EQ(entry->BrandName, expected.BrandName) << c.what;
      EXPECT_EQ(entry->Category, expected.Category) << c.what;
    } else {
      EXPECT_EQ(entry->ProductName, "Name") << c.what;  // a change of case alone is not taken
    }
    // The merge must find the existing pair and not add a second one: Z9, M1 and Y8 remain.
    EXPECT_EQ(list.Count(), 3);
  }
  TRVProductList list;
  FillMergeList(list);
  // An unknown pair is added and reported as a change. Its revision time is the one passed in, not
  // the clock's.
  EXPECT_TRUE(list.AddOrUpdate("N2", "", "New", "", "", "", 0, 60.0, 0, false, false, clNone, ""));
  EXPECT_EQ(list.Find("N2", "")->LastRevised, 60.0);
}

TEST(ProductList, MarkDeletedMovesTheEntryToTheTopAndStampsTheList) {
  TRVProductList list;
  FillMergeList(list);
  // An unknown pair is answered with -1 and must leave the list's time stamp untouched.
  EXPECT_EQ(list.MarkDeleted("nope", ""), -1);
  EXPECT_EQ(list.TimeStamp(), 0.0);
  // The answer is the entry's new index, 0, not the 1 it had before. The entry stays in the list
  // as inactive, so that a copy of later changes can carry the deletion along.
  EXPECT_EQ(list.MarkDeleted(" m1", "d "), 0);
  const auto entry = list.GetItem(0);
  EXPECT_EQ(entry->ModelNumber, "M1");
  EXPECT_FALSE(entry->Active);
  EXPECT_GT(entry->LastRevised, 50.0);
  // Entry and list must get the same moment, so the clock's value is compared exactly and not with
  // a tolerance.
  EXPECT_EQ(list.TimeStamp(), entry->LastRevised);
}

TRVProductList& NewestFirst(TRVProductList& list, std::initializer_list<double> revised) {
  int n = 0;
  // Rows are added in the order given and named P0, P1 and so on, before the sort option is set.
  // Setting the option only states the order and does not sort, so a caller can build a list that
  // claims to be newest first but is not.
  for (double r : revised) list.AddProduct("P" + std::to_string(n++), "", "", "", "", "", 0, r, 0, false, false, clNone, "");
  list.SetSortOptions(TRVProductSortOptions::Of({psLastChange}));
  list.SetTimeStamp(77.0);
  return list;
}

TEST(ProductList, AssignChangedSinceCopiesLaterChangesOnly) {
  TRVProductList source, copy;
  NewestFirst(source, {30, 20, 10});
  copy.Add("old", "", "");
  // With 15 as the limit, the entries revised at 30 and 20 are taken and the one at 10 is not. The
  // copy's former content goes, and it takes over the source's time stamp and sort options.
  copy.AssignChangedSince(source, 15);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetItem(1)->ModelNumber, "P1");
  EXPECT_EQ(copy.TimeStamp(), 77.0);
  EXPECT_EQ(copy.SortOptions(), TRVProductSortOptions::Of({psLastChange}));

  // A newest-first source is read only up to its first older entry ...
  TRVProductList unordered;
  // The first entry, revised at 5, is already older than 15, so reading stops there and the one at
  // 30 is not reached. This shows that the early stop depends on the option and not on the real
  // order.
  NewestFirst(unordered, {5, 30});
  copy.AssignChangedSince(unordered, 15);
  EXPECT_EQ(copy.Count(), 0);
  // ... any other is read to the end.
  unordered.SetSortOptions(TRVProductSortOptions::Of({psSortModel}));
  copy.AssignChangedSince(unordered, 15);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItem(0)->ModelNumber, "P1");

  // A change of the entry alone (a renamed category) counts too.
  source.GetItem(2)->ChangeTime = 40;
  // P2 now has a change time of 40 but still stands last, behind entries revised at 30 and 20.
  // With the newest-first option left on, reading would stop at P0 for a limit of 35 and miss it.
  source.SetSortOptions({});
  copy.AssignChangedSince(source, 35);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(copy.GetItem(0)->ModelNumber, "P2");
}

TEST(ProductList, AssignChangedSinceReportsProgressInTenths) {
  TRVProductList source, copy;
  // With 21 entries, each one is less than five percent of the work, so a report per entry would
  // repeat tenths. The expected list has each tenth once, with both 0 and 100 included.
  NewestFirst(source, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
  std::vector<int> reports;
  copy.OnProgress = [&reports](int percent) { reports.push_back(percent); };
  copy.AssignChangedSince(source, 0);
  EXPECT_EQ(copy.Count(), 21);
  EXPECT_EQ(reports, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

// Four entries that every order puts differently.
void FillSortList(TRVProductList& list) {
  struct Row {
    const char *model, *dash, *name, *category, *author, *batch;
    std::uint16_t status;
    double revised;
    bool inList;
  };
  const Row rows[] = {
      {"B", "1", "Zeta", "Toys", "ann", "B2", 0x0001, 102.3, true},
      {"a", "2", "alpha", "", "", "", 0x0003, 101.9, false},
      {"A", "1", "Mid", "No Category", "bob", "B1", 0x0000, 101.1, true},
      {"C", "", "mid", "books", "Ann", "B1", 0x0102, 99.5, false},
  };
  for (const auto& r : rows) {
    list.AddProduct(r.model, r.dash, r.name, r.category, r.author, r.batch, r.status, r.revised, 0, false, false,
                    clNone, "");
    // AddProduct has no parameter for InList, so the flag is set on the stored entry through the
    // pointer that Find returns. The dash codes keep "a" and "A" apart, since lookup ignores case.
    list.Find(r.model, r.dash)->InList = r.inList;
  }
}

std::string Order(const TRVProductList& list) {
  std::string out;
  // An entry with a blank dash code still gets its hyphen, which is why C reads "C-" in the
  // expected orders.
  for (int i = 0; i < list.Count(); ++i) out += (i ? " " : "") + list.GetItem(i)->ModelNumber + "-" + list.GetItem(i)->DashCode;
  return out;
}

TEST(ProductList, SortOrders) {
  TRVModelDashList batch;
  // The pair is given in lower case but must match the stored C. The pair X with 9 is in no row
  // and must not disturb the sort.
  batch.Add("c", "");
  batch.Add("X", "9");
  struct Case {
    const char* what;
    std::initializer_list<TRVProductSortOption> options;
    std::function<void(TRVProductList&)> sort;
    const char* order;
  };
  // The options listed with a case settle ties inside a group. By date, only the whole day counts:
  // 101.9 and 101.1 tie, so A-1 comes before a-2 by model. An empty category and "No Category"
  // form one group at the end, ordered by model or by name as the option says. Quote statuses come
  // out as 3, 1, 2, 0. Entries without an author or batch go last. With the client's batch order,
  // C moves ahead of A-1 within batch B1.
  const Case cases[] = {
      {"model", {}, [](TRVProductList& l) { l.SortByModelDash(); }, "A-1 a-2 B-1 C-"},
      {"name", {}, [](TRVProductList& l) { l.SortByName(); }, "a-2 A-1 C- B-1"},
      {"date: same day by model", {}, [](TRVProductList& l) { l.SortByDate(); }, "B-1 A-1 a-2 C-"},
      {"in list first", {psSortModel}, [](TRVProductList& l) { l.SortInListFirst(); }, "A-1 B-1 a-2 C-"},
      {"in list last", {psSortName}, [](TRVProductList& l) { l.SortInListLast(); }, "a-2 C- A-1 B-1"},
      {"category", {psSortModel}, [](TRVProductList& l) { l.SortByCategory(); }, "C- B-1 A-1 a-2"},
      {"category, uncreated first",
       {psArrangeUncreated, psSortName},
       [](TRVProductList& l) { l.SortByCategory(); },
       "C- B-1 a-2 A-1"},
      {"user", {psSortModel}, [](TRVProductList& l) { l.SortByUser(); }, "B-1 C- A-1 a-2"},
      {"quote status", {psSortModel}, [](TRVProductList& l) { l.SortByQuoteStatus(); }, "a-2 B-1 C- A-1"},
      {"batch", {psSortModel}, [](TRVProductList& l) { l.SortByBatch(); }, "A-1 C- B-1 a-2"},
      {"batch in the client's batch order",
       {psSortModel},
       [&batch](TRVProductList& l) { l.SortByBatch(&batch); },
       "C- A-1 B-1 a-2"},
      {"last change", {}, [](TRVProductList& l) {
         // C has the oldest revision, 99.5, but a change time of 200 lifts it above B at 102.3, so
         // the sort weighs both times.
         l.Find("C", "")->ChangeTime = 200;
         l.SortByLastChange();
       }, "C- B-1 a-2 A-1"},
  };
  for (const auto& c : cases) {
    TRVProductList list;
    FillSortList(list);
    // The options must be in place before the sort runs, because the sort reads them for its ties.
    list.SetSortOptions(TRVProductSortOptions::Of(c.options));
    c.sort(list);
    EXPECT_EQ(Order(list), c.order) << c.what;
  }
  TRVProductList list;
  // Sorting by last change also switches the option on, even for an empty list, so that later
  // additions go to the top.
  list.SortByLastChange();
  EXPECT_EQ(list.SortOptions(), TRVProductSortOptions::Of({psLastChange}));
}

TEST(ProductList, StreamBytesAsAnIndependentReaderSeesThem) {
  TRVProductList empty;
  empty.SetTimeStamp(0.5);
  TMemoryStream emptyStream;
  // The size of 12 is the four-byte count plus the eight-byte time stamp. A flag of 0 means the
  // content is stored as it is, without compression.
  empty.SaveToStream(emptyStream);
  // The count and the time stamp, stored.
  EXPECT_EQ(DecodeRecordWithPython("products", emptyStream.Bytes()),
            "{\"count\": 0, \"flag\": 0, \"items\": [], \"size\": 12, \"stamp\": 0.5}");

  TRVProductList list;
  list.AddProduct("AB", "01", "Lamp", "Light", "ann", "B7", 0x0203, 45000.5, 44999.25, true, false,
                  kMarkedProductColor, "Brenn");
  list.AddProduct("CD", "", "Chair", "", "", "", 0, 1.0, 0, false, true, clNone, "");
  // Deleting moves CD to the top, so it comes first in the expected items although it was added
  // second.
  list.MarkDeleted("CD", "");
  // The deletion stamped the entry and the list with the clock. Fixed times replace both, or the
  // expected text would differ on each run.
  list.GetItem(0)->LastRevised = 45000.75;
  list.SetTimeStamp(45001.0);
  TMemoryStream stream;
  list.SaveToStream(stream);
  // Status 515 is 0x0203, or 2 * 256 + 3. The three flags before the colour are active, master
  // review and rates review: 0, 0, 1 for the deleted CD and 1, 1, 0 for AB. The colour 536870911
  // is clNone.
  EXPECT_EQ(DecodeRecordWithPython("products", stream.Bytes()),
            "{\"count\": 2, \"flag\": 0, \"items\": [[\"CD\", \"\", \"Chair\", \"\", 0, \"\", 45000.75, 0.0, \"\", 0, 0, 1, 536870911, \"\"], [\"AB\", \"01\", \"Lamp\", \"Light\", 515, \"ann\", "
                "45000.5, 44999.25, \"B7\", 1, 1, 0, 12648447, \"Brenn\"]], \"size\": 110, \"stamp\": 45001.0}");

  TRVProductList loaded;
  // Saving leaves the position at the end of the data, and loading reads from the current
  // position.
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 2);
  EXPECT_EQ(loaded.TimeStamp(), 45001.0);
  const auto lamp = loaded.GetItem(1);
  EXPECT_EQ(lamp->BrandName, "Brenn");
  EXPECT_EQ(lamp->GetStatus(), 0x0203);
  EXPECT_EQ(lamp->LastQuoted, 44999.25);
  EXPECT_TRUE(lamp->NeedMasterReview);
  EXPECT_FALSE(loaded.GetItem(0)->Active);
}

TEST(ProductList, LargeListsAreDeflated) {
  TRVProductList list;
  // Six hundred rows with the same name are both long and repetitive, so compressing them pays
  // off.
  for (int i = 0; i < 600; ++i) list.AddProduct("MODEL-" + std::to_string(i), "", "A product name long enough", "", "", "", 0, i, 0, false, false, clNone, "");
  TMemoryStream stream;
  list.SaveToStream(stream);
  const std::string json = DecodeRecordWithPython("products", stream.Bytes());
  // A flag of -1 marks deflated content, where the short lists above have 0.
  EXPECT_NE(json.find("\"flag\": -1"), std::string::npos) << json;
  EXPECT_NE(json.find("\"count\": 600"), std::string::npos) << json;
  TRVProductList loaded;
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.Count(), 600);
  EXPECT_EQ(loaded.GetItem(599)->ModelNumber, "MODEL-599");
}

TEST(ProductList, ForeignAndDamagedStreamsLeaveTheListEmpty) {
  TRVProductList list;
  list.Add("AB", "", "");
  // Forty zero bytes do not form a compressed block, so loading fails before any record is read.
  // The entry added beforehand must still be gone afterwards.
  TMemoryStream plain(std::string(40, '\0'));
  EXPECT_THROW(list.LoadFromStream(plain), ERVCompressionException);
  EXPECT_EQ(list.Count(), 0);

  TMemoryStream body;
  body.WriteI32(1000);  // far more entries than bytes
  body.WriteDouble(1);
  TMemoryStream block;
  // The body is wrapped in a valid block so that unpacking succeeds and the failure comes from the
  // record reader. That is why a stream error is expected here and not a compression exception.
  QuickCompressStream(body, block, false, 0);
  block.SetPosition(0);
  // The failed load above emptied the list. Without a new entry, the count of 0 below would prove
  // nothing.
  list.Add("AB", "", "");
  EXPECT_THROW(list.LoadFromStream(block), EStreamError);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ProductList, SearcherComparesExactlyWhereTheListIgnoresCase) {
  TRVProductList list;
  list.Add("AB", "", "Lamp");
  list.Add("CD", "x", "Chair");
  list.Add("AB", "", "Repeat");  // refused: the first stays
  // The searcher takes its keys from the list when it is built. Entries added later stay unknown
  // to it until Rebuild, as EF shows.
  TRVProductListSearcher searcher(&list);
  EXPECT_EQ(searcher.Find("AB", "")->ProductName, "Lamp");
  EXPECT_EQ(searcher.Find("ab", ""), nullptr);
  EXPECT_EQ(searcher.Find(" AB", ""), nullptr);
  EXPECT_NE(list.Find("ab", ""), nullptr);
  list.Add("EF", "", "Table");
  EXPECT_EQ(searcher.Find("EF", ""), nullptr);
  searcher.Rebuild(&list);
  EXPECT_NE(searcher.Find("EF", ""), nullptr);
  // Without a list, the searcher behaves as an empty one and finds nothing.
  EXPECT_EQ(TRVProductListSearcher(nullptr).Find("AB", ""), nullptr);
}

TEST(ModelDashList, FindsIgnoringCaseSortsAndStreams) {
  TRVModelDashList pairs;
  pairs.Add("b", "2");
  pairs.Add("A", "9");
  pairs.Add("a", "1");
  EXPECT_EQ(pairs.IndexOf("B", "2"), 0);
  EXPECT_EQ(pairs.IndexOf("b", "3"), -1);
  // Models compare without case, so "A" and "a" tie and the dash code decides: a-1, A-9, b-2.
  pairs.Sort();
  EXPECT_EQ(pairs.GetItem(0).DashCode, "1");
  EXPECT_EQ(pairs.GetItem(2).ModelNumber, "b");

  TMemoryStream stream;
  pairs.SaveToStream(stream);
  // The bytes are a four-byte count, low byte first, then each text behind a two-byte length: 4 +
  // 3 + 3 = 10. The literal is split before "1" because \01 would be read as one octal escape, and
  // the explicit length is needed because of the zero bytes.
  EXPECT_EQ(stream.Bytes().substr(0, 10), std::string("\x03\0\0\0\x01\0a\x01\0" "1", 10));
  TRVModelDashList loaded;
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.GetItem(1).DashCode, "9");
  // The count promises two pairs, but the data ends after the first model.
  TMemoryStream damaged(std::string("\x02\0\0\0\x01\0a", 7));
  EXPECT_THROW(loaded.LoadFromStream(damaged), EStreamError);
  // A failed load keeps the former pairs here, unlike the product list, which ends up empty.
  EXPECT_EQ(loaded.Count(), 3);

  TRVProductList list;
  FillSortList(list);
  TRVModelDashList filled;
  list.FillModelDashList(filled);
  EXPECT_EQ(filled.Count(), 4);
  EXPECT_EQ(filled.GetItem(1).ModelNumber, "a");
}

// The engine's use: request threads reflect saves and deletions while others
// copy the changes for their clients and walk the entries they were given.
// The lookup as the list stands, entry by entry: what the keyed index
// must answer after every kind of change.
int WalkIndexOf(const TRVProductList& list, const std::string& model, const std::string& dash) {
  // Walking a snapshot gives the first match, which is also the rule the index must follow when a
  // pair occurs twice. Only the searched texts are trimmed, as the stored ones are taken to be
  // trimmed already.
  const auto entries = list.Snapshot();
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (SameText(entries[i]->ModelNumber, Trim(model)) && SameText(entries[i]->DashCode, Trim(dash)))
      return static_cast<int>(i);
  return -1;
}

// A list reached through the base's own operations, as the tree models use it.
TRVThreadList<TRVProduct>& Base(TRVProductList& list) { return list; }

TEST(ProductList, LookupsFollowEveryChangeOfTheList) {
  TRVProductList list;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // This pair differs from the stored K2 only in case. AddCopy does not refuse it, so the list
  // then holds a repeated pair, and removing the first must make the lookup answer with the
  // second.
  TRVProduct copied("k2", "", "Copy");
  TMemoryStream saved;
  // The steps build on one another and must keep their order. The base steps change the list
  // without going through its own Add, so the index has to notice those changes too.
  const Step steps[] = {
      {"adds", [&] { for (const char* m : {"A1", "a2", "B1", "K2"}) list.Add(m, "", m); }},
      {"adds with dashes", [&] { list.Add("A1", "x", "Dash"), list.Add("A1", " Y ", "Dash"); }},
      {"merge moves to the top", [&] { list.AddOrUpdate("b1", "", "N", "", "", "", 0, 5.0, 0, false, false, clNone, ""); }},
      {"merge adds", [&] { list.AddOrUpdate("C7", "", "N", "", "", "", 0, 5.0, 0, false, false, clNone, ""); }},
      {"mark deleted", [&] { list.MarkDeleted("a2", ""); }},
      {"copy repeats a pair", [&] { list.AddCopy(copied); }},
      {"first of a repeated pair removed", [&] { list.Delete(list.IndexOf("K2", "")); }},
      {"base add", [&] { Base(list).Add(std::make_shared<TRVProduct>("D4", "", "Base")); }},
      {"base insert", [&] { Base(list).Insert(0, std::make_shared<TRVProduct>("E5", "z", "Base")); }},
      {"base remove", [&] { Base(list).Remove(list.Find("D4", "")); }},
      {"sorted by name", [&] { list.SortByName(); }},
      {"newest first", [&] { list.SortByLastChange(), list.Add("F6", "", "Top"); }},
      {"sorted by model", [&] { list.SortByModelDash(); }},
      {"stream round trip", [&] { list.SaveToStream(saved), saved.SetPosition(0), list.LoadFromStream(saved); }},
      {"changed since", [&] {
         TRVProductList source;
         source.Add("G7", "", "Later");
         source.Add("a1", "X", "Later");
         list.AssignChangedSince(source, 0);
       }},
      {"cleared", [&] { list.Clear(); }},
      {"added after clearing", [&] { list.Add("A1", "", "Again"); }},
  };
  // The probes vary case and blanks, and include pairs that are not there, such as A1 with Q and
  // the blank pair, so wrong hits show up as well as misses.
  const std::pair<const char*, const char*> probes[] = {
      {"A1", ""}, {"a1", "X"}, {" A1 ", "y"}, {"A2", ""}, {"B1", ""}, {"k2", ""}, {"C7", ""},
      {"D4", ""}, {"e5", "Z"}, {"F6", ""}, {"G7", ""}, {"A1", "Q"}, {"", ""},
  };
  for (const Step& step : steps) {
    step.change();
    for (const auto& [model, dash] : probes) {
      EXPECT_EQ(list.IndexOf(model, dash), WalkIndexOf(list, model, dash)) << step.what << ": " << model << "/" << dash;
      const int walked = WalkIndexOf(list, model, dash);
      // Comparing pointers proves that Find returns the very entry at that index, not an equal one
      // elsewhere.
      EXPECT_EQ(list.Find(model, dash), walked < 0 ? nullptr : list.GetItem(walked)) << step.what << ": " << model;
    }
  }
}

TEST(ProductList, ConcurrentMergesAndCopiesStayConsistent) {
  TRVProductList shared;
  shared.SetSortOptions(TRVProductSortOptions::Of({psLastChange}));
  std::atomic<bool> stop{false};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w)
    writers.emplace_back([&shared, w] {
      for (int i = 0; i < 300; ++i) {
        // As 7 and 50 share no factor, each writer passes through all 50 models in 50 rounds. The
        // writers therefore keep meeting on the same models, and the final count must be exactly
        // 50.
        const std::string model = "M" + std::to_string((i * 7 + w) % 50);
        shared.AddOrUpdate(model, "", "Name " + std::to_string(i), "", "", "", 0, 100.0 + i, 0, false, false, clNone, "");
        if (i % 5 == 0) shared.MarkDeleted(model, "");
      }
    });
  // Readers share the list's lock, so the first lookup after a change
  // rebuilds the index while others look up.
  std::vector<std::thread> lookups;
  for (int l = 0; l < 2; ++l)
    lookups.emplace_back([&shared, &stop] {
      for (int i = 0; !stop; ++i) {
        const std::string model = "M" + std::to_string(i % 50);
        // A model may not have been added yet, so finding nothing is accepted. An entry that is
        // found must have the right model, even while the index is being rebuilt.
        if (const auto entry = shared.Find(model, "")) {
          EXPECT_EQ(entry->ModelNumber, model);
        }
      }
    });
  std::thread reader([&shared, &stop] {
    while (!stop) {
      TRVProductList copy;
      copy.AssignChangedSince(shared, 0);
      for (int i = 0; i < copy.Count(); ++i) EXPECT_FALSE(copy.GetItem(i)->ModelNumber.empty());
      // The count and the read are separate calls, and writers may move entries between them. The
      // loop can therefore see an entry twice or miss one, and an index error is tolerated.
      for (int i = 0; i < shared.Count(); ++i) {
        try {
          const auto entry = shared.GetItem(i);
          EXPECT_EQ(entry->ModelNumber[0], 'M');
        } catch (const EListError&) {
        }
      }
    }
  });
  // The writers finish first, while the readers are still running, and only then is the flag set.
  // The threads hold references to local variables, so all are joined before the test ends.
  for (auto& t : writers) t.join();
  stop = true;
  reader.join();
  for (auto& t : lookups) t.join();
  EXPECT_EQ(shared.Count(), 50);
  for (int i = 0; i < shared.Count(); ++i)
    EXPECT_EQ(shared.IndexOf(shared.GetItem(i)->ModelNumber, ""), i);  // no pair twice
}

}  // namespace
}  // namespace rv

namespace rv {
namespace {

// A save's rows reflected together leave the list exactly as one
// AddOrUpdate per row would: the same entries in the same order, the same
// answer.
TEST(ProductList, AddOrUpdateAllEqualsOneUpdateAfterAnother) {
  using TUpdate = TRVProductList::TUpdate;
  // The default revision time of 1 equals that of the starting entries, so a row counts as revised
  // only when a case passes another time.
  const auto update = [](const char* model, const char* dash, const char* name, double revised = 1) {
    return TUpdate{model, dash, name, "Cat", "Ann", "B1", 0, revised, 0, false, false, 0, "Brand"};
  };
  struct Case {
    const char* what;
    std::vector<TUpdate> updates;
  } cases[] = {
      {"none", {}},
      {"every existing one, in list order", {update("A", "1", "a"), update("B", "", "b"), update("C", "2", "c")}},
      {"some, out of order", {update("C", "2", "c2"), update("A", "1", "a2")}},
      {"unchanged fields", {update("B", "", "b", 1)}},
      {"other case and blanks", {update(" a ", "1", "A"), update("b", " ", "B2")}},
      {"new ones among them", {update("N1", "", "n"), update("A", "1", "a3"), update("N2", "x", "m")}},
      {"one twice", {update("A", "1", "a4"), update("B", "", "b4"), update("a", "1", "a5", 7)}},
      {"a new one twice", {update("N", "", "n1"), update("A", "1", "a"), update("n", "", "n2")}},
      {"a blank model", {update("", "1", "none"), update("B", "", "b")}},
      {"the duplicate pair", {update("D", "", "d1"), update("D", "", "d2")}},
  };
  const auto start = [](TRVProductList& list, bool lastChange) {
    if (lastChange) list.SetSortOptions(TRVProductSortOptions::Of({psLastChange}));
    else list.SetSortOptions({});
    for (const char* m : {"A", "B", "C", "D", "D"}) {
      const std::string model = m;
      // The dash codes are 1 for A, 2 for C and blank for B and D. B alone is named "b".
      TRVProduct p(model, model == "A" ? "1" : model == "C" ? "2" : "", model == "B" ? "b" : "x");
      p.Category = "Cat";
      p.LastAuthor = "Ann";
      p.BatchNumber = "B1";
      p.LastRevised = 1;
      p.BrandName = "Brand";
      list.AddCopy(p);  // the second "D" is a duplicate pair, as a stream may hold
    }
  };
  // The text holds the model, dash, name, revision time and active state, so a mismatch in any of
  // these or in the order fails the comparison.
  const auto entries = [](const TRVProductList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) {
      const auto p = list.GetItem(i);
      out.push_back(p->ModelNumber + "|" + p->DashCode + "|" + p->ProductName + "|" + std::to_string(p->LastRevised) +
                    (p->Active ? "" : "|inactive"));
    }
    return out;
  };
  for (bool lastChange : {false, true}) {
    for (const Case& c : cases) {
      TRVProductList one, all;
      start(one, lastChange);
      start(all, lastChange);
      bool changed = false;
      // The call stands before the || so that it always runs. The other way round, the first
      // reported change would skip the updates after it.
      for (const TUpdate& u : c.updates)
        changed = one.AddOrUpdate(u.ModelNumber, u.DashCode, u.ProductName, u.Category, u.LastAuthor, u.BatchNumber,
                                  u.Status, u.LastRevised, u.LastQuoted, u.NeedMasterReview, u.NeedRatesReview,
                                  u.HighlightColor, u.BrandName) ||
                  changed;
      EXPECT_EQ(all.AddOrUpdateAll(c.updates), changed) << c.what;
      EXPECT_EQ(entries(all), entries(one)) << c.what << (lastChange ? " (newest first)" : "");
      // The key index follows the new order.
      for (const TUpdate& u : c.updates)
        EXPECT_EQ(all.IndexOf(u.ModelNumber, u.DashCode), one.IndexOf(u.ModelNumber, u.DashCode)) << c.what;
    }
  }
}

// The key index follows each change rather than being built again: after
// every step of a run of saves, adds and deletions, the list holds what the
// same steps leave with each save's rows taken one after another, and each
// pair is found in the same place.
TEST(ProductList, TheKeyIndexFollowsEveryChange) {
  using TUpdate = TRVProductList::TUpdate;
  const auto save = [](std::initializer_list<const char*> models, double revised) {
    std::vector<TUpdate> updates;
    for (const char* m : models)
      updates.push_back(TUpdate{m, "", std::string("name ") + m, "", "Ann", "", 0, revised, 0, false, false, 0, ""});
    return updates;
  };
  // Copies and deletions stamp the clock, which may tick between the two
  // lists' steps; those times read as "now", the saves' own times as they are.
  const auto entries = [](const TRVProductList& list) {
    std::vector<std::string> out;
    // The saves use times from 2 to 7, while the clock gives day numbers far above 100, so that
    // limit tells the two apart.
    for (const auto& p : list.Snapshot())
      out.push_back(p->ModelNumber + "|" + p->ProductName + "|" +
                    (p->LastRevised > 100 ? std::string("now") : std::to_string(p->LastRevised)) +
                    (p->Active ? "" : "|inactive"));
    return out;
  };
  const std::vector<std::string> pairs = {"A", "B", "C", "D", "E", "F", "N1", "N2", "N3"};
  for (bool lastChange : {false, true}) {
    // Both lists live through the whole run of steps. An error in the index left by one step can
    // then show in a later one, which fresh lists would hide.
    TRVProductList batched, single;
    for (TRVProductList* list : {&batched, &single}) {
      list->SetSortOptions(lastChange ? TRVProductSortOptions::Of({psLastChange}) : TRVProductSortOptions{});
      for (const char* m : {"A", "B", "C", "D", "D"}) list->AddCopy(TRVProduct(m, "", "x"));
    }
    struct TStep {
      std::vector<TUpdate> saved;                   // a save of these rows, or
      std::function<void(TRVProductList&)> other;  // another change
    };
    const TStep steps[] = {
        {save({"N1", "B", "N2"}, 2), {}},
        {save({"b", "N1", "n1", "E"}, 3), {}},
        {{}, [](TRVProductList& l) { l.Add("F", "", "f"); }},
        {save({"D", "F", "N3", "A"}, 4), {}},
        {{}, [](TRVProductList& l) { l.MarkDeleted("N2", ""); }},
        {save({"D", "E", "n3"}, 5), {}},
        {{}, [](TRVProductList& l) { l.AddOrUpdate("C", "", "c", "", "", "", 0, 6, 0, false, false, 0, ""); }},
        {save({"C", "A", "N2", "B", "b"}, 7), {}},
    };
    int step = 0;
    for (const TStep& s : steps) {
      ++step;
      // An empty function tests as false, so a step without another change is taken as a save.
      if (s.other) {
        s.other(batched);
        s.other(single);
      } else {
        batched.AddOrUpdateAll(s.saved);
        for (const TUpdate& u : s.saved)
          single.AddOrUpdate(u.ModelNumber, u.DashCode, u.ProductName, u.Category, u.LastAuthor, u.BatchNumber,
                             u.Status, u.LastRevised, u.LastQuoted, u.NeedMasterReview, u.NeedRatesReview,
                             u.HighlightColor, u.BrandName);
      }
      EXPECT_EQ(entries(batched), entries(single)) << "step " << step;
      // The probes include models that are not saved until later steps, so both lists must also
      // agree on what is absent.
      for (const std::string& pair : pairs)
        EXPECT_EQ(batched.IndexOf(pair, ""), single.IndexOf(pair, "")) << "step " << step << ", " << pair;
    }
  }
}

}  // namespace
}  // namespace rv
