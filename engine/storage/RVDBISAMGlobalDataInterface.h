// TRVDBISAMGlobalDataInterface: the global tables that every database
// folder carries beside its product tables: rates, companies, contacts,
// categories, the quoted history, the edit-version counter and the briefcase
// check-outs.  The operations on these tables belong to
// TRVDBISAMDataInterface; this class fixes their definitions, creates and
// restructures them, and loads the address, category and exchange-rate
// lists a database caches.
//
// No lock of its own: TRVDatabase calls it under the database's lock.
#pragma once

#include "core/data/AddressDataGrid.h"
#include "core/data/Addresses.h"
#include "core/data/ExchangeRates.h"
#include "engine/storage/RVDataInterfaceDBISAM.h"
#include "engine/storage/RVDataInterfaces.h"
#include "engine/storage/RVGlobalTableNames.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class TRVDBISAMGlobalDataInterface : public TRVDBISAMDataInterface {
public:
  std::uint16_t GetDataVersion() override { return 6080; }
  // Creates the global tables, or brings older ones to the definitions:
  // 2000, or 2015 when a table was restructured.
  std::int32_t CreateTables() override;
  std::int32_t LoadCompanies(TRVAddressList& addressList) override;
  std::int32_t LoadContacts(TRVAddressList& addressList) override;
  std::int32_t LoadCategories(TRVCategoryList& categories) override;
  // From the table RVExchangeRates, where a sheet's lists hold one.
  std::int32_t LoadExchangeRates(TRVExchangeRateList& exchangeRates) override;
  // Adds the names of the seven global tables.
  static void GetTableNames(std::vector<std::string>& names);
};

// Fills addressGrid with the addresses that row `row` of sourceGrid names
// in its address fields; true when it holds any.
bool ExtractGridAddresses(TRVAddressDataGrid& addressGrid, TRVDataGrid& sourceGrid, int row);

}  // namespace rv
