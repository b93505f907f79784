// "Update Loads and Rates" and the sheet's rate request for a new product.
// The command shows the sheet's rates with their stored values in the rate
// dialog, stores the ones the user changed and, when asked, puts the new
// rates into the chosen products or into every editable product of the
// sheet, recalculating each; Locked and Quoted products keep their rates
// and are listed as skipped.
#pragma once

#include "client/ProductCommandsHost.h"
#include "platform/text/FormatSettings.h"

namespace rv {

// The sheet's rates with the stored values and dates (a rate never stored
// keeps 0): the rows are the sheet's, so the dialog always lists them all.
void FetchSheetRates(TProductCommandsHost& host, TRVForm& sheet, TRVRateDataGrid& rates);

// A retailer sheet that holds no product yet and whose stored rates are
// all 0 has never had its rates set: the rate update opens at once.  A
// sheet without rates never asks.
bool SheetNeedsFirstRates(const std::vector<TRVProduct>& products, TRVRateDataGrid& rates);

// user: the format the typed rates are read with.
void UpdateLoadsAndRates(TProductCommandsHost& host, const TFormatSettings& user = UserFormatSettings());

// The answer to a new product's rate request: rates takes the values the
// user confirmed (only for this product).  quiet accepts the stored rates
// without asking.  False: the product is not created.
bool GetRatesForNewProduct(TProductCommandsHost& host, TRVForm& sheet, TRVRateDataGrid& rates,
                           TRVRateDataGrid& masterRates, bool quiet,
                           const TFormatSettings& user = UserFormatSettings());

}  // namespace rv
