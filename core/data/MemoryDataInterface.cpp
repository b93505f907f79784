/*
 * Answers the data-interface requests from grids and lists held in memory. Loads copy from these
 * stores into the caller's object; address and category saves also write the IDs they settle on
 * back into the caller's grid. OpenTables sets the main table and the open flag, and
 * LoadProductList, LoadProducts and DeleteProducts refuse to work without that flag. A product
 * save is built in a copy and put in place at the end, while rate, address and category changes go
 * into the stores row by row.
 */
#include "core/data/MemoryDataInterface.h"

#include "core/data/Addresses.h"

#include <cmath>
#include <limits>

#include "core/base/Guid.h"
#include "core/base/LocalTime.h"
#include "core/base/TextTrim.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/DataGridBytes.h"
#include "core/data/RVConstants.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr const char* kCompaniesTable = "Master_Companies";
constexpr const char* kContactsTable = "Master_Contacts";
// The key columns come first in an address grid, so the loops over its field columns start at this
// index. It has to follow the grid if its number of key columns changes.
constexpr int kAddressKeyColumns = 3;
constexpr std::int32_t kStatusActive = 1;
constexpr std::int32_t kStatusDeleted = 2;

// A column the grid lacks reads as empty text, the same as an empty cell, so callers parse the
// result with a default and need no check of their own.
std::string CellOf(TRVDataGrid& grid, const std::string& table, const std::string& field, int row) {
  const int col = grid.IndexOfColumn(table, field);
  return col < 0 ? std::string() : grid.GetCell(col, row);
}

bool IsPictureColumn(const TRVDataColumn& column) { return SameText(column.TableName(), "Picture"); }

// EndUpdate on every way out of a bulk load.
class TProductListUpdate {
public:
  explicit TProductListUpdate(TRVProductList& list) : list_(list) { list_.BeginUpdate(); }
  ~TProductListUpdate() { list_.EndUpdate(); }

private:
  TRVProductList& list_;
};

// The index of the field of that name, appended (without caption) when the
// entry does not define it, so no value of the grid is lost.
int FieldIndex(TRVAddressInfo& info, const std::string& fieldName) {
  for (int i = 0; i < info.Fields.Count(); ++i)
    if (SameText(info.Fields.GetFieldName(i), fieldName)) return i;
  return info.Fields.AddField("", fieldName, 0, "", "");
}

bool IsCompanyColumn(const TRVDataColumn& column) { return SameText(column.TableName(), kCompaniesTable); }

// The stored entry (of the kind the columns describe) whose parent is
// parentID and whose fields equal every non-null cell of those columns.
int FindIdenticalAddress(TRVAddressList& list, TRVAddressDataGrid& grid, int row, const TGUID& parentID,
                         bool companyColumns) {
  for (int i = 0; i < list.Count(); ++i) {
    const auto entry = list.GetItem(i);
    // The parent is the type GUID for a company and the company's ID for a contact, so the same
    // contact text under another company is no match.
    if (entry->TypeOrCompanyID != parentID) continue;
    bool same = true;
    for (int c = kAddressKeyColumns; c < grid.ColumnCount() && same; ++c) {
      if (IsCompanyColumn(grid.GetColumn(c)) != companyColumns) continue;
      const std::string cell = grid.GetCell(c, row);
      // A null cell says nothing and is passed over, but an empty cell is compared like other
      // text. A row whose cells of this kind are all null therefore matches the first entry under
      // the parent.
      if (cell != std::string(1, kNullChar))
        same = SameText(entry->GetFieldValueByName(grid.GetColumn(c).FieldName()), cell);
    }
    if (same) return i;
  }
  return -1;
}

// A null cell leaves the entry's value as it is, while an empty cell overwrites it with empty
// text. Cells of the other kind are skipped, since one row carries both company and contact
// columns.
void WriteAddressFields(TRVAddressInfo& info, TRVAddressDataGrid& grid, int row, bool companyColumns) {
  for (int c = kAddressKeyColumns; c < grid.ColumnCount(); ++c) {
    if (IsCompanyColumn(grid.GetColumn(c)) != companyColumns) continue;
    const std::string cell = grid.GetCell(c, row);
    if (cell != std::string(1, kNullChar)) info.Fields.SetValue(FieldIndex(info, grid.GetColumn(c).FieldName()), cell);
  }
}

