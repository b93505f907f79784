// The product requests: the cached product lists of a database's quote
// data, product rows of the master and the caller's sheet tables (master
// rows with their address columns), saves with edit versions, deletes and
// the sheet history of quoted products.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"

namespace rv {

class TRVEngine;
class TRVDatabase;
class TRVUser;
struct TRVUserID;

// How the address columns a master grid gets are marked: as dynamic-table
// columns (what a client showing them expects), or kept as plain strings
// (the engine's own users of the rows).
enum class TAddressColumnKind { Dynamic, AsIs };

// Fills the "Address" columns of a master product grid: per row, every
// address the row refers to, its value at the position of its company type
// in a $B6 list, so one cell holds the value for every company type.
void FillProductAddressColumns(TRVDatabase& database, TRVProductDataGrid& grid, TAddressColumnKind kind);

// The products of Grid with their pictures from the session's master or
// sheet data; master rows get their address columns (kept as strings).
// The load's answer.
std::int32_t LoadProductsWithAddresses(TRVEngine& engine, TRVUser& user, TRVDatabase& database,
                                       TRVProductDataGrid& grid, bool master);

// Request bodies; each answers its reply code.
int RetrieveProductList(TRVEngine& engine, const TRVUserID& id, bool useMaster, TRVProductList& list,
                        double since);
int RetrieveProducts(TRVEngine& engine, const TRVUserID& id, bool master, std::uint8_t options,
                     TRVProductDataGrid& grid, bool withPictures);
int RetrieveRetailProducts(TRVEngine& engine, const TRVUserID& id, bool withPictures, std::uint8_t options,
                           TRVProductDataGrid& masterGrid, TRVProductDataGrid& sheetGrid);
// allowNew is the payload's optional last byte, replaceRows its second.
int SetProducts(TRVEngine& engine, const TRVUserID& id, bool master, bool replaceRows, bool allowNew,
                TRVProductDataGrid& grid, std::vector<std::string>& revisedDates);
int DeleteProducts(TRVEngine& engine, const TRVUserID& id, bool master, TRVProductDataGrid& grid);
int UpdateSheetHistory(TRVEngine& engine, const TRVUserID& id, const std::vector<std::string>& databases);

}  // namespace rv
