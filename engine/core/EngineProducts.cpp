/*
 * Serves the product requests of logged-on users: product lists, product rows with their pictures
 * and addresses, saves, deletions and the recording of quote history. The handlers registered at
 * the end decode a request, call one of the functions above them and encode the answer. Those
 * functions resolve the user and database first, then check the right on the sheet, and only then
 * touch data. Saves and deletions go to the stored tables first and are then mirrored in the quote
 * data's shared product list, both under its SaveOrder mutex, so that list and tables change in
 * the same order.
 */
#include "engine/core/EngineProducts.h"
#include "engine/core/EngineHandlers.h"

#include <algorithm>
#include <mutex>
#include <tuple>

#include "core/base/DebugTrace.h"
#include "core/base/Guid.h"
#include "core/base/LocalTime.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "engine/storage/RVPictureInterface.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {
namespace {

// Table name under which the address columns are added to a product grid and looked up again, so
// both uses must agree.
constexpr const char* kAddressTable = "Address";
constexpr const char* kDeletedStatusCode = "4";
constexpr TColor kUnmarkedColor = 0x1FFFFFFF;

// The caller's right on the sheet whose data it reaches: the master sheet
// for master data, else its open sheet.
int CheckSheetRight(const TRVEngine& engine, const TRVUser& user, bool master, int right) {
  const std::string sheet = master ? RVVersionInfo().MasterSheetName : user.SheetName;
  // The rights form a bit mask and the callers pass one flag, srView or srEdit. Without that bit
  // the answer is ERROR_NOADMINRIGHTS, for plain sheets as well as for the master sheet.
  return (engine.UserDefs().GetSheetRights(user.UserName, user.GetDatabaseName(), sheet) & right) != 0
             ? RESULT_OK
             : ERROR_NOADMINRIGHTS;
}

TRVPictureResolver PictureResolver(const TRVEngine& engine) {
  // The folder is copied into the callback, which therefore keeps no reference to the engine.
  const std::string root = engine.PictureFolder();
  return [root](TRVProductDataGrid& grid, const std::string& database) { ResolvePicturePackets(root, database, grid); };
}

// Records one table's quoted products that Sheet_History does not hold yet.
void UpdateTableHistory(TRVEngine& engine, TRVUser& user, TRVDatabase& database, const std::string& table) {
  if (!user.SheetData) return;
  TRVProductDataGrid grid;
  user.SheetData->LoadUnrecordedQuotes(table, grid);
  if (grid.RowCount() == 0) return;
  Norv_DebugStr("Updating history for: " + table);
  std::string caption;
  // The caption comes from the open forms; a table that has no sheet there is still recorded, with
  // an empty caption.
  const int sheet = engine.OpenForms().SheetList.IndexOfMainTable(table);
  if (sheet >= 0) caption = engine.OpenForms().SheetList.GetItem(sheet).GetCaption();
  database.AddQuoteHistory(grid, caption);
}

// Reads a flag cell by its first letter after trimming: "True" and " t" count as set, while "1",
// "Yes" and blank do not.
bool StartsWithT(const std::string& text) {
  const std::string t = Trim(text);
  return !t.empty() && (t[0] == 'T' || t[0] == 't');
}

// Blank or unreadable text gives 0, so a bad date cell never stops the update of the list.
double DateOfText(const std::string& text) {
  double value = 0;
  return TryStrToFloatTolerant(Trim(text), value) ? value : 0;
}

// Blank and unreadable text differ here: a blank cell, or a column the grid lacks, gives 3, while
// text that is no integer gives 0. Numbers pass through NormalizeProductStatus.
std::uint16_t StatusOfText(const std::string& text) {
  if (Trim(text).empty()) return 3;
  std::int32_t value = 0;
  return TryStrToInt(Trim(text), value) ? NormalizeProductStatus(value) : 0;
}

// Turns the category identifier held in a cell into the category's name. Text that is no GUID, an
// unknown identifier and an inactive category all give an empty name.
std::string CategoryName(const TRVDatabase& database, const std::string& text) {
  TGUID id;
  if (!TryStringToGUID(Trim(text), id)) return {};
  const int index = database.Categories.IndexOfID(id);
  if (index < 0) return {};
  const auto category = database.Categories.GetItem(index);
  return category->Active ? category->Name : std::string();
}

// Brings the quote data's product list in line with the saved rows;
// revisedDates receives each row's revised date, in row order.
void ReflectSavedRows(TRVDatabase& database, TRVQuoteData& quoteData, bool master, TRVProductDataGrid& grid,
                      std::vector<std::string>& revisedDates) {
  // The enumerators index kFields and cols, so a new field needs its column name at the same
  // position in kFields; fCount must stay last because it sizes both arrays.
  enum TField { fModel, fDash, fName, fAuthor, fBatch, fStatus, fRevised, fQuoted, fDBStatus, fMasterReview,
                fRatesReview, fHighlight, fCategory, fBrand, fCount };
  static constexpr const char* kFields[fCount] = {
      "ModelNumber",    "DashCode",        "stdProductName",      "stdLastAuthor",      "stdBatchNumber",
      "stdRVStatus",    "stdLastRevised",  "stdLastQuoted",       "stdDBStatusCode",    "stdNeedMasterReview",
      "stdNeedRatesReview", "HighlightModelDash", "RVCategory", "BrandName"};
  int cols[fCount];
  // A column that the grid lacks must come back as a negative index, which the cell reader below
  // turns into blank text.
  for (int f = 0; f < fCount; ++f) cols[f] = grid.IndexOfColumn("*", kFields[f]);
  // The master-only fields count only for master data.
  if (!master) cols[fHighlight] = cols[fCategory] = cols[fBrand] = -1;
  bool changed = false;
  // Saved rows go into the list together (one reordering of the list);
  // a deleted row comes in its turn.
  std::vector<TRVProductList::TUpdate> updates;
  // The call stands left of the "||" so that it runs even when changed is already true; the other
  // way round, later batches would be skipped. The same holds for MarkDeleted below.
  const auto flush = [&] {
    changed = quoteData.Products.AddOrUpdateAll(updates) || changed;
    updates.clear();
  };
  for (int r = 0; r < grid.RowCount(); ++r) {
    const auto cell = [&](TField f) { return cols[f] < 0 ? std::string() : grid.GetCell(cols[f], r); };
    const std::string model = cell(fModel), dash = cell(fDash);
    if (Trim(cell(fDBStatus)) == kDeletedStatusCode) {
      // Rows gathered so far must reach the list before the deletion. If row 0 saves a product and
      // row 1 deletes it, a later flush would bring it back as saved.
      flush();
      changed = quoteData.Products.MarkDeleted(model, dash) == 0 || changed;
      // The reply keeps one date per row: the caller matches them by row.
      revisedDates.push_back(cell(fRevised));
      continue;
    }
    // Only the text "Navy", in any case, marks a product. For sheet data the highlight column was
    // switched off above, so the cell is blank and the colour is the unmarked one.
    const TColor colour = SameText(Trim(cell(fHighlight)), "Navy") ? kMarkedProductColor : kUnmarkedColor;
    const std::string revised = cell(fRevised);
    updates.push_back({model, dash, cell(fName), CategoryName(database, cell(fCategory)), cell(fAuthor), cell(fBatch),
                       StatusOfText(cell(fStatus)), DateOfText(revised), DateOfText(cell(fQuoted)),
                       StartsWithT(cell(fMasterReview)), StartsWithT(cell(fRatesReview)), colour, cell(fBrand)});
    revisedDates.push_back(revised);
  }
  flush();
  // The list gets a new change stamp only when some row altered it; a save that leaves the list as
  // it was keeps the old stamp.
  if (changed) quoteData.Products.SetTimeStamp(Norv_NextChangeStampUTC());
}

}  // namespace

