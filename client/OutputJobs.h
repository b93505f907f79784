// The output jobs the frame of ProductOutput.h runs, each over the active
// sheet: progress and cancel go to the frame's host, and each product the
// job completes is recorded as written.
#pragma once

#include "client/ProductOutput.h"

namespace rv {

class TRVForm;

// The PDF job (options: the job's bits).  In one file, the products count
// as written only once the file is complete; with a file per product, each
// product whose file was completed.
TOutputJobRun PdfOutputRun(TRVForm& form, TBulkFrameHost& frame, int options);

}  // namespace rv
