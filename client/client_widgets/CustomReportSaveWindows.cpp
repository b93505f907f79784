/*
 * Answers the questions of a custom report save by running one modal dialog for each and
 * translating its result. Closing a dialog without choosing falls through to the answer that saves
 * nothing.
 */
#include "client/client_widgets/CustomReportSaveWindows.h"

#include "core/widgets/MessageKinds.h"
#include "output/output_widgets/ChangeReportNameDlg.h"
#include "output/output_widgets/CustomReportPrefsDlg.h"
#include "output/output_widgets/SaveQuestions.h"
#include "output/reports/RVCustomReports.h"

namespace rv {

// The file list is kept by reference, so the name dialog gets its contents as they are when asked;
// the vector must outlive this object.
TWindowCustomReportSave::TWindowCustomReportSave(QWidget* parent, const std::vector<std::string>& files,
                                                 std::function<void()> saved,
                                                 std::function<void(TRVCustomReport&)> run)
    : parent_(parent), files_(files), saved_(std::move(saved)), run_(std::move(run)) {}

bool TWindowCustomReportSave::EditReport(TRVCustomReport& copy) {
  TdlgCustomReportPrefs dialog(parent_);
  if (dialog.Execute(copy) != mrOk) return false;
  // Reached only after OK, so a cancelled edit leaves the caller's report as it was.
  copy.Assign(dialog.Report());
  return true;
}

TReportSaveAnswer TWindowCustomReportSave::AskSave() {
  TdlgReportSave dialog(parent_);
  const int result = dialog.exec();
  if (result == mrOk) return TReportSaveAnswer::SaveChanges;
  return result == mrYes ? TReportSaveAnswer::SaveAsNew : TReportSaveAnswer::Discard;
}

TReportScopeAnswer TWindowCustomReportSave::AskScope() {
  TdlgCustomFormReportSave dialog(parent_);
  const int result = dialog.exec();
  if (result == mrOk) return TReportScopeAnswer::AllSheetsOfTemplate;
  return result == mrYes ? TReportScopeAnswer::ThisSheet : TReportScopeAnswer::DontSave;
}

bool TWindowCustomReportSave::AskName(std::string& name) {
  TdlgChangeReportName dialog(parent_);
  if (dialog.Execute(files_, rnmCreate) != mrOk) return false;
  name = dialog.Name();
  // An empty name counts as a refusal, though the caller's string has been overwritten by then.
  return !name.empty();
}

}  // namespace rv
