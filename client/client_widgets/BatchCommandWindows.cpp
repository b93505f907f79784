/*
 * Stands between TBatchCommands, which holds the batch logic, and the main window. Bind routes the
 * window's commands into it, and it calls back through the host methods here whenever it needs a
 * file, a name, products or a message. The answers are plain values: an empty string or false
 * means that the user gave none. When the active batch changes, BatchSwitched brings the window
 * into line.
 */
#include "client/client_widgets/BatchCommandWindows.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>

#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgCreateBatch.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/ProductListCommands.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "core/data/BatchFiles.h"
#include "core/datawidgets/ProductTree.h"
#include "core/widgets/QtText.h"
#include "output/output_widgets/ReportOutputDialogs.h"

namespace rv {

namespace {

using A = TClientAction;
constexpr char kBatchFilter[] = "XML files (*.xml)|*.XML";

}  // namespace

// The command object receives *this while the constructor still runs; commands_ is declared last,
// so the references and hooks are ready by then. The window, list and selection are not owned and
// must outlive this object.
TBatchCommandWindows::TBatchCommandWindows(TClientMainWindow& window, TProductListCommands& list,
                                           TWindowProductSelection& selection)
    : window_(window),
      list_(list),
      selection_(selection),
      commands_(std::make_unique<TBatchCommands>(GlobalBatch(), window.MutableOptions(), *this)) {}

TBatchCommandWindows::~TBatchCommandWindows() = default;

// The handlers capture this, so the object must live as long as they can be triggered.
void TBatchCommandWindows::Bind() {
  TClientActionMap& map = window_.Actions();
  map.Bind(A::BatchLoad, [this] { commands_->Load(); });
  map.Bind(A::BatchClear, [this] { commands_->Clear(); });
  map.Bind(A::BatchCreate, [this] { commands_->Create(false); });
  map.Bind(A::BatchAddRemove, [this] { commands_->AddRemove(); });
  map.Bind(A::AddBatchFromFind, [this] { commands_->AddFromFind(); });
}

void TBatchCommandWindows::LogEvent(const std::string& text) { window_.Session().EventLog.Add(text, lkEvent); }

int TBatchCommandWindows::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}

std::string TBatchCommandWindows::AskBatchFile(bool save, const std::string& folder, const std::string& name) {
  if (AskFile) return AskFile(save, folder, name);
  QFileDialog dialog(&window_, save ? "Save Batch File" : "Load Batch File", ToQString(folder));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(SaveDialogFilters(kBatchFilter));
  // A name typed without an extension gets one: "spring" becomes "spring.xml".
  dialog.setDefaultSuffix("xml");
  if (save) dialog.selectFile(ToQString(name));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return FromQString(dialog.selectedFiles().front());
}

bool TBatchCommandWindows::AskBatchName(std::string& name) {
  if (AskName) return AskName(name);
  TDlgCreateBatch dialog(&window_);
  // On Cancel name is left as it was; on OK the text is passed on unchecked, even when empty.
  if (dialog.exec() != QDialog::Accepted) return false;
  name = FromQString(dialog.EditBatchName()->text());
  return true;
}

bool TBatchCommandWindows::SelectProducts(int purpose, std::vector<TRVModelDash>& checked) {
  TRVProductList list;
  // A run that was cancelled or produced no products answers false and leaves checked alone.
  if (!selection_.Run(purpose, list) || list.Count() == 0) return false;
  // The checked products are appended, not assigned. True may come with nothing added, when
  // products were listed but none was checked.
  for (const auto& product : list.Snapshot())
    if (product->Checked) checked.push_back({product->ModelNumber, product->DashCode});
  return true;
}

std::vector<TRVModelDash> TBatchCommandWindows::FoundProducts() {
  std::vector<TRVModelDash> found;
  // Takes the whole found list, whatever is checked in it.
  for (const auto& product : window_.SideBar().FindTree()->Model().FoundList.Snapshot())
    found.push_back({product->ModelNumber, product->DashCode});
  return found;
}

std::string TBatchCommandWindows::DesktopFolder() {
  return FromQString(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

void TBatchCommandWindows::BatchSwitched(bool active) {
  TRvUIGroupManager& groups = window_.Actions().Groups();
  // The commands, the side bar entry and the grouping take the same flag, so they must be switched
  // together here.
  groups.SetGroupEnabled("BatchActive", active);
  window_.SideBar().SetAddToBatchVisible(active);
  list_.GroupByBatch(active);
}

}  // namespace rv
