// TRVDBISAMDataInterface: the data interface of a product database on the
// table layer.  One instance works on one database folder through its own
// connection and opens there the tables that a set of field-definition
// lists describes (the master tables of a database or the tables of one
// sheet): it creates missing tables, restructures outdated ones, fills a
// sheet's product list, moves products between the tables and product
// grids, runs free SQL for the engine on a read-only connection, and
// answers the whole-table queries of the engine's requests, so that the
// engine itself writes no SQL.
//
// The interface has no lock of its own and serves one request at a time.
#pragma once

#include "core/base/Guid.h"
#include "core/base/RecordLists.h"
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
#include "platform/text/AsciiCase.h"

#include <cstdint>
#include <functional>
#include <map>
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
  // Read without a write transaction.
  std::int64_t CurrentEditVersion() override;
  void RaiseEditVersion(std::int64_t value) override;
  void AddCheckout(const TGUID& checkoutID);
  // The check-outs in LastVersion order; none without the table.  A row
  // without an identifier was never shared: its LastVersion is -1.
  std::vector<TRVCheckout> ReadCheckouts();
  // The history tables of both databases, whether the lists hold them or
  // not; the source is read through its own connection.
  void AppendMissingHistory(TRVDataInterface& source) override;
  // The quoted products are compared with the history through the
  // read-only connection; a failure there is traced and loads nothing.
  std::int32_t LoadUnrecordedQuotes(const std::string& table, TRVProductDataGrid& grid) override;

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
  // revised date; 2000, also when the table has no category field.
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

  // Whole tables of the database, whether the list holds them or not.
  bool HasTable(const std::string& table) override;
  std::vector<TRVProductRevision> ListProductRevisions() override;
  // By the tables of the list.
  std::vector<TRVProductKeys> GroupByTables(const TRVProductKeys& products) override;
  // Comparable between two copies of one database: see db::Database.
  std::int64_t TableChangeStamp(const std::string& table);
  // Whether the table has the field stdEditVersion.
  bool HasEditVersions(const std::string& table);
  // Whether the table holds a row of an edit version above base, or of
  // none.
  bool HasRowsChangedSince(const std::string& table, std::int64_t base);
  // The table's rows of ChangedProductsQuery: keys and name trimmed, the
  // author, revision and status word as stored.
  std::vector<TRVProduct> ChangedProducts(const std::string& table, std::int64_t base);
  // The standard fields of the products first .. first + count - 1 of the
  // list in the table, as RunQuery fills a grid, behind a first column
  // tblName holding caption.  Failures pass out.
  void LoadStandardFields(const std::string& table, const std::string& caption, const TRVModelDashList& products,
                          int first, int count, TRVDataGrid& grid);
  // Every field of the product's row in the table by name, as its text;
  // empty when there is no such row.
  std::map<std::string, std::string, TextLess> ProductFieldTexts(const std::string& table, const std::string& model,
                                                                 const std::string& dash);

  db::Database& Database() { return database_; }
  TRVDBISAMTableList& Tables() { return tables_; }

  // On a failure the transaction is rolled back and the cursors re-read
  // before the error passes on.
  void WriteAtomically(const std::function<void()>& work) override;

private:
  void DiscardCursors();
  // The cells of every row's product, from the tables (LoadProducts).
  void LoadProductRows(TRVProductDataGrid& grid, bool allDashCodes);
  std::int32_t SetAddressesStatus(TRVAddressDataGrid& grid, std::int32_t statusCode);

  db::Database database_;
  TRVDBISAMTableList tables_{database_};
};

// The statement of ChangedProducts: the changed rows of a sheet's main
// table since the base version (edit version above it or none, and stored
// as active or without status).  The base version is its one parameter.
std::string ChangedProductsQuery(const std::string& table);

}  // namespace rv