void Reactivate(TRVAddressList& list, int index) {
  // The change is made on a copy that goes back through AddOrUpdate, because the entry in the list
  // is held by a shared pointer and others may be reading it.
  auto entry = std::make_shared<TRVAddressInfo>(*list.GetItem(index));
  if (entry->Active) return;
  entry->Active = true;
  list.AddOrUpdate(*entry);
}

// Whether the row gives its contact any text.
bool HasContactText(TRVAddressDataGrid& grid, int row) {
  for (int c = kAddressKeyColumns; c < grid.ColumnCount(); ++c)
    if (SameText(grid.GetColumn(c).TableName(), kContactsTable)) {
      const std::string cell = grid.GetCell(c, row);
      // Blank and null cells both count as no text, so a row that holds just a company does not
      // create an empty contact.
      if (!Trim(cell).empty() && cell != std::string(1, kNullChar)) return true;
    }
  return false;
}

// The entry a row's company (or contact) part is saved into.  Without an ID
// the row takes the ID of an identical stored address under parentID, which
// is reactivated and needs no saving, or a new ID and a new entry; with an
// ID it gets a copy of that stored entry to update (none when it is not
// stored).  answer notes an added or updated address.
std::shared_ptr<TRVAddressInfo> EntryToSave(TRVAddressList& list, TRVAddressDataGrid& grid, int row, TGUID& id,
                                            const TGUID& parentID, bool company, std::int32_t& answer) {
  if (id.IsNull()) {
    if (const int same = FindIdenticalAddress(list, grid, row, parentID, company); same >= 0) {
      id = list.GetItem(same)->ID;
      Reactivate(list, same);
      // answer is left alone here, so a save whose rows all match stored addresses still returns
      // RESULT_OK.
      return nullptr;
    }
    id = CreateGUID();
    answer = RESULT_DATA_ADDED;
    // The new entry is not in the list yet; the caller fills in its fields and adds it.
    return std::make_shared<TRVAddressInfo>(TRVAddressInfo::CreateWith(id, parentID, company ? akCompany : akContact));
  }
  if (const int index = list.IndexOfID(id); index >= 0) {
    answer = RESULT_DATA_UPDATED;
    return std::make_shared<TRVAddressInfo>(*list.GetItem(index));
  }
  return nullptr;
}

}  // namespace

std::int32_t TRVMemoryDataInterface::OpenTables(const TRVFieldDefListObjectList*, const std::string& mainTable) {
  MainTable = mainTable;
  open_ = true;
  return RESULT_OK;
}

// ---- Lists -------------------------------------------------------------------

std::int32_t TRVMemoryDataInterface::LoadProductList(TRVProductList& productList, const TRVCategoryList* categories) {
  if (!open_ || MainTable.empty()) return RESULT_NOT_IMPLEMENTED;
  TProductListUpdate update(productList);
  productList.Clear();
  for (int row = 0; row < Products.RowCount(); ++row) {
    auto text = [&](const char* field) { return CellOf(Products, MainTable, field, row); };
    std::string category;
    TGUID categoryID;
    // The category is stored as GUID text. Without a list, with unreadable text or with an ID the
    // list does not know, the product is still added, with an empty category name.
    if (categories && TryStringToGUID(Trim(text("RVCategory")), categoryID)) {
      const int index = categories->IndexOfID(categoryID);
      if (index >= 0) category = categories->GetItem(index)->Name;
    }
    // For dtBoolean the variant has to hold a bool, also for the empty text of a missing column,
    // because std::get throws on another alternative.
    const auto flag = [&](const char* field) { return std::get<bool>(StrToVariantOfType(text(field), dtBoolean)); };
    const auto number = [&](const char* field) { return StrToFloatDef(Trim(text(field)), 0); };
    productList.AddProduct(Products.GetModelNumber(row), Products.GetDashCode(row), text("stdProductName"), category,
                           text("stdLastAuthor"), text("stdBatchNumber"),
                           NormalizeProductStatus(StrToIntDef(Trim(text("stdRVStatus")), 0)),
                           number("stdLastRevised"), number("stdLastQuoted"), flag("stdNeedMasterReview"),
                           flag("stdNeedRatesReview"),
                           SameText(Trim(text("HighlightModelDash")), "Navy") ? kMarkedProductColor : clNone,
                           text("BrandName"));
  }
  return RESULT_OK;
}

