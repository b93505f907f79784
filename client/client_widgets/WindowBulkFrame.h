// The main window's side of the bulk command frame (TBulkFrameHost): the
// progress window while a command runs, the active sheet that each product
// is loaded into and read back from, the product tree's tables for the
// fetch and the save, and the errors dialog at the end.
#pragma once

#include "client/BulkProductFrame.h"
#include "core/widgets/ProgressState.h"

namespace rv {

class TClientMainWindow;
class TSheetProductBinding;
class TRVForm;
class TWindowProductSelection;

// The selection dialog for a bulk command: every listed product, Checked
// marking the chosen ones; false when nothing was offered or the user
// cancelled.
bool ChooseForBulk(TWindowProductSelection& selection, int purpose, std::vector<TRVProduct>& chosen);

class TWindowBulkFrame : public TBulkFrameHost {
public:
  TWindowBulkFrame(TClientMainWindow& window, TSheetProductBinding& products);

  // The errors dialog; the modal dialog when unset (tests answer it).
  std::function<void(const std::string& caption, const std::string& instructions,
                     const std::vector<std::string>& labels, const std::vector<std::string>& messages)>
      OnShowErrors;

  void LogEvent(const std::string& line) override;
  void SetBusyCursor(bool busy) override;
  void BeginProgress(const std::string& caption) override;
  void Progress(int position, int max, int state, const std::string& text) override;
  bool Aborted() override;
  void EndProgress() override;
  void PostCurrentProduct() override;
  void SetLinkNotify(bool on) override;
  int FetchProducts(TRVProductDataGrid& grid) override;
  void LoadProduct(TRVProductDataGrid& grid, int row) override;
  void StoreProduct(TRVProductDataGrid& output) override;
  void ClearModified() override;
  void SaveProducts(TRVProductDataGrid& output) override;
  void ReloadCurrentProduct() override;
  void ShowError(const std::string& caption, const std::string& text) override;
  void ShowErrors(const std::string& caption, const std::string& instructions, const std::vector<std::string>& labels,
                  const std::vector<std::string>& messages) override;

private:
  TRVForm& Sheet();
  bool TreeIsMaster() const;

  TClientMainWindow& window_;
  TSheetProductBinding& products_;
  TProgressProc restored_;
  bool busy_ = false;
};

}  // namespace rv
