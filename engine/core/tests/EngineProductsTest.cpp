/*
 * These tests send product saves, deletes, lists, history updates and address lookups as client
 * requests and check both the reply and the stored rows. A save carries a product grid and answers
 * one revised date for each row; the database gives the rows consecutive edit versions. Lists are
 * asked for by a time stamp, so a client passes the stamp of its last list and gets what changed
 * since then. The last two tests run several clients in threads, to see that saves stay whole and
 * that a polling client misses no change.
 */
#include "EngineRequestFixture.h"

#include <atomic>
#include <map>
#include <thread>

#include "core/data/AddressDataGrid.h"
#include "core/data/Products.h"
#include "engine/core/EngineProducts.h"

namespace rv {

class EngineProductsTest : public EngineRequestFixture {
protected:
  // One product row as the tests write it. A blank field is sent as a blank cell; a DBStatus of
  // "4" makes the save delete the product.
  struct TRow {
    std::string Model, Dash, Status, DBStatus, Highlight;
  };
  static void WriteGrid(TStream& s, const std::vector<TRow>& rows) {
    TRVProductDataGrid grid;
    // Adding a column sorts the columns: indices are taken once all exist.
    for (const char* field : {"stdLastRevised", "stdProductName", "stdRVStatus", "stdDBStatusCode", "HighlightModelDash"})
      grid.AddColumn("Master_General", field, dtString);
    const auto col = [&grid](const char* field) { return grid.IndexOfColumn("Master_General", field); };
    const int revised = col("stdLastRevised"), name = col("stdProductName"), status = col("stdRVStatus"),
              dbStatus = col("stdDBStatusCode"), highlight = col("HighlightModelDash");
    for (const TRow& r : rows) {
      const int row = grid.AddKeyRow(r.Model, r.Dash, false);
      // Every row gets the same date, so differences between products do not come from the data
      // sent here.
      grid.SetCell(revised, row, "46000.25");
      grid.SetCell(name, row, "Name " + r.Model);
      grid.SetCell(status, row, r.Status);
      grid.SetCell(dbStatus, row, r.DBStatus);
      grid.SetCell(highlight, row, r.Highlight);
    }
    grid.SaveToStream(s);
  }
  // Sends the grid between the request's flags and returns the whole answer, so that a test can
  // read the dates in the reply as well as the result code.
  std::unique_ptr<TAnswer> Save(const TRVUserID& id, const std::vector<TRow>& rows) {
    return Send(id, REQUEST_SETPRODUCTS, [&](TStream& s) {
      s.WriteU8(1);
      s.WriteU8(0);
      WriteGrid(s, rows);
      s.WriteU8(1);
    });
  }
  // Puts the result code in result and returns a list that is not null. The reply is parsed on
  // RESULT_OK alone; with another code, such as RESULT_LIST_UPTODATE, the list stays empty.
  std::unique_ptr<TRVProductList> ListSince(const TRVUserID& id, double since, int& result) {
    auto answer = Send(id, REQUEST_RETRIEVE_PRODUCTLIST, [&](TStream& s) {
      s.WriteU8(1);
      s.WriteDouble(since);
    });
    result = answer->Result;
    auto list = std::make_unique<TRVProductList>();
    if (result == RESULT_OK) list->LoadFromStream(answer->Reply);
    return list;
  }

