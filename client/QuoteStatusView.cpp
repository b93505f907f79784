/*
 * Turns a quote status into what the status bar displays and into the wording of two status
 * messages. FormStatusView gets the status byte, author, date text, rights and current lock state,
 * and answers with one filled view that also says whether the sheet is to be locked, unlocked or
 * left as it is. The date arrives as finished text, which StatusDateText makes from a UTC value.
 * No state is kept between calls.
 */
#include "client/QuoteStatusView.h"

#include <cassert>

#include "core/base/LocalTime.h"
#include "core/data/ProgramSettings.h"
#include "client/ProductSheetWork.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

bool RightsAllowEdit(int rights) { return SheetEditable(rights); }

// " by " and the author, " on " and the date; each left out when unknown.
std::string ByOn(const std::string& author, const std::string& dateText) {
  return (author.empty() ? "" : " by " + author) + (dateText.empty() ? "" : " on " + dateText);
}

}  // namespace

// An unknown code gives the same "" as no status. The results are string literals, so the pointer
// stays valid.
const char* QuoteStatusName(std::uint8_t status) {
  switch (status) {
    case kStatusLocked:
      return "Locked";
    case kStatusQuoted:
      return "Quoted";
    case kStatusWorkInProgress:
      return "Work In Progress";
    default:
      return "";
  }
}

TFormStatusView FormStatusView(bool sheetEnabled, std::uint8_t status, const std::string& author,
                               const std::string& dateText, int rights, bool sheetLocked) {
  TFormStatusView view;
  // With no product the struct's defaults stand: colour Unchanged, lock Keep, and the status group
  // disabled whatever the rights.
  if (!sheetEnabled) {
    view.Text = "No Status";
    view.SetStatusHint = "Set Product Status";
    return view;
  }
  view.StatusGroupEnabled = RightsAllowEdit(rights);
  switch (status) {
    case kStatusLocked:
    case kStatusQuoted: {
      const bool locked = status == kStatusLocked;
      view.Text = std::string(locked ? "Locked" : "Quoted") + ByOn(author, dateText);
      view.Colour = locked ? TStatusColour::Red : TStatusColour::Blue;
      view.StatusImage = locked ? 16 : 20;
      view.SetStatusImage = locked ? 62 : 66;
      view.MenuImage = locked ? 20 : 21;
      // Lock is answered only while the sheet is still open; one already locked gets Keep, so
      // repeated calls ask for nothing new.
      view.Lock = sheetLocked ? TSheetLock::Keep : TSheetLock::Lock;
      break;
    }
    default:
      if (status == kStatusWorkInProgress) {
        view.Text = "Work In Progress" + ByOn(author, dateText);
        view.Colour = TStatusColour::Green;
      } else {
        view.Text = "No Status";
        view.Colour = TStatusColour::Black;
      }
      // Reached for no status, Work In Progress and unknown codes alike. A locked sheet opens only
      // for a user whose rights allow editing; for anyone else it stays locked.
      view.Lock = sheetLocked && RightsAllowEdit(rights) ? TSheetLock::Unlock : TSheetLock::Keep;
      break;
  }
  view.SetStatusHint = view.Text;
  return view;
}

std::string StatusDateText(double utc) {
  // A product never revised has no date: formatting 0 would name the
  // calendar's first day.
  if (utc <= 0) return "";
  return FormatDateTime(ProgramSettings().DisplayDateFormat() + " tt", Norv_UTCToLocal(utc));
}

std::uint16_t WithQuoteStatus(std::uint16_t word, std::uint8_t status) {
  assert(status <= kStatusWorkInProgress);
  // The old low byte must be cleared before the new one goes in: 0x0501 with status 2 gives
  // 0x0502, while a plain OR would give 0x0503, Work In Progress.
  return static_cast<std::uint16_t>((word & 0xFF00) | status);
}

std::string UpdateProhibitedText(const std::string& nodeText, std::uint8_t status, const std::string& author,
                                 const std::string& dateText) {
  const std::string name = QuoteStatusName(status);
  return "<Bfs8>" + nodeText + "<><fs9>was set to " + name + " status by " + author + " on " + dateText +
         "<fs8><>You cannot update information for products with " + name + " status";
}

std::string WorkInProgressQuestion(const std::string& nodeText, std::uint8_t status, const std::string& author,
                                   const std::string& dateText, const std::string& userName) {
  const std::string wip = QuoteStatusName(kStatusWorkInProgress);
  const std::string head = "<Bfs9>" + nodeText + "<Bfs9>set to " + QuoteStatusName(status) + " status by " + author +
                           " on " + dateText + "<fs9>";
  // Any status other than Quoted falls through to the Locked wording below.
  if (status == kStatusQuoted)
    return head + "<fs8>Quoted status prevents any changes to the product, so that" +
           "<fs8>the information can serve as a record of the quote submitted to the retailer." +
           "<><fs8>You should only change the status to " + wip + " if you" +
           "<fs8>plan to submit a revised quote of this product!" +
           "<fs9><Bfs9>Are you sure you want to set the status to " + wip + "?";
  // An exact comparison: a name differing only in case counts as another user and adds the
  // override sentence.
  const bool own = author == userName;
  std::string text = head + "<fs8>Locked status prevents any changes to the product information." +
                     (own ? "<fs8>" : "<><fs8>") + "In order to modify this product, set the status to " + wip + ".";
  if (!own) text += "<fs8>This will override the Locked status set by " + author + ".";
  return text + "<fs9><Bfs9>Do you want to set the status to " + wip + "?";
}

}  // namespace rv
