/*
 * Checks the requests for addresses, categories, products and pictures on the database Alpha.
 * Lists are refreshed by time: a client sends the stamp of its last list and gets what changed
 * since, or a result saying that it is up to date. Several cases therefore feed the stamp or
 * identifier from one answer into the next request. Pictures are plain files in a folder beside
 * the databases' own data, so those cases look at the file's name, time and content directly.
 */
#include "EngineRequestFixture.h"

#include "core/data/AddressDataGrid.h"
#include "core/data/Addresses.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/Categories.h"
#include "core/data/PictureInfo.h"
#include "core/data/Products.h"

namespace rv {

class EngineListsTest : public EngineRequestFixture {
protected:
  // The file time is fixed and far from the present, so a stored picture that has it must have got
  // it from this record.
  static TRVPictureInfo Picture(const std::string& model, const std::string& dash, const std::string& field) {
    TRVPictureInfo info;
    info.TableName = "Master_General";
    info.ModelNumber = model;
    info.DashCode = dash;
    info.FieldName = field;
    info.FileTime = TFileTime{0, 0x01DA1234};
    return info;
  }
  // The picture record comes first and the image bytes fill the rest of the request; with none,
  // the picture is empty.
  int SetPicture(const TRVUserID& id, const TRVPictureInfo& info, const std::string& bytes) {
    return Send(id, REQUEST_SETPICTURE, [&](TStream& s) {
      info.SaveToStream(s);
      s.WriteBytes(bytes);
    })->Result;
  }
  int DeletePicture(const TRVUserID& id, const TRVPictureInfo& info) {
    return Send(id, REQUEST_DELETEPICTURE, [&](TStream& s) { info.SaveToStream(s); })->Result;
  }
  // Where a picture should lie: a folder named after the database, and a file name made from the
  // table, model, dash code and field.
  std::string PictureFile(const TRVPictureInfo& info) const {
    return engine_->PictureFolder() + "Alpha.PC5/" +
           MakePictureFileName(info.TableName, info.ModelNumber, info.DashCode, info.FieldName);
  }
  // The reply holds an identifier both for a new category and for one that exists already, so it
  // is read whatever the result is.
  std::pair<int, TGUID> AddCategory(const TRVUserID& id, const std::string& name) {
    auto answer = Send(id, REQUEST_ADD_CATEGORY, [&](TStream& s) { Norv_WritePackedStr(name, s); });
    return {answer->Result, ReadGUID(answer->Reply)};
  }
};

TEST_F(EngineListsTest, UpToDateAddressListsAnswerEmptyLists) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  auto answer = Send(clerk, REQUEST_RETRIEVEADDRESSLISTS, [](TStream& s) {
    // 1e6 lies beyond any stamp the two lists can have, so neither has anything newer.
    s.WriteDouble(1e6);
    s.WriteDouble(1e6);
  });
  EXPECT_EQ(answer->Result, RESULT_LIST_UPTODATE);
  for (int list = 0; list < 2; ++list) {
    // A mark of 1 stands before each list even when it is empty, so a client can read this reply
    // in the same way as a full one.
    ASSERT_EQ(answer->Reply.ReadU8(), 1) << list;
    TRVAddressList addresses;
    addresses.LoadFromStream(answer->Reply);
    EXPECT_EQ(addresses.Count(), 0);
  }
  EXPECT_EQ(answer->Reply.Remaining(), 0);
}

