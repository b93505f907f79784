/*
 * Exercises a preferences dialog with one tab per report, whose values are kept in files named
 * after the user and the report title. A test adds pages from parameter lists, changes the
 * widgets, then saves or cancels and looks at the files or the page's values. Since exec() blocks,
 * a timer queued just before it does the user's part from inside the modal loop. Tests that save
 * create the folder first.
 */
#include "output/output_widgets/ReportPrefsDlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "core/settings/TaskParams.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "output/dialogs/tests/ParamPages.h"
#include "output/output_widgets/ParamPage.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

class ReportPrefsDlgTest : public ::testing::Test, public test::TAppFirst {
protected:
  std::string File(const std::string& name) { return folder_ + name; }
  // Looks the spin box up anew at every call, because clearing the pages makes earlier pointers
  // useless. The result is null when the page has no such widget.
  QSpinBox* Rows(int page) { return qobject_cast<QSpinBox*>(dialog_.Page(page).Widget("seChunkRows")); }
  // Both arguments are quoted for the shell, as paths here contain spaces. Error output is
  // dropped, so a failed run gives an empty text, which does not equal the "0" the callers expect.
  std::string XPath(const std::string& file, const std::string& path) {
    return test::TrimLineBreaks(
        test::RunCommand("xmllint --xpath " + test::ShellQuote(path) + " " + test::ShellQuote(file) + " 2>/dev/null")
            .output);
  }

  // The order of these three members matters: the folder's path is built from the temporary
  // folder, and the dialog from that path. The path ends in a slash, so file names are simply
  // appended.
  test::TempFolder temp_{"rpfdlg"};
  std::string folder_ = temp_.path() + "/System/Preferences/";
  TdlgReportPrefs dialog_{folder_, "ann"};
};

TEST_F(ReportPrefsDlgTest, DefaultsShowAndOkWritesTheValuesWithoutTheForm) {
  fs::create_directories(folder_);
  dialog_.AddReportPage("Price List", test::XmlImportPage());
  ASSERT_EQ(dialog_.PageCount(), 1);
  ASSERT_NE(Rows(0), nullptr);
  EXPECT_EQ(Rows(0)->value(), 500) << "no file yet: the report's defaults";
  QTimer::singleShot(0, [this] {
    Rows(0)->setValue(750);
    test::SaveScreenshot(dialog_, "report-prefs");
    dialog_.btnOK->click();
  });
  EXPECT_EQ(dialog_.exec(), mrOk);

  const std::string file = File("ann_Price List.rpf");
  ASSERT_TRUE(fs::exists(file));
  TTaskParamList saved;
  saved.LoadFromFile(file);
  EXPECT_EQ(saved.Version, 2);
  EXPECT_EQ(saved.GetInt("MaxRowsPerChunk", 0), 750);
  // The file keeps values only: neither the form nor the ties between parameters and widgets are
  // stored. They come from the report again when a page is added.
  EXPECT_EQ(XPath(file, "count(//GUI)"), "0");
  EXPECT_EQ(XPath(file, "count(//@CompName)"), "0");
  EXPECT_EQ(XPath(file, "count(//@CompProp)"), "0");

  // A new dialog (the next start) loads the user's values.
  TdlgReportPrefs next(folder_, "ann");
  next.AddReportPage("Price List", test::XmlImportPage());
  EXPECT_EQ(next.PageParams(0).GetInt("MaxRowsPerChunk", 0), 750);
}

TEST_F(ReportPrefsDlgTest, CancelPutsTheKeptValuesBack) {
  dialog_.AddReportPage("Sales", test::XmlImportPage());
  QTimer::singleShot(0, [this] {
    Rows(0)->setValue(900);
    dialog_.btnCancel->click();
  });
  EXPECT_EQ(dialog_.exec(), mrCancel);
  EXPECT_EQ(dialog_.PageParams(0).GetInt("MaxRowsPerChunk", 0), 500);
  // Opens the dialog a second time to see that the widget, and not just the parameter list, went
  // back from 900 to 500.
  QTimer::singleShot(0, [this] {
    EXPECT_EQ(Rows(0)->value(), 500);
    dialog_.btnCancel->click();
  });
  dialog_.exec();
}

TEST_F(ReportPrefsDlgTest, MenuTitlesStayInsideTheFolder) {
  fs::create_directories(folder_);
  dialog_.AddReportPage("Reports\\Stock\\By Size", test::XmlImportPage());
  dialog_.AddReportPage("..\\..\\Escape", test::XmlImportPage());
  ASSERT_TRUE(dialog_.SaveAll());
  EXPECT_TRUE(fs::exists(File("ann_Reports_Stock_By Size.rpf")));
  // Path parts in a title become underscores: behind "ann_", the six leading characters of
  // "..\..\Escape" come out as four, which fits one for each pair of dots and one for each
  // backslash.
  EXPECT_TRUE(fs::exists(File("ann_____Escape.rpf")));
  int files = 0;
  // The search starts at the temporary root, two levels above the folder, where "..\..\" would
  // have led.
  for (const auto& entry : fs::recursive_directory_iterator(temp_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 2) << "nothing written beside or below the folder";
}

TEST_F(ReportPrefsDlgTest, AReloadThatFreesTheReportsLeavesWholeTabs) {
  fs::create_directories(folder_);
  {
    // The list is freed while its pages still exist, and again before the later save, so the
    // dialog must not depend on the caller's list.
    auto first = std::make_unique<TTaskParamList>(test::XmlImportPage());
    dialog_.AddReportPage("Price List", *first);
    dialog_.AddReportPage("Sales", *first);
  }  // the first report list is freed
  dialog_.ClearPages();
  auto reloaded = std::make_unique<TTaskParamList>(test::XmlImportPage());
  dialog_.AddReportPage("Sales", *reloaded);
  dialog_.AddReportPage("Stock", *reloaded);
  // Titles that differ only in case share a tab, yet the later spelling names the file: the save
  // gives ann_stock.rpf, not ann_Stock.rpf.
  dialog_.AddReportPage("stock", *reloaded);  // one tab per report
  reloaded.reset();
  ASSERT_EQ(dialog_.PageCount(), 2);
  EXPECT_EQ(dialog_.pcPrefs->count(), 2);
  Rows(0)->setValue(600);
  Rows(1)->setValue(700);
  ASSERT_TRUE(dialog_.SaveAll());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ann_Sales.rpf", "ann_stock.rpf"}));
  TTaskParamList sales;
  sales.LoadFromFile(File("ann_Sales.rpf"));
  EXPECT_EQ(sales.GetInt("MaxRowsPerChunk", 0), 600);
  TTaskParamList stock;
  stock.LoadFromFile(File("ann_stock.rpf"));
  EXPECT_EQ(stock.GetInt("MaxRowsPerChunk", 0), 700);
}

}  // namespace
}  // namespace rv