std::int32_t TRVMemoryDataInterface::LoadCompanies(TRVAddressList& addressList) {
  // Minus infinity lies before every finite time stamp, so as the changed-since limit it keeps no
  // entry out because of its date.
  addressList.AssignChangedSince(Companies, -std::numeric_limits<double>::infinity());
  return 0;
}

std::int32_t TRVMemoryDataInterface::LoadContacts(TRVAddressList& addressList) {
  addressList.AssignChangedSince(Contacts, -std::numeric_limits<double>::infinity());
  return 0;
}

std::int32_t TRVMemoryDataInterface::LoadCategories(TRVCategoryList& categories) {
  categories.Assign(Categories);
  return 0;
}

std::int32_t TRVMemoryDataInterface::LoadExchangeRates(TRVExchangeRateList& exchangeRates) {
  exchangeRates.Clear();
  for (const auto& rate : ExchangeRates.Snapshot()) exchangeRates.SetRate(rate->FromCurrency, rate->ToCurrency, rate->Rate);
  // Set after the rates, so whatever SetRate does to the stamp, the loaded list ends up with the
  // stamp of the store.
  exchangeRates.SetTimeStamp(ExchangeRates.TimeStamp());
  return 0;
}

// ---- Products ----------------------------------------------------------------

std::int32_t TRVMemoryDataInterface::LoadProducts(TRVProductDataGrid& grid, bool allDashCodes) {
  if (!open_) return RESULT_NOT_IMPLEMENTED;
  TRVGridUpdate update(grid);
  bool picturesOnly = true;
  for (int c = grid.KeyCount(); c < grid.ColumnCount(); ++c) picturesOnly = picturesOnly && IsPictureColumn(grid.GetColumn(c));
  if (picturesOnly)
    for (int c = Products.KeyCount(); c < Products.ColumnCount(); ++c) {
      const TRVDataColumn& column = Products.GetColumn(c);
      grid.AddColumn(column.TableName(), column.FieldName(), column.DataType);
    }
  for (int row = 0; row < grid.RowCount(); ++row) {
    const std::string model = grid.GetModelNumber(row), dash = grid.GetDashCode(row);
    const int stored = Products.FindProduct(model, dash);
    for (int c = grid.KeyCount(); c < grid.ColumnCount(); ++c) {
      const TRVDataColumn& column = grid.GetColumn(c);
      // Picture cells are left as the caller had them; the store does not fill them.
      if (IsPictureColumn(column)) continue;
      const int storedCol = Products.IndexOfColumn(column.TableName(), column.FieldName());
      std::string text;
      if (storedCol >= 0 && allDashCodes && SameText(column.TableName(), "Master_Assortments")) {
        // The cells can simply be strung together because each item ends in $B6: "a$B6" and "b$B6"
        // give "a$B6b$B6", two items. The rows are matched by model alone, so a dash code that is
        // not stored gets the items too.
        for (int s = 0; s < Products.RowCount(); ++s)
          if (SameText(Products.GetModelNumber(s), model)) text += Products.GetCell(storedCol, s);
      } else if (storedCol >= 0 && stored >= 0) {
        text = Products.GetCell(storedCol, stored);
      }
      // Written even when the product or the column is not stored, so the cell becomes empty
      // instead of keeping what it held before the load.
      grid.SetCell(c, row, text);
    }
  }
  return RESULT_OK;
}