// Works row by row: the addresses a row names are extracted into a small grid, completed from the
// database, and written back into address columns of the product grid. Those columns are added at
// the first row that yields an address, so a grid whose rows yield none gains no columns.
void FillProductAddressColumns(TRVDatabase& database, TRVProductDataGrid& grid, TAddressColumnKind kind) {
  // Most grids name no address: they are left alone at the cost of one look
  // at their columns.
  const auto namesAddresses = [&grid] {
    for (int c = 0; c < grid.ColumnCount(); ++c)
      for (const TRVEAddressDef& def : RVEAddressDefs)
        if (SameText(grid.GetColumn(c).FieldName(), def.CompanyField) ||
            SameText(grid.GetColumn(c).FieldName(), def.ContactField))
          return true;
    return false;
  };
  if (!namesAddresses()) return;
  std::vector<int> targets;  // per address column: the product grid's column
  TRVAddressDataGrid addresses;
  for (int r = 0; r < grid.RowCount(); ++r) {
    if (!ExtractGridAddresses(addresses, grid, r)) continue;
    database.FillAddressGrid(addresses, true);
    // Runs once, since targets is filled here. The indices stay valid for the remaining rows
    // because no column is added after this block.
    if (targets.empty()) {
      // The leading key columns only identify an address and are not copied, so both loops start
      // behind them.
      for (int c = addresses.KeyCount(); c < addresses.ColumnCount(); ++c) {
        const TRVDataColumn& from = addresses.GetColumn(c);
        grid.AddColumn(kAddressTable, from.FieldName(), from.DataType);
      }
      // Adding columns re-sorts them: the indices are taken once all exist.
      for (int c = addresses.KeyCount(); c < addresses.ColumnCount(); ++c) {
        const int col = grid.IndexOfColumn(kAddressTable, addresses.GetColumn(c).FieldName());
        if (kind == TAddressColumnKind::Dynamic) grid.GetColumn(col).TableKind = 2;
        targets.push_back(col);
      }
    }
    for (int a = 0; a < addresses.RowCount(); ++a) {
      const std::uint8_t type = addresses.GetCompanyType(a);
      // A row without a company type has no place in the product row and is passed over.
      if (type == 0) continue;
      // Targets counts from the first column after the keys: with 2 key columns, address column 5
      // goes to targets[3]. All addresses of a product row share these columns, and the company
      // type passed along tells them apart.
      for (int c = addresses.KeyCount(); c < addresses.ColumnCount(); ++c)
        grid.SetDataInCol(targets[static_cast<std::size_t>(c - addresses.KeyCount())], r, addresses.GetCell(c, a),
                          type);
    }
  }
}

