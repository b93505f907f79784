/*
 * Compares a filled sheet with its master row and current rates, collects the findings as bits in
 * flags_ and lets the host tell or ask the user about them. ReviewCurrentProduct runs one TReview:
 * Run first settles whether the user hears anything, then the master, revision and rates checks
 * add their bits in turn. In silent mode each check returns after its bits are set and before any
 * dialog or change to the sheet. A warning the user puts off is kept in the sheet's two need
 * fields, which a later review reads back.
 */
#include "client/ProductReview.h"

#include <cassert>

#include "client/LogonMessages.h"
#include "client/QuoteStatusView.h"
#include "core/base/MessageMarkup.h"
#include "core/data/DataGrid.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"

namespace rv {

namespace {

constexpr const char* kNeedMaster = "stdNeedMasterReview";
constexpr const char* kNeedRates = "stdNeedRatesReview";

// Looks only at the field's first link; a sheet without the field, or with no link for it, counts
// as not set.
bool Flag(TRVForm& sheet, const char* field) {
  TRVControlLinkList& links = sheet.GetLinks();
  const int list = links.IndexOf(field, 0);
  return list >= 0 && links.GetLinkList(list)->Count() > 0 && links.GetLinkList(list)->GetLink(0)->GetDataAsBoolean();
}

// Does nothing on a sheet that lacks the field, so a put-off warning is remembered only where
// there is a field to hold it.
void SetFlag(TRVForm& sheet, const char* field, bool on) {
  if (sheet.GetLinks().IndexOf(field, 0) >= 0) sheet.GetLinks().SetData(on ? "T" : "F", field, 0);
}

// A null grid knows no names, so without rates every link takes part in the master comparison.
bool IsRateName(TRVRateDataGrid* rates, const std::string& name) {
  if (!rates) return false;
  for (int r = 0; r < rates->RowCount(); ++r)
    if (rates->GetRateName(r) == name) return true;
  return false;
}

// The revision date of row 0 as a number. A missing grid, row or column, or a text that is no
// number, gives 0, which is not later than any sheet date of 0 or more, so no revision is seen.
double MasterRevised(TRVDataGrid* master) {
  if (!master || master->RowCount() == 0) return 0;
  const int col = master->IndexOfColumn("Master_General", "stdLastRevised");
  return col < 0 ? 0 : StrToFloatDef(master->GetCell(col, 0), 0);
}

// The issues the side bar lists for a Locked or Quoted product: the product cannot be reviewed until it is Work In
// Progress again.
TClientMessage ProtectedProductMessage(std::uint8_t flags, std::uint8_t status) {
  std::string text = "<fs9>The following issues have been detected:<>";
  if (flags & rfMissingInfo) text += "<Bfs10>Missing required information";
  if (flags & rfMasterRevised) text += "<Bfs10>Master information has been updated";
  if (flags & rfRatesChanged) text += "<Bfs10>Rates have been updated";
  if (flags & rfNotInMaster) text += "<Bfs10>Has been deleted from the Master";
  const std::string name = status == kStatusLocked ? "Locked" : "Quoted";
  text += "<><fs9>This product has been set to " + name + " status. In order to review" +
          "<fs9>information the status must be changed to Work In Progress.";
  if (status == kStatusQuoted)
    text +=
        "<><fs8>Because this product serves as a record of the information already<fs8>submitted to the retailer, you "
        "should only change the status to Work In Progress<fs8>if you will be sending a new or revised quote to the "
        "retailer!";
  return {logon::mkWarning, name + " Product Review", text, {"OK"}};
}

class TReview {
public:
  TReview(TReviewHost& host, const TReviewRequest& request)
      : host_(host), r_(request), sheet_(request.Sheet), silent_(request.Silent) {}

  std::uint8_t Run() {
    const std::uint8_t status = sheet_.GetStatus();
    const bool protectedProduct = status == kStatusLocked || status == kStatusQuoted;
    // Must come before silent_ is set below. It lists ReviewState, the flags already stored in the
    // product, since this run's checks have not started yet.
    if (!silent_ && protectedProduct && host_.ReviewListShows(r_.Product))
      host_.ShowMessage(ProtectedProductMessage(r_.Product.ReviewState, status));
    // From here a protected product is still checked for its flags, but no further dialog opens
    // and its sheet is left unchanged.
    if (protectedProduct) silent_ = true;
    CheckMaster();
    CheckRevision();
    CheckRates();
    return flags_;
  }

private:
  void CheckMaster() {
    if (!r_.Product.InMaster) {
      flags_ |= rfNotInMaster;
      if (silent_) return;
      // The product text is data, so it is escaped; otherwise markup characters in it would be
      // read as formatting.
      host_.ShowMessage({logon::mkWarning, "Obsolete Product",
                         "<Bfs9>" + EscapeMessageMarkup(r_.ProductText) +
                             "<fs8><fs10>no longer exists in the master database<fs8><>Since this product was deleted "
                             "from the master database, it is<>considered out of date and should not be quoted to "
                             "retailers",
                         {"OK"}});
      host_.SetGroupEnabled("MasterUpdate", false);
    } else if (!silent_ && !host_.MasterUpdateEnabled()) {
      // An earlier product that was gone from the master may have left the group disabled; one
      // that is in the master gets it back if the sheet may be edited.
      host_.SetGroupEnabled("MasterUpdate", r_.MayEditSheet);
    }
  }