std::int32_t TRVMemoryDataInterface::SaveProducts(TRVProductDataGrid& grid, bool updateVersions, bool allowNew,
                                                  bool replaceRows) {
  const int revisedCol = grid.IndexOfColumn("*", "stdLastRevised");
  if (revisedCol < 0) return ERROR_MISSING_REVISED_DATE;
  // The table that owns stdLastRevised is taken as the main table of this save; MainTable from
  // OpenTables plays no part here.
  const std::string mainTable = grid.GetColumn(revisedCol).TableName();
  // Changes go to a copy that replaces the store only when the whole save
  // succeeded.
  TRVProductDataGrid staging;
  staging.Assign(Products);
  const TDateTime now = Norv_NextChangeStampUTC();
  TRVGridUpdate update(grid);
  for (int row = 0; row < grid.RowCount(); ++row) {
    const std::string model = grid.GetModelNumber(row), dash = grid.GetDashCode(row);
    if (Trim(model).empty()) continue;
    int stored = staging.FindProduct(model, dash);
    // Dropping the old row first keeps cells of columns the grid lacks from surviving. From here
    // on the row is treated as a new product: its version counts from 0 and it needs allowNew.
    if (replaceRows && stored >= 0) {
      staging.DeleteRow(stored);
      stored = -1;
    }
    int version = 0;
    if (updateVersions) {
      if (stored >= 0) version = StrToIntDef(Trim(CellOf(staging, mainTable, "stdVersion", stored)), 0);
      grid.SetCell(revisedCol, row, FloatToStr(now));
      if (const int statusCol = grid.IndexOfColumn("*", "stdRVStatus"); statusCol >= 0) {
        std::uint16_t status = NormalizeProductStatus(StrToIntDef(Trim(grid.GetCell(statusCol, row)), 0));
        // The low byte is the quote status. A status of 256 has a low byte of 0 and becomes 259,
        // so the flags in the high byte are kept.
        if ((status & 0xFF) == 0) grid.SetCell(statusCol, row, std::to_string(status | 3));
      }
      if (const int versionCol = grid.IndexOfColumn("*", "stdVersion"); versionCol >= 0)
        grid.SetCell(versionCol, row, std::to_string(version + 1));
    }
    if (stored < 0) {
      // Returning here drops the staging copy and with it the rows handled so far, so Products
      // stays as it was. Dates and versions already written into the caller's grid stay there.
      if (!allowNew) return ERROR_NONEXISTENT_PRODUCT;
      stored = staging.AddKeyRow(model, dash, false);
    }
    for (int c = grid.KeyCount(); c < grid.ColumnCount(); ++c) {
      const TRVDataColumn& column = grid.GetColumn(c);
      // The "*" of the grid is replaced by the real table name before storing, because the loads
      // look columns up under that name.
      const std::string table = column.TableName() == "*" ? mainTable : column.TableName();
      const int storedCol = staging.AddColumn(table, column.FieldName(), column.DataType);
      staging.SetCell(storedCol, stored, grid.GetCell(c, row));
    }
    staging.SetCell(staging.AddColumn(mainTable, "stdVersion", dtInteger), stored, std::to_string(version + 1));
    // This pass works on the stored cell, so the status rule also holds for a save without
    // updateVersions and for a grid that has no status column.
    if (const int statusCol = staging.IndexOfColumn(mainTable, "stdRVStatus"); statusCol >= 0) {
      const std::uint16_t status = NormalizeProductStatus(StrToIntDef(Trim(staging.GetCell(statusCol, stored)), 0));
      staging.SetCell(statusCol, stored, std::to_string((status & 0xFF) == 0 ? status | 3 : status));
    }
  }
  Products.Assign(staging);
  return RESULT_OK;
}

std::int32_t TRVMemoryDataInterface::DeleteProducts(TRVProductDataGrid& grid) {
  if (!open_) return RESULT_NOT_IMPLEMENTED;
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int stored; (stored = Products.FindProduct(grid.GetModelNumber(row), grid.GetDashCode(row))) >= 0;)
      Products.DeleteRow(stored);
  return RESULT_OK;
}

