// A consistent copy of a table file, taken while other connections write:
// VACUUM INTO on a read-only connection of its own, so that the copy holds
// every committed transaction whole or not at all.  The file is never
// copied as bytes, which would catch a live database half written.
#pragma once

#include <string>

namespace rv::db {

// Writes the copy of sourceFile as targetFile (replaced when it exists).
// Raises EDbError naming the step and the source with SQLite's text:
// "Opening the table file <source>: ..." or "Taking a snapshot of
// <source>: ...".
void SnapshotFile(const std::string& sourceFile, const std::string& targetFile);

}  // namespace rv::db
