// The custom report's save questions as the main window asks them: the
// custom report dialog, the save and template questions and the name
// dialog over the sheet's custom report files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "client/CustomReportSave.h"

class QWidget;

namespace rv {

class TWindowCustomReportSave : public TCustomReportSaveHost {
public:
  // files: the custom report files the menu lists; saved and run: what
  // follows a save.
  TWindowCustomReportSave(QWidget* parent, const std::vector<std::string>& files, std::function<void()> saved,
                          std::function<void(TRVCustomReport&)> run);

  bool EditReport(TRVCustomReport& copy) override;
  TReportSaveAnswer AskSave() override;
  TReportScopeAnswer AskScope() override;
  bool AskName(std::string& name) override;
  void ReportSaved() override { saved_(); }
  void RunReport(TRVCustomReport& report) override { run_(report); }

private:
  QWidget* parent_;
  const std::vector<std::string>& files_;
  std::function<void()> saved_;
  std::function<void(TRVCustomReport&)> run_;
};

}  // namespace rv