  // A sheet whose main table is table, with products saved in it.
  void SaveSheetProducts(const TRVUserID& id, const std::string& table, const std::vector<TRow>& rows) {
    // Works on the session object directly instead of sending requests. That way a sheet can have
    // any table name without a sheet file, its header and definitions being built here.
    TRVUserPtr user;
    ASSERT_EQ(engine_->GetUser(id, user), RESULT_OK);
    TRVQuoteInfo header;
    header.FileName = table + ".rvx";
    header.MainTable = table;
    TRVFieldDefListObjectList defs;
    auto l = std::make_unique<TRVFieldDefList>();
    l->VersionDate = 40000;
    l->KeyFields = {"ModelNumber", "DashCode"};
    for (const TRVStdField& f : RVStdFieldNames) l->AddFieldDef(table, "", std::string(f.Name), "", f.DataType, f.Size, "");
    defs.Add(std::move(l));
    user->OpenSheet(&header, &defs);
    TRVProductDataGrid grid;
    grid.AddColumn(table, "stdLastRevised", dtDateTime);
    grid.AddColumn(table, "stdRVStatus", dtInteger);
    const int revised = grid.IndexOfColumn(table, "stdLastRevised"), status = grid.IndexOfColumn(table, "stdRVStatus");
    for (const TRow& r : rows) {
      const int row = grid.AddKeyRow(r.Model, r.Dash, false);
      grid.SetCell(revised, row, "46001.5");
      grid.SetCell(status, row, r.Status);
    }
    // A failed save ends this helper before the sheet is closed, but the calling test goes on.
    ASSERT_TRUE(IsResultCode(user->SaveProducts(false, grid, false, false, true, false)));
    // Closes the sheet again, so the session is free for the next table and the later history
    // update starts without an open sheet.
    user->OpenSheet(nullptr, nullptr);
  }
};

TEST_F(EngineProductsTest, SavesReserveConsecutiveEditVersionsInRowOrder) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  auto first = Save(clerk, {{"A", "1", "", "", ""}, {"B", "2", "", "", ""}, {"C", "1", "", "", ""}});
  ASSERT_TRUE(IsResultCode(first->Result)) << first->Result;
  std::vector<std::string> revised;
  // The dates have to be read in order from the reply; the check after the loop then shows that
  // three were sent and nothing follows them.
  for (int row = 0; row < 3; ++row) revised.push_back(Norv_ReadPackedStr(first->Reply));
  EXPECT_EQ(first->Reply.Remaining(), 0) << "one revised date per row and nothing else";
  for (const std::string& text : revised) EXPECT_FALSE(text.empty());

  // The first save in this database starts at version 0, so its three rows get 0, 1 and 2 in the
  // order sent, not sorted by model.
  const std::string versions = Shell("Alpha", "SELECT ModelNumber, stdEditVersion FROM Master_General ORDER BY stdEditVersion;");
  EXPECT_EQ(versions, "A|0\nB|1\nC|2\n");
  // A payload cut short is refused before anything is stored.
  TMemoryStream whole;
  // The grid is first written in full and then sent cut in half, so the server meets the end of
  // the data while still reading the grid.
  WriteGrid(whole, {{"E", "", "", "", ""}});
  auto cut = Send(clerk, REQUEST_SETPRODUCTS, [&](TStream& s) {
    s.WriteU8(1);
    s.WriteU8(0);
    s.WriteBytes(whole.Bytes().substr(0, whole.Bytes().size() / 2));
  });
  EXPECT_EQ(cut->Result, ERROR_GENERICERROR);
  EXPECT_EQ(Shell("Alpha", "SELECT COUNT(*) FROM Master_General WHERE ModelNumber = 'E';"), "0\n");
  auto second = Save(clerk, {{"D", "", "", "", ""}});
  ASSERT_TRUE(IsResultCode(second->Result));
  // Version 3 follows directly on C's 2, so the refused request has not used up a number.
  EXPECT_EQ(Shell("Alpha", "SELECT stdEditVersion FROM Master_General WHERE ModelNumber = 'D';"), "3\n");
}

TEST_F(EngineProductsTest, ASaveAnswersARevisedDateForEachRowAlsoForARowItDeletes) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  ASSERT_TRUE(IsResultCode(Save(clerk, {{"A", "", "", "", ""}, {"B", "", "", "", ""}})->Result));
  // The client reads one date per row it sent; a deleted row among them
  // must not shift the later rows' dates or cut the reply short.
  auto answer = Save(clerk, {{"A", "", "", "4", ""}, {"B", "", "", "", ""}, {"C", "", "", "", ""}});
  ASSERT_TRUE(IsResultCode(answer->Result)) << answer->Result;
  for (int row = 0; row < 3; ++row) EXPECT_NO_THROW(Norv_ReadPackedStr(answer->Reply)) << row;
  EXPECT_EQ(answer->Reply.Remaining(), 0);
}

