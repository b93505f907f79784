// The small product dialogs offscreen: typing and pasting into the model
// number, the batch name's button, the status panels, the error details,
// the decimal up-downs and the check list's modes, clicks and space lines.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "client/client_widgets/DlgChecklist.h"
#include "client/client_widgets/DlgCreateBatch.h"
#include "client/client_widgets/DlgCreateProduct.h"
#include "client/client_widgets/DlgDecimalPrecision.h"
#include "client/client_widgets/DlgMultipleErrors.h"
#include "client/client_widgets/DlgSetStatus.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Qt needs an application object before the first widget. The fixture's member is constructed
// before a test body runs, so app_ is in place when the body builds its dialog.
class ProductDialogsTest : public ::testing::Test {
protected:
  test::TAppFirst app_;
};

TEST_F(ProductDialogsTest, TheModelNumberTakesTypedAndPastedTextAlike) {
  TDlgCreateProduct dialog;
  int beeps = 0;
  // The counter runs over both typings below and is checked once, at 2: the leading -, / and _
  // vanish silently, while the space and the # are refused aloud.
  dialog.OnBeep = [&beeps] { ++beeps; };
  dialog.show();
  QLineEdit* model = dialog.EditModelNum();
  EXPECT_FALSE(dialog.CreateButton()->isEnabled());
  QTest::keyClicks(model, "-/_AB");
  EXPECT_EQ(model->text(), "AB");
  EXPECT_TRUE(dialog.CreateButton()->isEnabled());
  QTest::keyClicks(model, " #");
  EXPECT_EQ(model->text(), "AB");
  EXPECT_EQ(beeps, 2);

  // The first row pastes a/b\c, which stays whole because its slashes follow a letter. The second
  // loses two characters, the space and the semicolon, but beeps once for the whole paste. The
  // third loses only leading marks, and that makes no sound.
  struct TCase {
    const char* Pasted;
    const char* Text;
    int Beeps;
  } cases[] = {{"a/b\\c", "a/b\\c", 0}, {"x y;z", "xyz", 1}, {"_-a", "a", 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pasted);
    // Both the count and the field start afresh for each row. Text left in the field would put the
    // pasted marks behind other characters, and the rule for leading marks would no longer be the
    // one tested.
    beeps = 0;
    model->clear();
    QApplication::clipboard()->setText(c.Pasted);
    model->paste();
    EXPECT_EQ(model->text(), c.Text);
    EXPECT_EQ(beeps, c.Beeps);
  }
  // The dash code drops a leading backslash in the same way, so only the 1 arrives.
  QTest::keyClicks(dialog.EditDashcode(), "\\1");
  EXPECT_EQ(dialog.EditDashcode()->text(), "1");
  test::SaveScreenshot(dialog, "client_dlg_create_product");
  model->clear();
  EXPECT_FALSE(dialog.CreateButton()->isEnabled());
  // A fresh dialog's result is 0, which is also QDialog::Rejected, so the check below proves that
  // Return did not accept the dialog.
  QTest::keyClick(model, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), 0) << "Enter does nothing while the button is disabled";
}

