/*
 * Moves values between a sheet's link lists and data grids, with the first link of a list standing
 * for the whole field. For a product row, FormToProductGrid fits the key columns to the sheet's
 * main table, finds or adds the row, and then lets WriteField choose and fill a column for each
 * field. CacheLinkColumns can run once beforehand and leaves the column numbers in the link lists
 * for many rows. The other routines fit column types, defaults, pictures and addresses to a grid.
 */
#include "sheets/form/SheetGridRoutines.h"

#include <map>

#include "core/base/DebugTrace.h"
#include "core/base/TextFields.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/Addresses.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/QuoteInfo.h"
#include "platform/text/AsciiCase.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

// Picture fields live in the table "Picture", compared case-sensitively as
// the picture columns are named.
constexpr const char* kPictureTable = "Picture";

bool IsPictureField(const TRVLink& link) { return link.DataTable() == kPictureTable; }

bool IsStandardOrCategory(const std::string& name) {
  return (name.size() >= 3 && SameText(std::string_view(name).substr(0, 3), "std")) || SameText(name, "RVCategory");
}

// Whether the picture the link holds names the sheet's main table.
bool PictureOfTable(const TRVLink& link, const std::string& mainTable) {
  TRVPictureInfo info;
  try {
    // Any other result, like an exception, means no match: an unreadable picture value leaves its
    // field out instead of stopping the whole row.
    if (info.LoadFromString(link.GetDataString()) != 2000) return false;
  } catch (const std::exception&) {
    return false;
  }
  return info.TableName == mainTable;
}

// Whether FormToProductGrid gives the field a column (and writes it).
bool WantsColumn(const TRVLink& first, const TFormToGridOptions& options, const std::string& mainTable) {
  // Tested before the mode and the picture rule, so a positional field gets its column even in
  // mode 2 when nobody changed it.
  if (first.DataPosition() > 0) return true;
  if (options.Mode != 2) return options.IncludePictures || !IsPictureField(first);
  if (IsStandardOrCategory(first.DataName())) return true;
  if (!first.Modified()) return false;
  // A changed picture goes only with IncludePictures, as in the other
  // modes, and only a picture of the sheet's own table.
  if (IsPictureField(first)) return options.IncludePictures && PictureOfTable(first, mainTable);
  return true;
}

// Answers what the field adds to the count of changes; column is set on the way so that the caller
// can trace it, and stays as passed when the field is not wanted.
int WriteField(TRVDataGrid& grid, const TRVLinkList& list, const TFormToGridOptions& options,
               const std::string& mainTable, int row, int& column) {
  const TRVLink& first = *list.GetLink(0);
  if (!WantsColumn(first, options, mainTable)) return 0;
  // A cached number is used unchecked, so it must come from this grid with its present column
  // order. A field that was absent when the columns were cached holds -1 and is dropped by the
  // next test.
  column = options.UseCachedColumns ? list.ColumnIndex
                                    : grid.AddColumn(first.DataTable(), first.DataName(), first.DataType());
  if (column < 0 || options.Mode == 0) return 0;
  if (first.DataPosition() > 0) {
    // The item of this position inside the cell's multi-item text.
    const std::string cell = grid.GetCell(column, row);
    // The cell is read back first because several positions share it: writing XL at position 2 of
    // S, M, L has to leave S and L standing.
    grid.SetCell(column, row,
                 Norv_SetDelimitedField(first.GetDataString(), cell, kItemSep, first.DataPosition()));
    // Counts as a change whether or not the link was modified, unlike the plain fields below.
    return 1;
  }
  grid.SetCell(column, row, first.GetDataString());
  return first.Modified() ? 1 : 0;
}

// Calls f with each list that has links and with its first link; the emptiness test has to come
// before GetLink(0) is dereferenced.
template <class F>
void EachFirstLink(const TRVControlLinkList& links, F f) {
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList& list = *links.GetLinkList(i);
    if (list.Count() > 0) f(list, *list.GetLink(0));
  }
}

}  // namespace

int FormToProductGrid(TRVProductDataGrid& grid, const TRVControlLinkList& links, const TRVQuoteInfo& header,
                      const TFormToGridOptions& options) {
  TRVGridUpdate update(grid);
  // Renaming re-sorts the columns: only done when the name differs (the
  // import writes thousands of rows into one grid).
  for (int key = 0; key < 2 && key < grid.ColumnCount(); ++key)
    if (grid.GetColumn(key).TableName() != header.MainTable)
      grid.RenameColumn(key, header.MainTable, grid.GetColumn(key).FieldName());
  // Stays -1 in mode 0, where WriteField returns before it touches a row.
  int row = -1;
  if (options.Mode != 0) row = grid.AddKeyRow(links.GetData("ModelNumber", 0), links.GetData("DashCode", 0), true);
  int count = 0;
  for (int i = 0; i < links.Count(); ++i) {
    const TRVLinkList& list = *links.GetLinkList(i);
    if (list.Count() == 0) continue;
    const std::string& name = list.GetLink(0)->DataName();
    // AddKeyRow has already placed both key values, so the loop must not treat them as ordinary
    // fields.
    if (SameText(name, "ModelNumber") || SameText(name, "DashCode")) continue;
    // Declared outside the try block so that the trace can name the column reached; -1 there means
    // the failure came before a column was found.
    int column = -1;
    try {
      count += WriteField(grid, list, options, header.MainTable, row, column);
    } catch (const std::exception& e) {
      Norv_DebugStr("ERROR In Append: " + std::to_string(i) + "  " + e.what());
      Norv_DebugStr(std::to_string(column) + ", " + std::to_string(row));
      throw;
    }
  }
  return count;
}

