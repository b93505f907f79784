// The table file of a database folder worked on as a whole through a
// connection of its own, whether the database is open on the engine or
// not: its table names, the products marked deleted, the rows of products
// the master tables no longer hold, the tables a clean-up drops, and
// consistent copies of the file.
#pragma once

#include "core/data/DataInterface.h"

#include <string>
#include <vector>

namespace rv {

// The folder's tables in name order; none without a table file.
std::vector<std::string> TableNamesIn(const std::string& folder);

// The products that Master_General marks deleted (status code 4), in key
// order.
TRVProductKeys MarkedDeletedProducts(const std::string& folder);

// Deletes from every table but those of keep (ignoring case) the rows of
// products that Master_General does not hold, each table in a transaction
// of its own: a table that fails adds "name: reason" to errors and the
// others follow.  With no product left in Master_General there is nothing
// to compare against, and no row is deleted for that alone.
void DeleteOrphanRows(const std::string& folder, const std::vector<std::string>& keep,
                      std::vector<std::string>& errors);

// Drops every table but those of keep (ignoring case).
void DropTablesExcept(const std::string& folder, const std::vector<std::string>& keep);

// A consistent copy of the source folder's table file into the target
// folder (made when missing), taken while other connections write.  With
// masterOnly only the master tables stay in it.
void SnapshotTableFile(const std::string& sourceFolder, const std::string& targetFolder, bool masterOnly);

// DeleteOrphanRows' statements: the temporary table of the keys of
// Master_General (rv_keep), its fill, and the delete of a table's rows
// whose key is not in it.
extern const char* const kKeepKeysTable;
extern const char* const kKeepKeysFill;
std::string OrphanDelete(const std::string& table);

}  // namespace rv
