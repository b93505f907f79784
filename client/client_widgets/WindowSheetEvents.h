// The main window's side of its sheets' events: TSheetEventHandlers with the
// window as their host.  The port, the hourglass, the event log and the
// message dialog are the window's; "Show Pictures" is its action; the
// missing-data list is the side bar's; the picture menu is the picture
// view's; the debugger is the one TDebugForm the window keeps; composite
// pictures are arranged in TfmCompositor.
#pragma once

#include <functional>
#include <memory>

#include "client/SheetEventHandlers.h"

namespace rv {

class TClientMainWindow;
class TDebugForm;
class TfmCompositor;
class TSheetProductBinding;

class TWindowSheetEvents : public TSheetEventHost {
public:
  // master: the master sheet (nullptr before one is loaded); products:
  // the binding that holds the retailer sheet and decides sheet rights.
  TWindowSheetEvents(TClientMainWindow& window, std::function<TRVForm*()> master, TSheetProductBinding& products);
  ~TWindowSheetEvents() override;

  // The handlers of the table assigned to a sheet that was just made
  // (before it loads: the composite rows reach its pictures as it prepares).
  void Bind(TRVForm& sheet, bool master);
  TSheetEventHandlers& Handlers() { return handlers_; }
  // The View Debugger command.
  void ShowDebugger();
  TDebugForm* Debugger() const { return debugger_.get(); }
  // Runs the compositor modally; exec unless set (tests drive the window).
  std::function<int(TfmCompositor& dialog)> ExecCompositor;

  // TSheetEventHost
  TRVClientPort& Port() override;
  void LogProcess(const std::string& text) override;
  int ShowMessage(const TClientMessage& message) override;
  void SetBusy(bool busy) override;
  bool PicturesShown() override;
  void ShowAllPictures() override;
  void OpenPictureMenu(TrvcPicture& picture) override;
  void ShowMissingData(const std::vector<std::string>& lines) override;
  bool MayEditSheet(TRVForm& sheet) override;
  void DebugBeforeExecute(TRVInternalCalculator& calculator, bool& handled) override;
  bool RunCompositor(const std::vector<TCompositeCandidate>& candidates, QImage& result) override;
  const TRVProductList& MasterProducts() override;

private:
  TClientMainWindow& window_;
  std::function<TRVForm*()> master_;
  TSheetProductBinding& products_;
  TSheetEventHandlers handlers_{*this};
  std::unique_ptr<TDebugForm> debugger_;
};

}  // namespace rv
