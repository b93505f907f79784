// The window's side of the batch commands (client/BatchCommands): the
// batch file dialogs (filter "XML files (*.xml)", matched ignoring case),
// the create-batch dialog, the product selection, the side bar's find
// results, and the active-batch switch: the grouping, the "BatchActive"
// commands and the side bar's add-to-batch entry.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/BatchCommands.h"

namespace rv {

class TClientMainWindow;
class TProductListCommands;
class TWindowProductSelection;

class TBatchCommandWindows : public TBatchCommandsHost {
public:
  TBatchCommandWindows(TClientMainWindow& window, TProductListCommands& list, TWindowProductSelection& selection);
  ~TBatchCommandWindows() override;

  void Bind();
  TBatchCommands& Commands() { return *commands_; }

  // Test hooks; the real dialogs when unset.
  std::function<std::string(bool save, const std::string& folder, const std::string& name)> AskFile;
  std::function<bool(std::string& name)> AskName;

  // TBatchCommandsHost
  void LogEvent(const std::string& text) override;
  int ShowMessage(const TClientMessage& message) override;
  std::string AskBatchFile(bool save, const std::string& folder, const std::string& name) override;
  bool AskBatchName(std::string& name) override;
  bool SelectProducts(int purpose, std::vector<TRVModelDash>& checked) override;
  std::vector<TRVModelDash> FoundProducts() override;
  std::string DesktopFolder() override;
  void BatchSwitched(bool active) override;

private:
  TClientMainWindow& window_;
  TProductListCommands& list_;
  TWindowProductSelection& selection_;
  std::unique_ptr<TBatchCommands> commands_;
};

}  // namespace rv
