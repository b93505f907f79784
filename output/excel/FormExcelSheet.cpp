/*
 * Lets the Excel exporter read a loaded quote form through its sheet interface: the calls here go
 * straight to the form, which is held by reference and must outlive this object.
 */
#include "output/excel/FormExcelSheet.h"

#include "sheets/form/RVForm.h"

namespace rv {

TRVFormExcelSheet::TRVFormExcelSheet(TRVForm& form, std::string sheetFileName, TRVDataGrid* altGrid,
                                     TRVRateDataGrid* rates)
    : form_(form), fileName_(std::move(sheetFileName)), altGrid_(altGrid), rates_(rates) {}

TRVXLDefinitions& TRVFormExcelSheet::ExcelDefinitions() { return form_.ExcelDefinitions(); }

const std::string& TRVFormExcelSheet::ExcelTemplate() { return form_.ExcelTemplate(); }

// The sheet's own fields, rates and environment, as its calc blocks see them.
ICalculationHost& TRVFormExcelSheet::CalculationHost() { return form_.Calculator().Host(); }

void TRVFormExcelSheet::SetQuoteData(TRVProductDataGrid& grid, int row) { form_.SetQuoteData(grid, altGrid_, rates_, row); }

// The names shift by one here: the form's PictureFolder serves as the root, and its
// PictureDatabase as the folder.
std::string TRVFormExcelSheet::PictureRoot() { return form_.Environment().PictureFolder; }

std::string TRVFormExcelSheet::PictureFolder() { return form_.Environment().PictureDatabase; }

}  // namespace rv
