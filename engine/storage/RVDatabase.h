// The engine's open product databases, one TRVDatabase each: the global
// tables with cached companies, contacts and categories, and one
// TRVQuoteData per open quote sheet (the sheet's tables and its cached
// product list).  Every operation that reaches the global tables goes
// through the database under its lock.
//
// Locks are taken in the order database list, database, quote-data list.
#pragma once

#include "core/base/ReadWriteLock.h"
#include "core/base/ThreadList.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/ExchangeRates.h"
#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "core/fielddefs/FieldDefs.h"
#include "engine/storage/RVDBISAMGlobalDataInterface.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace rv {

enum TRVDatabaseStatus : std::uint8_t { dbsEnabled = 0, dbsLocked = 1 };

// The extension of a product database's folder (found ignoring case).
inline constexpr const char* kDatabaseFolderExt = ".RV5";

// One open sheet of a database.
class TRVQuoteData {
public:
  // Opens the sheet's tables in folder (creating or restructuring them;
  // result receives 2000 or 2015) and loads its product list, newest first.
  // Table-layer failures pass out.
  TRVQuoteData(const std::string& folder, std::int32_t& result, const TRVCategoryList* categories,
               const TRVFieldDefListObjectList& fieldDefs, const TRVQuoteInfo& quoteInfo,
               const std::string& tempFolder = "");

  TRVDBISAMGlobalDataInterface Tables;
  TRVProductList Products;
  TRVFieldDefListObjectList FieldDefs;
  TRVReadWriteLock Lock;  // guards Status
  // Held from a save's change stamps to their rows' place in Products.  The
  // list is kept newest first and a client asking for the changes since its
  // time stamp stops at the first older entry; two saves reflected in the
  // other order than they were stamped would hide the later one's rows.
  std::mutex SaveOrder;
  TRVQuoteInfo QuoteInfo;
  std::uint8_t Status = dbsEnabled;

  // Reloads the product list from the sheet's main table and stamps it
  // with the current UTC time; the load's answer.
  std::int32_t ReloadProducts(const TRVCategoryList* categories);
  void SetDatabaseStatus(std::uint8_t status);
  std::uint8_t GetStatus();
};

// The open sheets of a database, identified by the header's FileName
// (trimmed, ignoring case).
class TRVQuoteDataList : public TRVThreadList<TRVQuoteData> {
public:
  int IndexOfSheet(const std::string& name) const;
  std::shared_ptr<TRVQuoteData> FindQuoteData(const std::string& name) const;
  std::shared_ptr<TRVQuoteData> GetItem(int index) const { return Get(index); }
  // The new entry's index; -2 when the folder does not exist, -1 when the
  // sheet is open already (nothing is created then).  result receives the
  // answer of opening the sheet's tables.
  int AddQuoteData(const std::string& folder, const TRVQuoteInfo& quoteInfo, std::int32_t& result,
                   const TRVCategoryList* categories, const TRVFieldDefListObjectList& fieldDefs,
                   const std::string& tempFolder = "");
};

// The sheet name a header's FileName stands for: trimmed, without
// extension.  Sheets are compared by it, ignoring case.
std::string SheetNameOf(const std::string& fileName);

class TRVDatabase {
public:
  // Opens the database in parentFolder/folderName: creates or restructures
  // the global tables and loads the three caches.
  TRVDatabase(const std::string& parentFolder, const std::string& folderName, const std::string& tempFolder = "");
  TRVDatabase(const TRVDatabase&) = delete;
  TRVDatabase& operator=(const TRVDatabase&) = delete;

  TRVDBISAMGlobalDataInterface Global;
  TRVReadWriteLock Lock;
  // Name and Folder change only under the database list's write lock.
  std::string Name;
  TRVQuoteDataList QuoteDataList;
  std::string Folder;  // with a trailing "/"
  TRVAddressList Companies;
  TRVAddressList Contacts;
  TRVCategoryList Categories;
  TRVExchangeRateList ExchangeRates;
  std::uint8_t Status = dbsEnabled;

  // Each stamps its cache with the current UTC time and loads it; 0.  The
  // caller holds Lock where needed.
  std::int32_t ReloadCompanies();
  std::int32_t ReloadContacts();
  std::int32_t ReloadCategories();

  // 2000 when the sheet is open already; else the answer of opening its
  // tables (0 when the folder is missing or another thread opened it).
  std::int32_t OpenQuoteData(const TRVQuoteInfo& quoteInfo, const TRVFieldDefListObjectList& fieldDefs);
  // 0, or -1 when the sheet is not open or is the master sheet (the first
  // one opened, which stays open with the database).
  std::int32_t CloseQuoteData(const std::string& sheetName);

  std::int32_t SaveRates(TRVRateDataGrid& grid);
  std::int32_t LoadRates(TRVRateDataGrid& grid);
  std::int32_t SaveAddresses(TRVAddressDataGrid& grid);
  std::int32_t UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes);
  // Adds a company of the type that guid holds, or a contact of the company
  // guid, named name; an identical stored one is reused.  SaveAddresses'
  // answer (2005 added, 2000 found).
  std::int32_t AddAddress(bool isCompany, const TGUID& guid, TGUID& newID, const std::string& name);
  std::int32_t DeleteAddress(bool isCompany, const TGUID& id);
  std::int32_t ReactivateAddress(bool isCompany, const TGUID& id);
  // Fills the grid's cells from the cached companies and contacts; with
  // activeOnly deleted addresses leave their cells alone.  2000.
  std::int32_t FillAddressGrid(TRVAddressDataGrid& grid, bool activeOnly);
  std::int32_t AddQuoteHistory(TRVProductDataGrid& grid, const std::string& sheetTitle);
  std::int64_t GetNextEditVersion(std::int32_t countInc);
  void RaiseEditVersion(std::int64_t value);
  void AddCheckout(const TGUID& checkoutID);
  // Every table in the database folder.
  void GetTableFileNames(std::vector<std::string>& names);
  // Locks (1: every connection of the database and its sheets closed and
  // kept closed) or enables (0) the database.
  void SetStatus(std::uint8_t status);
  // For the database list: closes every connection of the database and its
  // sheets, runs moveFolder (when given), and on success points everything
  // at the folder of the new name; connections that were open before may
  // open again afterwards.  The answer of moveFolder (true without one).
  bool Rename(const std::string& newName, const std::function<bool()>& moveFolder = {});

private:
  std::int32_t SetAddressStatus(bool isCompany, const TGUID& id, bool active);
  std::string tempFolder_;
};

}  // namespace rv
