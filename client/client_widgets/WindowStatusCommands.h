// The main window's quote status commands: "Current Product" (and the two
// status buttons) with the set-status dialog, the status button's pop-up,
// the sheets' locked-edit event, and "Selected Products" through the
// product selection and the bulk frame.  The decisions are
// client/ProductStatusCommands'; this is the window's side of them.
#pragma once

#include <functional>

#include "client/ProductStatusCommands.h"

namespace rv {

class TClientActionMap;
class TClientMainWindow;
class TSheetProductBinding;
class TWindowBulkFrame;
class TWindowProductSelection;
class TRVRateDataGrid;

class TWindowStatusCommands : public TProductStatusHost {
public:
  // Binds the status actions and the pop-up's items.
  TWindowStatusCommands(TClientMainWindow& window, TSheetProductBinding& products, TWindowProductSelection& selection,
                        TWindowBulkFrame& frame);

  // The sheet's locked-edit event goes to the unlock question (each sheet
  // once it is loaded).
  void Attach(TRVForm& sheet);
  // "Selected Products".
  void SetStatusOfChosen();
  // The pop-up's states for the sheet on screen (before it shows).
  void PreparePopup();

  // The review of the product on screen with the current rates (the
  // product selection's review; nothing when unset).
  std::function<void(TRVForm& sheet, TRVRateDataGrid& rates)> ReviewCurrentProduct;
  // The set-status dialog; the modal dialog when unset (tests answer it).
  std::function<std::uint8_t(bool master, std::uint8_t current)> OnAskStatus;

  // TProductStatusHost
  void LogEvent(const std::string& line) override;
  TRVForm* ActiveSheet() override;
  bool MasterSheet() override;
  bool MayChangeStatus() override;
  std::string NodeText() override;
  std::string UserName() override;
  int ShowMessage(const TClientMessage& message) override;
  std::uint8_t AskStatus(bool master, std::uint8_t current) override;
  double ServerTime() override;
  void ShowFormStatus(TRVForm& sheet, double statusDate) override;
  void ReviewProduct(TRVForm& sheet) override;

private:
  void Bind(TClientActionMap& map);
  void ReleaseStatusButtons();

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  TWindowProductSelection& selection_;
  TWindowBulkFrame& frame_;
};

}  // namespace rv
