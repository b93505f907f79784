// Values written into products in one go: a field's default applied to
// chosen products, and the decimal places of float and currency values set
// for the product on screen or for chosen ones.  Locked and Quoted products
// are never changed.
#pragma once

#include <string>

#include "client/ProductCommandsHost.h"

namespace rv {

// The sheet fired "apply default to selected products" for the field
// dataName at position with value (shown as displayValue).
void ApplyDefaultToSelected(TProductCommandsHost& host, TRVForm& sheet, const std::string& dataName, int position,
                            const std::string& value, const std::string& displayValue);

// The decimal texts as stored: decimal integers, an empty one "0".
struct TDecimalPlaces {
  std::string Float, Currency;
};
// The sheet's current positions (an empty value counts as 0).  A sheet
// without either field raises the field list's "Field <name>.0 not found.".
void ReadDecimalPlaces(TRVForm& sheet, int& floatPlaces, int& currencyPlaces);

// For the product on screen: the new places are written and calculated
// before the product is posted, so the stored values carry them.
void SetDecimalPrecision(TProductCommandsHost& host);
void SetDecimalPrecisionMultiple(TProductCommandsHost& host);

}  // namespace rv