TEST_F(EngineProductsTest, TheCachedListFollowsSavesAndDeletes) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  int result = 0;
  // The database has no products yet, so this is the stamp of an empty list. It serves as the
  // starting time for the next request.
  const double before = ListSince(clerk, 0, result)->TimeStamp();
  ASSERT_TRUE(IsResultCode(Save(clerk, {{"A", "1", "2", "", "navy"}, {"B", "", "", "", "Red"}})->Result));

  auto list = ListSince(clerk, before, result);
  ASSERT_EQ(result, RESULT_OK);
  // Find takes model and dash code together. Both results are asserted before they are
  // dereferenced below.
  const auto a = list->Find("A", "1"), b = list->Find("B", "");
  ASSERT_TRUE(a && b);
  // The highlight text decides the colour: "navy" gives the marked colour, while "Red" gives the
  // other value checked here.
  EXPECT_EQ(a->HighlightColor, kMarkedProductColor);
  EXPECT_EQ(b->HighlightColor, static_cast<TColor>(0x1FFFFFFF));
  EXPECT_EQ(a->GetStatus(), 2);
  EXPECT_EQ(b->GetStatus(), 3) << "a blank status is work in progress";
  EXPECT_EQ(a->ProductName, "Name A");

  const double stamp = list->TimeStamp();
  ASSERT_TRUE(IsResultCode(Save(clerk, {{"B", "", "", "4", ""}})->Result));
  list = ListSince(clerk, stamp, result);
  ASSERT_EQ(result, RESULT_OK);
  // A deleted product still comes in the list, marked inactive. Leaving it out would give a
  // polling client no way to learn of the deletion.
  ASSERT_TRUE(list->Find("B", ""));
  EXPECT_FALSE(list->Find("B", "")->Active);

  // A time past the newest change gets a result code of its own, so the client can keep the list
  // it has.
  ListSince(clerk, list->TimeStamp() + 1, result);
  EXPECT_EQ(result, RESULT_LIST_UPTODATE);
}

// The request carries two times, first for the master list and then for the sheet's. A negative
// time leaves that list out of the reply altogether. Each list asked for begins with its own
// result code, while the request as a whole succeeds.
TEST_F(EngineProductsTest, BothListsAskOnlyForTheirNonNegativeTimes) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  auto onlySheet = Send(clerk, REQUEST_RETRIEVE_PRODUCTLISTS, [](TStream& s) {
    s.WriteDouble(-1);
    s.WriteDouble(0);
  });
  ASSERT_EQ(onlySheet->Result, RESULT_OK);
  EXPECT_EQ(onlySheet->Reply.ReadI32(), ERROR_CANNOT_FIND_QUOTEDATA) << "no sheet is open";
  // Nothing may follow the code: the master list was not asked for, and the sheet's list could not
  // be given.
  EXPECT_EQ(onlySheet->Reply.Remaining(), 0);

  auto onlyMaster = Send(clerk, REQUEST_RETRIEVE_PRODUCTLISTS, [](TStream& s) {
    s.WriteDouble(0);
    s.WriteDouble(-1);
  });
  ASSERT_EQ(onlyMaster->Result, RESULT_OK);
  EXPECT_EQ(onlyMaster->Reply.ReadI32(), RESULT_LIST_UPTODATE) << "the database has no products";
  EXPECT_EQ(onlyMaster->Reply.Remaining(), 0);
}

