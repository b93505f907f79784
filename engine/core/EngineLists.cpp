/*
 * Answers the client requests that read and edit a database's addresses, categories, rates and
 * pictures. RegisterListHandlers binds each request code to a handler that reads the body, finds
 * the caller's database and writes a reply body where the request has one. Category edits run
 * through UpdateCategories, which collects the changes the database reports and then carries them
 * into the products of its quote data. Picture requests check the name parts first, then the
 * caller's right on the sheet that owns the table, and only then touch files below the picture
 * folder.
 */
#include "engine/core/EngineLists.h"
#include "engine/core/EngineHandlers.h"

#include <filesystem>
#include <set>
#include <utility>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "core/base/Guid.h"
#include "core/base/LocalTime.h"
#include "core/base/PathText.h"
#include "core/base/ReadWriteLock.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/data/RateDataGrid.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineFiles.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"

namespace rv {
namespace {

using TDatabasePtr = std::shared_ptr<TRVDatabase>;

// Only a whole part of "." or ".." is refused, so "A..1" passes, and so does an empty part. A NUL
// is refused because file functions that take C strings would end the name there.
bool IsNamePartSafe(const std::string& part) {
  return part.find('\0') == std::string::npos && part != "." && part != "..";
}

// Gives the products of changed categories their new category and a change
// time, so that clients asking for the changes since an earlier time get
// them again. Updating an entry moves it to the top of the list; the update
// takes no change time, so the moved entries are then replaced by copies
// that carry it and the entry's former Active (an update would bring a
// deleted product back). Readers holding an old entry see it unchanged.
// Answers whether any product was changed.
bool ApplyCategoryChanges(TRVProductList& products, const TCategoryChangeList& changes, double now) {
  // One write lock covers both passes, since the second relies on the positions that the first one
  // produced.
  TWriteLock lock(products.Sync());
  std::vector<bool> wasActive;  // in order of update
  // The loop runs over a snapshot because UpdateFrom reorders the list while it goes.
  for (const auto& product : products.Snapshot()) {
    const int change = changes.IndexOfOldName(product->Category);
    // A product without a category is passed over, whatever the change list holds.
    if (product->Category.empty() || change < 0) continue;
    const auto& what = changes.GetItem(change);
    TRVProduct copy = *product;
    // A rename gives the new name; any other kind of change leaves the product without a category.
    copy.Category = what.ChangeType == ccRename ? what.NewName : "";
    products.UpdateFrom(copy);
    wasActive.push_back(product->Active);
  }
  // The updated entries are the first ones now, the last updated on top.
  const int moved = static_cast<int>(wasActive.size());
  for (int i = 0; i < moved; ++i) {
    auto stamped = std::make_shared<TRVProduct>(*products.GetItem(i));
    stamped->ChangeTime = now;
    // The flags were noted in the opposite order. With A, B and C updated in turn, the list starts
    // C, B, A: for i = 0 the index is 3 - 1 - 0 = 2, which is C's flag, and for i = 2 it is 0,
    // A's.
    stamped->Active = wasActive[static_cast<std::size_t>(moved - 1 - i)];
    // Deleting and inserting at the same index keeps every position, so the entries still to come
    // match their flags.
    products.Delete(i);
    products.Insert(i, std::move(stamped));
  }
  return moved > 0;
}

// Brings every quote data's product list in line with renamed and deleted
// categories.
void ApplyCategoryChanges(TRVDatabase& database, const TCategoryChangeList& changes) {
  // Returns before a change stamp is drawn, so an edit that renames or deletes nothing leaves all
  // product lists and their times alone.
  if (changes.Count() == 0) return;
  // One stamp serves all quote data, so the products and the lists changed by one edit carry the
  // same time.
  const double now = Norv_NextChangeStampUTC();
  // A list gets the new time only if one of its products changed; the others keep theirs, so their
  // time does not announce a change that never came.
  for (const auto& quoteData : database.QuoteDataList.Snapshot())
    if (ApplyCategoryChanges(quoteData->Products, changes, now)) quoteData->Products.SetTimeStamp(now);
}

// The grid is passed on as a changeable reference, and the handler sends it back to the client
// afterwards. The changes are applied whatever the result is, so products also follow those the
// database reported along with a failure code.
int UpdateCategories(TRVDatabase& database, TRVCategoryDataGrid& grid) {
  TCategoryChangeList changes;
  const int result = database.UpdateCategories(grid, &changes);
  ApplyCategoryChanges(database, changes);
  return result;
}

// Adds a category, or brings back a deleted one of the same name under its old identifier. The
// work goes through a grid of one row, so it takes the same path as an edit made by the client.
int AddCategory(TRVDatabase& database, const std::string& name, TGUID& id) {
  id = TGUID{};
  // This lookup can also find a category that is no longer active, as the test of Active below
  // shows.
  const int index = database.Categories.IndexOfName(name, false);
  TRVCategoryDataGrid grid;
  if (index >= 0) {
    const auto category = database.Categories.GetItem(index);
    id = category->ID;
    // The identifier is already set here, so the caller learns which category holds the name.
    if (category->Active) return RESULT_CATEGORY_EXISTS;
    grid.AddCategory(category->ID, category->Name, 1);
  } else {
    // The null identifier marks a category that has none yet; the lookup after the update fetches
    // the one it was given.
    grid.AddCategory(TGUID{}, Trim(name), 1);
  }
  const int result = UpdateCategories(database, grid);
  // Only a new category gets here with a null identifier. If the update did not add it, the lookup
  // finds nothing and the identifier stays null.
  if (id.IsNull()) {
    const int added = database.Categories.IndexOfName(name, true);
    if (added >= 0) id = database.Categories.GetItem(added)->ID;
  }
  return result;
}

int DeleteCategories(TRVUser& user, TRVDatabase& database, TRVCategoryDataGrid& grid) {
  int result = RESULT_OK;
  for (int r = 0; r < grid.RowCount(); ++r) result = user.ReplaceCategory(grid.GetCategoryID(r), TGUID{});
  if (result != RESULT_OK) return result;
  // Every row gets the same status, whatever the client sent in that column. The grid then goes
  // through UpdateCategories rather than straight to the database, so that the products follow the
  // change as well.
  const int status = grid.IndexOfColumn("*", "stdDBStatusCode");
  for (int r = 0; r < grid.RowCount(); ++r) grid.SetCell(status, r, "2");
  return UpdateCategories(database, grid);
}

// The sheet whose main table is table: the master sheet for the master
// tables; '' when no sheet of the list has it.
std::string SheetOfTable(const TRVEngine& engine, const std::string& table) {
  if (SameText(table, kMasterGeneralTable)) return RVVersionInfo().MasterSheetName;
  const int index = engine.OpenForms().SheetList.IndexOfMainTable(table);
  return index < 0 ? std::string() : SheetNameOf(engine.OpenForms().SheetList.GetItem(index).FileName);
}

int CheckPictureRight(const TRVEngine& engine, const TRVUser& user, const std::string& table) {
  const std::string sheet = SheetOfTable(engine, table);
  // A table that no open sheet has is answered like a missing right, since there is no sheet to
  // look the right up for.
  if (sheet.empty()) return ERROR_NOADMINRIGHTS;
  return (engine.UserDefs().GetSheetRights(user.UserName, user.GetDatabaseName(), sheet) & srPictures) != 0
             ? RESULT_OK
             : ERROR_NOADMINRIGHTS;
}

// The caller's entry and database, and its picture right on the table.
int PictureCaller(TRVEngine& engine, const TRVUserID& id, const std::string& table, TRVUserPtr& user,
                  TDatabasePtr& database) {
  // The database has to be found first, because the rights are kept per user, database and sheet.
  // Both output pointers are filled when this succeeds, even if the right is then refused.
  if (const int result = engine.GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  return CheckPictureRight(engine, *user, table);
}

}  // namespace

bool IsPictureNameSafe(const TRVPictureInfo& info) {
  return IsNamePartSafe(info.TableName) && IsNamePartSafe(info.ModelNumber) && IsNamePartSafe(info.DashCode) &&
         IsNamePartSafe(info.FieldName);
}

int SetPicture(TRVEngine& engine, const TRVUserID& id, const TRVPictureInfo& info, const std::string& data) {
  if (!IsPictureNameSafe(info)) return ERROR_INVALIDFILENAME;
  TRVUserPtr user;
  TDatabasePtr database;
  if (const int result = PictureCaller(engine, id, info.TableName, user, database); result != RESULT_OK)
    return result;
  // An empty picture is accepted without writing, so a picture already stored stays as it is;
  // removal has its own request.
  if (data.empty()) return RESULT_OK;
  // The folder is made on demand, as a database may not have stored a picture yet. An existing
  // folder is no error.
  std::filesystem::create_directories(engine.PictureFolder() + database->Name + kPictureFolderExt);
  // The file takes the time sent with the picture, unlike the copy made by SelectAltPicture, which
  // passes none.
  ReplaceFileWithTime(info.StorageFileName(engine.PictureFolder(), database->Name), data, &info.FileTime);
  return RESULT_OK;
}

int DeletePicture(TRVEngine& engine, const TRVUserID& id, const TRVPictureInfo& info) {
  if (!IsPictureNameSafe(info)) return ERROR_INVALIDFILENAME;
  TRVUserPtr user;
  TDatabasePtr database;
  if (const int result = PictureCaller(engine, id, info.TableName, user, database); result != RESULT_OK)
    return result;
  const std::string file = info.StorageFileName(engine.PictureFolder(), database->Name);
  std::error_code error;
  // The overloads with an error code do not throw, so a file that cannot be examined is answered
  // like one that does not exist.
  if (!std::filesystem::is_regular_file(file, error)) return ERROR_INVALIDFILENAME;
  // remove also answers false if the file vanished after the test above, so that case gives the
  // deletion error too.
  return std::filesystem::remove(file, error) ? RESULT_OK : ERROR_CANNOT_DELETE_FILE;
}

// Copies an alternative picture of a model, kept under the master table, to the given field of the
// caller's current sheet. The copy is made on the engine, so the client sends only the index.
int SelectAltPicture(TRVEngine& engine, const TRVUserID& id, const std::string& model, const std::string& dash,
                     const std::string& field, std::int32_t index) {
  // The table is still blank when the name is checked. It does not come from the request but is
  // filled in below from the engine's own sheet list.
  TRVPictureInfo target;
  target.ModelNumber = model;
  target.DashCode = dash;
  target.FieldName = field;
  if (!IsPictureNameSafe(target)) return ERROR_INVALIDFILENAME;
  TRVUserPtr user;
  TDatabasePtr database;
  if (const int result = engine.GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  const int sheet = engine.OpenForms().SheetList.IndexOfFileName(user->SheetName);
  // The caller must have a sheet selected and that sheet must be open on the engine, or there is
  // no table to store the picture for.
  if (user->SheetName.empty() || sheet < 0) return ERROR_INCORRECT_FORMNAME;
  target.TableName = engine.OpenForms().SheetList.GetItem(sheet).MainTable;
  if (const int right = CheckPictureRight(engine, *user, target.TableName); right != RESULT_OK) return right;
  const std::string root = engine.PictureFolder();
  TRVPictureInfo source;
  source.Locate(root, database->Name, kMasterGeneralTable, model, dash, AltPictureFieldName(index));
  // Having no such alternative is not an error: the answer is OK and the target picture stays
  // unchanged.
  if (source.FoundStep == kPictureNotFound || source.RelativeName.empty()) return RESULT_OK;
  // Locate may have found the picture in another folder than the database's own, so the path is
  // built from the folder it reports.
  const std::string from = source.LocalFileName(root, source.FoundFolder(database->Name));
  std::filesystem::create_directories(root + database->Name + kPictureFolderExt);
  ReplaceFileWithTime(target.StorageFileName(root, database->Name), ReadWholeFile(from), nullptr);
  return RESULT_OK;
}

void RegisterListHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  // The handlers keep this plain pointer, so the engine must outlive their registration with the
  // manager.
  TRVEngine* e = &engine;
  // Every list request works on the caller's current database.
  const auto withDatabase = [e](const TRVUserID& id, const auto& work) -> int {
    TRVUserPtr user;
    TDatabasePtr database;
    // On a failed lookup the work is not run, so the reply gets no body and only the code goes
    // back.
    if (const int result = e->GetUserDatabase(id, user, database); result != RESULT_OK) return result;
    return work(*user, *database);
  };

  manager.SetHandler(REQUEST_RETRIEVEADDRESSLISTS, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TRetrieveAddressListsRequest asked;
    ReadBody(request, asked);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      // Either list comes, empty when the caller's is up to date.
      TRetrieveAddressListsReply answer{.HasCompanies = true, .HasContacts = true};
      // A caller whose time is equal to or later than the list's gets an empty list; otherwise it
      // gets only what changed since its time.
      const auto retrieve = [](const TRVAddressList& source, double since, TRVAddressList& list) {
        const int result = since >= source.TimeStamp() ? RESULT_LIST_UPTODATE : RESULT_OK;
        if (result == RESULT_OK) list.AssignChangedSince(source, since);
        return result;
      };
      const int companies = retrieve(database.Companies, asked.CompaniesSince, answer.Companies);
      const int contacts = retrieve(database.Contacts, asked.ContactsSince, answer.Contacts);
      WriteBody(reply, answer);
      // The answer is "up to date" only if both lists are. With companies up to date and contacts
      // changed, the contacts' OK is returned, so the client knows there is something to read.
      return companies == RESULT_OK ? companies : contacts;
    });
  });
  manager.SetHandler(REQUEST_GETADDRESSDATA, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TRVAddressDataGrid grid;
    // The body is read through this request into the grid declared above it, which the work below
    // then uses.
    TGetAddressDataRequest asked{.Grid = grid};
    ReadBody(request, asked);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      const int result = database.FillAddressGrid(grid, false);
      WriteBody(reply, TGridReply{.Grid = grid});
      return result;
    });
  });
  // The saved grid goes back with the identifiers of new addresses, which
  // the client reads.
  manager.SetHandler(REQUEST_SETADDRESSES, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TRVAddressDataGrid grid;
    TSetAddressesRequest save{.Grid = grid};
    ReadBody(request, save);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      const int result = database.SaveAddresses(grid);
      WriteBody(reply, TGridReply{.Grid = grid});
      return result;
    });
  });
  manager.SetHandler(REQUEST_ADD_ADDRESS, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TAddAddressRequest add;
    ReadBody(request, add);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      TGuidReply answer;
      const int result = database.AddAddress(add.IsCompany, add.Parent, answer.ID, add.Name);
      // The identifier goes back only with codes that IsResultCode accepts; otherwise the reply
      // has no body.
      if (IsResultCode(result)) WriteBody(reply, answer);
      return result;
    });
  });
  // Each handler captures its own copy of the code and uses it to choose between the two
  // operations.
  for (const std::uint16_t code : {REQUEST_DELETEADDRESS, REQUEST_REACTIVATEADDRESS})
    manager.SetHandler(code, [withDatabase, code](const TRVUserID& id, R& request, R&) {
      // Both requests have the one form.
      TDeleteAddressRequest asked;
      ReadBody(request, asked);
      // Any kind other than zero means a company.
      const bool isCompany = asked.Kind != 0;
      return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
        return code == REQUEST_DELETEADDRESS ? database.DeleteAddress(isCompany, asked.Address)
                                             : database.ReactivateAddress(isCompany, asked.Address);
      });
    });

  manager.SetHandler(REQUEST_RETRIEVE_CATEGORIES, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TRetrieveCategoriesRequest asked;
    ReadBody(request, asked);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      // Only an equal time counts as up to date here, unlike the address lists. Any other time,
      // even a later one, brings the whole list rather than the changes.
      if (asked.Since == database.Categories.TimeStamp()) return RESULT_LIST_UPTODATE;
      WriteBody(reply, TRetrieveCategoriesReply{.List = std::as_const(database.Categories)});
      return RESULT_OK;
    });
  });
  manager.SetHandler(REQUEST_UPDATE_CATEGORIES, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TRVCategoryDataGrid grid;
    TUpdateCategoriesRequest update{.Grid = grid};
    ReadBody(request, update);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      // The update runs before the grid is written, so the reply carries whatever it put into the
      // rows.
      const int result = UpdateCategories(database, grid);
      WriteBody(reply, TGridReply{.Grid = grid});
      return result;
    });
  });
  manager.SetHandler(REQUEST_ADD_CATEGORY, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TAddCategoryRequest add;
    ReadBody(request, add);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      TGuidReply answer;
      const int result = AddCategory(database, add.Name, answer.ID);
      // Written for every result, so a client that asked for an existing name still receives that
      // category's identifier.
      WriteBody(reply, answer);
      return result;
    });
  });
  manager.SetHandler(REQUEST_DELETE_CATEGORIES, [withDatabase](const TRVUserID& id, R& request, R&) {
    TRVCategoryDataGrid grid;
    TDeleteCategoriesRequest deletion{.Grid = grid};
    ReadBody(request, deletion);
    return withDatabase(id, [&](TRVUser& user, TRVDatabase& database) { return DeleteCategories(user, database, grid); });
  });

  manager.SetHandler(REQUEST_RETRIEVERATES, [withDatabase](const TRVUserID& id, R& request, R& reply) {
    TRVRateDataGrid grid;
    TRetrieveRatesRequest asked{.Grid = grid};
    ReadBody(request, asked);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) -> int {
      const int result = database.LoadRates(grid);
      WriteBody(reply, TGridReply{.Grid = grid});
      return result;
    });
  });
  manager.SetHandler(REQUEST_SETRATES, [withDatabase](const TRVUserID& id, R& request, R&) {
    TRVRateDataGrid grid;
    TSetRatesRequest save{.Grid = grid};
    ReadBody(request, save);
    return withDatabase(id, [&](TRVUser&, TRVDatabase& database) { return database.SaveRates(grid); });
  });

  // The picture handlers do without withDatabase, because the functions they call look up the
  // caller themselves after checking the name.
  manager.SetHandler(REQUEST_SETPICTURE, [e](const TRVUserID& id, R& request, R&) -> int {
    TSetPictureRequest save;
    ReadBody(request, save);
    return SetPicture(*e, id, save.Picture, save.Data.Str());
  });
  manager.SetHandler(REQUEST_DELETEPICTURE, [e](const TRVUserID& id, R& request, R&) -> int {
    TDeletePictureRequest deletion;
    ReadBody(request, deletion);
    return DeletePicture(*e, id, deletion.Picture);
  });
  manager.SetHandler(REQUEST_SELECT_ALT_PICTURE, [e](const TRVUserID& id, R& request, R&) -> int {
    TSelectAltPictureRequest select;
    ReadBody(request, select);
    return SelectAltPicture(*e, id, select.ModelNumber, select.DashCode, select.Field, select.Index);
  });
}

}  // namespace rv
