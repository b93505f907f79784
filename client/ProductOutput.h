// The common frame of the main window's output workers (print, Excel, PDF,
// XML, text files): the review list's products are fetched, the job runs
// over them (in a sub-folder of the chosen one when it writes a file per
// product), and an output for the buyer marks the products the job really
// wrote as Quoted.  The frame reaches the window through the bulk frame's
// host and TProductOutputHost; the job itself is a TOutputJobRun, so the
// frame is tested with a recording host and any job.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "client/BulkProductFrame.h"
#include "client/QuotedStatus.h"

namespace rv {

enum class TOutputKind { Print, Excel, PDF, XML, Text };

// The process line of the user event log and the progress caption.
std::string OutputProcessName(TOutputKind kind);
std::string OutputProgressCaption(TOutputKind kind);

struct TProductOutputJob {
  TOutputKind Kind = TOutputKind::PDF;
  std::string FileName;  // the chosen file (print: none)
  int Options = 0;       // the job's option bits
  bool SetQuoted = false;
  bool Pictures = false;  // the products' picture columns are fetched
  // The job writes a file per product: with more than one product the
  // output goes into a new time-stamped sub-folder of the chosen one.
  bool FilePerProduct = false;
  std::vector<std::string> Attachments;
};

class TProductOutputHost {
public:
  virtual ~TProductOutputHost() = default;
  virtual std::string MainTable() = 0;
  virtual std::string UserName() = 0;
  // One picture field name per picture control of the active sheet.
  virtual std::vector<std::string> PictureFields() = 0;
  // The same key rows from the master tables, for attachment reports.
  virtual void FetchMasterProducts(TRVProductDataGrid& grid) = 0;
  // The "Output Multiple Files" notice; false when cancelled.
  virtual bool ConfirmMultipleFiles(const std::string& folderName) = 0;
  virtual TDateTime Now() = 0;
};

// Runs the job over the fetched products (master: the attachment rows, or
// nullptr) into fileName, adding each product it has completely written
// to written.  Raises what fails; progress and cancel go through the
// frame's host.
using TOutputJobRun = std::function<void(TRVProductDataGrid& products, TRVProductDataGrid* master,
                                         const std::string& fileName, TProductKeys& written)>;

struct TProductOutputOutcome {
  bool Ran = false;         // false: no products, or the folder notice cancelled
  std::string FileName;     // where the output went (inside the sub-folder)
  TProductKeys Written;     // the products the job wrote
  int QuotedSaved = 0;      // products whose Quoted status was saved
  std::string Error;        // the job's or the status save's failure, shown
};

// The product the sheet shows, or the grid's first when it shows none
// (model empty): it fills the fixed part of grouped sheets.
std::pair<std::string, std::string> CurrentOrFirstProduct(TRVProductDataGrid& products, const std::string& model,
                                                          const std::string& dash);

// Every failure is shown (caption "Output Error") and answered in Error;
// link notification, the progress and the product on screen are put back
// on every way out.
TProductOutputOutcome RunProductOutput(TBulkFrameHost& frame, TProductOutputHost& host, const TProductOutputJob& job,
                                       const TProductKeys& review, const TOutputJobRun& run);

}  // namespace rv
