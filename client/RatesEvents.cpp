/*
 * Routes a sheet's two requests to the host through closures stored in its event slots, passing
 * the host's answer back in cont and turning a control into its field name and position; unbinding
 * empties both slots.
 */
#include "client/RatesEvents.h"

#include "sheets/controls/RVControlInterfaces.h"
#include "sheets/controls/RVLink.h"
#include "sheets/form/RVForm.h"

namespace rv {

void BindRatesEvents(TRVForm& sheet, TRatesEventsHost& host) {
  sheet.Events.OnNewProduct = [&host](TRVForm& form, TRVRateDataGrid& rates, TRVRateDataGrid& saved, bool& cont,
                                      bool quiet) { cont = host.DoGetRates(form, rates, saved, quiet); };
  sheet.Events.OnApplyDefaultToProducts = [&host](TRVForm& form, TPersistent* control, const std::string& value,
                                                  const std::string& text) {
    // The cast gives null for a null control or one without this interface; such a request, like
    // one without a link, ends here.
    auto* bound = dynamic_cast<IRvcControlInterface*>(control);
    TRVLink* link = bound ? bound->GetLink(0, 0) : nullptr;
    if (!link) return;
    host.DoApplyDefaultToSelected(form, link->DataName(), link->DataPosition(), value, text);
  };
}

void UnbindRatesEvents(TRVForm& sheet) {
  sheet.Events.OnNewProduct = nullptr;
  sheet.Events.OnApplyDefaultToProducts = nullptr;
}

}  // namespace rv
