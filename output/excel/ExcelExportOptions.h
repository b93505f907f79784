// The option bits of the Excel exporter's Execute, apart from the exporter
// so that callers that only set them need not see the workbook model.
#pragma once

#include <cstdint>

namespace rv {

inline constexpr std::uint8_t kExcelMultiLine = 1;      // several products per page
inline constexpr std::uint8_t kExcelFilePerProduct = 2;  // one file per product
inline constexpr std::uint8_t kExcelPictures = 4;        // the caller's; not read here

}  // namespace rv
