// The save that sets the quote status of chosen products.  It is built from
// their fetched rows but carries only the keys, the status word, the author
// and the revision date: every other field stays as stored, so an edit
// another user made meanwhile survives and the address tables are never
// written back.  The product status (high byte) of each word is kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"

namespace rv {

struct TStatusChange {
  std::uint8_t Status = 0;  // the quote status set; 0 sets nothing
  std::string UserName;     // credited as the author, as the single change does
  double NowUtc = 0;        // the revision date written
};

// "model (dash)", or the model alone without a dash code.
std::string KeyLabel(TRVProductDataGrid& grid, int row);

// The rows of fetched whose status is Locked by a user other than
// userName: "model (dash)" labels, for the question asked before a
// change overrides them.
std::vector<std::string> LockedByOthers(TRVProductDataGrid& fetched, const std::string& userName);

// Appends fetched's row to out as the status change of that product; the
// status columns are added to out with its first row.  Nothing for status
// 0 ("No Status" changes nothing).
void AddStatusRow(TRVProductDataGrid& fetched, int row, const TStatusChange& change, TRVProductDataGrid& out);

// Fills out with one row per fetched row; answers the number of rows.
int BuildStatusGrid(TRVProductDataGrid& fetched, const TStatusChange& change, TRVProductDataGrid& out);

}  // namespace rv
