#include "output/export/FormExportSheet.h"

#include "sheets/form/RVForm.h"

namespace rv {

TRVFormExportSheet::TRVFormExportSheet(TRVForm& form, TRVDataGrid* altGrid, TRVRateDataGrid* rates)
    : form_(form), altGrid_(altGrid), rates_(rates) {}

std::string TRVFormExportSheet::XMLScript() const { return form_.XMLScript(); }

TRVTextFileDefs2009& TRVFormExportSheet::TextFileDefs2009() { return form_.TextFileDefs2009(); }

// The sheet's own fields, rates and environment, as its calc blocks see them.
ICalculationHost& TRVFormExportSheet::CalculationHost() { return form_.Calculator().Host(); }

void TRVFormExportSheet::SetQuoteData(TRVProductDataGrid& grid, int row) {
  form_.SetQuoteData(grid, altGrid_, rates_, row);
}

}  // namespace rv
