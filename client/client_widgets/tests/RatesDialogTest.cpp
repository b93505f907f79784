// The rate dialog offscreen, in its three modes: an empty cell shows 0,
// typed rates are rounded by OK, a second decimal point is refused as it is
// typed, the confirmation cuts long descriptions, a click in the confirm
// mode gives the hint; and pictures of the modes, the skipped-products list
// and the apply-default question.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/DlgMultipleErrors.h"
#include "client/client_widgets/DlgUpdateRates.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Shows TDlgUpdateRates with made-up rates, works it with keys and clicks, and compares what it
// displays, asks and gives back. Data() supplies the same three rows whatever the mode, and
// Record() replaces the dialog's Ask callback, so that a question lands in asked_ and gets a fixed
// answer instead of opening a box. The data is set before the dialog is shown; Answer() and Data()
// are read after a button was clicked. The last test uses neither helper and lays out two other
// dialogs for their pictures.
class RatesDialogTest : public ::testing::Test {
protected:
  // The tests count on the positions: row 0 has an empty value and three decimals, row 1 a
  // currency sign and two decimals, row 2 more decimals than the six that OK leaves.
  TRatesDialogData Data(int mode, bool master = false) {
    TRatesDialogData data;
    data.Mode = mode;
    data.RetailerCaption = "Harbour Stores - Kitchen";
    data.ProductCaption = "KT-200 Steel Kettle";
    data.IsMaster = master;
    data.Rows = {MakeRateRow("Import Duty", "", "0.05", "", 3, 6), MakeRateRow("Ocean Freight", "1.25", "1.25", "$", 2, 4),
                 MakeRateRow("Inland Load", "1.23456789", "0.9", "", -1, 6)};
    return data;
  }
  // The messages the dialog asks, answered with answer.
  void Record(TDlgUpdateRates& dialog, int answer) {
    // Calling this again swaps the answer but keeps what asked_ already holds.
    dialog.Ask = [this, answer](const TClientMessage& message) {
      asked_.push_back(message);
      return answer;
    };
  }

  test::TAppFirst app_;
  std::vector<TClientMessage> asked_;
};

// On a master sheet the dialog loses the warning and 47 pixels of height: 463 becomes 416 when
// updating, 407 becomes 360 when confirming.
TEST_F(RatesDialogTest, EachModeLaysOutItsControlsAndTheMasterSheetHidesTheWarning) {
  struct TCase {
    int Mode;
    bool Master;
    const char* Caption;
    int Width, Height, Columns;
    bool Scope, Ok, Update;
    const char* Shot;
  } cases[] = {
      {rmUpdateRates, false, "Update Loads and Rates", 288, 463, 2, true, true, false, "DlgUpdateRates_Mode0"},
      {rmUpdateRates, true, "Update Loads and Rates", 288, 416, 2, true, true, false, "DlgUpdateRates_Mode0Master"},
      {rmNewProduct, false, "Create Product", 288, 375, 2, false, true, false, "DlgUpdateRates_Mode1"},
      {rmConfirmRates, false, "Confirm Rates", 361, 407, 3, false, false, true, "DlgUpdateRates_Mode2"},
      {rmConfirmRates, true, "Confirm Rates", 361, 360, 3, false, false, true, "DlgUpdateRates_Mode2Master"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shot);
    TDlgUpdateRates dialog(nullptr, StoredFormatSettings());
    dialog.SetData(Data(c.Mode, c.Master));
    dialog.show();
    // Pending layout events have to run before the size is compared.
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), c.Caption);
    EXPECT_EQ(dialog.size(), QSize(c.Width, c.Height));
    EXPECT_EQ(dialog.Grid()->columnCount(), c.Columns);
    // isVisible() is true only if the parents are shown as well, so these checks depend on the
    // show() above.
    EXPECT_EQ(dialog.ScopeGroup()->isVisible(), c.Scope);
    EXPECT_EQ(dialog.OkButton()->isVisible(), c.Ok);
    EXPECT_EQ(dialog.UpdateButton()->isVisible(), c.Update);
    EXPECT_EQ(dialog.Warning()->isVisible(), !c.Master);
    EXPECT_EQ(dialog.CellText(0, 1), "0.000");  // the empty cell shows 0
    EXPECT_EQ(dialog.CellText(1, 1), "$1.25");
    test::SaveScreenshot(dialog, c.Shot);
  }
}

