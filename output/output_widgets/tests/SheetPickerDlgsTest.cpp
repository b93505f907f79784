/*
 * Exercises the single and the multiple sheet picker over one list of four sheets. Each test hands
 * the list to Prepare, then works the filter, the check boxes or the mouse position and compares
 * what the dialog reports. Where a dialog is run with exec, the OK click is queued with a zero
 * timer first, because exec returns only when the dialog closes.
 */
#include "output/output_widgets/SheetPickerDlgs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/data/QuoteInfo.h"
#include "core/settings/Prefs.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

class SheetPickerDlgsTest : public ::testing::Test, public test::TAppFirst {
protected:
  // The last argument of setenv replaces a value that is already set. TearDown removes the
  // variable again, because the environment belongs to the whole process and would reach later
  // tests.
  void SetUp() override {
    ::setenv("RAVLEN_REGISTRY", (temp_.path() + "/registry.ini").c_str(), 1);
    prefs_.Dirs.SetRootDir(temp_.path());
    // By company the order is ac_boots, bs_red, rb_shoes, zz_secret; by falling version (9, 5, 3,
    // 1) it is bs_red, ac_boots, rb_shoes, zz_secret. The two differ in the first rows, so a test
    // can tell which sort is active.
    Add("Red Barn", "shoe rack", "rb_shoes", 3);
    Add("Blue Sky", "red shoe", "bs_red", 9);
    Add("Acme", "red boots", "ac_boots", 5);
    Add("Zeta", "table", "zz_secret", 1);
  }
  void TearDown() override { ::unsetenv("RAVLEN_REGISTRY"); }
  void Add(const char* company, const char* name, const char* file, std::uint64_t version) {
    TRVQuoteInfo header;
    header.Company = company;
    header.Name = name;
    header.FileName = file;
    // The parameter has 64 bits, so the shift loses nothing: version 3 becomes 0x300000000.
    header.FileVersion = version << 32;  // the major version
    sheets_.AddCopy(header);
  }
  // Lists the file names in row order, so one comparison checks both the filter and the sorting.
  static std::vector<std::string> Shown(TSheetPickerForm& form) {
    std::vector<std::string> files;
    for (int i = 0; i < form.Rows().Count(); ++i) files.push_back(form.Rows().Header(i).FileName);
    return files;
  }
  // Declared before the preferences, so the folder is created first and removed last.
  test::TempFolder temp_{"picker"};
  TRVPrefs prefs_;
  TRVQuoteInfoList sheets_;
};

using Files = std::vector<std::string>;

TEST_F(SheetPickerDlgsTest, OpenSheetFiltersAndAnswersTheChosenCopy) {
  TdlgOpenSheet dialog;
  dialog.Prefs = &prefs_.ClientPrefs;
  dialog.Prepare(sheets_);
  EXPECT_EQ(Shown(dialog), Files({"ac_boots", "bs_red", "rb_shoes", "zz_secret"})) << "by company";
  EXPECT_EQ(dialog.Rows().Text(0), "ACME\tRed Boots");
  // The words may stand in any order and in different fields: rb_shoes has "Red" in its company
  // and "shoe" in its name.
  dialog.edFilter->setText("shoe red");
  EXPECT_EQ(Shown(dialog), Files({"bs_red", "rb_shoes"}));
  dialog.edFilter->setText("red  shoe");
  EXPECT_EQ(Shown(dialog), Files({"bs_red", "rb_shoes"})) << "a doubled blank keeps the list";
  dialog.edFilter->setText("secret");
  EXPECT_EQ(Shown(dialog), Files({"zz_secret"})) << "the file name matches";
  // The one remaining row is selected without any click.
  EXPECT_EQ(dialog.SelectedRow(), 0);

  dialog.edFilter->setText("");
  QTimer::singleShot(0, [&dialog] {
    // Down in the filter box moves the list's selection; the typing stays.
    EXPECT_EQ(dialog.focusWidget(), dialog.edFilter) << "on show";
    QTest::keyClick(dialog.edFilter, Qt::Key_Down);
    EXPECT_EQ(dialog.SelectedRow(), 1);
    EXPECT_EQ(dialog.focusWidget(), dialog.edFilter) << (dialog.focusWidget() ? dialog.focusWidget()->objectName().toStdString() : "none");
    test::SaveScreenshot(dialog, "open-sheet");
    dialog.btnOK->click();
  });
  EXPECT_EQ(dialog.exec(), mrOk);
  ASSERT_NE(dialog.SelectedSheet(), nullptr);
  EXPECT_EQ(dialog.SelectedSheet()->FileName, "bs_red");
  EXPECT_NE(dialog.SelectedSheet(), &sheets_.GetItem(1)) << "a copy";

  dialog.edFilter->setText("nothing matches");
  QTimer::singleShot(0, [&dialog] { dialog.btnOK->click(); });
  // OK without a selected row ends as a cancel, so a caller may take mrOk to mean that a sheet was
  // chosen.
  EXPECT_EQ(dialog.exec(), mrCancel) << "no row selected";
}

