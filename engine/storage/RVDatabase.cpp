/*
 * Keeps a database folder open as its global tables, three cached lists and a set of open sheets,
 * each with its own tables and product list. Address and category writes go to the global tables
 * first and reach the caches by a reload, so address grids can be filled from memory without a
 * query. A database's Lock covers this work; the sheet list and each sheet's status have locks of
 * their own, taken after it where both are needed. The folder is set before tables are opened, and
 * connections are closed before a folder moves.
 */
#include "engine/storage/RVDatabase.h"

#include "core/base/LocalTime.h"
#include "core/base/TextTrim.h"
#include "engine/storage/RVFieldText.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

#include <filesystem>

namespace rv {

// ---- TRVQuoteData ------------------------------------------------------------

TRVQuoteData::TRVQuoteData(const std::string& folder, std::int32_t& result, const TRVCategoryList* categories,
                           const TRVFieldDefListObjectList& fieldDefs, const TRVQuoteInfo& quoteInfo,
                           const std::string& tempFolder) {
  Tables.SetPrivateDir(tempFolder);
  Tables.SetDirectory(folder);
  QuoteInfo = quoteInfo;
  // The definitions are copied first, so that OpenTables receives the address of this object's own
  // copy and not of a list the caller may drop.
  FieldDefs.AssignFrom(fieldDefs);
  result = Tables.OpenTables(&FieldDefs, QuoteInfo.MainTable);
  ReloadProducts(categories);
  Products.SortByLastChange();
}

std::int32_t TRVQuoteData::ReloadProducts(const TRVCategoryList* categories) {
  const std::int32_t result = Tables.LoadProductList(Products, categories);
  Products.SetTimeStamp(Norv_NextChangeStampUTC());
  return result;
}

void TRVQuoteData::SetDatabaseStatus(std::uint8_t status) {
  // The status and the connections change under one write lock, so GetStatus waits until the
  // closing or reopening is done.
  TWriteLock lock(Lock);
  Status = status;
  Tables.SetDatabaseStatus(status);
}

std::uint8_t TRVQuoteData::GetStatus() {
  TReadLock lock(Lock);
  return Status;
}

// ---- TRVQuoteDataList --------------------------------------------------------

std::string SheetNameOf(const std::string& fileName) {
  std::string name = Trim(fileName);
  // Only a dot behind the last separator starts an extension: "v1.2/Lamps" stays whole, while
  // "v1.2/Lamps .dat" loses ".dat" and the second trim then takes the blank.
  const std::size_t dot = name.find_last_of('.');
  const std::size_t folder = name.find_last_of("/\\");
  if (dot != std::string::npos && (folder == std::string::npos || dot > folder)) name.erase(dot);
  return Trim(name);
}

int TRVQuoteDataList::IndexOfSheet(const std::string& name) const {
  TReadLock lock(Sync());
  // Both sides go through SheetNameOf, so a name matches with or without its extension. The index
  // holds only as long as the caller keeps the list locked.
  const std::string wanted = SheetNameOf(name);
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(SheetNameOf(items[i]->QuoteInfo.FileName), wanted)) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<TRVQuoteData> TRVQuoteDataList::FindQuoteData(const std::string& name) const {
  // Held over the lookup and the Get, so the index cannot shift between them. IndexOfSheet takes
  // the same lock again, which therefore has to be re-entrant.
  TReadLock lock(Sync());
  const int i = IndexOfSheet(name);
  return i < 0 ? nullptr : Get(i);
}

int TRVQuoteDataList::AddQuoteData(const std::string& folder, const TRVQuoteInfo& quoteInfo, std::int32_t& result,
                                   const TRVCategoryList* categories, const TRVFieldDefListObjectList& fieldDefs,
                                   const std::string& tempFolder) {
  // The write lock spans the duplicate check, the opening of the tables and the Add, so two
  // threads cannot open the same sheet twice. Lookups in the list wait meanwhile.
  TWriteLock lock(Sync());
  const std::string path = IncludeTrailingSeparator(FromWindowsPath(Trim(folder)));
  std::error_code error;
  // With the error code argument a path that cannot be examined counts as no directory and gives
  // -2 instead of an exception. Neither early return touches result.
  if (!std::filesystem::is_directory(path, error)) return -2;
  if (IndexOfSheet(SheetNameOf(quoteInfo.FileName)) >= 0) return -1;
  // The entry is complete before it joins the list; if its constructor throws, the list is
  // unchanged.
  auto entry = std::make_shared<TRVQuoteData>(path, result, categories, fieldDefs, quoteInfo, tempFolder);
  return Add(std::move(entry));
}

// ---- TRVDatabase -------------------------------------------------------------

TRVDatabase::TRVDatabase(const std::string& parentFolder, const std::string& folderName,
                         const std::string& tempFolder)
    : tempFolder_(tempFolder) {
  // Name loses the extension but Folder keeps it: "Shop.RV5" under "/data" gives the name "Shop"
  // and the folder "/data/Shop.RV5/".
  std::string name = Trim(folderName);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  Name = Trim(name);
  Folder = IncludeTrailingSeparator(FromWindowsPath(Trim(parentFolder))) + folderName + "/";
  Global.SetPrivateDir(tempFolder);
  Global.SetDirectory(Folder);
  // The tables have to exist before the three reloads below read them.
  Global.CreateTables();
  ReloadCompanies();
  ReloadContacts();
  ReloadCategories();
}

std::int32_t TRVDatabase::ReloadCompanies() {
  // The stamp is taken before the rows are read, as in the two reloads below. The 0 returned says
  // nothing about the load's own answer.
  Companies.SetTimeStamp(Norv_NextChangeStampUTC());
  Global.LoadCompanies(Companies);
  return 0;
}

std::int32_t TRVDatabase::ReloadContacts() {
  Contacts.SetTimeStamp(Norv_NextChangeStampUTC());
  Global.LoadContacts(Contacts);
  return 0;
}

std::int32_t TRVDatabase::ReloadCategories() {
  Categories.SetTimeStamp(Norv_NextChangeStampUTC());
  Global.LoadCategories(Categories);
  return 0;
}

std::int32_t TRVDatabase::OpenQuoteData(const TRVQuoteInfo& quoteInfo, const TRVFieldDefListObjectList& fieldDefs) {
  if (QuoteDataList.IndexOfSheet(SheetNameOf(quoteInfo.FileName)) >= 0) return RESULT_OK;
  std::int32_t result = 0;
  // AddQuoteData repeats the check under its write lock, because another thread may have opened
  // the sheet since the test above. Its index is dropped, so result stays 0 when it adds nothing.
  QuoteDataList.AddQuoteData(Folder, quoteInfo, result, &Categories, fieldDefs, tempFolder_);
  return result;
}

std::int32_t TRVDatabase::CloseQuoteData(const std::string& sheetName) {
  TWriteLock lock(Lock);
  // Taken after the database lock, in the fixed order, and kept until the Delete so that the index
  // stays valid.
  TWriteLock listLock(QuoteDataList.Sync());
  const int i = QuoteDataList.IndexOfSheet(sheetName);
  // Covers both refusals at once: -1 for a sheet not found and 0 for the master sheet.
  if (i <= 0) return -1;
  // Closed explicitly, since callers of FindQuoteData may still share the entry and keep it alive
  // after it leaves the list.
  QuoteDataList.Get(i)->Tables.Close();
  QuoteDataList.Delete(i);
  return 0;
}

std::int32_t TRVDatabase::SaveRates(TRVRateDataGrid& grid) {
  TWriteLock lock(Lock);
  return Global.SaveRates(grid);
}

std::int32_t TRVDatabase::LoadRates(TRVRateDataGrid& grid) {
  // A write lock even for reading, because the data interface has no lock of its own and serves
  // one request at a time.
  TWriteLock lock(Lock);
  return Global.LoadRates(grid);
}

std::int32_t TRVDatabase::SaveAddresses(TRVAddressDataGrid& grid) {
  TWriteLock lock(Lock);
  const std::int32_t result = Global.SaveAddresses(grid);
  // One grid can carry companies and contacts, so both caches are reloaded; without a reply code
  // they stay as they were.
  if (IsReplyCode(result)) {
    ReloadCompanies();
    ReloadContacts();
  }
  return result;
}

std::int32_t TRVDatabase::UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes) {
  TWriteLock lock(Lock);
  const std::int32_t result = Global.UpdateCategories(grid, changes);
  if (IsReplyCode(result)) ReloadCategories();
  return result;
}

