// TRVMemoryDataInterface: a data interface that keeps one database wholly in
// memory, for tests of the engine that need a database without the table
// layer.  It answers as the stored implementations do: the product
// operations with 2000, 3036 for a save without a revised-date column and
// 3042 for a new product without AllowNew (nothing of that save is kept); the
// global lists with 0 as the global database does; address saves with
// 2000/2004/2005 and category updates with 2000/2004/3001.
//
// The stored data are public so that a test can seed and inspect them.  The
// interface has no lock of its own and serves one request at a time.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/DataInterface.h"
#include "core/data/ExchangeRates.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"

namespace rv {

class TRVMemoryDataInterface : public TRVDataInterface {
public:
  // Every stored product: one row per product, one column per (table,
  // field); dynamic tables hold their rows as $B6-ended items.
  TRVProductDataGrid Products;
  TRVRateDataGrid Rates;
  TRVCategoryList Categories;
  TRVAddressList Companies;
  TRVAddressList Contacts;
  TRVExchangeRateList ExchangeRates;
  std::uint16_t DataVersion = 8191;

  std::uint16_t GetDataVersion() override { return DataVersion; }
  // 2000; the definitions are not needed to hold the data.
  std::int32_t OpenTables(const TRVFieldDefListObjectList* fieldDefLists, const std::string& mainTable) override;
  void Close() override { open_ = false; }
  bool IsOpen() const { return open_; }

  // 2006 before OpenTables or without a main table; else the main table's
  // products, sorted by model and dash, 2000.
  std::int32_t LoadProductList(TRVProductList& productList, const TRVCategoryList* categories) override;
  std::int32_t LoadCompanies(TRVAddressList& addressList) override;
  std::int32_t LoadContacts(TRVAddressList& addressList) override;
  std::int32_t LoadCategories(TRVCategoryList& categories) override;
  std::int32_t LoadExchangeRates(TRVExchangeRateList& exchangeRates) override;

  // A grid with picture columns only (or none) receives every stored
  // column; otherwise its own columns are filled.  With allDashCodes the
  // Master_Assortments cells hold the items of every dash code of the model.
  std::int32_t LoadProducts(TRVProductDataGrid& grid, bool allDashCodes) override;
  // With updateVersions the grid's stdLastRevised becomes now (UTC), a quote
  // status 0 becomes 3 and stdVersion the stored one + 1.
  std::int32_t SaveProducts(TRVProductDataGrid& grid, bool updateVersions, bool allowNew, bool replaceRows) override;
  std::int32_t DeleteProducts(TRVProductDataGrid& grid) override;

  std::int32_t LoadRates(TRVRateDataGrid& grid) override;
  // Replaces the rate tables the grid names; each rate dated now (UTC).
  std::int32_t SaveRates(TRVRateDataGrid& grid) override;
  std::int32_t DeleteRates(TRVRateDataGrid& grid) override;

  // New companies and contacts (all-zero IDs) take an identical stored one
  // or a new ID, which is written back into the grid.
  std::int32_t SaveAddresses(TRVAddressDataGrid& grid) override;
  std::int32_t DeleteAddresses(TRVAddressDataGrid& grid) override;
  std::int32_t ReactivateAddresses(TRVAddressDataGrid& grid) override;
  // Rows with an all-zero ID take the ID of the category of that name, or a
  // new one; the grid receives the IDs.
  std::int32_t UpdateCategories(TRVCategoryDataGrid& grid, TCategoryChangeList* changes) override;

private:
  std::int32_t SetAddressesActive(TRVAddressDataGrid& grid, bool active);
  bool open_ = false;
};

}  // namespace rv