// Unlike LoadGrid, this hands on the load's own result code, always asks for pictures and leaves
// the kind of the address columns as added. Addresses are filled in for master data only.
std::int32_t LoadProductsWithAddresses(TRVEngine& engine, TRVUser& user, TRVDatabase& database,
                                       TRVProductDataGrid& grid, bool master) {
  const std::int32_t result = user.LoadProducts(master, grid, false, true, PictureResolver(engine));
  if (master && result == RESULT_OK) FillProductAddressColumns(database, grid, TAddressColumnKind::AsIs);
  return result;
}

int RetrieveProductList(TRVEngine& engine, const TRVUserID& id, bool useMaster, TRVProductList& list, double since) {
  std::shared_ptr<TRVQuoteData> quoteData;
  std::shared_ptr<TRVDatabase> database;
  TRVUserPtr user;
  if (const int result = engine.GetUserQuoteData(id, useMaster, quoteData, database, user); result != RESULT_OK)
    return result;
  if (const int right = CheckSheetRight(engine, *user, useMaster, srView); right != RESULT_OK) return right;
  list.AssignChangedSince(quoteData->Products, since);
  // An empty selection is reported as a result of its own, so the caller can tell "nothing to
  // send" from a list to read; the single-list handler then writes no body.
  return list.Count() == 0 ? RESULT_LIST_UPTODATE : RESULT_OK;
}

namespace {

int LoadGrid(TRVEngine& engine, TRVUser& user, TRVDatabase& database, bool master, std::uint8_t options,
             TRVProductDataGrid& grid, bool withPictures) {
  if (const int right = CheckSheetRight(engine, user, master, srView); right != RESULT_OK) return right;
  const int result = user.LoadProducts(master, grid, options != 0, withPictures, PictureResolver(engine));
  // Every load failure is reported under this one code; the load's own code is dropped.
  if (result != RESULT_OK) return ERROR_CANNOT_RETRIEVE_DATA;
  if (master) FillProductAddressColumns(database, grid, TAddressColumnKind::Dynamic);
  return RESULT_OK;
}

}  // namespace