std::int32_t TRVDatabase::AddAddress(bool isCompany, const TGUID& guid, TGUID& newID, const std::string& name) {
  TWriteLock lock(Lock);
  TRVAddressDataGrid grid;
  std::int32_t result;
  if (isCompany) {
    const int row = grid.AddAddress(CompanyTypeOfGUID(guid), TGUID{}, TGUID{}, true);
    grid.SetCell(grid.IndexOfColumn(kCompaniesTable, "CompanyName"), row, name);
    result = Global.SaveAddresses(grid);
    // Read only after the save, which may have given the row the ID of an identical stored
    // address.
    newID = grid.GetCompanyID(row);
    ReloadCompanies();
  } else {
    const int row = grid.AddAddress(0, guid, TGUID{}, true);
    // Runs from the last column down, because a deletion shifts the columns behind it. With 2 key
    // columns and 5 in all it visits 4, 3 and 2, leaving the keys and ContactName.
    for (int c = grid.ColumnCount() - 1; c >= grid.KeyCount(); --c)
      if (!SameText(grid.GetColumn(c).FieldName(), "ContactName")) grid.DeleteColumn(c);
    grid.SetCell(grid.IndexOfColumn(kContactsTable, "ContactName"), row, name);
    result = Global.SaveAddresses(grid);
    newID = grid.GetContactID(row);
    ReloadContacts();
  }
  return result;
}

