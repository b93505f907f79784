// The main window's side of the briefcase: the exit options' dialogs (the
// select-connection dialog in its exit wording, the check-list in its
// briefcase mode, the errors dialog, the progress window) and the
// comparison's (the progress window's database list, the sync dialog and
// the version view).  The logic is client_core's; these only show it.
#pragma once

#include <functional>
#include <memory>

#include "client/BriefcaseCompare.h"
#include "client/ExitOptions.h"

namespace rv {

class TClientMainWindow;
class TDlgCompareProducts;
class TDlgSyncProducts;
class TRVUserDef;

class TWindowExitHost : public TExitOptionsHost {
public:
  // backup: the window's backup of the current database (not quiet).
  TWindowExitHost(TClientMainWindow& window, std::function<void()> backup)
      : window_(window), backup_(std::move(backup)) {}
  int ShowMessage(const TClientMessage& message) override;
  void LogProcess(const std::string& text) override;
  bool SelectConnection(bool& briefcase) override;
  bool ChooseDatabases(const TRVDatabaseSizeList& sizes, std::vector<bool>& checked, bool& withPictures) override;
  void ShowErrors(const std::string& caption, const std::string& instruction, const std::vector<std::string>& names,
                  const std::vector<std::string>& messages) override;
  void BeginProgress(const std::string& caption) override;
  void Progress(const std::string& text, int position, int count) override;
  bool ContinueFlag() override;
  void EndProgress() override;
  void BackupCurrentDatabase() override;

private:
  TClientMainWindow& window_;
  std::function<void()> backup_;
};

class TWindowCompareHost : public TCompareHost {
public:
  explicit TWindowCompareHost(TClientMainWindow& window);
  ~TWindowCompareHost() override;
  int ShowMessage(const TClientMessage& message) override;
  void BeginProgress(const std::vector<TBriefcaseLine>& lines) override;
  void Progress(const std::string& text, int position, int count, bool abortable) override;
  void ShowLines(const std::vector<TBriefcaseLine>& lines) override;
  bool ContinueFlag() override;
  void EndProgress() override;
  void ClearViewLists() override;
  TRVClientPort::TSyncLists ViewLists() override;
  bool ResolveConflicts(const std::string& database, const std::string& token, const TRVProductList& conflicts,
                        TRVProductList& kept) override;

private:
  TClientMainWindow& window_;
  std::unique_ptr<TDlgCompareProducts> view_;
  std::unique_ptr<TDlgSyncProducts> sync_;
};

// The close's exit options; false keeps the window open.
bool OfferExitOptions(TClientMainWindow& window, TRVUserDef& user, std::function<void()> backup);
// The comparison on return; false when it ended incomplete.
bool CompareBriefcases(TClientMainWindow& window);

}  // namespace rv
