// The output jobs the frame of ProductOutput.h runs, each over the active
// sheet: progress and cancel go to the frame's host, and each product the
// job completes is recorded as written.
#pragma once

#include "client/OutputAttachments.h"
#include "client/ProductOutput.h"

#include "output/excel/AttachmentReports.h"

#include <functional>

namespace rv {

namespace xmloutput {
class IXMLOutputSheet;
}

class IExcelOutputSheet;
class ITextExportSheet;
class TRVDataGrid;
class TRVTextFileExporter2009;
class TRVForm;

// The PDF job (options: the job's bits).  In one file, the products count
// as written only once the file is complete; with a file per product, each
// product whose file was completed.
// attachments follow each product's pages in its file.
TOutputJobRun PdfOutputRun(TRVForm& form, TBulkFrameHost& frame, int options, TOutputAttachments attachments = {});

// The workbook job: each product's attachment reports follow its worksheet
// (AppendExcelAttachmentReports with source); the workbook's own errors
// are no longer swallowed: an export that could not save raises them, and
// only then is nothing counted as written.  tempFolder: the install's.
struct TExcelOutputSetup {
  int Options = 0;
  std::string TempFolder;
  std::string CurrentModel, CurrentDash;  // the product the sheet shows
  std::vector<std::string> Attachments;
  TExcelAttachmentSource Source;
  // Receives what the workbook collected in Errors, for the debug dialog.
  std::vector<std::string>* ErrorsOut = nullptr;
};
TOutputJobRun ExcelOutputRun(IExcelOutputSheet& sheet, TBulkFrameHost& frame, TExcelOutputSetup setup);

// The XML job into one file (options: its bits); its errors raise instead
// of being swallowed, and a program that wrote nothing writes no product.
TOutputJobRun XmlOutputRun(xmloutput::IXMLOutputSheet& sheet, int options);

// The text-file job; its script's queries go to query (the session's
// read-only query service), whose refusal stops the job with the
// server's text.
TOutputJobRun TextOutputRun(ITextExportSheet& sheet, std::function<void(TRVTextFileExporter2009&, const std::string&,
                                                                        TRVDataGrid&, const std::string&)> query,
                            bool pictures, std::string tempFolder);

}  // namespace rv
