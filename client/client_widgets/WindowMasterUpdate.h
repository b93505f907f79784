// The main window's Update from Master commands: "Update from Master" and
// "Current Product" for the product on screen, "Selected Products" through
// the product selection and the bulk frame.  The decisions are
// client/MasterUpdate's; this is the window's side of them.
#pragma once

#include "client/MasterUpdate.h"

namespace rv {

class TClientMainWindow;
class TSheetProductBinding;
class TWindowBulkFrame;
class TWindowProductSelection;

class TWindowMasterUpdate : public TMasterUpdateHost {
public:
  // Binds the three actions.
  TWindowMasterUpdate(TClientMainWindow& window, TSheetProductBinding& products, TWindowProductSelection& selection,
                      TWindowBulkFrame& frame);

  void UpdateCurrent();
  void UpdateChosen();

  // TMasterUpdateHost
  void LogEvent(const std::string& line) override;
  TRVForm* RetailerSheet() override;
  std::string NodeText() override;
  int ShowMessage(const TClientMessage& message) override;
  void PostCurrentProduct() override;
  void SetBusy(bool busy) override;
  TRVProductDataGrid& MasterRow(const std::string& modelNumber, const std::string& dashCode,
                                bool potentialAssortments) override;
  void ReloadCurrentProduct() override;

private:
  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  TWindowProductSelection& selection_;
  TWindowBulkFrame& frame_;
};

}  // namespace rv
