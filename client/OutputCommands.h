// The questions the main window's Print Products and Export Products ask
// before their dialogs: whether the output goes to the buyer or is for
// internal use, whether the sheet takes that format, and which command
// runs instead when it does not.  Messages go through Ask (the button's
// index, -1 when closed), so the rules are tested without windows.
#pragma once

#include <functional>
#include <string>

#include "client/ExportFormatPages.h"
#include "client/SessionCommands.h"

namespace rv {

using TAskMessage = std::function<int(const TClientMessage& message)>;

// What the sheet brings to the questions.
struct TOutputSheet {
  std::string Caption;
  bool MasterMode = false;
  TRVSubmissionFormats SubmissionFormats = 0;
  TRVSubmissionFormats OutputFormats = 0;
  TExportPageInputs Pages;  // the template, bridge and edition; Formats is set per use
};

enum class TOutputNext {
  Stop,         // a message ended the command
  ShowDialog,   // go on with the print or export dialog
  RunExport,    // Print Products hands over to Export Products
  RunPrint,     // Export Products hands over to Print Products
};

struct TPrintDecision {
  TOutputNext Next = TOutputNext::Stop;
  bool ForBuyer = false;
  bool QuotedAllowed = false;  // the print dialog's Quoted box is enabled
};

// Print Products (after the printer check); fromExport: called by Export
// Products, which makes the output the buyer's.
TPrintDecision DecidePrint(const TOutputSheet& sheet, bool fromExport, const TAskMessage& ask);

struct TExportDecision {
  TOutputNext Next = TOutputNext::Stop;
  bool ForBuyer = false;
  bool ForQTX = false;
  bool StatusChangeAllowed = false;
  TExportPages Pages;
};

// Export Products; fromPrint: called by Print Products.
TExportDecision DecideExport(const TOutputSheet& sheet, bool fromPrint, const TAskMessage& ask);

// The warning without a default printer.
TClientMessage NoDefaultPrinterMessage();

}  // namespace rv
