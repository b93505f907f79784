/*
 * Joins the sheets' events to the main window. Bind attaches handlers_ to a sheet; when an event
 * needs the window, the handlers call back into this object as their host. The overrides then pass
 * the question to the session, the side bar, the product binding or the view. The master sheet is
 * looked up at each use, so it may be loaded or replaced after construction.
 */
#include "client/client_widgets/WindowSheetEvents.h"

#include <QAction>

#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/ProductSheetWork.h"
#include "client/SessionCommands.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/FmCompositor.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/SheetProductBinding.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/ScriptDebugger.h"

namespace rv {

TWindowSheetEvents::TWindowSheetEvents(TClientMainWindow& window, std::function<TRVForm*()> master,
                                       TSheetProductBinding& products)
    : window_(window), master_(std::move(master)), products_(products) {}

// Defined here because the header only declares TDebugForm, and the unique_ptr needs the full type
// to delete it.
TWindowSheetEvents::~TWindowSheetEvents() = default;

// The handlers are also told whether the program is the full version.
void TWindowSheetEvents::Bind(TRVForm& sheet, bool master) {
  handlers_.Bind(sheet, master, RVVersionInfo().VersionType == vtFull);
}

// The debugger is made on first use and then kept. Raising it brings a window that is already open
// to the front.
void TWindowSheetEvents::ShowDebugger() {
  if (!debugger_) debugger_ = std::make_unique<TDebugForm>();
  debugger_->show();
  debugger_->raise();
}

TRVClientPort& TWindowSheetEvents::Port() { return window_.Session().Port; }
void TWindowSheetEvents::LogProcess(const std::string& text) { window_.Session().EventLog.Add(text, lkProcess); }
int TWindowSheetEvents::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}
void TWindowSheetEvents::SetBusy(bool busy) { window_.SetBusy(busy); }

bool TWindowSheetEvents::PicturesShown() { return window_.Actions().Action(TClientAction::ShowPictures)->isChecked(); }

// The action is checked first, so PicturesShown agrees with the sheets. Either sheet may be
// missing and is then skipped. The view is refreshed last, once the sheets have their new setting.
void TWindowSheetEvents::ShowAllPictures() {
  window_.Actions().Action(TClientAction::ShowPictures)->setChecked(true);
  for (TRVForm* sheet : {master_(), products_.RetailerSheet()})
    if (sheet) sheet->SetShowPictures(true);
  if (TRVFormView* view = window_.SheetView()) view->RefreshControls();
}

// The picture's view opens the menu itself once the click's handlers have
// returned, with the pictures shown by then.
void TWindowSheetEvents::OpenPictureMenu(TrvcPicture&) {}

void TWindowSheetEvents::ShowMissingData(const std::vector<std::string>& lines) {
  window_.SideBar().SetMissingInfo(lines);
}

// The master sheet is recognised by its address and has its own rule; any other sheet goes by the
// rights for its file name.
bool TWindowSheetEvents::MayEditSheet(TRVForm& sheet) {
  if (&sheet == master_()) return products_.MayEditMaster();
  return SheetEditable(products_.SheetRights(sheet.QuoteInfo().FileName));
}

// Until ShowDebugger has run once, handled is left as it came. After that the debugger is asked on
// each call, even if its window has been closed.
void TWindowSheetEvents::DebugBeforeExecute(TRVInternalCalculator& calculator, bool& handled) {
  if (debugger_) debugger_->BeforeExecute(calculator, handled);
}

// Returns true only when the dialog was accepted and the picture could be rendered. After a cancel
// RenderTo is not reached, so result is unchanged.
bool TWindowSheetEvents::RunCompositor(const std::vector<TCompositeCandidate>& candidates, QImage& result) {
  TfmCompositor dialog(window_.Session().Prefs.ClientPrefs.MaximumPictureResolution, &window_);
  dialog.Clear();
  for (const TCompositeCandidate& candidate : candidates) {
    // A picture in memory wins over a file name, and a candidate with neither is left out. One
    // with a graphic, one with a file and one with nothing give the dialog two pictures.
    if (!candidate.Graphic.isNull()) dialog.AddPicture(candidate.Graphic, candidate.Name);
    else if (!candidate.File.empty()) dialog.LoadPictureFile(candidate.File);
  }
  dialog.AddAllPictures();
  const int answer = ExecCompositor ? ExecCompositor(dialog) : dialog.exec();
  return answer == QDialog::Accepted && dialog.Composite().RenderTo(result, TSheetEventHandlers::kCompositeMaxSize);
}

// The master list itself, whichever list the tree is showing.
const TRVProductList& TWindowSheetEvents::MasterProducts() { return window_.ProductTree().Model().MasterList; }

}  // namespace rv
