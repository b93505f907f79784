/*
 * Carries out a change of sheet, with every effect on the window going through the host. Select
 * takes either the master path or the retailer path, and refreshes the missing data once the new
 * sheet is shown. A retailer sheet passes through LoadRetailer when it is not the one in loaded_,
 * or in debug mode, and then through ShowRetailer, which switches the commands by the user's
 * rights. The only state kept between calls is loaded_, set once a fetch succeeds and emptied when
 * the engine cannot find the file.
 */
#include "client/SheetSelection.h"

#include <cassert>

#include "client/ClientError.h"
#include "client/ProductSheetWork.h"
#include "core/base/MessageMarkup.h"
#include "core/codes/RequestCodes.h"
#include "core/data/QuoteInfo.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

// Captions and error texts are put between layout tags such as <fs8>, so they are escaped to keep
// their own characters from being read as tags.
std::string Esc(const std::string& text) { return EscapeMessageMarkup(text); }

// Raised when the rights mark the sheet deleted; a file the engine cannot find is reported with
// the server's own code instead.
constexpr std::uint16_t kFormDeletedCode = 3017;

}  // namespace

TClientMessage FormDeletedMessage(const std::string& caption) {
  return {0, "Form Deleted",
          "<Bfs9>Cannot find retailer form<Bfs9>" + Esc(caption) +
              "<><fs8>The requested form file has been deleted from the server"
              "<fs8>by another user on your network and is no longer available.",
          {"OK"}};
}

TClientMessage FormRenamedMessage(const std::string& oldCaption, const std::string& newCaption) {
  return {3, "Form Renamed",
          "<Bfs9>" + Esc(oldCaption) + "<Bfs9>renamed to<Bfs9>" + Esc(newCaption) +
              "<><fs8>The requested form has been renamed by another user on"
              "<fs8>your network. The retailer list will now be updated.",
          {"OK"}};
}

TClientMessage ObsoleteFormMessage(const std::string& caption) {
  return {1, "Obsolete Retail Form",
          "<Bfs9>Retailer form \"" + Esc(caption) +
              "\" is obsolete!<><fs9>The current form is no longer accepted by the retailer, and"
              "<fs9>should not be used for submitting any quotations.<><fs8>This form is made available in "
              "read-only format, and you cannot change product information.<fs8>It is provided for historical "
              "purposes only, so you may check past quotes submitted.",
          {"OK"}};
}

TClientMessage NewFormInstalledMessage(const std::string& caption) {
  return {1, "New Form Installed",
          "<fs9>A new version of the " + Esc(caption) +
              " form<fs9>has been installed, and your data reformatted for the new layout<><Bfs8>Be sure to check "
              "your products carefully, as the changes to the form<Bfs8>may affect any field or calculation "
              "(including costs and rates)",
          {"OK"}};
}

void TSheetSelection::Select(const TRVQuoteInfo& sheet, bool isMaster, bool debugMode) {
  host_.LogProcess("Client Select Retailer");
  host_.BeginLoading("Loading " + sheet.GetCaption());
  try {
    // Comes before either path, while the previous sheet is still the current one.
    host_.PostCurrentProduct();
    if (isMaster) {
      ShowMaster(sheet);
    } else {
      // The comparison ignores case, so picking the loaded sheet again goes straight to
      // ShowRetailer. When LoadRetailer answers false, the showing and the refresh are both
      // skipped, but the loading display must still be ended.
      if ((!SameText(sheet.FileName, loaded_) || debugMode) && !LoadRetailer(sheet)) return host_.EndLoading();
      ShowRetailer(sheet);
    }
    host_.RefreshMissingData();
  } catch (...) {
    // Restores the display for any exception, then lets the caller see the same one.
    host_.EndLoading();
    throw;
  }
  host_.EndLoading();
}

void TSheetSelection::ShowMaster(const TRVQuoteInfo& sheet) {
  // Stored before anything is loaded, so the reload below cannot overwrite defaults not yet saved.
  host_.StoreSheetDefaults();
  // Another user may have changed the common defaults meanwhile.
  if (host_.UseCommonDefaults()) host_.LoadSheetDefaults(true);
  host_.FetchProductLists(true);
  host_.ShowMode(true, sheet.GetCaption());
  if (host_.MayEditMaster()) {
    host_.SetGroupEnabled("MultiItemFunctions", host_.AllowMultiItemEdit());
    host_.SetRatesCommandEnabled(true);
  } else {
    host_.SetGroupEnabled("FormEditable", false);
    if (host_.AllowMultiItemEdit()) host_.SetGroupEnabled("MultiItemFunctions", false);
    host_.SetRatesCommandEnabled(false);
  }
}

