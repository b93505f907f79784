/*
 * Fills the window's report menus and runs the entry that is picked. Each entry carries a tag, an
 * index into the report list or into customFiles_. BuildMenus stores the sheet header and refills
 * customFiles_ for a sheet, so custom tags belong to the latest build. Each run makes its own
 * TWindowReportHost on the stack, which serves until the run method returns.
 */
#include "client/client_widgets/WindowReports.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "client/ClientSession.h"
#include "client/CustomReportSave.h"
#include "client/ReportRun.h"
#include "client/client_widgets/CustomReportSaveWindows.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ReportMenuView.h"
#include "client/client_widgets/WindowReportHost.h"
#include "core/data/QuoteInfo.h"
#include "output/reports/RVCustomReportFromSheet.h"
#include "output/reports/RVCustomReports.h"
#include "sheets/form/RVForm.h"
#include "output/reports/RVReports.h"
#include "core/settings/Prefs.h"

namespace rv {

TWindowReports::TWindowReports(TClientMainWindow& window, TRVReportList& list) : window_(window), list_(list) {}

// A menu that is not found is skipped silently. The entries call back through this, so this object
// must outlive them.
void TWindowReports::Fill(const char* holder, const TReportMenu& tree, bool custom) {
  QMenu* menu = FindReportHolder(*window_.menuBar(), holder);
  if (menu == nullptr) return;
  FillReportMenu(*menu, tree, [this, custom](int tag) { custom ? RunCustomReport(tag) : RunReport(tag); });
}

void TWindowReports::BuildMenus(const TRVQuoteInfo* sheet, bool masterSheet) {
  // Stored before the early return, so a run sees the new sheet even when the menus stay as they
  // were. Only the pointer is kept: the header must stay valid until the next call.
  sheet_ = sheet;
  if (list_.Count() == 0) return;
  TReportMenu master, retailer, custom;
  // The master menu is filled only without a sheet; with one it keeps its earlier entries and is
  // just shown or hidden below.
  if (sheet == nullptr) BuildReportsMenu(master, list_, true, nullptr);
  BuildReportsMenu(retailer, list_, false, sheet);
  if (sheet == nullptr) Fill("Master Reports", master, false);
  Fill("Retailer Reports", retailer, false);
  if (sheet != nullptr) {
    // Fills the menu and customFiles_ together, which keeps a tag pointing at its file.
    BuildCustomReportsMenu(custom, window_.Session().Prefs.Dirs.RootDir(), *sheet, customFiles_);
    Fill("Custom Reports", custom, true);
  }
  if (QMenu* m = FindReportHolder(*window_.menuBar(), "Master Reports")) m->menuAction()->setVisible(masterSheet);
  if (QMenu* m = FindReportHolder(*window_.menuBar(), "Retailer Reports")) m->menuAction()->setVisible(!masterSheet);
}

void TWindowReports::PrepareHost(TWindowReportHost& host) {
  host.SetSheet(ActiveSheet ? ActiveSheet() : nullptr);
  host.SetAddressLists(Companies, Contacts);
}

void TWindowReports::RunReport(int tag) {
  if (tag < 0 || tag >= list_.Count()) return;
  // On the master sheet the reports read the master sheet's tables.
  TRVForm* form = ActiveSheet ? ActiveSheet() : nullptr;
  // The sheet of the last BuildMenus comes first, then the form on screen; with neither, the host
  // gets nullptr and a default header.
  const TRVQuoteInfo* header = sheet_ != nullptr ? sheet_ : form != nullptr ? &form->QuoteInfo() : nullptr;
  TWindowReportHost host(window_, header, Database);
  PrepareHost(host);
  RunReportByPreference(host, list_.GetReport(tag), window_.Session().Prefs.ClientPrefs.ReportExport);
}

void TWindowReports::RunCustomReport(int tag) {
  TRVForm* form = ActiveSheet ? ActiveSheet() : nullptr;
  // A new report (tag -1) needs an open form to take its fields from, while a saved one can run
  // without. With three files, tags 0 to 2 pass and 3 is refused.
  if (tag >= static_cast<int>(customFiles_.size()) || sheet_ == nullptr || (tag < 0 && form == nullptr)) return;
  TRVCustomReport report;
  std::string file;
  // The sheet's fields go in first for saved reports too, and LoadFromFile is then told whether
  // they are there.
  if (form != nullptr)
    FillCustomReportFromSheet(*form, window_.Session().Prefs.Dirs.GetFormsDir() + sheet_->FileName + ".rvx", report);
  if (tag >= 0) {
    file = customFiles_[static_cast<std::size_t>(tag)];
    report.LoadFromFile(file, form != nullptr);
  }
  TWindowReportHost host(window_, sheet_, Database);
  PrepareHost(host);
  // A copy, so the handler keeps the header this run began with even if sheet_ changes during the
  // preview.
  const TRVQuoteInfo sheet = *sheet_;
  // The handler refers to locals of this method, so it may be called only while the method is
  // still running.
  report.OnCustomizeReport = [this, &report, &host, &file, sheet](TRVReport&) {
    TWindowCustomReportSave questions(
        &window_, customFiles_,
        // The menu is rebuilt once the preview's event is over.
        [this] { QTimer::singleShot(0, &window_, [this] { BuildMenus(sheet_, false); }); },
        [&host](TRVCustomReport& saved) { PrepareAndRunReport(host, saved); });
    CustomizeCustomReport(questions, report, sheet, window_.Session().Prefs.Dirs.RootDir(), file);
  };
  // The preview opens also when no product was chosen.
  PrepareAndRunReport(host, report);
  report.Preview();
}

}  // namespace rv