// ---- Rates -------------------------------------------------------------------

namespace {
bool NamesTable(const std::vector<std::string>& names, const std::string& table) {
  for (const auto& name : names)
    if (SameText(name, table)) return true;
  return false;
}
}  // namespace

std::int32_t TRVMemoryDataInterface::LoadRates(TRVRateDataGrid& grid) {
  std::vector<std::string> names;
  // The grid is both the request and the result, so its table names are collected before its rows
  // are cleared. No names means that every stored table is loaded.
  grid.GetRateTables(names);
  grid.ClearRows();
  for (int row = 0; row < Rates.RowCount(); ++row)
    if (names.empty() || NamesTable(names, Rates.GetRateTable(row)))
      grid.AddRate(Rates.GetRateTable(row), Rates.GetRateName(row), Rates.GetFriendlyName(row),
                   Rates.GetRateValue(row), Rates.GetRateDate(row), 0);
  return RESULT_OK;
}

std::int32_t TRVMemoryDataInterface::DeleteRates(TRVRateDataGrid& grid) {
  std::vector<std::string> names;
  grid.GetRateTables(names);
  // Runs from the last row to the first so that a deletion does not shift the rows still to be
  // visited. Unlike in LoadRates, an empty list of names matches nothing here, so nothing is
  // deleted.
  for (int row = Rates.RowCount() - 1; row >= 0; --row)
    if (NamesTable(names, Rates.GetRateTable(row))) Rates.DeleteRow(row);
  return RESULT_OK;
}

std::int32_t TRVMemoryDataInterface::SaveRates(TRVRateDataGrid& grid) {
  // The named tables are emptied first, so a rate that is missing from the grid is gone after the
  // save. A value that cannot be read as a number is stored as 0.
  DeleteRates(grid);
  const TDateTime now = Norv_NextChangeStampUTC();
  for (int row = 0; row < grid.RowCount(); ++row)
    Rates.AddRate(grid.GetRateTable(row), grid.GetRateName(row), grid.GetFriendlyName(row),
                  StrToFloatDef(Trim(grid.GetCell(3, row)), 0), now, 0);
  return RESULT_OK;
}

// ---- Addresses and categories ------------------------------------------------

std::int32_t TRVMemoryDataInterface::SaveAddresses(TRVAddressDataGrid& grid) {
  // Two special IDs have to be kept apart: this one says that the row has no company or contact,
  // while a null ID asks for a new one.
  const TGUID none = NoAddressGUID();
  const TDateTime now = Norv_NextChangeStampUTC();
  // Shared by all rows and by both parts of a row: the last address added or updated decides the
  // result.
  std::int32_t answer = RESULT_OK;
  for (int row = 0; row < grid.RowCount(); ++row) {
    TGUID companyID = grid.GetCompanyID(row);
    const std::uint8_t type = grid.GetCompanyType(row);
    const TGUID typeGUID = MakeCompanyTypeGUID(type);
    std::shared_ptr<TRVAddressInfo> company, contact;
    if (companyID != none && type != 0) {
      const bool isNew = companyID.IsNull();
      // The company comes before the contact because this call replaces a null companyID with the
      // real one, which the contact then uses as its parent.
      company = EntryToSave(Companies, grid, row, companyID, typeGUID, true, answer);
      // Only a null ID can have been changed by EntryToSave, so the grid is written just in that
      // case.
      if (isNew) grid.SetCompanyID(row, companyID);
    }
    TGUID contactID = grid.GetContactID(row);
    if (contactID != none && (!contactID.IsNull() || HasContactText(grid, row))) {
      const bool isNew = contactID.IsNull();
      contact = EntryToSave(Contacts, grid, row, contactID, companyID, false, answer);
      if (isNew) grid.SetContactID(row, contactID);
    }
    if (company) {
      WriteAddressFields(*company, grid, row, true);
      company->TypeOrCompanyID = typeGUID;
      company->TimeStamp = now;
      Companies.AddOrUpdate(*company);
      Companies.SetTimeStamp(now);
    }
    if (contact) {
      WriteAddressFields(*contact, grid, row, false);
      // A row without a company leaves a stored contact under the company it already has.
      if (companyID != none) contact->TypeOrCompanyID = companyID;
      contact->TimeStamp = now;
      Contacts.AddOrUpdate(*contact);
      Contacts.SetTimeStamp(now);
    }
  }
  return answer;
}

