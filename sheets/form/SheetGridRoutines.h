// Routines between a sheet and the in-memory product tables: the way back
// from a filled sheet into product rows, the columns and types a product
// grid needs for a sheet, its picture columns, a sheet's defaults applied
// to many products, the address columns, and the version of a sheet file.
// Their callers are the client's bulk actions, the output jobs and the
// engine's product import, which runs every imported product through the
// master sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

class TRVAddressDataGrid;
class TRVAddressInfo;
class TRVControlLinkList;
class TRVDataGrid;
class TRVForm;
class TRVLink;
class TRVProductDataGrid;
class TRVQuoteInfo;

// How FormToProductGrid writes a sheet into a product grid.
struct TFormToGridOptions {
  // 0 only adds the columns (an import grid is prepared so); 1 writes every
  // field; 2 writes the standard fields, the category and the fields
  // changed on the sheet (the client's update-master action).
  int Mode = 1;
  // Picture fields are written too (in mode 2 only pictures of the sheet's
  // main table).
  bool IncludePictures = false;
  // Use the columns CacheLinkColumns noted instead of looking them up.
  bool UseCachedColumns = false;
};

// Writes the sheet's values into the row of its ModelNumber and DashCode
// (found or added; none in mode 0); answers the number of values counted as
// changed.  A failure is traced ("ERROR In Append: ...") and raised again.
int FormToProductGrid(TRVProductDataGrid& grid, TRVForm& form, const TFormToGridOptions& options);
// The same on the link lists and header of a sheet.
int FormToProductGrid(TRVProductDataGrid& grid, const TRVControlLinkList& links, const TRVQuoteInfo& header,
                      const TFormToGridOptions& options);
// Clears the grid first.
int FormToNewProductGrid(TRVProductDataGrid& grid, TRVForm& form, const TFormToGridOptions& options);

// Notes each field's column in the grid (-1 absent) for FormToProductGrid
// with UseCachedColumns: the engine caches once and writes many rows.
void CacheLinkColumns(TRVControlLinkList& links, TRVDataGrid& grid);

// Every column from the third on takes the type of the sheet's field of its
// name (any position); a field the sheet lacks is traced and skipped.
void SetGridColumnTypesFromForm(TRVDataGrid& grid, TRVForm& form);

// Each row's empty cells (every cell of a field with a default when
// onlyEmpty is false) get the sheet's default for their column's field.
void ApplyFormDefaultsToGrid(TRVDataGrid& grid, TRVForm& form, bool onlyEmpty);

// A column ("Picture", field, dtPicture) per picture field of the sheet;
// answers 0.
int AddPictureColumns(TRVForm& form, TRVDataGrid& grid);
// Removes every column of the table "Picture"; answers 0.
int DeletePictureColumns(TRVDataGrid& grid);
// Appends the name of each picture field of the sheet; answers 0.
int GetPictureFieldNames(TRVForm& form, std::vector<std::string>& names);

// The row of the company (and contact, when given) found or added, each of
// their fields written into the column of its name (any table); answers 0.
int AddressInfoToGrid(TRVAddressDataGrid& grid, const TRVAddressInfo& company, const TRVAddressInfo* contact);

// The main table of the sheet that holds the link's control, found through
// the control's owners and the page it stands on (OwnerOrSheet); '' for a
// link without control or a control on no sheet.
std::string GetLinkMainTable(const TRVLink& link);

// GetQuoteFileVersion, the version of a sheet file, is core/data's
// (FileList.h): the engine compares sheet files by the same rule.

}  // namespace rv