  void CheckRevision() {
    // A put-off warning returns only when another product has come up; the same product would
    // otherwise be asked about again at each review. Without it only a later master date counts:
    // 45000.5 against a sheet's 45000.25 is revised, equal dates are not.
    const bool need = !r_.SameProduct && Flag(sheet_, kNeedMaster);
    const double shown = sheet_.GetProductInfo().LastRevised;
    const bool revised = need || MasterRevised(r_.MasterGrid) > shown;
    TRVControlLinkList& links = sheet_.GetLinks();
    for (int i = 0; i < links.Count(); ++i) {
      TRVLinkList* list = links.GetLinkList(i);
      for (int k = 0; k < list->Count(); ++k) {
        const TRVLink* link = list->GetLink(k);
        const std::uint8_t state = link->CompareState();
        if (state == rcsRequiredMissing) flags_ |= rfMissingInfo;
        // Differences from the master count only after a revision, and rate fields are left out
        // because CheckRates reports those.
        if (revised && (state == rcsDefaultDiffers || state == rcsDiffersFromMaster) &&
            !IsRateName(r_.Rates, link->DataName()))
          flags_ |= rfMasterRevised;
      }
    }
    if (silent_) return;
    if (flags_ & rfMissingInfo) {
      // The same product without a revision gets no repeated dialog, though rfMissingInfo is still
      // returned.
      if (revised || !r_.SameProduct) host_.ShowMessage(MissingInformationMessage(r_.MasterMode));
      if (revised) sheet_.SetModified(true);
    }
    if (flags_ & rfMasterRevised) {
      // Button 0 clears the need field; any other answer sets it, so the warning returns when the
      // product is next opened.
      SetFlag(sheet_, kNeedMaster, host_.ShowMessage(MasterRevisedMessage()) != 0);
      sheet_.SetModified(true);
    }
  }

  void CheckRates() {
    TRVRateDataGrid* rates = r_.Rates;
    if (!rates || rates->RowCount() == 0) return;
    const bool need = !r_.SameProduct && Flag(sheet_, kNeedRates);
    // Only the date of row 0 is compared, so it stands for the whole grid. Older or equally old
    // rates end the check before any value is read.
    if (!need && !(rates->GetRateDate(0) > sheet_.GetProductInfo().LastRevised)) return;
    TRVControlLinkList& links = sheet_.GetLinks();
    for (int r = 0; r < rates->RowCount(); ++r) {
      const int list = links.IndexOf(rates->GetRateName(r), 0);
      const double own = list < 0 || links.GetLinkList(list)->Count() == 0
                             ? -1
                             : links.GetLinkList(list)->GetLink(0)->GetDataAsFloat();
      const double rate = rates->GetRateValue(r);
      // A -1 on either side counts as changed, even when both are -1. A sheet value of 0.25
      // against a rate of 0.25 does not, against 0.3 it does.
      if (own != rate || own == -1 || rate == -1) flags_ |= rfRatesChanged;
    }
    if (silent_ || !(flags_ & rfRatesChanged)) return;
    TRatesDialogData data;
    data.Mode = rmConfirmRates;
    data.RetailerCaption = sheet_.QuoteInfo().GetCaption();
    data.ProductCaption = r_.ProductText;
    data.IsMaster = r_.MasterMode;
    data.Rows = RateRowsOf(sheet_, *rates, true);
    const TRatesAnswer answer = host_.ConfirmRates(data);
    if (answer == TRatesAnswer::Update) {
      for (int r = 0; r < rates->RowCount(); ++r) {
        const std::string value = FloatToStr(rates->GetRateValue(r));
        links.SetData(value, rates->GetRateName(r), 0);
        links.SetMasterData(value, rates->GetRateName(r), 0);
      }
      // Runs once, after the loop, so that the calculation works from the full set of new rates.
      sheet_.RunCalcBlock("", false);
    }
    // Update and Keep settle the question; any other answer has the rates compared again for the
    // next product change, whatever their date.
    SetFlag(sheet_, kNeedRates, answer != TRatesAnswer::Update && answer != TRatesAnswer::Keep);
    sheet_.SetModified(true);
  }

  TReviewHost& host_;
  // Held by reference: the request must outlive the review, which it does because TReview exists
  // only within ReviewCurrentProduct.
  const TReviewRequest& r_;
  TRVForm& sheet_;
  bool silent_;
  std::uint8_t flags_ = 0;
};

}  // namespace

TClientMessage MissingInformationMessage(bool masterMode) {
  const std::string second = masterMode ? "should be filled before<Bfs8>this product is used as the basis for retailer "
                                          "quotes."
                                        : "must be filled before<Bfs8>you can submit a quote for this product.";
  return {logon::mkWarning, "Missing Required Information",
          "<Bfs9>This product is missing required information<><Bfs8>Any fields highlighted in red " + second +
              "<><fs8>Please note that required fields can include checkboxes,<fs8>or be on additional pages of a "
              "multi-page form.",
          {"OK"}};
}

// CheckRevision tests the answer for index 0, so the order of the two buttons must stay.
TClientMessage MasterRevisedMessage() {
  return {logon::mkWarning, "Master Revised",
          "<fs9>The information on the master sheet for this product<fs9>has been revised!<Bfs8><>To insure that "
          "product information for this retailer is correct,<>any colored fields need to be reviewed.",
          {"I will review colored fields now", "Warn me again later"}};
}

std::uint8_t ReviewCurrentProduct(TReviewHost& host, const TReviewRequest& request) {
  return TReview(host, request).Run();
}

}  // namespace rv
