// TRVDataInterface: the contract between the engine and the storage of one
// database.  Every read and write of products, rates, addresses, categories
// and exchange rates goes through these operations, and every operation
// answers a result code (2000 or another RESULT_ code on success, an ERROR_
// code for a refused request; storage failures may also be raised).  The
// class stores nothing: each operation answers RESULT_NOT_IMPLEMENTED (2006)
// until a descendant overrides it.
//
// What callers rely on in every implementation: load operations empty and
// refill the list or grid they are given; save and delete operations read
// the grid's rows and leave the grid as it was unless they say otherwise;
// OpenTables comes before the product operations; Close releases what
// OpenTables opened and may be called at any time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rv {

class TRVDataGrid;
struct TGUID;
class TRVFieldDefListObjectList;
class TRVProductList;
class TRVCategoryList;
class TRVAddressList;
class TRVExchangeRateList;
class TRVProductDataGrid;
class TRVRateDataGrid;
class TRVAddressDataGrid;
class TRVCategoryDataGrid;
class TCategoryChangeList;

// Products named by model number and dash code.
using TRVProductKeys = std::vector<std::pair<std::string, std::string>>;

// A product of a main table by its keys as stored, with when it was last
// revised.
struct TRVProductRevision {
  std::string ModelNumber, DashCode;
  double LastRevised = 0;
};

class TRVDataInterface {
public:
  TRVDataInterface() = default;
  virtual ~TRVDataInterface() = default;
  TRVDataInterface(const TRVDataInterface&) = delete;
  TRVDataInterface& operator=(const TRVDataInterface&) = delete;

  // The sheet's main table given to OpenTables; empty before.
  std::string MainTable;

  // ---- The database folder an engine session binds the interface to ----
  // (beside the operations below, so that a session can hold any
  // implementation: the table layer, or the memory one in tests).
  // The folder worked on, "" when none; setting it closes the interface.
  virtual std::string GetDirectory() const { return directory_; }
  virtual void SetDirectory(const std::string& folder) {
    Close();
    directory_ = folder;
  }
  // The folder for temporary files.
  virtual void SetPrivateDir(const std::string& folder) { privateDir_ = folder; }
  const std::string& GetPrivateDir() const { return privateDir_; }
  // 1 locks the database (its files are let go); any other value frees it.
  virtual void SetDatabaseStatus(std::uint8_t status) { Status = status; }
  // Sets the table kind of every column (0 not stored, 1 static, 2
  // dynamic).
  virtual int SetColumnKinds(TRVDataGrid& grid);
  // Replaces a category in every stored product.
  virtual std::int32_t ReplaceCategory(const TGUID& oldID, const TGUID& newID);
  // The status last given by SetDatabaseStatus (1 locked); 0 at creation.
  std::uint8_t Status = 0;

  // The version of the implementation's table layout; 0 here.
  virtual std::uint16_t GetDataVersion() { return 0; }
  // 2000 here: nothing to create.
  virtual std::int32_t CreateTables();
  // Keeps mainTable in MainTable.  fieldDefLists are the table definitions
  // of a sheet, or none.
  virtual std::int32_t OpenTables(const TRVFieldDefListObjectList* fieldDefLists, const std::string& mainTable);
  // categories, when given, turn the stored category IDs into names.
  virtual std::int32_t LoadProductList(TRVProductList& productList, const TRVCategoryList* categories);
  virtual std::int32_t LoadCompanies(TRVAddressList& addressList);
  virtual std::int32_t LoadContacts(TRVAddressList& addressList);
  virtual std::int32_t LoadCategories(TRVCategoryList& categories);
  virtual std::int32_t LoadExchangeRates(TRVExchangeRateList& exchangeRates);
  virtual void Close() {}

  // The grid's key columns name the products; allDashCodes also loads the
  // rows of every dash code of each model.
  virtual std::int32_t LoadProducts(TRVProductDataGrid& grid, bool allDashCodes);
  virtual std::int32_t SaveProducts(TRVProductDataGrid& grid, bool updateVersions, bool allowNew, bool replaceRows);
  virtual std::int32_t DeleteProducts(TRVProductDataGrid& grid);
  // The grid's rows name the rate tables.
  virtual std::int32_t LoadRates(TRVRateDataGrid& grid);
  virtual std::int32_t SaveRates(TRVRateDataGrid& grid);
  virtual std::int32_t DeleteRates(TRVRateDataGrid& grid);
  virtual std::int32_t SaveAddresses(TRVAddressDataGrid& grid);
  virtual std::int32_t DeleteAddresses(TRVAddressDataGrid& grid);
  virtual std::int32_t ReactivateAddresses(TRVAddressDataGrid& grid);
  // Held free in the order of the operations; nothing calls them.
  virtual std::int32_t Reserved19(void* argument);
  virtual std::int32_t Reserved20(void* argument);
  virtual std::int32_t Reserved21(void* argument);
  // changes, when given, receives the renamed and deleted category names.
  virtual std::int32_t UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes);
  virtual std::int32_t Reserved23(void* argument);

  // ---- Whole-table work of the merge and the quoted history ----
  // The table layer implements these; an interface without tables answers
  // no table, no product and version 0, and refuses every write with
  // std::logic_error, so that nothing reports a copy it did not make.
  virtual bool HasTable(const std::string& table);
  // The main table's products that are not marked deleted (status code 4).
  virtual std::vector<TRVProductRevision> ListProductRevisions();
  // The products in groups whose rows lie in the same tables of the
  // interface, in their order within each group: a grid of one group's
  // products loads the same columns for each as it would alone.
  virtual std::vector<TRVProductKeys> GroupByTables(const TRVProductKeys& products);
  // Runs work as one transaction of the interface's database, committed
  // with a flush: all of it, or on a failure (passed on) nothing.
  virtual void WriteAtomically(const std::function<void()>& work);
  // The edit-version counter as stored; 0 without one.
  virtual std::int64_t CurrentEditVersion();
  // Raises the edit-version counter to value; never lowers it.
  virtual void RaiseEditVersion(std::int64_t value);
  // Appends the quoted-history rows of source that this database lacks
  // (same sheet, model, dash code and quote time, ignoring case), their
  // values as stored.
  virtual void AppendMissingHistory(TRVDataInterface& source);
  // Loads into grid the quoted products (status 2) of table that the quoted
  // history does not hold for that sheet and revision, with their rows of
  // that table alone (which becomes the interface's one table when there
  // are any).  The load's answer; 2006 when there is nothing to read.
  virtual std::int32_t LoadUnrecordedQuotes(const std::string& table, TRVProductDataGrid& grid);

private:
  std::string directory_;
  std::string privateDir_;
};

}  // namespace rv
