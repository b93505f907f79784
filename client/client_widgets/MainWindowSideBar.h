// TMainWindowSideBarHost: what the side bar asks of the main window.  It
// installs itself on the window's side bar for its lifetime: a chosen
// product selects it in the product tree, a required-information entry
// focuses its control on its sheet page, the pointer's band and the focus to
// return come from the window, and the find tree's pop-up runs the batch
// commands.
#pragma once

#include <functional>

#include "client/client_widgets/FrmFindResults.h"

namespace rv {

class TClientMainWindow;

class TMainWindowSideBarHost : public TSideBarHost {
public:
  explicit TMainWindowSideBarHost(TClientMainWindow& window);
  ~TMainWindowSideBarHost() override;
  TMainWindowSideBarHost(const TMainWindowSideBarHost&) = delete;
  TMainWindowSideBarHost& operator=(const TMainWindowSideBarHost&) = delete;

  // "Create Batch from Find Results" runs this when set (the batch is made
  // of the find results), else the window's Create Batch command.
  std::function<void()> CreateBatchFromFindResults;

  void SelectProduct(const TRVProduct& product) override;
  void FocusSheetField(const std::string& pageCaption, const std::string& fieldCaption) override;
  bool PointerBand(int& toolbarBottom, int& statusButtonY) override;
  QWidget* SheetFocusControl() override;
  void RefreshProductLists() override;
  void CreateBatchFromFind() override;
  void AddFindToBatch() override;

private:
  TClientMainWindow& window_;
};

}  // namespace rv