TEST_F(EngineListsTest, SavedAddressesComeBackWithTheirIdentifiers) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  auto answer = Send(clerk, REQUEST_SETADDRESSES, [](TStream& s) {
    TRVAddressDataGrid grid;
    // Null identifiers ask the server to assign them. The grid comes back in the reply with the
    // new ones filled in.
    const int row = grid.AddAddress(1, TGUID{}, TGUID{}, true);
    grid.SetCell(grid.IndexOfColumn("*", "CompanyName"), row, "Acme");
    grid.SaveToStream(s);
  });
  ASSERT_TRUE(IsResultCode(answer->Result)) << answer->Result;
  TRVAddressDataGrid saved;
  saved.LoadFromStream(answer->Reply);
  ASSERT_EQ(saved.RowCount(), 1);
  const TGUID id = saved.GetCompanyID(0);
  EXPECT_FALSE(id.IsNull());
  EXPECT_EQ(Shell("Alpha", "SELECT CompanyName FROM Master_Companies;"), "Acme\n");

  // One list is asked for from the beginning and the other from far ahead. A change in one of them
  // is enough for RESULT_OK instead of the up-to-date result.
  auto since = Send(clerk, REQUEST_RETRIEVEADDRESSLISTS, [](TStream& s) {
    s.WriteDouble(0);
    s.WriteDouble(1e6);
  });
  EXPECT_EQ(since->Result, RESULT_OK);
  ASSERT_EQ(since->Reply.ReadU8(), 1);
  TRVAddressList companies;
  companies.LoadFromStream(since->Reply);
  ASSERT_EQ(companies.Count(), 1);
  EXPECT_EQ(companies.GetItem(0)->GetID(), id);
}

// Deleting a category makes it inactive and keeps its record. Adding the name again wakes the same
// record, so products that refer to the identifier stay correct.
TEST_F(EngineListsTest, AnInactiveCategoryAddedAgainKeepsItsIdentifier) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto [added, id] = AddCategory(clerk, "Toys");
  ASSERT_TRUE(IsResultCode(added)) << added;
  ASSERT_FALSE(id.IsNull());
  ASSERT_TRUE(IsResultCode(Send(clerk, REQUEST_DELETE_CATEGORIES, [&](TStream& s) {
                TRVCategoryDataGrid grid;
                grid.AddCategory(id, "Toys", 1);
                grid.SaveToStream(s);
              })->Result));
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  ASSERT_EQ(engine_->GetUserDatabase(clerk, user, database), RESULT_OK);
  // The deleted name is no longer found among the active categories, which is what lets the next
  // add through.
  ASSERT_EQ(database->Categories.IndexOfName("Toys", true), -1);

  // Written in lower case to show that the name is matched without regard to case.
  const auto [again, sameID] = AddCategory(clerk, "toys");
  EXPECT_TRUE(IsResultCode(again)) << again;
  EXPECT_EQ(sameID, id);
  EXPECT_GE(database->Categories.IndexOfName("Toys", true), 0);
  // The category is active now, so the add is refused, but the reply still tells the caller which
  // identifier to use.
  const auto [exists, existingID] = AddCategory(clerk, "Toys");
  EXPECT_EQ(exists, RESULT_CATEGORY_EXISTS);
  EXPECT_EQ(existingID, id);

  auto list = Send(clerk, REQUEST_RETRIEVE_CATEGORIES, [](TStream& s) { s.WriteDouble(0); });
  ASSERT_EQ(list->Result, RESULT_OK);
  TRVCategoryList categories;
  categories.LoadFromStream(list->Reply);
  // Adding it twice more made no second record.
  EXPECT_EQ(categories.Count(), 1);
  // Sending back the list's own stamp must count as up to date, or clients would fetch the same
  // list again and again.
  EXPECT_EQ(Send(clerk, REQUEST_RETRIEVE_CATEGORIES, [&](TStream& s) { s.WriteDouble(categories.TimeStamp()); })->Result,
            RESULT_LIST_UPTODATE);
}