TEST_F(SheetPickerDlgsTest, MostRecentOrderIsRemembered) {
  TdlgOpenSheet dialog;
  dialog.Prefs = &prefs_.ClientPrefs;
  dialog.Prepare(sheets_);
  dialog.cbMostRecent->click();
  EXPECT_EQ(Shown(dialog), Files({"bs_red", "ac_boots", "rb_shoes", "zz_secret"})) << "newest first";
  EXPECT_TRUE(prefs_.ClientPrefs.OpenRetailDlgSortMostRecent);

  // A second preferences object has to read the value from storage. The dialog was never run or
  // closed with OK, so the click on the check box must have saved it.
  TRVPrefs reread;
  reread.Dirs.SetRootDir(temp_.path());
  reread.ClientPrefs.Load();
  EXPECT_TRUE(reread.ClientPrefs.OpenRetailDlgSortMostRecent) << "saved";
  TdlgOpenSheet next;
  next.Prefs = &reread.ClientPrefs;
  next.Prepare(sheets_);
  EXPECT_TRUE(next.cbMostRecent->isChecked());
  EXPECT_EQ(Shown(next).front(), "bs_red");
}

TEST_F(SheetPickerDlgsTest, MultiplePickerKeepsAndDropsCheckMarks) {
  TdlgMultiSheetSelection dialog;
  dialog.Prepare(sheets_);
  dialog.Rows().SetChecked(1, true);  // bs_red
  dialog.Rows().SetChecked(2, true);  // rb_shoes
  // Only rb_shoes matches "rack", so bs_red is hidden. Once the filter is cleared, bs_red is back
  // without its mark, and rb_shoes is again row 2 of the four.
  dialog.edFilter->setText("rack");
  EXPECT_EQ(Shown(dialog), Files({"rb_shoes"}));
  dialog.edFilter->setText("");
  EXPECT_EQ(dialog.Rows().CheckedRows(), std::vector<int>({2})) << "the hidden sheet lost its mark";

  dialog.edFilter->setText("red shoe");
  EXPECT_EQ(Shown(dialog), Files({"bs_red", "rb_shoes"}));
  // Exact wording wants "red shoe" as one phrase, which bs_red has as its name; rb_shoes has the
  // two words only apart.
  dialog.cbExactWording->click();
  EXPECT_EQ(Shown(dialog), Files({"bs_red"}));
  dialog.cbExactWording->click();

  dialog.edFilter->setText("");
  dialog.CheckAll(false);
  QTimer::singleShot(0, [&dialog] { dialog.btnOK->click(); });
  EXPECT_EQ(dialog.exec(), mrCancel) << "nothing checked";

  dialog.CheckAll(true);
  // Unchecking row 0, ac_boots, leaves three of the four sheets, with bs_red first.
  dialog.Rows().SetChecked(0, false);
  QTimer::singleShot(0, [&dialog] {
    test::SaveScreenshot(dialog, "multi-sheet-selection");
    dialog.btnOK->click();
  });
  EXPECT_EQ(dialog.exec(), mrOk);
  ASSERT_EQ(dialog.SelectedSheets().Count(), 3);
  EXPECT_EQ(dialog.SelectedSheets().GetItem(0).FileName, "bs_red");
}

TEST_F(SheetPickerDlgsTest, TheHintDescribesTheRowUnderTheMouse) {
  TdlgOpenSheet dialog;
  dialog.Prepare(sheets_);
  dialog.show();
  // The row's rectangle is only meaningful once the list has been laid out, so the window must be
  // on screen before it is asked for.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect row = dialog.lbSheets->visualRect(dialog.lbSheets->model()->index(1, 0));
  dialog.HoverAt(row.center());
  ASSERT_NE(dialog.HintWindow(), nullptr);
  EXPECT_EQ(dialog.HintWindow()->text().toStdString(), dialog.Rows().Header(1).GetDescriptionText());
  EXPECT_EQ(dialog.LastHintRow(), 1);
  dialog.hide();
  EXPECT_EQ(dialog.HintWindow(), nullptr);
}

}  // namespace
}  // namespace rv
