// The report preferences: one tab per report with options of its own, the
// user's values of each kept in a file per user and report
// (ReportPrefsFile.h).  Each tab owns a copy of its report's parameters, so
// that a reload of the report list, which frees the reports, leaves the
// tabs whole; the client rebuilds the tabs at every reload.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "output/output_widgets/ModalForm.h"

class QPushButton;
class QTabWidget;

namespace rv {

class TDialogPrompts;
class TParamPage;
class TTaskParamList;

class TdlgReportPrefs : public TModalForm {
  Q_OBJECT
public:
  TdlgReportPrefs(std::string preferencesDir, std::string userName, QWidget* parent = nullptr);
  ~TdlgReportPrefs() override;

  // Drops every tab (before the report list is loaded again).
  void ClearPages();
  // A tab captioned title with the controls of a copy of params, filled
  // with the user's saved values; a tab of the same title is replaced.
  void AddReportPage(const std::string& title, const TTaskParamList& params);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTaskParamList& PageParams(int page);
  TParamPage& Page(int page);
  // The place of the files: the preferences folder and the connection's
  // user name.
  void SetPlace(std::string preferencesDir, std::string userName);

  // OK: every tab's values are read, its Version raised and its file
  // written; false (and the error told through the prompts) when a file
  // cannot be written, the dialog then stays open.
  bool SaveAll();
  TDialogPrompts* Prompts = nullptr;  // UserPrompts() when null

  QTabWidget* pcPrefs;
  QPushButton *btnOK, *btnCancel;

protected:
  void showEvent(QShowEvent* event) override;

private:
  struct TPage;
  std::vector<std::unique_ptr<TPage>> pages_;
  std::string preferencesDir_, userName_;
};

}  // namespace rv