std::int32_t TRVDatabase::SetAddressStatus(bool isCompany, const TGUID& id, bool active) {
  TWriteLock lock(Lock);
  TRVAddressDataGrid grid;
  // Only one of the two IDs is set, the other stays null, so the row names either a company or a
  // contact.
  grid.AddAddress(0, isCompany ? id : TGUID{}, isCompany ? TGUID{} : id, true);
  const std::int32_t result = active ? Global.ReactivateAddresses(grid) : Global.DeleteAddresses(grid);
  if (isCompany)
    ReloadCompanies();
  else
    ReloadContacts();
  return result;
}

std::int32_t TRVDatabase::DeleteAddress(bool isCompany, const TGUID& id) { return SetAddressStatus(isCompany, id, false); }

std::int32_t TRVDatabase::ReactivateAddress(bool isCompany, const TGUID& id) {
  return SetAddressStatus(isCompany, id, true);
}

namespace {

std::shared_ptr<TRVAddressInfo> FindAddress(const TRVAddressList& list, const TGUID& id) {
  // A null ID means that no address is given and is answered without a search.
  if (id.IsNull()) return nullptr;
  TReadLock lock(list.Sync());
  const int i = list.IndexOfID(id);
  return i < 0 ? nullptr : list.GetItem(i);
}

std::string CompanyCell(const TRVAddressInfo& company, const TRVDataColumn& column) {
  const std::string& field = column.FieldName();
  // Only GUID columns need the explicit mapping below, as their values are members of the entry; a
  // GUID field without a case here raises an error.
  if (column.DataType != dtGUID) return company.GetFieldValueByName(field);
  if (SameText(field, "CompanyIDNum")) return GUIDToString(company.ID);
  if (SameText(field, "CompanyType")) return GUIDToString(company.TypeOrCompanyID);
  if (SameText(field, "CompanyContactID")) return GUIDToString(company.CompanyContactID);
  throw std::runtime_error("Unknown Company Field: " + field);
}

std::string ContactCell(const TRVAddressInfo& contact, const TRVDataColumn& column) {
  const std::string& field = column.FieldName();
  // The same split as in CompanyCell: text by field name, GUIDs from the members.
  if (column.DataType != dtGUID) return contact.GetFieldValueByName(field);
  if (SameText(field, "ContactIDNum")) return GUIDToString(contact.ID);
  if (SameText(field, "ContactCompanyIDNum")) return GUIDToString(contact.TypeOrCompanyID);
  throw std::runtime_error("Unknown Contact Field: " + field);
}

}  // namespace