int RetrieveProducts(TRVEngine& engine, const TRVUserID& id, bool master, std::uint8_t options,
                     TRVProductDataGrid& grid, bool withPictures) {
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  if (const int result = engine.GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  return LoadGrid(engine, *user, *database, master, options, grid, withPictures);
}

int RetrieveRetailProducts(TRVEngine& engine, const TRVUserID& id, bool withPictures, std::uint8_t options,
                           TRVProductDataGrid& masterGrid, TRVProductDataGrid& sheetGrid) {
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  if (const int result = engine.GetUserDatabase(id, user, database); result != RESULT_OK) return result;
  // The master grid comes first, and a failure there leaves the sheet unread. Each of the two
  // loads checks the view right on its own sheet, so a user needs both.
  if (const int result = LoadGrid(engine, *user, *database, true, options, masterGrid, withPictures);
      result != RESULT_OK)
    return result;
  return LoadGrid(engine, *user, *database, false, options, sheetGrid, withPictures);
}

int SetProducts(TRVEngine& engine, const TRVUserID& id, bool master, bool replaceRows, bool allowNew,
                TRVProductDataGrid& grid, std::vector<std::string>& revisedDates) {
  // Cleared before any check, so that a refused or failed save hands back no dates from an earlier
  // call.
  revisedDates.clear();
  std::shared_ptr<TRVQuoteData> quoteData;
  std::shared_ptr<TRVDatabase> database;
  TRVUserPtr user;
  if (const int result = engine.GetUserQuoteData(id, master, quoteData, database, user); result != RESULT_OK)
    return result;
  if (const int right = CheckSheetRight(engine, *user, master, srEdit); right != RESULT_OK) return right;
  // One version per row is requested, as the rows are numbered consecutively from the first: 3
  // rows starting at 100 get 100, 101 and 102.
  const std::int64_t first = database->GetNextEditVersion(grid.RowCount());
  // A missing column is added to the main table, where the version is kept.
  int col = grid.IndexOfColumn("*", "stdEditVersion");
  if (col < 0) col = grid.AddColumn(quoteData->QuoteInfo.MainTable, "stdEditVersion", dtInt64);
  for (int r = 0; r < grid.RowCount(); ++r) grid.SetCell(col, r, std::to_string(first + r));
  // Held until the list has been updated too. Otherwise two saves of the same product could reach
  // the table in one order and the list in the other, leaving the list with the older values.
  std::lock_guard order(quoteData->SaveOrder);
  const std::int32_t result = user->SaveProducts(master, grid, false, true, allowNew, replaceRows);
  // Codes other than RESULT_OK can also pass this test, and the list is then updated as well. A
  // rejected code leaves the list and the dates untouched.
  if (!IsResultCode(result)) return result;
  // Must follow the save, because the dates and statuses are read from the grid as the save left
  // it.
  ReflectSavedRows(*database, *quoteData, master, grid, revisedDates);
  return result;
}

int DeleteProducts(TRVEngine& engine, const TRVUserID& id, bool master, TRVProductDataGrid& grid) {
  std::shared_ptr<TRVQuoteData> quoteData;
  std::shared_ptr<TRVDatabase> database;
  TRVUserPtr user;
  if (const int result = engine.GetUserQuoteData(id, master, quoteData, database, user); result != RESULT_OK)
    return result;
  if (const int right = CheckSheetRight(engine, *user, master, srEdit); right != RESULT_OK) return right;
  // The same mutex as in SetProducts, so a deletion cannot slip between another caller's save and
  // its update of the list.
  std::lock_guard order(quoteData->SaveOrder);
  const std::int32_t result = user->DeleteProducts(master, grid);
  // The list is touched only when the deletion succeeded as a whole; after any other result its
  // products stay as they were.
  if (result == RESULT_OK)
    for (int r = 0; r < grid.RowCount(); ++r) quoteData->Products.MarkDeleted(grid.GetModelNumber(r), grid.GetDashCode(r));
  return result;
}

// Records unrecorded quotes in each named database. Names that are unknown, refused to this user
// or cannot be opened are skipped without notice, and the result is RESULT_OK in every case.
int UpdateSheetHistory(TRVEngine& engine, const TRVUserID& id, const std::vector<std::string>& databases) {
  const std::vector<std::string> available = engine.Databases().Available();
  for (const std::string& requested : databases) {
    const std::string name = Trim(requested);
    const auto known = std::find_if(available.begin(), available.end(),
                                    [&](const std::string& a) { return SameText(a, name); });
    // From here on the name as the engine lists it is used, not the caller's spelling, which may
    // differ in case or surrounding blanks.
    if (known == available.end() || engine.CheckNamedDatabase(id, *known) != RESULT_OK) continue;
    TRVInternalSessionScope session(engine, id, *known);
    if (session.Result() != RESULT_OK) continue;
    std::vector<std::string> tables;
    session.Database()->GetTableFileNames(tables);
    for (const std::string& table : tables) {
      // Master tables, recognised by the prefix "Master_" in any case, are left out, as are blank
      // names.
      if (Trim(table).empty() || (table.size() >= 7 && SameText(table.substr(0, 7), "Master_"))) continue;
      UpdateTableHistory(engine, *session.User(), *session.Database(), table);
    }
  }
  return RESULT_OK;
}

void RegisterProductHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  // The handlers copy this pointer, so the engine must outlive their registration in the manager.
  TRVEngine* e = &engine;
  manager.SetHandler(REQUEST_RETRIEVE_PRODUCTLIST, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveProductListRequest asked;
    ReadBody(request, asked);
    TProductListReply answer;
    const int result = RetrieveProductList(*e, id, asked.Master, answer.List, asked.Since);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_RETRIEVE_PRODUCTLISTS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveProductListsRequest asked;
    ReadBody(request, asked);
    TRetrieveProductListsReply answer(asked);
    // Each part carries its own result, so one list may be up to date or refused while the other
    // is delivered. The request as a whole therefore answers RESULT_OK, and a part not asked for
    // is left alone.
    for (const auto& [part, master, since] : {std::tuple{&answer.Master, true, asked.MasterSince},
                                              std::tuple{&answer.Sheet, false, asked.SheetSince}})
      if (part->Asked) part->Result = RetrieveProductList(*e, id, master, part->List, since);
    WriteBody(reply, answer);
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_RETRIEVEPRODUCTS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRVProductDataGrid grid;
    // The request is bound to the local grid: reading the body fills it, the products are loaded
    // into it, and the reply sends it back.
    TRetrieveProductsRequest asked{.Grid = grid};
    ReadBody(request, asked);
    const int result = RetrieveProducts(*e, id, asked.Master, asked.Tail.AllDashCodes, grid, asked.Tail.WithPictures);
    if (result == RESULT_OK) WriteBody(reply, TGridReply{.Grid = grid});
    return result;
  });
  manager.SetHandler(REQUEST_RETRIEVE_RETAIL_PRODUCTS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRVProductDataGrid masterGrid, sheetGrid;
    TRetrieveRetailProductsRequest asked{.MasterGrid = masterGrid, .SheetGrid = sheetGrid};
    ReadBody(request, asked);
    const int result =
        RetrieveRetailProducts(*e, id, asked.Tail.WithPictures, asked.Tail.AllDashCodes, masterGrid, sheetGrid);
    if (result == RESULT_OK) WriteBody(reply, TRetrieveRetailProductsReply{.MasterGrid = masterGrid, .SheetGrid = sheetGrid});
    return result;
  });
  manager.SetHandler(REQUEST_SETPRODUCTS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRVProductDataGrid grid;
    TSetProductsRequest save{.Grid = grid};
    ReadBody(request, save);
    TSetProductsReply answer;
    const int result =
        SetProducts(*e, id, save.Master, save.ReplaceRows != 0, save.AllowNew != 0, grid, answer.Revised);
    // The same test as in SetProducts decides here, so the revised dates are sent exactly when the
    // saved rows were carried into the list.
    if (IsResultCode(result)) WriteBody(reply, answer);
    return result;
  });
  // The reply has no body; the result code is the whole answer.
  manager.SetHandler(REQUEST_DELETEPRODUCTS, [e](const TRVUserID& id, R& request, R&) -> int {
    TRVProductDataGrid grid;
    TDeleteProductsRequest deletion{.Grid = grid};
    ReadBody(request, deletion);
    return DeleteProducts(*e, id, deletion.Master, grid);
  });
  manager.SetHandler(REQUEST_UPDATE_HISTORY, [e](const TRVUserID& id, R& request, R&) -> int {
    TUpdateHistoryRequest update;
    ReadBody(request, update);
    return UpdateSheetHistory(*e, id, update.Databases);
  });
}

}  // namespace rv
