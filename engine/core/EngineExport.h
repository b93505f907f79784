// The master data of one database as one XML document: the active
// companies with their active contacts, then one Product element per
// product.  The document is UTF-8 text with CR LF line ends, written a
// product at a time into a file on the server or returned in the reply.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/Products.h"

namespace rv {

class TRVEngine;
struct TRVUserID;

// Export options (bits).
inline constexpr std::uint8_t kExportToReply = 1;
inline constexpr std::uint8_t kExportIncludeEmpty = 2;
inline constexpr std::uint8_t kExportIncludePictures = 4;

// Writes the document; documentFile receives the file written.  An empty
// products list exports every product of the database.  fileName is the
// server-side target (the "RVSYSTEM\" form or a path inside the root),
// used without kExportToReply.
int ExportDatabaseXML(TRVEngine& engine, const TRVUserID& id, const std::string& databaseName,
                      std::string& documentFile, TRVModelDashList products, std::uint8_t options,
                      std::string dbName, const std::string& fileName);

}  // namespace rv