TEST_F(EngineProductsTest, AViewOnlyUserReadsButNeitherSavesNorDeletes) {
  StartServing();
  // The product is saved by boss, because clerk is about to lose the right to save.
  const TRVUserID boss = OnDatabase("boss", "pw2", "Alpha", 2);
  ASSERT_TRUE(IsResultCode(Save(boss, {{"A", "1", "", "", ""}})->Result));
  MakeViewOnly("clerk");
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  EXPECT_EQ(Save(clerk, {{"A", "1", "", "", ""}})->Result, ERROR_NOADMINRIGHTS);
  // The same bytes serve the delete and the retrieve request: the flag and a grid of keys without
  // further columns.
  const auto keys = [](TStream& s) {
    s.WriteU8(1);
    TRVProductDataGrid grid;
    grid.AddKeyRow("A", "1", false);
    grid.SaveToStream(s);
  };
  EXPECT_EQ(Send(clerk, REQUEST_DELETEPRODUCTS, keys)->Result, ERROR_NOADMINRIGHTS);
  // The row is still there, so the refusal came before anything was deleted.
  EXPECT_EQ(Shell("Alpha", "SELECT COUNT(*) FROM Master_General;"), "1\n");

  auto read = Send(clerk, REQUEST_RETRIEVEPRODUCTS, keys);
  ASSERT_EQ(read->Result, RESULT_OK);
  TRVProductDataGrid grid;
  grid.LoadFromStream(read->Reply);
  EXPECT_EQ(grid.RowCount(), 1);

  EXPECT_EQ(Send(boss, REQUEST_DELETEPRODUCTS, keys)->Result, RESULT_OK);
  int result = 0;
  const auto list = ListSince(boss, 0, result);
  ASSERT_TRUE(list->Find("A", "1"));
  // After the delete by boss the product remains in the list as inactive, as it does when a save
  // deletes it.
  EXPECT_FALSE(list->Find("A", "1")->Active);
}

// The history records a sheet's products with status 2. Of the three saved for each table, A and B
// qualify and C, with status 3, does not.
TEST_F(EngineProductsTest, SheetHistoryRecordsEachQuotedProductOnce) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  // "QuoteTime" is also a column of Sheet_History: compared as a column it
  // would match every record.
  for (const std::string table : {"Retail_One", "QuoteTime"})
    SaveSheetProducts(clerk, table, {{"A", "1", "2", "", ""}, {"B", "", "2", "", ""}, {"C", "", "3", "", ""}});
  const auto update = [&] {
    // Nowhere names a database that does not exist. The request still succeeds and Alpha is
    // handled, so one bad name does not stop the others.
    return Send(clerk, REQUEST_UPDATE_HISTORY, [](TStream& s) {
      Norv_WriteWordStrings({"Alpha", "Nowhere"}, s);
    })->Result;
  };
  ASSERT_EQ(update(), RESULT_OK);
  const std::string counts = "SELECT SheetName, COUNT(*) FROM Sheet_History GROUP BY SheetName ORDER BY SheetName;";
  EXPECT_EQ(Shell("Alpha", counts), "QuoteTime|2\nRetail_One|2\n");
  // The second update finds the same products unchanged, so the counts stay at two for each sheet.
  ASSERT_EQ(update(), RESULT_OK);
  EXPECT_EQ(Shell("Alpha", counts), "QuoteTime|2\nRetail_One|2\n");
  // The caller's own session is untouched by the internal ones.
  TRVUserPtr user;
  EXPECT_EQ(engine_->GetUser(clerk, user), RESULT_OK);
  EXPECT_EQ(user->GetDatabaseName(), "Alpha");
}

