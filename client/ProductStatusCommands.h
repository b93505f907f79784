// The quote status commands of the product on screen and of chosen
// products: the status pop-up's items, the set-status dialog's choice,
// the questions before Locked, Quoted and back to Work In Progress (also
// asked when the user starts typing into a locked sheet), and the bulk
// command that sets one status on many products.  A change of the product
// on screen is only marked on the sheet; it reaches the engine with the
// product's next save.  The window answers through TProductStatusHost.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/BulkProductFrame.h"
#include "client/SessionCommands.h"
#include "client/StatusChange.h"

namespace rv {

class TRVForm;

class TProductStatusHost {
public:
  virtual ~TProductStatusHost() = default;
  virtual void LogEvent(const std::string& line) = 0;
  // The sheet on screen, nullptr without one.
  virtual TRVForm* ActiveSheet() = 0;
  virtual bool MasterSheet() = 0;
  // Whether the user may change the status of the product on screen (a
  // product is shown on a sheet the user may edit).
  virtual bool MayChangeStatus() = 0;
  // The product tree's selected node text, escaped for the mark-up.
  virtual std::string NodeText() = 0;
  virtual std::string UserName() = 0;
  // The index of the button pressed, -1 when closed.
  virtual int ShowMessage(const TClientMessage& message) = 0;
  // The set-status dialog: the chosen status (1-3), 0 when cancelled.
  virtual std::uint8_t AskStatus(bool master, std::uint8_t current) = 0;
  // Request 1015.
  virtual double ServerTime() = 0;
  virtual void ShowFormStatus(TRVForm& sheet, double statusDate) = 0;
  // A product back at Work In Progress: its rates fetched again and the
  // product reviewed.
  virtual void ReviewProduct(TRVForm& sheet) = 0;
};

// The status pop-up for a sheet: "Quoted" is offered on retailer sheets
// only; the checked item is the status shown (1 Locked, 2 Quoted, any
// other Work In Progress).
struct TStatusMenuState {
  bool QuotedVisible = true;
  std::uint8_t Checked = 3;
};
TStatusMenuState StatusMenuState(bool masterSheet, std::uint8_t status);

// The pop-up's items and the dialog's choice.  Each does nothing when the
// product already has the status or the user may not change it; true when
// the status changed.
bool SetStatusLocked(TProductStatusHost& host);
bool SetStatusQuoted(TProductStatusHost& host);
bool SetStatusWorkInProgress(TProductStatusHost& host);
// "Set Product Status": the dialog, then the item of the status chosen.
bool SetProductStatus(TProductStatusHost& host);
// The sheet's locked-edit event: the user started typing into a Locked or
// Quoted product.
void RequestUnlock(TProductStatusHost& host);

// The bulk command that gives chosen products one status.  Only the
// status columns are saved (TStatusChange); products that another user
// locked are changed only when overrideLocks agrees (given their labels).
// fetch: the chunk's rows from the tree's tables.
struct TStatusBulkSetup {
  TStatusChange Change;
  std::function<void(TRVProductDataGrid& keys)> Fetch;
  std::function<bool(const std::vector<std::string>& lockedByOthers)> OverrideLocks;
};
TBulkCommand StatusBulkCommand(const TStatusBulkSetup& setup);

// The question before another user's Locked status is overridden on chosen
// products.
TClientMessage OverrideLocksQuestion(const std::vector<std::string>& labels);

}  // namespace rv
