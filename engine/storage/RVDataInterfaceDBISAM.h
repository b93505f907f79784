// TRVDBISAMDataInterface: the data interface of a product database on the
// table layer.  One instance works on one database folder through its own
// connection and opens there the tables that a set of field-definition
// lists describes (the master tables of a database or the tables of one
// sheet): it creates missing tables, restructures outdated ones, fills a
// sheet's product list, moves products between the tables and product
// grids, and runs free SQL for the engine on a read-only connection.
//
// The interface has no lock of its own and serves one request at a time.
#pragma once

#include "core/base/Guid.h"
#include "core/data/DataGrid.h"
#include "core/data/DataInterface.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "core/fielddefs/FieldDefs.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rv {

// Raised by SaveProducts when a product cannot be stored; nothing of the
// call is then kept.
class ERVPostException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The open tables of an interface.
class TRVDBISAMTableList {
public:
  explicit TRVDBISAMTableList(db::Database& database) : database_(database) {}
  ~TRVDBISAMTableList();
  TRVDBISAMTableList(const TRVDBISAMTableList&) = delete;
  TRVDBISAMTableList& operator=(const TRVDBISAMTableList&) = delete;

  // Appends a table (not opened) and answers its index.
  int AddTable(const std::string& tableName);
  // The table of that name (ignoring case); raises std::runtime_error
  // "Table "<name>" does not exist." when the list has none.
  db::Table& FindTable(const std::string& name);
  int IndexOfTable(const std::string& name) const;
  int Count() const { return static_cast<int>(tables_.size()); }
  db::Table& Get(int index) { return *tables_.at(static_cast<std::size_t>(index)); }
  // Posts (with a flush) every table in edit or insert state, then closes
  // every table.
  void CloseAll();
  // CloseAll, then empties the list.
  void Clear();

private:
  db::Database& database_;
  std::vector<std::unique_ptr<db::Table>> tables_;
};

class TRVDBISAMDataInterface : public TRVDataInterface {
public:
  TRVDBISAMDataInterface();
  ~TRVDBISAMDataInterface() override;

  std::uint16_t GetDataVersion() override { return 8191; }
  // Opens the tables the lists describe: 2000, 2015 when a table was
  // restructured, 2006 without lists.  A sheet's lists (a main table other
  // than Master_General) may not name a Master_ table.
  std::int32_t OpenTables(const TRVFieldDefListObjectList* fieldDefLists, const std::string& mainTable) override;
  // The main table's products, one query with the list fields only;
  // products of status code 4 are left out.  2006 without a main table.
  std::int32_t LoadProductList(TRVProductList& productList, const TRVCategoryList* categories) override;
  void Close() override;

  // Product rows and grids.
  std::int32_t LoadProducts(TRVProductDataGrid& grid, bool allDashCodes) override;
  std::int32_t SaveProducts(TRVProductDataGrid& grid, bool updateVersions, bool allowNew, bool replaceRows) override;
  std::int32_t DeleteProducts(TRVProductDataGrid& grid) override;
  // Deletes every stored record of the product from every table of the list.
  void DeleteProductRows(const std::string& modelNumber, const std::string& dashCode);

  // The global tables (rates, addresses, categories, quoted history, the
  // edit-version counter and check-outs).  Each raises the FindTable error
  // when the table is not in the list.
  //
  // Rates: the rows of the tables the grid's rows name, or of every table
  // when it names none.
  std::int32_t LoadRates(TRVRateDataGrid& grid) override;
  // Replaces the named tables' rates with the grid's rows, stamped with the
  // current UTC time, in one transaction (rolled back on any failure).
  std::int32_t SaveRates(TRVRateDataGrid& grid) override;
  std::int32_t DeleteRates(TRVRateDataGrid& grid) override;
  // Stores the rows' companies and contacts in one transaction: a new
  // address identical to a stored one (deleted or not) takes its ID and
  // reactivates it.  2000, 2004 when an address was updated, 2005 when one
  // was added (the last of these events counts).
  std::int32_t SaveAddresses(TRVAddressDataGrid& grid) override;
  std::int32_t DeleteAddresses(TRVAddressDataGrid& grid) override;
  std::int32_t ReactivateAddresses(TRVAddressDataGrid& grid) override;
  // Adds new categories and updates stored ones; Changes receives renames
  // and deletions.  3001 for an empty grid without changes.
  std::int32_t UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes) override;
  // Fills the list from "Master_Companies" or "Master_Contacts".
  std::int32_t FillAddressList(const std::string& tableName, TRVAddressList& addressList);
  // One Sheet_History record per quoted row; a record that cannot be
  // stored is traced and skipped.
  std::int32_t AddQuoteHistory(TRVProductDataGrid& grid, const std::string& sheetTitle);
  // The counter before it grows by countInc (which may not be negative).
  std::int64_t GetNextEditVersion(std::int32_t countInc);
  // Raises the counter to value; never lowers it.
  void RaiseEditVersion(std::int64_t value);
  void AddCheckout(const TGUID& checkoutID);

  std::string GetDirectory() const override { return database_.Directory(); }
  // Closes the database, then points it at the folder.
  void SetDirectory(const std::string& folder) override;
  // The folder for temporary files (GetPrivateDir) is kept for the callers;
  // temporary tables live inside the database file.
  // 1 closes every table and the database and keeps it closed, so that its
  // files are free; any other value opens it again.
  void SetDatabaseStatus(std::uint8_t status) override;
  // Empties the table list and adds one table of that name (not opened).
  void OpenSingleTable(const std::string& tableName);
  // Sets the table kind of every column: 0 for a table not in the list, 2
  // for a dynamic table (one with Dyn_Position), 1 for a static one.
  int SetColumnKinds(TRVDataGrid& grid) override;
  // Replaces a category in every product of Master_General, stamping the
  // revised date; 2000.
  std::int32_t ReplaceCategory(const TGUID& oldID, const TGUID& newID) override;
  // Runs the statement (reading only) into Grid: one column per result
  // field (table "SQL" and the index in four digits), one row per record.
  // A failure clears Grid and passes out.
  // params are bound to the statement's parameters in order.
  void RunQuery(const std::string& sql, TRVDataGrid& grid, const std::vector<db::Value>& params = {});
  // The table's version numbers and field names; any failure leaves the
  // outputs as they were.
  void GetTableInfo(const std::string& tableName, int& major, std::vector<std::string>& fieldNames, int& minor);
  // Appends one record per grid row, every column written into the field
  // of its field name, all of it in one transaction.
  void AppendGridToTable(TRVDataGrid& grid, const std::string& tableName);

  db::Database& Database() { return database_; }
  TRVDBISAMTableList& Tables() { return tables_; }

protected:
  // Runs the work in one transaction committed with a flush; on failure the
  // transaction is rolled back, the cursors re-read and the error passed on.
  void WriteAtomically(const std::function<void()>& work);

private:
  void DiscardCursors();
  // The cells of every row's product, from the tables (LoadProducts).
  void LoadProductRows(TRVProductDataGrid& grid, bool allDashCodes);
  std::int32_t SetAddressesStatus(TRVAddressDataGrid& grid, std::int32_t statusCode);

  db::Database database_;
  TRVDBISAMTableList tables_{database_};
};

}  // namespace rv