// An address column holds several companies in one cell, each at the position of its company type.
// The vendor has type 1 and the representative type 3, so their names are expected at positions 1
// and 3.
TEST_F(EngineProductsTest, MasterRowsCarryTheirAddressesByCompanyType) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto addCompany = [&](std::uint8_t type, const std::string& name) {
    auto answer = Send(clerk, REQUEST_ADD_ADDRESS, [&](TStream& s) {
      s.WriteU8(1);
      WriteGUID(s, MakeCompanyTypeGUID(type));
      Norv_WritePackedStr(name, s);
    });
    EXPECT_TRUE(IsResultCode(answer->Result)) << answer->Result;
    // The reply holds the new company's identifier, which the products below refer to.
    return ReadGUID(answer->Reply);
  };
  const TGUID vendor = addCompany(1, "Vendor Ltd"), rep = addCompany(3, "Rep Inc");
  ASSERT_FALSE(vendor.IsNull());
  ASSERT_NE(vendor, rep);
  // Builds the grid for both directions: with values it is saved, and without them it names the
  // rows and columns to be loaded. The columns are the same in both cases.
  const auto productGrid = [&](bool withValues) {
    auto grid = std::make_unique<TRVProductDataGrid>();
    grid->AddColumn("Master_General", "stdLastRevised", dtDateTime);
    for (const char* field : {"AddrVendorLCCompany", "AddrUSRepCompany"}) grid->AddColumn("Master_General", field, dtGUID);
    for (const char* model : {"WITH", "NONE"}) {
      const int row = grid->AddKeyRow(model, "", false);
      if (!withValues) continue;
      // The "*" stands for the table name, so the column is found by its field alone.
      grid->SetCell(grid->IndexOfColumn("*", "stdLastRevised"), row, "46000");
      if (std::string(model) == "WITH") {
        grid->SetCell(grid->IndexOfColumn("*", "AddrVendorLCCompany"), row, GUIDToString(vendor));
        grid->SetCell(grid->IndexOfColumn("*", "AddrUSRepCompany"), row, GUIDToString(rep));
      }
    }
    return grid;
  };
  ASSERT_TRUE(IsResultCode(Send(clerk, REQUEST_SETPRODUCTS, [&](TStream& s) {
                s.WriteU8(1);
                s.WriteU8(0);
                productGrid(true)->SaveToStream(s);
                s.WriteU8(1);
              })->Result));

  auto answer = Send(clerk, REQUEST_RETRIEVEPRODUCTS, [&](TStream& s) {
    s.WriteU8(1);
    productGrid(false)->SaveToStream(s);
    s.WriteU8(0);
    s.WriteBytes(std::string(8, '\0'));
    s.WriteU8(0);
  });
  ASSERT_EQ(answer->Result, RESULT_OK);
  TRVProductDataGrid grid;
  grid.LoadFromStream(answer->Reply);
  // The grid that was sent had no such column; it is added to the reply while the addresses are
  // loaded.
  const int name = grid.IndexOfColumn("Address", "CompanyName");
  ASSERT_GE(name, 0);
  EXPECT_EQ(grid.GetColumn(name).TableKind, 2);
  const int with = grid.FindProduct("WITH", ""), none = grid.FindProduct("NONE", "");
  const std::string cell = grid.GetCell(name, with);
  EXPECT_EQ(grid.StrInPosition(cell, 1), "Vendor Ltd");
  EXPECT_EQ(grid.StrInPosition(cell, 3), "Rep Inc");
  // Position 2 has no company of its own, so it must not repeat its neighbour's name.
  EXPECT_NE(grid.StrInPosition(cell, 2), "Vendor Ltd");
  EXPECT_TRUE(grid.StrInPosition(grid.GetCell(name, none), 1).empty()) << "a row without addresses is left alone";

  // The engine's own loads keep the columns as plain strings.
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  ASSERT_EQ(engine_->GetUserDatabase(clerk, user, database), RESULT_OK);
  auto own = productGrid(false);
  // Calls the loader without a request, as the engine does for its own use. The last argument is
  // what makes the added column come back with TableKind 0 instead of 2, with the same cell
  // layout.
  ASSERT_EQ(LoadProductsWithAddresses(*engine_, *user, *database, *own, true), RESULT_OK);
  const int ownName = own->IndexOfColumn("Address", "CompanyName");
  ASSERT_GE(ownName, 0);
  EXPECT_EQ(own->GetColumn(ownName).TableKind, 0);
  EXPECT_EQ(own->StrInPosition(own->GetCell(ownName, own->FindProduct("WITH", "")), 3), "Rep Inc");
}

