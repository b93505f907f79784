/*
 * Checks the dialog that customizes a report's columns and Excel template. Execute works on a copy
 * of the caller's report, which Report() still returns after the dialog has closed, so the tests
 * compare that copy with the original. As Execute is modal, the clicks are queued before it is
 * called; the template test calls Prepare instead and needs no event loop.
 */
#include "output/output_widgets/CustomReportPrefsDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/output_widgets/ReportPrefGrid.h"
#include "output/reports/RVCustomReports.h"

namespace rv {
namespace {

class CustomReportPrefsDlgTest : public ::testing::Test, public test::TAppFirst {
protected:
  void SetUp() override {
    report_.Title = "Price List";
    // AddColumn returns the new column, whose title is set in the same statement.
    for (const char* field : {"ModelNumber", "DashCode", "Colour", "Size"}) report_.AddColumn(field, "").Title = field;
    report_.AddGroup(2, 3, "Variant");
  }
  // Clicks the View square of the row, then the button.
  void ClickWhenShown(int viewRow, const char* button) {
    // Runs once the modal loop of the following Execute starts, so this helper must be called
    // before Execute. A negative viewRow skips the grid and just presses the button.
    QTimer::singleShot(0, [this, viewRow, button] {
      TRVReportPrefGrid* grid = dialog_.Grid;
      if (viewRow >= 0) {
        const QRect cell = grid->visualRect(grid->model()->index(viewRow, TReportPrefModel::colView));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
      }
      test::SaveScreenshot(dialog_, "custom-report-prefs");
      dialog_.findChild<QPushButton*>(button)->click();
    });
  }
  TRVCustomReport report_;
  TdlgCustomReportPrefs dialog_;
};

TEST_F(CustomReportPrefsDlgTest, CancelLeavesTheCallersReportOkCarriesTheEdit) {
  // Row 1 is switched off and then cancelled: the caller's column 1 stays enabled, while the
  // dialog's copy still holds the edit and so differs.
  ClickWhenShown(1, "btnCancel");
  EXPECT_EQ(dialog_.Execute(report_), mrCancel);
  EXPECT_TRUE(report_.CustomColumns[1].Enabled) << "only the copy was edited";
  EXPECT_FALSE(dialog_.Report().SameSettings(report_));
  EXPECT_EQ(dialog_.Grid->Report(), nullptr) << "the grid is detached afterwards";

  // Pressing OK without an edit shows that the cancelled change to row 1 did not carry over into
  // this run.
  ClickWhenShown(-1, "btnOK");
  EXPECT_EQ(dialog_.Execute(report_), mrOk);
  EXPECT_TRUE(dialog_.Report().SameSettings(report_)) << "each Execute starts from a fresh copy";
  EXPECT_EQ(dialog_.windowTitle(), "Customize Report: Price List");

  // Row 0 stands for CustomColumns[0], so its click disables that column in the copy.
  ClickWhenShown(0, "btnOK");
  EXPECT_EQ(dialog_.Execute(report_), mrOk);
  EXPECT_FALSE(dialog_.Report().SameSettings(report_));
  EXPECT_FALSE(dialog_.Report().CustomColumns[0].Enabled);
}

TEST_F(CustomReportPrefsDlgTest, TemplateLabelShortensAndTheFilterOffersTheFormats) {
  dialog_.Prepare(report_);
  EXPECT_EQ(dialog_.lblExcel->text(), "{none}");
  // Replaces the file choice with a fixed path, so that no file dialog opens during the test.
  dialog_.ChooseTemplate = [] { return std::string("/srv/shared/reports/templates/2026/spring/Price List.xlsx"); };
  dialog_.btnTemplate->click();
  EXPECT_EQ(dialog_.Report().ExcelTemplateFilename, "/srv/shared/reports/templates/2026/spring/Price List.xlsx");
  EXPECT_EQ(dialog_.lblExcel->toolTip().toStdString(), dialog_.Report().ExcelTemplateFilename);
  // Makes the label just wide enough, with 2 pixels to spare, for the path with its middle folders
  // cut out. The width comes from the label's own font, so the test does not depend on the font
  // installed.
  dialog_.lblExcel->setFixedWidth(dialog_.lblExcel->fontMetrics().horizontalAdvance("/srv/shared/…/Price List.xlsx") + 2);
  dialog_.RefreshTemplateLabel();
  EXPECT_EQ(dialog_.lblExcel->text(), "/srv/shared/…/Price List.xlsx");
  // Far too narrow for any path: the folders go, but the file name is kept whole.
  dialog_.lblExcel->setFixedWidth(10);
  dialog_.RefreshTemplateLabel();
  EXPECT_EQ(dialog_.lblExcel->text(), "Price List.xlsx");

  // Flips whatever the default is, so the check holds for either one, and shows that the box
  // writes to the copy at once.
  dialog_.cbHideBlankColumns->setChecked(!report_.HideBlankColumns);
  EXPECT_EQ(dialog_.Report().HideBlankColumns, !report_.HideBlankColumns);

  // The bar ends the pattern, so "*.xlsx" and "*.xlsm" do not match and the old "*.xls" format is
  // looked for alone.
  EXPECT_EQ(TemplateFileFilter(false).find("*.xls|"), std::string::npos);
  EXPECT_NE(TemplateFileFilter(false).find("*.xlsm"), std::string::npos);
  EXPECT_NE(TemplateFileFilter(true).find("*.xls|"), std::string::npos);
}

}  // namespace
}  // namespace rv