TEST_F(ProductDialogsTest, TheBatchNameEnablesItsButton) {
  TDlgCreateBatch dialog;
  // Text set before show() is gone afterwards, so a name from an earlier use does not come back. A
  // caller that wants to prefill the field has to do it after show().
  dialog.EditBatchName()->setText("left over");
  dialog.show();
  EXPECT_EQ(dialog.EditBatchName()->text(), "");
  EXPECT_FALSE(dialog.CreateButton()->isEnabled());
  QTest::keyClicks(dialog.EditBatchName(), "Spring");
  EXPECT_TRUE(dialog.CreateButton()->isEnabled());
  test::SaveScreenshot(dialog, "client_dlg_create_batch");
  // With the button enabled, Return in the edit accepts the dialog.
  QTest::keyClick(dialog.EditBatchName(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ProductDialogsTest, TheStatusPanelsLightTheChosenOne) {
  // Hiding the quoted panel makes the dialog 51 pixels lower, 178 instead of 229. Status 2 lights
  // nothing while its panel is hidden, as the first row shows.
  struct TCase {
    int Status;
    bool HideQuoted;
    int Lit;  // 0 none
    int Height;
  } cases[] = {{2, true, 0, 178}, {2, false, 2, 229}, {1, true, 1, 178}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Status << c.HideQuoted);
    TDlgSetStatus dialog;
    // Both fields are set before show(); the height, the visible panels and the lit one are read
    // only after it.
    dialog.Status = c.Status;
    dialog.HideQuoted = c.HideQuoted;
    dialog.show();
    EXPECT_EQ(dialog.height(), c.Height);
    EXPECT_EQ(dialog.Panel(2)->isVisible(), !c.HideQuoted);
    // A box frame marks the lit panel. Comparing all three with Lit also covers 0, where none of
    // them may have the box.
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(dialog.Panel(s)->frameShape() == QFrame::Box, s == c.Lit) << s;
    if (c.Lit == 2) test::SaveScreenshot(dialog, "client_dlg_set_status");
    if (c.HideQuoted && c.Lit == 0) test::SaveScreenshot(dialog, "client_dlg_set_status_hide_quoted");
    // The click writes Status at once, with no button to confirm it, and it works whichever panel
    // was lit before.
    QTest::mouseClick(dialog.Panel(3), Qt::LeftButton);
    EXPECT_EQ(dialog.Status, 3);
    EXPECT_EQ(dialog.Panel(3)->frameShape(), QFrame::Box);
  }
}

TEST_F(ProductDialogsTest, ADoubleClickShowsTheEscapedDetail) {
  TDlgMultipleErrors dialog;
  std::vector<TMessageDlgOptions> shown;
  // Collects the options handed out for a detail, so that their caption and text can be checked.
  dialog.OnShowDetail = [&shown](const TMessageDlgOptions& o) { shown.push_back(o); };
  dialog.ListBoxErrors()->addItems({"Main", "Other"});
  // Details pair with the list's rows by index. One detail for two rows leaves row 1 without any.
  dialog.Details = {"<B>not bold"};
  dialog.show();
  test::SaveScreenshot(dialog, "client_dlg_multiple_errors");
  dialog.ShowDetail(1);  // no detail for it
  dialog.ShowDetail(0);
  // Two calls but one record: the row without a detail hands nothing out. This must be an ASSERT,
  // since shown[0] is read next.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "Error Information");
  // The dialog puts its own size tag, five characters long, before the detail. That markup is
  // meant to work, while the tag inside the detail must not survive as one.
  EXPECT_EQ(shown[0].Msg.substr(0, 5), "<fs9>");
  EXPECT_EQ(shown[0].Msg.find("<B>"), std::string::npos) << "text from outside cannot style the line";
}

TEST_F(ProductDialogsTest, TheDecimalUpDownsStayBetweenZeroAndSix) {
  TDlgDecimalPrecision dialog;
  dialog.show();
  QSpinBox* numbers = dialog.UpDownDecimals();
  // Eight steps would pass the upper limit, so the value shows that stepping stops at 6.
  for (int i = 0; i < 8; ++i) numbers->stepUp();
  EXPECT_EQ(numbers->value(), 6);
  QTest::keyClicks(numbers, "2");
  EXPECT_EQ(numbers->value(), 6) << "only the arrows change it";
  // The two up-downs are independent: stepping the first leaves the currency one at 0.
  EXPECT_EQ(dialog.UpDownDecimalsCurrency()->value(), 0);
  test::SaveScreenshot(dialog, "client_dlg_decimal_precision");
}

TEST_F(ProductDialogsTest, TheCheckListTakesRangesAndJudgesSpace) {
  TDlgChecklist dialog;
  dialog.Mode = cmBriefcase;
  for (int i = 0; i < 7; ++i) dialog.DatabaseSizes.Add("Base" + std::to_string(i), 40000000, 10000000);
  // Builds the rows from DatabaseSizes, so it has to follow the additions above.
  dialog.FillDatabaseSizes();
  dialog.DatabaseFolder = "/data/databases/";
  dialog.PictureFolder = "/pictures/";
  std::uint64_t dataFree = 1000000000;
  // The callback holds dataFree by reference, so a later change to the variable reaches the same
  // dialog at its next query.
  dialog.VolumeSpace = [&dataFree](const std::string& folder) {
    return folder == "/pictures/" ? TVolumeSpace{"/pictures", 150000000} : TVolumeSpace{"/data", dataFree};
  };
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Select Briefcase Databases");
  EXPECT_TRUE(dialog.ChkIncludePics()->isChecked());
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "nothing checked, nothing required";
  // 33 is exactly the length of the expected text; what follows on the line is not compared.
  EXPECT_EQ(dialog.LblPicSpace()->text().left(33), "Pictures  (/pictures)    Free=0.0");

  // Item 5, then Shift on item 2: 2 to 5 take item 2's new state.
  QListWidget* list = dialog.CheckItems();
  // Item views get their mouse events through the viewport, and visualItemRect() gives viewport
  // coordinates, so the click is sent there and not to the list itself.
  const auto click = [&](int row, Qt::KeyboardModifiers keys) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, keys, list->visualItemRect(list->item(row)).center());
  };
  click(5, Qt::NoModifier);
  click(2, Qt::ShiftModifier);
  EXPECT_EQ(dialog.Checked(), (std::vector<bool>{false, false, true, true, true, true, false}));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // A click on the box toggles as a click beside it does.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, {6, list->visualItemRect(list->item(3)).center().y()});
  // Item 3 was checked by the range, so one toggle clears it. If the box and the row both reacted
  // to the click, the two toggles would cancel out and it would still be checked.
  EXPECT_EQ(dialog.Checked()[3], false);
  test::SaveScreenshot(dialog, "client_dlg_checklist_briefcase");

  // 40 MB each on 100 MB free: the third one turns the line red.
  dataFree = 300000000;
  // Clears the checks of the range, so that the clicks below count up from nothing.
  dialog.SelectAll(false);
  click(0, Qt::NoModifier);
  click(1, Qt::NoModifier);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  click(2, Qt::NoModifier);
  // Two items need 80000000 and pass, three need 120000000 and fail, although the callback reports
  // 300000000. The dialog therefore counts less than the reported space as usable.
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  EXPECT_NE(dialog.LblDBSpace()->styleSheet().indexOf("#ff0000"), -1);
}

TEST_F(ProductDialogsTest, TheCheckListsOtherModesHideTheSpaceLines) {
  // Each of these modes has its own caption but shares the layout and the rule for the OK button.
  struct TCase {
    int Mode;
    const char* Caption;
  } cases[] = {{cmRetailers, "Set Retailers Displayed"}, {cmCategories, "Set Categories to Find"},
               {cmUsers, "Set Users to Find"},           {cmStatus, "Set Status to Find"},
               {cmBrands, "Set Brands to Find"}};
  for (const TCase& c : cases) {
    TDlgChecklist dialog;
    dialog.Mode = c.Mode;
    dialog.SetItems({"One", "Two", "Three"});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), c.Caption);
    EXPECT_FALSE(dialog.LblDBSpace()->isVisible());
    // Unlike the briefcase mode, OK is enabled here without any click on an item.
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_EQ(dialog.CheckItems()->geometry().top(), 24);
    if (c.Mode == cmRetailers) test::SaveScreenshot(dialog, "client_dlg_checklist_retailers");
  }
}

}  // namespace
}  // namespace rv
