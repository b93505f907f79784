// The review of the product a sheet has just been filled with: required
// fields left empty, master data revised since the product was last saved,
// and rates that differ from the sheet's current rates.  Unless silent the
// user is told and asked (the rates in the rate dialog's confirm mode); the
// answers are kept in the product's review fields ("T" or "F").  The result
// is the product's review flags, which the multiple-product review stores.
#pragma once

#include <cstdint>
#include <string>

#include "client/RateEntry.h"
#include "client/SessionCommands.h"

namespace rv {

class TRVForm;
class TRVDataGrid;
class TRVRateDataGrid;
struct TRVProduct;

enum TReviewFlag : std::uint8_t {
  rfMissingInfo = 1,
  rfMasterRevised = 2,
  rfRatesChanged = 4,
  rfNotInMaster = 8,
};

class TReviewHost {
public:
  virtual ~TReviewHost() = default;
  // The index of the button pressed.
  virtual int ShowMessage(const TClientMessage& message) = 0;
  virtual TRatesAnswer ConfirmRates(TRatesDialogData& data) = 0;
  // The side bar's review page shows the product in its list.
  virtual bool ReviewListShows(const TRVProduct& product) = 0;
  virtual void SetGroupEnabled(const std::string& group, bool on) = 0;
  // Whether "Update from Master" for the product on screen is enabled.
  virtual bool MasterUpdateEnabled() = 0;
};

struct TReviewRequest {
  TRVProduct& Product;
  TRVForm& Sheet;
  TRVDataGrid* MasterGrid = nullptr;  // the product's master row; none on the master sheet
  TRVRateDataGrid* Rates = nullptr;   // the sheet's current rates; none for no rates
  bool Silent = false;
  bool SameProduct = false;
  bool MasterMode = false;
  bool MayEditSheet = false;   // the sheet's rights carry edit and not obsolete
  std::string ProductText;     // the product tree's text for it
};

std::uint8_t ReviewCurrentProduct(TReviewHost& host, const TReviewRequest& request);

// The warning shown for missing required fields.
TClientMessage MissingInformationMessage(bool masterMode);
// The question asked when the master data changed; button 0 "I will review
// colored fields now", button 1 "Warn me again later".
TClientMessage MasterRevisedMessage();

}  // namespace rv
