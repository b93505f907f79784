// The names of the global tables every database folder carries, their
// status codes and the product fields that name addresses: what the
// product interface's global-table operations and the global interface that
// defines the tables share, below both.
#pragma once

#include <array>
#include <cstdint>

namespace rv {

inline constexpr const char* kRatesTable = "Master_Rates";
inline constexpr const char* kCompaniesTable = "Master_Companies";
inline constexpr const char* kContactsTable = "Master_Contacts";
inline constexpr const char* kCategoriesTable = "Master_Categories";
inline constexpr const char* kHistoryTable = "Sheet_History";
inline constexpr const char* kVersionsTable = "RVVersions";
inline constexpr const char* kCheckoutsTable = "RVCheckouts";
inline constexpr const char* kExchangeRatesTable = "RVExchangeRates";

// stdDBStatusCode of addresses, rates and categories.
inline constexpr std::int32_t kStatusActive = 1;
inline constexpr std::int32_t kStatusDeleted = 2;

// The product fields that name a company and its contact, per company type.
struct TRVEAddressDef {
  const char* CompanyField;
  const char* ContactField;
  std::uint8_t CompanyType;
};
extern const std::array<TRVEAddressDef, 9> RVEAddressDefs;

}  // namespace rv
