// The print worker of the output frame (ProductOutput.h) and the blank
// sheet, both on the shared printer.  Apart from the other workers: the
// printer's page setup and the workbook's may not meet in one unit.
#pragma once

#include <string>

#include "client/OutputAttachments.h"
#include "client/ProductOutput.h"

namespace rv {

class TRVForm;

// The print job on the shared printer (options: TRVPrintOption bits).
// Only a document that completes writes its products; a cancel prints
// and writes nothing.
struct TPrintOutputSetup {
  int Options = 0;
  int Copies = 1;
  bool AllPages = true;  // false: the sheet's current page only
  int PageIndex = 0;
  std::string CurrentModel, CurrentDash;  // fills the fixed part of grouped sheets
  TOutputAttachments Attachments;         // printed after each product's pages
};
TOutputJobRun PrintOutputRun(TRVForm& form, TBulkFrameHost& frame, TPrintOutputSetup setup);

// "Print Blank Quote Sheet": the sheet's background on the shared printer.
void PrintBlankQuoteSheet(TRVForm& form, int copies, bool allPages, int pageIndex);

}  // namespace rv
