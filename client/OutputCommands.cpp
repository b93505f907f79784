/*
 * Works out from the sheet's two format sets and the user's answers what printing or exporting
 * does next. DecidePrint and DecideExport do not call each other: a handover is only a returned
 * Next of RunExport or RunPrint, and fromExport or fromPrint tells the other command that it was
 * reached that way. Submission formats govern output for the buyer or QTX, output formats govern
 * internal use. In master mode nobody is asked for whom the output is, and it counts as internal.
 * Nothing is kept between calls.
 */
#include "client/OutputCommands.h"

namespace rv {

namespace {

constexpr std::uint8_t kWarning = 1;
constexpr std::uint8_t kInformation = 3;
constexpr std::uint8_t kConfirmation = 4;

bool Has(TRVSubmissionFormats set, TRVSubmissionFormat f) { return (set & FormatBit(f)) != 0; }

// Works on a copy of sheet.Pages, because Formats in it has to be filled for each use.
// InternalPages does the same with the other format set and the other rule function.
TExportPages SubmissionPages(const TOutputSheet& sheet) {
  TExportPageInputs in = sheet.Pages;
  in.Formats = sheet.SubmissionFormats;
  return SubmissionExportPages(in);
}

TExportPages InternalPages(const TOutputSheet& sheet) {
  TExportPageInputs in = sheet.Pages;
  in.Formats = sheet.OutputFormats;
  return InternalExportPages(in);
}

TClientMessage Warning(const std::string& caption, const std::string& text, std::vector<std::string> buttons = {"OK"}) {
  return {kWarning, caption, text, std::move(buttons)};
}

// For the buyer: the print format itself, an electronic one offered
// instead, or a warning that the buyer takes no print.
TPrintDecision PrintForBuyer(const TOutputSheet& sheet, const TAskMessage& ask) {
  const std::string head = "<Bfs9>" + sheet.Caption;
  if (Has(sheet.SubmissionFormats, sfPrint)) {
    // An empty alternative means there is no electronic format to offer, so printing goes on
    // without a question.
    const std::string format = ElectronicAlternative(sheet.SubmissionFormats);
    if (format.empty()) return {TOutputNext::ShowDialog, true, true};
    const int answer = ask({kConfirmation, "Confirm Print Format",
                            "<fs9>You have selected to print products for your buyer,<fs9>however an electronic version (" +
                                format + ") of the quote sheet is available." +
                                "<><fs8>When in doubt, contact your buyer to confirm the preferred" +
                                "<fs8>format for submission to this retailer." +
                                "<><Bfs9>Do you want to continue printing products for your buyer," +
                                "<Bfs9>or do you want to switch to the " + format + " format?",
                            {"Continue Printing", "Switch to " + format + " Output"}});
    if (answer == 0) return {TOutputNext::ShowDialog, true, true};
    // Button 1 switches to the export. A closed message answers -1 and lands here too, which gives
    // Stop rather than printing.
    return {answer == 1 ? TOutputNext::RunExport : TOutputNext::Stop, true, false};
  }
  // Print is not among the submission formats here, but at least one electronic page is, so the
  // only way on is the export. Cancel (1) and closing the message (-1) both stop.
  if (SubmissionPages(sheet).Any()) {
    const int answer = ask(Warning("Wrong Submission Format",
                                   head + "<Bfs9>may not accept printed quotes!" +
                                       "<><fs9>To submit electronic quotes instead, use \"Export Products\" option." +
                                       "<><fs8>When in doubt, contact your buyer for approval of printed submissions!",
                                   {"Export Products", "Cancel"}));
    return {answer == 0 ? TOutputNext::RunExport : TOutputNext::Stop, true, false};
  }
  ask(Warning("No Submission Format", head + "<Bfs9>may not accept printed quotes!" +
                                          "<><fs9>Please contact your buyer to confirm the formats" +
                                          "<fs9>accepted for submission to this retailer."));
  // A default TPrintDecision has Next at Stop, so the command ends here.
  return {};
}

}  // namespace

TClientMessage NoDefaultPrinterMessage() {
  return Warning("No Default Printer",
                 "<Bfs9>Printing is currently disabled because<Bfs9>there is no default printer set for this "
                 "computer.<><fs9>Please enable a default printer in order to print quotes.");
}

TPrintDecision DecidePrint(const TOutputSheet& sheet, bool fromExport, const TAskMessage& ask) {
  // This starting value is the internal decision: master mode and the answer "Internal Use" carry
  // it unchanged to the format check below, with the Quoted box disabled.
  TPrintDecision decision{TOutputNext::ShowDialog, false, false};
  // Master mode is tested before fromExport, so fromExport has no effect there.
  if (!sheet.MasterMode) {
    bool forBuyer = fromExport;
    if (!forBuyer) {
      const int answer = ask({kInformation, "Print Products for Buyer?",
                              "<fs9>Are these products being printed for submission<fs9>to your buyer, or for internal "
                              "use only?",
                              {"For Buyer", "Internal Use"}});
      // The closed message has to be caught before the comparison with 0, or -1 would pass for
      // "Internal Use" and the print would go on.
      if (answer < 0) return {};
      forBuyer = answer == 0;
    }
    if (forBuyer) {
      decision = PrintForBuyer(sheet, ask);
      // RunExport and Stop are final. Only ShowDialog falls through, and then ForBuyer is true, so
      // the check below is skipped.
      if (decision.Next != TOutputNext::ShowDialog) return decision;
    }
  }
  // Internal prints are checked against OutputFormats. A print for the buyer was already checked
  // against SubmissionFormats in PrintForBuyer and needs no second test.
  if (!decision.ForBuyer && !Has(sheet.OutputFormats, sfPrint)) {
    ask(Warning("Cannot Print", "<Bfs9>" + sheet.Caption + "<Bfs9>products cannot be printed!"));
    return {};
  }
  return decision;
}

TExportDecision DecideExport(const TOutputSheet& sheet, bool fromPrint, const TAskMessage& ask) {
  TExportDecision decision;
  if (!sheet.MasterMode) {
    const bool qtx = Has(sheet.SubmissionFormats, sfQTX);
    // Coming from Print Products the buyer is already settled, so no question is needed. A sheet
    // that takes QTX is the exception: buyer and QTX are still to be told apart, so the three
    // buttons appear even then.
    if (fromPrint && !qtx) {
      decision.ForBuyer = true;
    } else if (qtx) {
      const int answer = ask({kInformation, "Export Products Options",
                              "<fs9>Are these products being exported for submission<fs9>to your buyer, for Kirrow QTX, "
                              "or for internal use only?",
                              {"For Buyer", "For QTX", "Internal Use"}});
      if (answer < 0) return {};
      // Button 0 sets ForBuyer and 1 sets ForQTX. Button 2 leaves both false, which leads to the
      // internal pages at the end.
      decision.ForBuyer = answer == 0;
      decision.ForQTX = answer == 1;
    } else {
      const int answer = ask({kInformation, "Export Products for Buyer?",
                              "<fs9>Are these products being exported for submission<fs9>to your buyer, or for internal "
                              "use only?",
                              {"For Buyer", "Internal Use"}});
      if (answer < 0) return {};
      decision.ForBuyer = answer == 0;
    }
  }
  const std::string head = "<Bfs9>" + sheet.Caption;
  if (decision.ForBuyer || decision.ForQTX) {
    // QTX output is chosen from the same submission pages as the buyer's.
    decision.Pages = SubmissionPages(sheet);
    if (decision.Pages.Any()) {
      // Set only on this path, so an internal export leaves the status change disallowed.
      decision.StatusChangeAllowed = true;
      decision.Next = TOutputNext::ShowDialog;
      return decision;
    }
    // No electronic page is left, but the sheet takes prints, so the user may hand over to Print
    // Products. Cancel and a closed message both stop.
    if (Has(sheet.SubmissionFormats, sfPrint)) {
      const int answer = ask(Warning("Wrong Submission Format",
                                     head + "<Bfs9>may not accept electronic submission formats!" +
                                         "<><fs9>To submit quotes to this retailer, select \"Print Products\" instead." +
                                         "<><fs8>When in doubt, contact your buyer for approval of any" +
                                         "<fs8>computer generated submission formats!",
                                     {"Print Products", "Cancel"}));
      decision.Next = answer == 0 ? TOutputNext::RunPrint : TOutputNext::Stop;
      return decision;
    }
    ask(Warning("No Submission Format", head + "<Bfs9>may not accept exported electronic formats!" +
                                            "<><fs9>Please contact your buyer to confirm the formats" +
                                            "<fs9>accepted for submission to this retailer."));
    // ForBuyer or ForQTX stays set in this answer. Next alone tells the caller that the command
    // has ended.
    decision.Next = TOutputNext::Stop;
    return decision;
  }
  // Reached by "Internal Use" and by master mode, where both flags are still at their default
  // false.
  decision.Pages = InternalPages(sheet);
  if (!decision.Pages.Any()) {
    ask(Warning("No Export Formats", head + "<Bfs9>quote sheet has no supported electronic formats!"));
    decision.Next = TOutputNext::Stop;
    return decision;
  }
  decision.Next = TOutputNext::ShowDialog;
  return decision;
}

}  // namespace rv
