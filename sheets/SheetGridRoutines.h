// Routines between a sheet and the in-memory product tables: the way back
// from a filled sheet into product rows, the columns and types a product
// grid needs for a sheet, its picture columns, a sheet's defaults applied
// to many products, the address columns, and the version of a sheet file.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

// The 8-byte version of a sheet file, as the engine and the client port
// compare sheet files: the header's TemplateVersion when it names a
// template, else its FileVersion; 0 when the file does not exist (or holds
// no sheet header).  A header cut short raises ERVQuoteInfoError.
std::uint64_t GetQuoteFileVersion(const std::string& fileName);

}  // namespace rv