std::int32_t TRVMemoryDataInterface::SetAddressesActive(TRVAddressDataGrid& grid, bool active) {
  const TDateTime now = Norv_NextChangeStampUTC();
  for (int row = 0; row < grid.RowCount(); ++row) {
    const std::pair<TRVAddressList*, TGUID> targets[] = {{&Companies, grid.GetCompanyID(row)},
                                                         {&Contacts, grid.GetContactID(row)}};
    for (const auto& [list, id] : targets) {
      const int index = list->IndexOfID(id);
      // An ID that is not stored is passed over without an error, so a row may name just a company
      // or just a contact.
      if (index < 0) continue;
      TRVAddressInfo entry = *list->GetItem(index);
      entry.Active = active;
      entry.TimeStamp = now;
      list->AddOrUpdate(entry);
      list->SetTimeStamp(now);
    }
  }
  return RESULT_OK;
}

// Deleting clears the Active flag and keeps the entry, so ReactivateAddresses can bring it back
// and a later save can still find it as an identical address.
std::int32_t TRVMemoryDataInterface::DeleteAddresses(TRVAddressDataGrid& grid) { return SetAddressesActive(grid, false); }

std::int32_t TRVMemoryDataInterface::ReactivateAddresses(TRVAddressDataGrid& grid) {
  return SetAddressesActive(grid, true);
}

std::int32_t TRVMemoryDataInterface::UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes) {
  // Remains the result when the grid has no rows; in that case the time stamp of the categories is
  // not touched either.
  std::int32_t answer = ERROR_GENERICERROR;
  for (int row = 0; row < grid.RowCount(); ++row) {
    TGUID id = grid.GetCategoryID(row);
    const std::string name = Trim(grid.GetCategoryName(row));
    const std::int32_t status = grid.GetStatusCode(row);
    if (id.IsNull())
      if (const int named = Categories.IndexOfName(name, false); named >= 0) id = Categories.GetItem(named)->ID;
    const int index = id.IsNull() ? -1 : Categories.IndexOfID(id);
    // A row whose ID is set but not stored also comes here; it gets a fresh ID, which replaces the
    // old one in the grid.
    if (index < 0) {
      id = CreateGUID();
      Categories.Add(id, name, status == kStatusActive);
      answer = RESULT_DATA_UPDATED;
    } else {
      // Held across Delete and Insert, so a reader that takes the same lock does not see the list
      // while the category is missing from it.
      TWriteLock lock(Categories.Sync());
      auto category = std::make_shared<TRVCategory>(*Categories.GetItem(index));
      // Noted before the name is overwritten, because the change list needs the old one: "Rings"
      // saved as "Bands" is a rename from "Rings" to "Bands". A deletion goes before a rename, and
      // a change of letter case alone is not noted although the new spelling is stored.
      if (changes && status == kStatusDeleted)
        changes->AddChange(ccDelete, category->Name, "");
      else if (changes && !name.empty() && !SameText(name, category->Name))
        changes->AddChange(ccRename, category->Name, name);
      if (!name.empty()) category->Name = name;
      // Each status other than kStatusActive makes the category inactive, not just kStatusDeleted.
      category->Active = status == kStatusActive;
      Categories.Delete(index);
      // Inserted at the index just freed, so the category keeps its place in the list.
      Categories.Insert(index, std::move(category));
      answer = RESULT_OK;
    }
    grid.SetCategoryID(row, id);
  }
  if (changes && changes->Count() > 0) answer = RESULT_DATA_UPDATED;
  if (answer != ERROR_GENERICERROR) Categories.SetTimeStamp(Norv_NextChangeStampUTC());
  return answer;
}

}  // namespace rv