bool TSheetSelection::LoadRetailer(const TRVQuoteInfo& sheet) {
  host_.StoreSheetDefaults();
  if (host_.IsRemote()) {
    try {
      // Done before SheetRights is asked, so a remote client decides on the rights just retrieved.
      // Without them the main window is closed.
      host_.RetrieveUserInfo();
    } catch (const std::exception& e) {
      host_.ShowMessage({0, "No User Information",
                         "<fs9>Unable to retrieve user information<Bfs9>" + Esc(e.what()) +
                             "<><fs8>Please contact Norvane Software for assistance",
                         {"Abort"}});
      host_.CloseMain();
      return false;
    }
  }
  const int rights = host_.SheetRights(sheet.FileName);
  // Tested before the fetch: loaded_ keeps its old value, and the list is refilled before the
  // exception leaves.
  if (rights & srDeleted) {
    host_.ShowMessage(FormDeletedMessage(sheet.GetCaption()));
    host_.FillSheetList();
    throw ERVClientError(kFormDeletedCode, "Error loading form - form deleted on server", kSubCodeSheetDeleted);
  }
  std::string caption;
  try {
    std::uint64_t version = 0;
    host_.FetchAndLoadRetailerSheet(sheet.FileName, caption, version);
    loaded_ = sheet.FileName;
    // The caption in the chosen entry can be older than the one in the fetched file. On a
    // difference the cache goes first, so the refill cannot bring the old caption back.
    if (!SameText(caption, sheet.GetCaption())) {
      host_.ShowMessage(FormRenamedMessage(sheet.GetCaption(), caption));
      host_.DeleteSheetListCache();
      host_.FillSheetList();
      return false;
    }
    // Reached only with a matching caption; the version passed on is the one the fetch answered.
    if (host_.OpenSheetOnEngine(sheet.FileName, version) == RESULT_TABLE_RESTRUCTURED)
      host_.ShowMessage(NewFormInstalledMessage(caption));
  } catch (const ERVServerError& e) {
    // Other server errors pass through unchanged and leave loaded_ as it is.
    if (e.ResultCode != ERROR_INVALIDFILENAME) throw;
    // With no name kept, the next choice of a retailer sheet has to load it again.
    loaded_.clear();
    host_.ShowMessage({0, "Error Loading Retail Form",
                       "<Bfs9>Cannot find retailer form<Bfs9>" + Esc(sheet.GetCaption()) +
                           "<><fs8>The requested retailer form file cannot be found.",
                       {"OK"}});
    throw ERVClientError(e.ResultCode, e.what(), kSubCodeSheetDeleted);
  }
  host_.LoadSheetDefaults(false);
  const bool obsolete = (rights & srObsolete) != 0;
  // Obsolete overrides the granting bits: with srEdit, srPictures and srObsolete set, both
  // arguments are true and the sheet is locked. With srEdit alone, they are false and true.
  host_.SetRetailerSheetAccess(!(rights & srEdit) || obsolete, !(rights & srPictures) || obsolete);
  return true;
}

void TSheetSelection::ShowRetailer(const TRVQuoteInfo& sheet) {
  host_.FetchProductLists(false);
  host_.ShowMode(false, sheet.GetCaption());
  // Read again because LoadRetailer does not run for a sheet that is already loaded.
  const int rights = host_.SheetRights(sheet.FileName);
  const bool multi = host_.AllowMultiItemEdit();
  // Comes before the srEdit test, so an obsolete sheet stays closed to changes even for a user who
  // may edit.
  if (rights & srObsolete) {
    for (const char* group : {"ActiveForm", "ObsoleteForm", "FormEditable"}) host_.SetGroupEnabled(group, false);
    if (multi) host_.SetGroupEnabled("MultiItemFunctions", false);
    host_.SetRatesCommandEnabled(false);
    host_.ShowMessage(ObsoleteFormMessage(sheet.GetCaption()));
    return;
  }
  host_.SetGroupEnabled("ObsoleteForm", true);
  if (rights & srEdit) {
    host_.SetGroupEnabled("MultiItemFunctions", multi);
    host_.SetRatesCommandEnabled(true);
  } else {
    host_.SetGroupEnabled("FormEditable", false);
    if (multi) host_.SetGroupEnabled("MultiItemFunctions", false);
    host_.SetRatesCommandEnabled(false);
  }
}

}  // namespace rv