int FormToProductGrid(TRVProductDataGrid& grid, TRVForm& form, const TFormToGridOptions& options) {
  return FormToProductGrid(grid, form.GetLinks(), form.QuoteInfo(), options);
}

int FormToNewProductGrid(TRVProductDataGrid& grid, TRVForm& form, const TFormToGridOptions& options) {
  grid.Clear();
  return FormToProductGrid(grid, form, options);
}

void CacheLinkColumns(TRVControlLinkList& links, TRVDataGrid& grid) {
  for (int i = 0; i < links.Count(); ++i) {
    TRVLinkList& list = *links.GetLinkList(i);
    list.ColumnIndex =
        list.Count() > 0 ? grid.IndexOfColumn(list.GetLink(0)->DataTable(), list.GetLink(0)->DataName()) : -1;
  }
}

void SetGridColumnTypesFromForm(TRVDataGrid& grid, TRVForm& form) {
  // The first two columns are the keys; their types are the grid's own.
  for (int col = 2; col < grid.ColumnCount(); ++col) {
    TRVDataColumn& column = grid.GetColumn(col);
    try {
      column.DataType = form.GetLinks().FindLink(column.FieldName(), -1)->DataType();
    } catch (const ERVFormFieldListException& e) {
      Norv_DebugStr(std::string("ERROR (PDFQuote): ") + e.what());
    }
  }
}

void ApplyFormDefaultsToGrid(TRVDataGrid& grid, TRVForm& form, bool onlyEmpty) {
  std::map<std::string, std::string, TextLess> defaults;
  EachFirstLink(form.GetLinks(), [&](const TRVLinkList&, const TRVLink& first) {
    // emplace keeps the first entry, so when two lists share a field name the earlier non-empty
    // default wins. The table plays no part in the key: a default reaches that field's columns in
    // every table.
    if (!first.DefaultString().empty()) defaults.emplace(first.DataName(), first.DefaultString());
  });
  TRVGridUpdate update(grid);
  for (int col = 0; col < grid.ColumnCount(); ++col) {
    const auto found = defaults.find(grid.GetColumn(col).FieldName());
    // Without a default there is nothing to apply: overwriting such cells
    // with '' would wipe the products' own values (and their keys).
    if (found == defaults.end()) continue;
    for (int row = 0; row < grid.RowCount(); ++row)
      if (!onlyEmpty || grid.GetCell(col, row).empty()) grid.SetCell(col, row, found->second);
  }
}

int AddPictureColumns(TRVForm& form, TRVDataGrid& grid) {
  EachFirstLink(form.GetLinks(), [&](const TRVLinkList&, const TRVLink& first) {
    if (IsPictureField(first)) grid.AddColumn(kPictureTable, first.DataName(), dtPicture);
  });
  return 0;
}

int DeletePictureColumns(TRVDataGrid& grid) {
  // Runs from the last column down because a deletion shifts the columns behind it: going up,
  // deleting column 4 would move column 5 into its place and skip it.
  for (int col = grid.ColumnCount() - 1; col >= 0; --col)
    if (grid.GetColumn(col).TableName() == kPictureTable) grid.DeleteColumn(col);
  return 0;
}

int GetPictureFieldNames(TRVForm& form, std::vector<std::string>& names) {
  EachFirstLink(form.GetLinks(), [&](const TRVLinkList&, const TRVLink& first) {
    if (IsPictureField(first)) names.push_back(first.DataName());
  });
  return 0;
}

int AddressInfoToGrid(TRVAddressDataGrid& grid, const TRVAddressInfo& company, const TRVAddressInfo* contact) {
  TRVGridUpdate update(grid);
  const int row =
      grid.AddAddress(company.GetCompanyType(), company.GetCompanyID(), contact ? contact->ID : TGUID{}, false);
  // The contact comes second, so where both records have a field of the same name and the grid has
  // its column, the contact's value overwrites the company's.
  for (const TRVAddressInfo* record : {&company, contact}) {
    if (!record) continue;
    for (int i = 0; i < record->FieldCount(); ++i) {
      const int col = grid.IndexOfColumn("*", record->Fields.GetFieldName(i));
      // A field without a column in the grid is passed over silently; no column is added for it.
      if (col >= 0) grid.SetCell(col, row, record->GetFieldValue(i));
    }
  }
  return 0;
}

std::string GetLinkMainTable(const TRVLink& link) {
  // A link without a control makes the cast give null, so the loop never starts and the empty name
  // is returned. The const_cast is needed only to call QuoteInfo; the header is read, not changed.
  for (const TComponent* c = dynamic_cast<const TComponent*>(link.Control()); c; c = OwnerOrSheet(*c))
    if (const auto* form = dynamic_cast<const TRVForm*>(c)) return const_cast<TRVForm*>(form)->QuoteInfo().MainTable;
  return {};
}

}  // namespace rv