// The list shows a product's category by name, so a change to the category alters products nobody
// edited. They must count as changed, or clients would go on showing the old name.
TEST_F(EngineListsTest, ProductsOfARenamedOrDeletedCategoryAreListedAgain) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const auto [added, garden] = AddCategory(clerk, "Garden");
  ASSERT_TRUE(IsResultCode(added)) << added;
  ASSERT_TRUE(IsResultCode(Send(clerk, REQUEST_SETPRODUCTS, [&](TStream& s) {
                s.WriteU8(1);
                s.WriteU8(0);
                TRVProductDataGrid grid;
                grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
                grid.AddColumn("Master_General", "RVCategory", dtGUID);
                for (const char* model : {"P1", "GONE"}) {
                  const int row = grid.AddKeyRow(model, "", false);
                  grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), row, "46000");
                  grid.SetCell(grid.IndexOfColumn("*", "RVCategory"), row, GUIDToString(garden));
                }
                grid.SaveToStream(s);
                s.WriteU8(1);
              })->Result));
  ASSERT_EQ(Send(clerk, REQUEST_DELETEPRODUCTS, [](TStream& s) {
              s.WriteU8(1);
              TRVProductDataGrid grid;
              grid.AddKeyRow("GONE", "", false);
              grid.SaveToStream(s);
            })->Result,
            RESULT_OK);
  // What a client that refreshes its list since its last time receives.
  const auto changedSince = [&](double since, int& result) {
    auto answer = Send(clerk, REQUEST_RETRIEVE_PRODUCTLIST, [&](TStream& s) {
      s.WriteU8(1);
      s.WriteDouble(since);
    });
    result = answer->Result;
    auto list = std::make_unique<TRVProductList>();
    if (result == RESULT_OK) list->LoadFromStream(answer->Reply);
    return list;
  };
  int result = 0;
  // The full list gives the first stamp. After that, each step asks with the stamp of the answer
  // before it, so it sees just its own change.
  double since = changedSince(0, result)->TimeStamp();
  const struct {
    std::uint8_t Status;
    const char* Name;
    const char* Listed;
  } steps[] = {{1, "Yard", "Yard"}, {2, "Yard", ""}};
  for (const auto& step : steps) {
    const std::uint16_t code = step.Status == 1 ? REQUEST_UPDATE_CATEGORIES : REQUEST_DELETE_CATEGORIES;
    ASSERT_TRUE(IsResultCode(Send(clerk, code, [&](TStream& s) {
                  TRVCategoryDataGrid grid;
                  // The identifier stays that of Garden while the name differs, which is what
                  // makes the update a renaming.
                  grid.AddCategory(garden, step.Name, 1);
                  grid.SaveToStream(s);
                })->Result));
    const auto list = changedSince(since, result);
    ASSERT_EQ(result, RESULT_OK) << "the change of category " << code << " reaches the clients";
    // GONE was deleted earlier and must still be in the answer, marked inactive, with its category
    // brought up to date as well.
    const auto kept = list->Find("P1", ""), gone = list->Find("GONE", "");
    ASSERT_TRUE(kept && gone);
    EXPECT_EQ(kept->Category, step.Listed);
    EXPECT_TRUE(kept->Active);
    EXPECT_EQ(gone->Category, step.Listed);
    EXPECT_FALSE(gone->Active) << "a deleted product stays deleted";
    since = list->TimeStamp();
  }
}

TEST_F(EngineListsTest, PicturesAreStoredUnderTheirNameWithTheirTime) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  // The slash, percent sign and backslash cannot all go into a file name as they are, yet the
  // picture must end up as one file in the folder.
  const TRVPictureInfo info = Picture("A/B%1", "x\\y", "MainPicture");
  ASSERT_EQ(SetPicture(clerk, info, "JPEGDATA"), RESULT_OK);
  const std::string file = PictureFile(info);
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
  EXPECT_EQ(std::filesystem::path(file).filename().string().find('/'), std::string::npos);
  EXPECT_EQ(ReadWholeFile(file), "JPEGDATA");
  EXPECT_EQ(Norv_GetFileTime(file), info.FileTime);
  // Asks the system for the time as a check that does not depend on the engine's own functions. A
  // file time counts units of 100 nanoseconds, so the distance from the Unix epoch is divided by
  // 10000000 to get seconds.
  const std::string seconds = test::RunCommand("stat -c %Y " + test::ShellQuote(file)).output;
  const std::int64_t expected =
      static_cast<std::int64_t>((info.FileTime.Value() - kFileTimeUnixEpoch) / 10000000ull);
  EXPECT_EQ(std::stoll(seconds), expected);

  ASSERT_EQ(SetPicture(clerk, info, "NEWER"), RESULT_OK);
  EXPECT_EQ(ReadWholeFile(file), "NEWER");
  ASSERT_EQ(DeletePicture(clerk, info), RESULT_OK);
  EXPECT_FALSE(std::filesystem::exists(file));
  // The file has just been deleted, so a second delete finds nothing and reports the name as
  // invalid.
  EXPECT_EQ(DeletePicture(clerk, info), ERROR_INVALIDFILENAME) << "a picture never stored";

  const TRVPictureInfo empty = Picture("Empty", "", "MainPicture");
  // An empty picture is accepted without leaving an empty file.
  EXPECT_EQ(SetPicture(clerk, empty, ""), RESULT_OK);
  EXPECT_FALSE(std::filesystem::exists(PictureFile(empty)));
}

