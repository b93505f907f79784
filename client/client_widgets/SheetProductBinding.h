// The retailer tree's and the product tree's choices carried to the sheet
// on screen: the master sheet or the chosen retailer's sheet is shown (the
// retailer sheet is fetched and opened on the engine when another one is
// chosen), the chosen product is loaded into it after the edits of the one
// it leaves were posted without asking (a master product missing on an
// editable retailer sheet is created there), the status bar shows its
// quote status, and an edit of a product that another user deleted is
// reported.  The decisions are TSheetSelection's and TProductSheetWork's;
// this is the window's side of them.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/OptionFiles.h"
#include "client/ProductSheetWork.h"
#include "client/SheetSelection.h"

namespace rv {

class TClientMainWindow;
class TRVForm;
class TRVFormView;
class TRVQuoteInfo;
class TRVUserDef;
struct TRVProduct;

class TSheetProductBinding : public TSheetSelectionHost {
public:
  // master: the master sheet the window's session holds (nullptr before
  // one is loaded).  fillSheetList: reloads the retailer tree.
  TSheetProductBinding(TClientMainWindow& window, TRVUserDef& user, std::function<TRVForm*()> master,
                       std::function<void()> fillSheetList);
  ~TSheetProductBinding() override;

  // The sheet of the mode shown (the window's report menus follow it).
  std::function<void(TRVForm& sheet, bool master)> OnSheetShown;
  // Where the defaults of both sheets are kept.
  std::vector<TSheetDefaultsTarget> SheetDefaultsTargets() const;

  // The retailer tree's select event; debugMode reloads a loaded sheet.
  void SelectSheet(const TRVQuoteInfo& sheet, bool debugMode);
  // The product tree's select event.
  void SelectProduct(const std::shared_ptr<TRVProduct>& product, bool forceReload);
  // Posts the edits of the product on screen; newProduct marks one the
  // engine creates.
  void PostEdits(bool newProduct = false);
  // statusDate above 0 is shown in place of the sheet's last revision.
  void ShowFormStatus(TRVForm* sheet, double statusDate = 0);
  // The retailer tree's last quote: "Retail Quote Sheet" views it.
  void SetLastQuote(const TRVQuoteInfo* sheet);
  // Both sheets are forgotten (a database activation clears them).
  void ForgetRetailer();

  // The loaded product is reviewed through OnProductLoaded (with whether
  // the sheet kept the product it showed).
  std::function<void(const TRVProduct& product, bool sameProduct)> OnProductLoaded;
  // The sheet was emptied because no product is chosen.
  std::function<void()> OnNoProduct;

  bool MasterMode() const { return masterMode_; }
  TRVForm* ActiveSheet() const;
  TRVForm* RetailerSheet() const { return retailer_.get(); }
  TRVForm* MasterSheet() const { return master_(); }
  // Whether the user may edit the products of the sheet on screen.
  bool MayEditActive();
  TProductSheetWork& Work() { return work_; }
  // A retailer sheet was made, before it loads (the window binds its events).
  std::function<void(TRVForm&)> OnRetailerMade;

  // TSheetSelectionHost
  void LogProcess(const std::string& text) override;
  void BeginLoading(const std::string& text) override;
  void EndLoading() override;
  int ShowMessage(const TClientMessage& message) override;
  void CloseMain() override;
  void PostCurrentProduct() override { PostEdits(false); }
  void StoreSheetDefaults() override;
  void LoadSheetDefaults(bool master) override;
  bool UseCommonDefaults() override;
  bool IsRemote() const override;
  void RetrieveUserInfo() override;
  int SheetRights(const std::string& fileName) override;
  bool MayEditMaster() override;
  bool AllowMultiItemEdit() const override;
  void FillSheetList() override { fillSheetList_(); }
  void FetchAndLoadRetailerSheet(const std::string& fileName, std::string& caption, std::uint64_t& version) override;
  void DeleteSheetListCache() override;
  int OpenSheetOnEngine(const std::string& fileName, std::uint64_t version) override;
  void FetchProductLists(bool master) override;
  void SetRetailerSheetAccess(bool readOnly, bool picturesLocked) override;
  void ShowMode(bool master, const std::string& caption) override;
  void SetGroupEnabled(const std::string& group, bool on) override;
  void SetRatesCommandEnabled(bool on) override;
  void RefreshMissingData() override;

private:
  int ActiveRights();
  void ClearSheet(TRVForm& sheet);
  // The side bar's notes memo shows the product's notes and writes back
  // into the sheet on screen.
  void ShowNotes(TRVForm& sheet);
  void ShowModeExtras(TRVForm& sheet, bool master, const std::string& caption);
  void LoadChosen(TRVForm& sheet, const TRVProduct& product, bool forceReload);
  void CreateChosen(const TRVProduct& product);
  // A product is on screen: the active sheet's commands follow the rights.
  void EnableProductCommands();
  // The retailer sheet goes; a view still showing it is deleted later, so
  // the sheet lives until then.
  void RetireRetailer();

  TClientMainWindow& window_;
  TRVUserDef& user_;
  std::function<TRVForm*()> master_;
  std::function<void()> fillSheetList_;
  std::unique_ptr<TRVForm> retailer_;
  QPointer<TRVFormView> retailerView_;
  TProductSheetWork work_;
  TSheetSelection selection_;
  bool masterMode_ = true;
};

}  // namespace rv
