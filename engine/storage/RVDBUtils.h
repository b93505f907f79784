// Table maintenance: the routines the data interfaces and the engine's
// database maintenance use on the tables of a database folder: opening
// (with the upgrade of tables of an older form), posting and editing,
// repairing and optimizing every table of a folder, bringing a table to a
// new list of field definitions, and the maps between the system's column
// types and the table layer's field types.
#pragma once

#include "core/data/RVConstants.h"
#include "core/fielddefs/FieldDefs.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

db::FieldType RVDataTypeToFieldType(TRVDataType dataType);
TRVDataType FieldTypeToRVDataType(db::FieldType fieldType);

// The layer's description of the table a definition list describes: its
// table name (that of the first definition), one field per definition,
// the key fields, the caption and the two version words.
db::TableDesc TableDescFromDefs(const TRVFieldDefList& defs);

// Opens an inactive table; a table of an older form is upgraded and opened
// again; any other failure passes out.  An active table is refreshed.
void OpenTable(db::Table& table);
// Posts a table in edit or insert state (synced to disk with flush).
void PostTable(db::Table& table, bool flush);
// Puts the table in edit state unless it is already editing or inserting.
void EditTable(db::Table& table);
void CloseTable(db::Table& table);

// Repairs every table of the folder's database and then optimizes the
// file.  With a log, each table adds "name: okay." or "name: repaired.",
// or "name: " and the message when the repair failed; no table stops the
// others.  A folder without tables is left as it is.
void RepairFolderTables(const std::string& folder, std::vector<std::string>* log);

// Brings a closed table to the definitions.  The same structure keeps the
// table and changes only its description and version numbers; any other
// is a new table filled from the old one's records (values taken by field
// name, else by old name; a value the new field refuses is dropped) that
// replaces it in one transaction.  tempFolder is accepted for the callers'
// sake: the temporary table lives in the same database file.
void RestructureTable(db::Table& table, const TRVFieldDefList& definitions, const std::string& tempFolder,
                      const std::string& description, std::uint16_t minor, std::uint16_t major);

}  // namespace rv