TEST_F(EngineListsTest, PictureNamesThatNameAFolderAreRefused) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  // Dots alone are refused in the model, the dash code and the field. The last name contains a
  // zero character and needs its length of 3, because a plain literal would end after the A.
  const TRVPictureInfo cases[] = {
      Picture("..", "", "MainPicture"), Picture(".", "", "MainPicture"), Picture("A", "..", "MainPicture"),
      Picture("A", "", ".."),           Picture(std::string("A\0B", 3), "", "MainPicture"),
  };
  for (const TRVPictureInfo& info : cases) {
    EXPECT_EQ(SetPicture(clerk, info, "DATA"), ERROR_INVALIDFILENAME) << info.ModelNumber << "/" << info.FieldName;
    EXPECT_EQ(DeletePicture(clerk, info), ERROR_INVALIDFILENAME);
  }
  // Not even the database's picture folder exists, so the names were refused before anything was
  // created.
  EXPECT_FALSE(std::filesystem::exists(engine_->PictureFolder() + "Alpha.PC5"));
}

// The same request succeeds for clerk in the cases above; only the right taken away here makes the
// difference.
TEST_F(EngineListsTest, PicturesNeedThePictureRight) {
  StartServing();
  MakeViewOnly("clerk");
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  EXPECT_EQ(SetPicture(clerk, Picture("A", "", "MainPicture"), "DATA"), ERROR_NOADMINRIGHTS);
}

TEST_F(EngineListsTest, AnAlternatePictureBecomesTheSheetsPicture) {
  StartServing();
  const TRVUserID clerk = OnDatabase("clerk", "pw1");
  const TRVPictureInfo alternate = Picture("A", "1", "Picture_02");
  ASSERT_EQ(SetPicture(clerk, alternate, "SECOND"), RESULT_OK);
  // The number picks the alternate by its field name: 2 means Picture_02 of the same product,
  // whose content goes to MainPicture.
  const auto select = [&](std::int32_t index) {
    return Send(clerk, REQUEST_SELECT_ALT_PICTURE, [&](TStream& s) {
      Norv_WritePackedStr("A", s);
      Norv_WritePackedStr("1", s);
      Norv_WritePackedStr("MainPicture", s);
      s.WriteI32(index);
    })->Result;
  };
  EXPECT_EQ(select(2), ERROR_INCORRECT_FORMNAME) << "no sheet is open";

  // The caller opens the add-on sheet (its main table is the master's here).
  TRVUserPtr user;
  ASSERT_EQ(engine_->GetUser(clerk, user), RESULT_OK);
  const auto master = engine_->OpenForms().GetMasterData();
  TRVQuoteInfo header;
  header.FileName = "Extras.rvx";
  header.MainTable = "Master_General";
  // Opened directly on the user's session instead of by a request. The header's main table decides
  // in which table the picture is looked for, so it has to be the one Picture uses.
  user->OpenSheet(&header, &master->FieldDefs);
  ASSERT_EQ(select(2), RESULT_OK);
  const std::string target = PictureFile(Picture("A", "1", "MainPicture"));
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(ReadWholeFile(target), "SECOND");
  EXPECT_EQ(select(5), RESULT_OK) << "a picture that is not there changes nothing";
  // There is no Picture_05, and the earlier choice is neither overwritten nor removed.
  EXPECT_EQ(ReadWholeFile(target), "SECOND");
}

}  // namespace rv