TEST_F(EngineProductsTest, SavesFromSeveralClientsAtOnceAreStoredWhole) {
  StartServing();
  constexpr int kClients = 4, kBatches = 5, kRows = 20;
  std::vector<TRVUserID> clients;
  // Each client has a number of its own, 20 to 23, and so its own session, though all log in as
  // the same user.
  for (int c = 0; c < kClients; ++c) clients.push_back(OnDatabase("clerk", "pw1", "Alpha", 20 + c));
  std::vector<std::thread> threads;
  // Each thread counts in its own element, so the vector needs no lock, and it is read after all
  // threads have been joined.
  std::vector<int> failures(kClients, 0);
  for (int c = 0; c < kClients; ++c)
    threads.emplace_back([&, c] {
      for (int b = 0; b < kBatches; ++b) {
        std::vector<TRow> rows;
        for (int r = 0; r < kRows; ++r)
          rows.push_back({"C" + std::to_string(c) + "B" + std::to_string(b) + "R" + std::to_string(r), "", "", "", ""});
        if (!IsResultCode(Save(clients[static_cast<std::size_t>(c)], rows)->Result)) ++failures[static_cast<std::size_t>(c)];
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(kClients, 0));
  // Four clients with five batches of twenty rows make 400. The models contain client, batch and
  // row number, so no save overwrites a row of another.
  const std::string total = std::to_string(kClients * kBatches * kRows) + "\n";
  EXPECT_EQ(Shell("Alpha", "SELECT COUNT(*) FROM Master_General;"), total);
  EXPECT_EQ(Shell("Alpha", "SELECT COUNT(DISTINCT stdEditVersion) FROM Master_General;"), total)
      << "no two saves were given the same edit versions";
  EXPECT_EQ(Shell("Alpha", "PRAGMA integrity_check;"), "ok\n");
  int result = 0;
  EXPECT_EQ(ListSince(clients[0], 0, result)->Count(), kClients * kBatches * kRows);
}

// A client that keeps asking for the changes since its last time stamp while
// others save must end with every product's last revision: the list's
// newest-first order has to follow the saves' stamps.
TEST_F(EngineProductsTest, AClientPollingWhileOthersSaveMissesNoChange) {
  StartServing();
  constexpr int kWriters = 4, kSaves = 25, kModels = 10;
  const auto model = [](int m) { return "U" + std::to_string(m); };
  std::vector<TRVUserID> writers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(OnDatabase("clerk", "pw1", "Alpha", 40 + w));
  const TRVUserID poller = OnDatabase("clerk", "pw1", "Alpha", 50);
  // All ten models exist before the polling starts, so the writers below revise products and add
  // none.
  std::vector<TRow> all;
  for (int m = 0; m < kModels; ++m) all.push_back({model(m), "", "", "", ""});
  ASSERT_TRUE(IsResultCode(Save(writers[0], all)->Result));

  int result = 0;
  double since = ListSince(poller, 0, result)->TimeStamp();
  std::map<std::string, double> seen;
  // Asks for the changes since the last stamp, remembers the latest revision seen for each model
  // and moves the stamp on. Without new data it returns early and leaves the stamp as it was.
  const auto poll = [&] {
    auto list = ListSince(poller, since, result);
    if (result != RESULT_OK) return;
    for (int i = 0; i < list->Count(); ++i) {
      const auto entry = list->GetItem(i);
      // A model not met before starts at 0. The larger date is kept, because an overlapping list
      // may bring a revision already seen.
      seen[entry->ModelNumber] = std::max(seen[entry->ModelNumber], entry->LastRevised);
    }
    since = list->TimeStamp();
  };
  std::atomic<bool> done{false};
  // While this thread runs, it alone uses since, seen and result; the main thread leaves them
  // alone until the join.
  std::thread polling([&] {
    while (!done) poll();
  });
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&, w] {
      // The writers' models overlap, so the same products are revised from several threads. For
      // writer 1 and save 9 they are (1 + 9) % 10 = 0 and (3 + 9) % 10 = 2. Writer 0 sends the
      // same model twice in one save.
      for (int i = 0; i < kSaves; ++i)
        Save(writers[static_cast<std::size_t>(w)], {{model((w + i) % kModels), "", "", "", ""},
                                                    {model((w * 3 + i) % kModels), "", "", "", ""}});
    });
  for (std::thread& t : threads) t.join();
  // The order matters: the flag is set after the last save, and the polling thread is joined
  // before the main thread polls. That final poll collects what was saved after the thread's last
  // request.
  done = true;
  polling.join();
  poll();
  auto full = ListSince(poller, 0, result);
  ASSERT_EQ(full->Count(), kModels);
  for (int i = 0; i < full->Count(); ++i) {
    const auto entry = full->GetItem(i);
    // The dates are compared exactly, since both come from the same stored revision. A smaller one
    // in seen means that a change was stamped at or before a time the poller had already passed.
    EXPECT_EQ(seen[entry->ModelNumber], entry->LastRevised) << entry->ModelNumber << "'s last change was missed";
  }
}

}  // namespace rv
