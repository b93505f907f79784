// A change report's entry kept in step with the product on screen: once
// the user edited a product that the report lists, its groups are those
// that still differ from the master data, and a product with none left
// leaves the report (its sheet too when it was the sheet's last).
#pragma once

#include <string>

#include "client/ChangeReportResults.h"

namespace rv {

class TRVControlLinkList;

// links: the sheet's fields as they are now.  True when the results
// changed (the list is to be refreshed).
bool UpdateProductChange(TChangeReportResults& results, const TRVQuoteInfo& sheet, const std::string& model,
                         const std::string& dash, const TRVControlLinkList& links);

}  // namespace rv