TEST_F(RatesDialogTest, TypedRatesAreCheckedAsTypedAndRoundedByOk) {
  TDlgUpdateRates dialog(nullptr, StoredFormatSettings());
  // Recorded so that the end of the test can show that OK asks nothing in the new-product mode.
  Record(dialog, 0);
  dialog.SetData(Data(rmNewProduct));
  dialog.show();
  dialog.Grid()->setCurrentCell(0, 1);
  dialog.Grid()->editItem(dialog.Grid()->item(0, 1));
  // The editor exists only once editItem() has opened the cell, so it is looked up afterwards, by
  // its object name.
  auto* editor = dialog.Grid()->findChild<QLineEdit*>("RatesInlineEditor");
  ASSERT_NE(editor, nullptr);
  // Selecting the text makes the typing replace the shown 0.000 instead of adding to it.
  editor->selectAll();
  QTest::keyClicks(editor, "1.2.3x");
  EXPECT_EQ(editor->text(), "1.23");  // the second "." and the letter are refused
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.Answer(), TRatesAnswer::Ok);
  // Row 2 was never edited, yet OK rounds it too: 1.23456789 becomes 1.234568. The typed 1.23 fits
  // its three decimals and stays.
  const TRatesDialogData data = dialog.Data();
  EXPECT_EQ(data.Rows[0].Value, "1.23");
  EXPECT_EQ(data.Rows[2].Value, "1.234568");
  EXPECT_TRUE(asked_.empty());
}

TEST_F(RatesDialogTest, UpdatingProductsAsksWithTheRatesAndNoKeepsTheDialogOpen) {
  TDlgUpdateRates dialog(nullptr, StoredFormatSettings());
  TRatesDialogData data = Data(rmUpdateRates);
  // The two lengths sit on either side of the limit: 41 characters are cut to 25, so the x part
  // must vanish, while the 40 of the next row pass whole.
  data.Rows[0].Description = std::string(25, 'd') + std::string(16, 'x');  // 41 characters
  data.Rows[1].Description = std::string(40, 'f');
  dialog.SetData(data);
  Record(dialog, 1);  // "No"
  dialog.SetScope(rsAllProducts);
  dialog.show();
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].Caption, "Update Rates for All Products");
  // The question gives an empty value as 0 and leaves out the currency sign, so row 1 reads 1.25
  // and not $1.25.
  EXPECT_NE(asked_[0].Text.find("<Bfs8>" + std::string(25, 'd') + " :  0"), std::string::npos);
  EXPECT_NE(asked_[0].Text.find("<Bfs8>" + std::string(40, 'f') + " :  1.25"), std::string::npos);
  // After the refusal the same dialog must still be usable: the second click on OK asks again,
  // gets 0 and ends with the scope unchanged.
  EXPECT_TRUE(dialog.isVisible());
  Record(dialog, 0);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.Answer(), TRatesAnswer::Ok);
  EXPECT_EQ(dialog.Data().Scope, rsAllProducts);
}

TEST_F(RatesDialogTest, TheConfirmModeOnlyHintsAndAnswersWithItsThreeButtons) {
  TDlgUpdateRates dialog(nullptr, StoredFormatSettings());
  Record(dialog, 0);
  dialog.SetData(Data(rmConfirmRates));
  dialog.show();
  // Item rectangles are in the coordinates of the viewport, so the click is sent there and not to
  // the grid itself.
  const QRect cell = dialog.Grid()->visualItemRect(dialog.Grid()->item(1, 1));
  QTest::mouseClick(dialog.Grid()->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].Caption, "How To Change Rates");
  // With no edit triggers neither a click nor a key opens a cell, so the rates cannot be typed
  // over in this mode.
  EXPECT_EQ(dialog.Grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  QTest::mouseClick(dialog.KeepButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.Answer(), TRatesAnswer::Keep);
}

TEST_F(RatesDialogTest, PicturesOfTheSkippedListAndTheApplyDefaultQuestion) {
  TDlgMultipleErrors skipped;
  skipped.setWindowTitle("Rates Not Updated");
  skipped.LblInstructions()->setText("These products were skipped and have not been changed:");
  for (const char* label : {"KT-200", "KT-210 (BLK)", "TS-40"}) skipped.ListBoxErrors()->addItem(label);
  // Labels and details go by position, so the two lists need the same length: KT-210 (BLK) is
  // second and gets the Locked text.
  skipped.Details = {"The product has Quoted status", "The product has Locked status", "The product has Quoted status"};
  skipped.show();
  QApplication::processEvents();
  EXPECT_EQ(skipped.ListBoxErrors()->count(), 3);
  test::SaveScreenshot(skipped, "DlgMultipleErrors_SkippedProducts");

  TdlgCustom question;
  TMessageDlgOptions options = ClientMessageOptions(
      {4, "Apply Default to Selected Products",
       "<Bfs9>Are you sure you want to apply the default<Bfs9>\"Cotton\"<Bfs9>to selected Harbour Stores products?"
       "<><fs8>Please note that any manual changes made to this field<>on selected products will be overwritten."
       "<><fs8>Products with Locked or Quoted status will NOT be affected.<fs6>",
       {"Yes", "No"}});
  // Set before Prepare(), which takes the finished options.
  options.Alignment = taCenter;
  question.Prepare(options, false);
  question.show();
  QApplication::processEvents();
  EXPECT_EQ(question.Buttons().size(), 2u);
  test::SaveScreenshot(question, "ApplyDefault_Confirmation");
}

}  // namespace
}  // namespace rv
