// Switching the main window between the master entry sheet and one
// retailer's quote sheet: the retailer sheet is fetched and opened on the
// engine only when another one is chosen (or in debug mode), the user's
// sheet rights decide whether it is read-only, obsolete or gone, a sheet
// renamed on the server sends the user back to a fresh sheet list, and the
// product lists are fetched for the tree.  What the window shows is done
// through TSheetSelectionHost.
#pragma once

#include <cstdint>
#include <string>

#include "client/SessionCommands.h"

namespace rv {

class TRVQuoteInfo;

class TSheetSelectionHost {
public:
  virtual ~TSheetSelectionHost() = default;
  virtual void LogProcess(const std::string& text) = 0;
  // The hourglass and the status-bar progress with its text; EndLoading
  // restores both.
  virtual void BeginLoading(const std::string& text) = 0;
  virtual void EndLoading() = 0;
  virtual int ShowMessage(const TClientMessage& message) = 0;
  virtual void CloseMain() = 0;
  virtual void PostCurrentProduct() = 0;
  virtual void StoreSheetDefaults() = 0;
  virtual void LoadSheetDefaults(bool master) = 0;
  // Whether the database's defaults are common to its users (1105).
  virtual bool UseCommonDefaults() { return false; }
  virtual bool IsRemote() const = 0;
  // 1010; raises on failure.
  virtual void RetrieveUserInfo() = 0;
  // The user's sheet-rights bits for the current database.
  virtual int SheetRights(const std::string& fileName) = 0;
  virtual bool MayEditMaster() = 0;
  virtual bool AllowMultiItemEdit() const = 0;
  virtual void FillSheetList() = 0;
  // Fetches the sheet file (1042) and loads it hidden into the retailer
  // sheet; answers the loaded sheet's caption and file version.
  virtual void FetchAndLoadRetailerSheet(const std::string& fileName, std::string& caption,
                                         std::uint64_t& version) = 0;
  virtual void DeleteSheetListCache() = 0;
  // 1013: the engine's answer.
  virtual int OpenSheetOnEngine(const std::string& fileName, std::uint64_t version) = 0;
  // The master list (1023 and 1014) or both lists (1075).
  virtual void FetchProductLists(bool master) = 0;
  virtual void SetRetailerSheetAccess(bool readOnly, bool picturesLocked) = 0;
  // The tree rebuilt, the groups "Master"/"Quote" switched and the sheet of
  // the mode shown; the product tree's selection loaded into it.
  virtual void ShowMode(bool master, const std::string& caption) = 0;
  virtual void SetGroupEnabled(const std::string& group, bool on) = 0;
  // "Update Loads and Rates", when shown: on only with rates on the sheet.
  virtual void SetRatesCommandEnabled(bool on) = 0;
  virtual void RefreshMissingData() = 0;
};

class TSheetSelection {
public:
  explicit TSheetSelection(TSheetSelectionHost& host) : host_(host) {}

  // The chosen sheet shown; raises ERVClientError 3017 (sub-code 5001) for
  // a sheet deleted on the server.  debugMode reloads a loaded sheet.
  void Select(const TRVQuoteInfo& sheet, bool isMaster, bool debugMode);

  const std::string& LoadedRetailer() const { return loaded_; }
  void Forget() { loaded_.clear(); }

private:
  // False when the sheet was renamed and nothing else may change.
  bool LoadRetailer(const TRVQuoteInfo& sheet);
  void ShowRetailer(const TRVQuoteInfo& sheet);
  void ShowMaster(const TRVQuoteInfo& sheet);

  TSheetSelectionHost& host_;
  std::string loaded_;  // file name of the retailer sheet loaded
};

// The texts of the messages of a sheet selection.
TClientMessage FormDeletedMessage(const std::string& caption);
TClientMessage FormRenamedMessage(const std::string& oldCaption, const std::string& newCaption);
TClientMessage ObsoleteFormMessage(const std::string& caption);
TClientMessage NewFormInstalledMessage(const std::string& caption);

}  // namespace rv
