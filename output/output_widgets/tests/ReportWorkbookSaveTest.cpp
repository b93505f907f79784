// The preview's Excel button: the save dialog it offers, and what the user
// is told after the workbook was written or could not be.
#include "output/output_widgets/ReportWorkbookSave.h"

#include <gtest/gtest.h>

#include <QFileDialog>

#include <filesystem>
#include <fstream>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/reports/RVBasicReports.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

struct TRecordedPrompts {
  std::vector<std::string> Shown;
  TWorkbookSaveMessages Messages{[this](const std::string& text) { Shown.push_back("message: " + text); },
                                 [this](const std::string& text) { Shown.push_back("error: " + text); }};
};

TEST(ReportWorkbookSave, TheDialogOffersTheWorkbookKinds) {
  test::TAppFirst app;
  TWorkbookFileChoice choice{"Prices 2026-01-02 03-04-05.xlsx", "xlsx",
                             {"Excel Files (*.xlsx)", "Excel 97-2003 Files (*.xls)", "All Files (*)"}};
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  ConfigureWorkbookSaveDialog(dialog, choice);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog.nameFilters(), (QStringList{"Excel Files (*.xlsx)", "Excel 97-2003 Files (*.xls)", "All Files (*)"}));
  EXPECT_EQ(dialog.selectedNameFilter(), "Excel Files (*.xlsx)");
  EXPECT_EQ(dialog.defaultSuffix(), "xlsx");
  // A name typed under the .xls filter gets .xls; "All Files" keeps the last.
  emit dialog.filterSelected("Excel 97-2003 Files (*.xls)");
  EXPECT_EQ(dialog.defaultSuffix(), "xls");
  emit dialog.filterSelected("All Files (*)");
  EXPECT_EQ(dialog.defaultSuffix(), "xls");
}

TEST(ReportWorkbookSave, DoneIsSaidOnlyWhenTheWorkbookWasWritten) {
  test::TAppFirst app;
  test::TempFolder tmp;
  TRVReport report;
  report.Title = "Prices";
  report.AddColumn("Code", 1, taLeftJustify, "");
  report.Rows.push_back({"C1"});
  TRecordedPrompts prompts;
  const auto answer = [](std::string name) { return [name](const TWorkbookFileChoice&) { return name; }; };

  EXPECT_FALSE(SaveReportWorkbookFromPreview(nullptr, report, answer(""), prompts.Messages));
  EXPECT_TRUE(prompts.Shown.empty());

  const std::string file = tmp / "prices.xlsx";
  EXPECT_TRUE(SaveReportWorkbookFromPreview(nullptr, report, answer(file), prompts.Messages));
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(prompts.Shown, std::vector<std::string>{"message: Export completed."});

  // A workbook without macros cannot be stored as .xlsm: the error is
  // shown, not "Export completed.", and the older file stays.
  prompts.Shown.clear();
  std::ofstream(tmp / "old.xlsm") << "older";
  EXPECT_FALSE(SaveReportWorkbookFromPreview(nullptr, report, answer(tmp / "old.xlsm"), prompts.Messages));
  ASSERT_EQ(prompts.Shown.size(), 1u);
  EXPECT_EQ(prompts.Shown[0].rfind("error: The report could not be exported to " + (tmp / "old.xlsm") + ": ", 0), 0u)
      << prompts.Shown[0];
  EXPECT_EQ(ReadWholeFile(tmp / "old.xlsm"), "older");
}

}  // namespace
}  // namespace rv
