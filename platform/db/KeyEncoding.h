// The stored form of a table's key.
//
// Keys ignore case, for 1252 letters too (a/A, é/É, š/Š, ÿ/Ÿ), as the
// original tables' case-insensitive indexes did.  SQLite's own NOCASE only
// folds ASCII, and a collation of our own would make the files unreadable
// for the sqlite3 shell (and for integrity_check), so every keyed table
// carries one hidden column "_rvkey": the key fields encoded into bytes whose
// plain byte order is the key order.  A unique index on it is the table's
// primary index; a range on the first n key fields is a prefix of it.
//
// Each field is a tag byte (1 null, 2 value) and then
//   text:    the 1252 bytes folded to upper case, $00 and $01 escaped as
//            $01 $01 and $01 $02, ended by $00;
//   numbers: 8 bytes big-endian that sort as the numbers do;
//   bytes:   escaped like text.
#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/db/Value.h"

#include <string>
#include <vector>

namespace rv::db {

// The 1252 byte in upper case (ASCII and the accented letters of 1252).
unsigned char Fold1252(unsigned char c);

// Appends one key field's encoding.
void AppendKeyPart(std::string& key, FieldType type, const Value& value);

// The smallest byte string greater than every key that begins with prefix.
std::string KeyPrefixEnd(const std::string& prefix);

}  // namespace rv::db