std::int32_t TRVDatabase::FillAddressGrid(TRVAddressDataGrid& grid, bool activeOnly) {
  TReadLock lock(Lock);
  grid.BeginUpdate();
  try {
    for (int r = 0; r < grid.RowCount(); ++r) {
      const auto company = FindAddress(Companies, grid.GetCompanyID(r));
      TGUID contactID = grid.GetContactID(r);
      // A row without a contact takes the company's main contact. This happens even when
      // activeOnly then keeps the inactive company's own cells from being filled.
      if (contactID.IsNull() && company) contactID = company->CompanyContactID;
      const auto contact = FindAddress(Contacts, contactID);
      const bool useCompany = company && (!activeOnly || company->Active);
      const bool useContact = contact && (!activeOnly || contact->Active);
      // The first two columns are left as they are. Cells whose address is not found or not wanted
      // also keep their content.
      for (int c = 2; c < grid.ColumnCount(); ++c) {
        const TRVDataColumn& column = grid.GetColumn(c);
        if (SameText(column.TableName(), kCompaniesTable)) {
          if (useCompany) grid.SetCell(c, r, CompanyCell(*company, column));
        } else if (useContact) {
          grid.SetCell(c, r, ContactCell(*contact, column));
        }
      }
    }
  } catch (...) {
    // Ends the update on the error path too, so that each BeginUpdate has its EndUpdate.
    grid.EndUpdate();
    throw;
  }
  grid.EndUpdate();
  return RESULT_OK;
}

std::int32_t TRVDatabase::AddQuoteHistory(TRVProductDataGrid& grid, const std::string& sheetTitle) {
  TWriteLock lock(Lock);
  return Global.AddQuoteHistory(grid, sheetTitle);
}

std::int64_t TRVDatabase::GetNextEditVersion(std::int32_t countInc) {
  TWriteLock lock(Lock);
  return Global.GetNextEditVersion(countInc);
}

void TRVDatabase::RaiseEditVersion(std::int64_t value) {
  TWriteLock lock(Lock);
  Global.RaiseEditVersion(value);
}

void TRVDatabase::AddCheckout(const TGUID& checkoutID) {
  TWriteLock lock(Lock);
  Global.AddCheckout(checkoutID);
}

void TRVDatabase::GetTableFileNames(std::vector<std::string>& names) {
  TReadLock lock(Lock);
  // Names are appended; what the vector already holds stays.
  for (std::string& name : Global.Database().TableNames()) names.push_back(std::move(name));
}

void TRVDatabase::SetStatus(std::uint8_t status) {
  TWriteLock lock(Lock);
  Status = status;
  Global.SetDatabaseStatus(status);
  // Works on a snapshot, so the list need not stay locked while each sheet takes its own lock and
  // closes or opens its connection.
  for (const auto& sheet : QuoteDataList.Snapshot()) sheet->SetDatabaseStatus(status);
}

bool TRVDatabase::Rename(const std::string& newName, const std::function<bool()>& moveFolder) {
  TWriteLock lock(Lock);
  const auto sheets = QuoteDataList.Snapshot();
  // Every connection to the folder is closed, and kept closed, before the
  // folder moves; those that were open come back afterwards.
  const bool globalWasEnabled = Global.Status == dbsEnabled;
  std::vector<std::shared_ptr<TRVQuoteData>> suspended;
  if (globalWasEnabled) Global.SetDatabaseStatus(dbsLocked);
  for (const auto& sheet : sheets) {
    // A sheet locked before the rename is not noted in suspended and so stays locked afterwards.
    if (sheet->GetStatus() != dbsEnabled) continue;
    sheet->SetDatabaseStatus(dbsLocked);
    suspended.push_back(sheet);
  }
  bool moved = true;
  try {
    // An exception from moveFolder counts as a failed move, so the code below still runs and
    // reopens the connections on the old folder.
    moved = !moveFolder || moveFolder();
  } catch (...) {
    moved = false;
  }
  if (moved) {
    Name = Trim(newName);
    // The trailing separator has to go first, as parent_path of "/data/Old.RV5/" would be
    // "/data/Old.RV5". With the new name "New" the folder becomes "/data/New.RV5/".
    const std::string parent = std::filesystem::path(ExcludeTrailingSeparators(Folder)).parent_path().string();
    Folder = IncludeTrailingSeparator(parent) + Name + kDatabaseFolderExt + "/";
    Global.SetDirectory(Folder);
    // Goes over all sheets, not just the suspended ones, so that a sheet enabled later opens in
    // the new folder.
    for (const auto& sheet : sheets) sheet->Tables.SetDirectory(Folder);
  }
  // Reached after a failed move as well; the directories then still name the old folder.
  if (globalWasEnabled) Global.SetDatabaseStatus(dbsEnabled);
  for (const auto& sheet : suspended) sheet->SetDatabaseStatus(dbsEnabled);
  return moved;
}

}  // namespace rv
