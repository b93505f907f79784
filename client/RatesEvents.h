// The two requests a sheet makes of the window that this part answers: the
// rates for a product being created (the listener's OnNewProduct) and a
// field's default to be applied to chosen products
// (OnApplyDefaultToProducts).  Bound once a sheet is loaded.
#pragma once

#include <string>

namespace rv {

class TRVForm;
class TRVRateDataGrid;

class TRatesEventsHost {
public:
  virtual ~TRatesEventsHost() = default;
  // False: the new product is not created.
  virtual bool DoGetRates(TRVForm& sheet, TRVRateDataGrid& rates, TRVRateDataGrid& masterRates, bool quiet) = 0;
  virtual void DoApplyDefaultToSelected(TRVForm& sheet, const std::string& dataName, int position,
                                        const std::string& value, const std::string& displayValue) = 0;
};

// The sheet's OnNewProduct and OnApplyDefaultToProducts go to host, which
// must outlive the binding (or be unbound with UnbindRatesEvents).
void BindRatesEvents(TRVForm& sheet, TRatesEventsHost& host);
void UnbindRatesEvents(TRVForm& sheet);

}  // namespace rv
