/*
 * Checks the dialog that names, renames and deletes custom reports, through real key and mouse
 * events. Prepare sets the list and the mode, after which the tests watch the OK button, the clash
 * marks and the resulting name. A single dialog serves a whole test, so a second Prepare must
 * replace the first one's state.
 */
#include "output/output_widgets/ChangeReportNameDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "core/widgets/ColorButton.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// TAppFirst is a base and so is built before the member dialog_, which as a widget needs the
// application to exist.
class ChangeReportNameDlgTest : public ::testing::Test, public test::TAppFirst {
protected:
  // Sends key presses rather than setting the text, so the edit's typing filter takes part.
  void Type(const char* keys) { QTest::keyClicks(dialog_.EditQuoteName, keys); }
  TdlgChangeReportName dialog_;
};

TEST_F(ChangeReportNameDlgTest, NewNameMustDifferFromEveryReport) {
  dialog_.Prepare({"Price List", "Sales"}, rnmCreate);
  EXPECT_EQ(dialog_.windowTitle(), "Name Custom Report");
  EXPECT_FALSE(dialog_.BtnOK->isEnabled());
  // Differs from "Price List" in case alone and must still count as taken.
  Type("price list");
  EXPECT_FALSE(dialog_.BtnOK->isEnabled());
  EXPECT_TRUE(dialog_.RowClashesName(0)) << "painted red";
  test::SaveScreenshot(dialog_, "change-report-name-create");
  EXPECT_FALSE(dialog_.RowClashesName(1));
  // Appended to the text already there, giving "price list 2", which clashes with neither row.
  Type(" 2");
  EXPECT_TRUE(dialog_.BtnOK->isEnabled());
  EXPECT_FALSE(dialog_.RowClashesName(0));
}

TEST_F(ChangeReportNameDlgTest, TypingFilterAndLeadingBlanks) {
  dialog_.Prepare({"Sales"}, rnmCreate);
  struct TCase {
    const char* keys;
    const char* expected;
  } const cases[] = {
      {" ", ""},            // never a leading blank
      {"a.b/c", "abc"},     // only letters, digits, blank, "_" and "-"
      {"x_1 -y", "x_1 -y"},
  };
  for (const TCase& c : cases) {
    // Empties the field so that the blank of the first case is again a leading one and no text
    // carries over.
    dialog_.EditQuoteName->clear();
    Type(c.keys);
    EXPECT_EQ(dialog_.Name(), c.expected) << c.keys;
  }
}

TEST_F(ChangeReportNameDlgTest, RenameAndDeleteWorkOnTheSelectedRow) {
  dialog_.Prepare({"Acme: Price List", "Acme: Sales"}, rnmRename);
  EXPECT_EQ(dialog_.LblInstructions->text(), "Select an existing custom report to rename:");
  QListWidget* list = dialog_.ListBoxCustomReports;
  dialog_.show();
  // The click below is aimed at an item's rectangle, so the window must be up and laid out first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  // The part "Acme: " of the row is not in the name to edit.
  EXPECT_EQ(dialog_.Name(), "Sales");
  EXPECT_FALSE(dialog_.BtnOK->isEnabled()) << "the same name";
  Type("2");
  EXPECT_TRUE(dialog_.BtnOK->isEnabled());
  test::SaveScreenshot(dialog_, "change-report-name-rename");
  dialog_.hide();

  dialog_.Prepare({"Acme: Price List", "Acme: Sales"}, rnmDelete);
  dialog_.show();
  // isVisible() is false for any child of a window that is not shown, so the check means something
  // only after show().
  EXPECT_FALSE(dialog_.PanelNameRetailer->isVisible());
  EXPECT_FALSE(dialog_.BtnOK->isEnabled());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_TRUE(dialog_.BtnOK->isEnabled());
  EXPECT_EQ(dialog_.Name(), "Price List");
  test::SaveScreenshot(dialog_, "change-report-name-delete");
  // exec() blocks, so the key press is queued beforehand and arrives once the dialog's event loop
  // runs.
  QTimer::singleShot(0, [this] { QTest::keyClick(&dialog_, Qt::Key_Return); });
  EXPECT_EQ(dialog_.exec(), mrOk) << "Enter clicks the enabled button";
}

}  // namespace
}  // namespace rv
