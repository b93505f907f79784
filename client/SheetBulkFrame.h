// The bulk frame's data side on the active sheet and the session's port:
// the chosen rows fetched from the sheet's main table (master or retailer
// tables), each loaded into the sheet, written back with all its fields
// and the chunk saved in one request.  Nothing is shown and nothing
// aborts; the main window adds its cursor, progress and dialogs on top.
#pragma once

#include <functional>

#include "client/BulkProductFrame.h"

namespace rv {

class TRVClientPort;
class TRVForm;

class TSheetBulkFrame : public TBulkFrameHost {
public:
  // sheet: the active sheet; master: whether it is the master sheet.
  TSheetBulkFrame(TRVClientPort& port, std::function<TRVForm*()> sheet, std::function<bool()> master);

  void SetLinkNotify(bool on) override;
  int FetchProducts(TRVProductDataGrid& grid) override;
  void LoadProduct(TRVProductDataGrid& grid, int row) override;
  void StoreProduct(TRVProductDataGrid& output) override;
  void ClearModified() override;
  void SaveProducts(TRVProductDataGrid& output) override;

  void LogEvent(const std::string&) override {}
  void SetBusyCursor(bool) override {}
  void BeginProgress(const std::string&) override {}
  void Progress(int, int, int, const std::string&) override {}
  bool Aborted() override { return false; }
  void EndProgress() override {}
  void PostCurrentProduct() override {}
  void ReloadCurrentProduct() override {}
  void ShowError(const std::string&, const std::string&) override {}
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>&,
                  const std::vector<std::string>&) override {}

private:
  TRVClientPort& port_;
  std::function<TRVForm*()> sheet_;
  std::function<bool()> master_;
};

}  // namespace rv
