// The custom quote dialog and the profit calculator offscreen: typing the
// name, the red taken item in each mode and OK's results; the calculator's
// keys, buttons, margin fields, history and pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "client/client_widgets/DlgCreateCustomQuote.h"
#include "client/client_widgets/DlgProfitCalculator.h"
#include "client/tests/CustomSheetFakes.h"
#include "client/SessionCommands.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// Builds a small quote form or a calculator window, feeds it real Qt key and mouse events, and
// checks the widget state after each step. The dialog tests hand the form to the dialog by
// reference, so changes made on OK show up in the form, while port_ collects the requests and
// Asked the captions of the messages. Mode and items have to be in the form before the dialog is
// built on it. The calculator tests share one shown window per test and count its beeps, so the
// expected counts build up from step to step.
class CustomQuoteDialogTest : public ::testing::Test {
protected:
  // Both template sections already hold a sheet: RIVERSIDE and HARBOUR under Custom, CORNER under
  // Gifts. A name can therefore be taken in one section and free in the other.
  TCustomQuoteForm Form(TCustomQuoteMode mode) {
    TCustomQuoteForm form;
    form.Mode = mode;
    form.Templates = {"Basic.rvt|Custom|Basic|", "Gift.rvt|Gifts|Gift|"};
    // The tests refer to these by position: rows 0 and 1 are the Custom sheets and row 2 is the
    // Gifts sheet, so a new item belongs at the end.
    form.Items = {{"Custom : RIVERSIDE", "Custom_1_RIVERSIDE"}, {"Custom : HARBOUR", "Custom_2_HARBOUR"},
                  {"Gifts : CORNER", "Custom_3_CORNER"}};
    return form;
  }
  // The hook answers each message with 0, which the dialog takes as leave to go on, as the delete
  // test shows. It is set before showing so that no message is missed. A failed ASSERT here leaves
  // only this helper, not the calling test.
  void Show(TDlgCreateCustomQuote& dialog) {
    dialog.Ask = [this](const TClientMessage& m) {
      Asked.push_back(m.Caption);
      return 0;
    };
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  }
  // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to the
  // list itself. The row must exist.
  void ClickItem(TDlgCreateCustomQuote& dialog, int row) {
    QListWidget* list = dialog.ListBoxCustomQuotes();
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
  }
  // Members are built in order of declaration and destroyed in reverse, and Qt wants its
  // application object before any widget, so this one stays first.
  test::TAppFirst app_;
  TRecordingPort port_;
  std::vector<std::string> Asked;
};

// The typed name ends as HARBOUR, which Custom already has, so OK stays closed under the first
// template. Under the second the section is Gifts, which has only CORNER, and the same text is
// accepted.
TEST_F(CustomQuoteDialogTest, CreateModeRefusesATakenNameUntilAnotherSectionIsChosen) {
  TCustomQuoteForm form = Form(TCustomQuoteMode::Create);
  TDlgCreateCustomQuote dialog(form, port_, true);
  Show(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Create Custom Quote Sheet");
  EXPECT_TRUE(dialog.ComboQuoteTemplate()->isVisible());
  EXPECT_EQ(dialog.ComboQuoteTemplate()->itemText(0), "Custom : Basic");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  QTest::keyClicks(dialog.EditQuoteName(), " harbour!");
  EXPECT_EQ(dialog.EditQuoteName()->text(), "HARBOUR") << "capitals, no leading blank, no marks";
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // Index 1 is "Custom : HARBOUR", the item the typed name collides with.
  EXPECT_TRUE(form.IsTaken(1));
  test::SaveScreenshot(dialog, "client_dlg_custom_quote_create_taken");
  dialog.ComboQuoteTemplate()->setCurrentIndex(1);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  // Return in the name edit has the same effect as OK.
  QTest::keyClick(dialog.EditQuoteName(), Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The request keeps the file and section of the chosen template and puts the typed name in the
  // third place, where the template had "Gift".
  EXPECT_EQ(port_.Sent.front(), "1060 Gift.rvt|Gifts|HARBOUR|User created custom quote sheet for HARBOUR");
  EXPECT_EQ(Asked, std::vector<std::string>{"Custom Quote Created"});
}

// OK needs two things here, a selected sheet and a name its section does not have yet. The steps
// fail them one after the other before both hold.
TEST_F(CustomQuoteDialogTest, RenameModeWantsASelectionAndANameNewToItsSection) {
  TCustomQuoteForm form = Form(TCustomQuoteMode::Rename);
  TDlgCreateCustomQuote dialog(form, port_, true);
  Show(dialog);
  EXPECT_FALSE(dialog.ComboQuoteTemplate()->isVisible());
  // NEW is not used by any item, so only the missing selection can keep OK closed.
  QTest::keyClicks(dialog.EditQuoteName(), "NEW");
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "nothing selected";
  // Choosing a row copies its name into the edit without the "Custom : " part.
  ClickItem(dialog, 0);
  EXPECT_EQ(dialog.EditQuoteName()->text(), "RIVERSIDE");
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "the same name";
  // With the text selected, the typed keys replace RIVERSIDE instead of adding to it.
  dialog.EditQuoteName()->selectAll();
  QTest::keyClicks(dialog.EditQuoteName(), "harbour");
  EXPECT_FALSE(dialog.OkButton()->isEnabled()) << "another sheet of the section";
  test::SaveScreenshot(dialog, "client_dlg_custom_quote_rename_taken");
  // These keys are added at the end, giving "HARBOUR 2". A blank is dropped only at the start of
  // the name, and the longer name is free again.
  QTest::keyClicks(dialog.EditQuoteName(), " 2");
  ASSERT_TRUE(dialog.OkButton()->isEnabled());
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The item in the caller's form is renamed in place and keeps its section prefix.
  EXPECT_EQ(form.Items[0].Name, "Custom : HARBOUR 2");
}

// Deleting needs only a selection, so the name edit is hidden. The request is then made to fail:
// the dialog must end as rejected and leave all three items in the form.
TEST_F(CustomQuoteDialogTest, DeleteModeAndAFailedRequest) {
  TCustomQuoteForm form = Form(TCustomQuoteMode::Delete);
  TDlgCreateCustomQuote dialog(form, port_, true);
  Show(dialog);
  EXPECT_FALSE(dialog.EditQuoteName()->isVisible());
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  ClickItem(dialog, 2);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  test::SaveScreenshot(dialog, "client_dlg_custom_quote_delete");
  port_.Fail = "1103";
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The question comes before the request and the error after it, so the order of the captions
  // shows that the request was really tried.
  EXPECT_EQ(Asked, (std::vector<std::string>{"Delete Custom Quote?", "Error Deleting Quote"}));
  EXPECT_EQ(form.Items.size(), 3u);
}

class ProfitCalculatorWindowTest : public ::testing::Test {
protected:
  // The beep hook is in place before the window is shown, so the counts start at zero and cover
  // everything the test does.
  void SetUp() override {
    window_.OnBeep = [this] { ++beeps_; };
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  // Entering a field selects its text, so typing replaces it.
  void Type(TMarginField f, const char* text) {
    // The field has to be on the current page, because Qt does not give the focus to a hidden
    // widget at once. Events are processed before typing so that the selection made on entry is
    // there for the first key to replace.
    window_.Field(f)->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(window_.Field(f), text);
  }
  test::TAppFirst app_;
  TDlgProfitCalculator window_;
  int beeps_ = 0;
};

TEST_F(ProfitCalculatorWindowTest, ItStaysOnTopWithoutBlocking) {
  EXPECT_TRUE(window_.windowFlags() & Qt::WindowStaysOnTopHint);
  // windowType leaves out the hint flags, so Tool can be compared alone although the stay-on-top
  // hint is set as well.
  EXPECT_EQ(window_.windowType(), Qt::Tool);
  EXPECT_FALSE(window_.isModal());
  EXPECT_EQ(window_.windowTitle(), "Norvane Calculator");
}

// Keys and buttons feed the same calculation: 12 and + come from the keyboard, 3 from the button,
// and Return gives 15. A whole result is displayed with a trailing point.
TEST_F(ProfitCalculatorWindowTest, KeysAndButtonsWorkTheCalculatorPage) {
  QTest::keyClicks(&window_, "12+");
  QTest::mousePress(window_.Button(TCalcKey::Digit3), Qt::LeftButton);
  QTest::mouseRelease(window_.Button(TCalcKey::Digit3), Qt::LeftButton);
  QTest::keyClick(&window_, Qt::Key_Return);
  EXPECT_EQ(window_.Calculator().Display(), "15.");
  QTest::keyClicks(&window_, "4");
  // F9 changes the sign of the entry, so 4 becomes -4. The root asked for next is refused with one
  // beep and leaves that entry as it was.
  QTest::keyClick(&window_, Qt::Key_F9);
  EXPECT_EQ(window_.Calculator().Entry(), "-4");
  QTest::keyClicks(&window_, "@");
  EXPECT_EQ(beeps_, 1) << "no square root of a negative value";
  EXPECT_EQ(window_.Calculator().Entry(), "-4");
  // Delete resets the entry alone; Escape, further down, brings the display back to zero.
  QTest::keyClick(&window_, Qt::Key_Delete);
  EXPECT_EQ(window_.Calculator().Entry(), "0");
  EXPECT_EQ(window_.ListHistory()->count(), 3);
  test::SaveScreenshot(window_, "client_profit_calculator_desk");
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_EQ(window_.Calculator().Display(), "0.");
}

// Each group of fields works out the one left open from the two given. Leaving a field formats it
// to three decimals, and Return calculates.
TEST_F(ProfitCalculatorWindowTest, MarginPagesCalculateOnEnterAndOnLeaving) {
  window_.Pages()->setCurrentIndex(1);
  QLineEdit* factory = window_.Field(TMarginField::FactoryCost1);
  QLineEdit* fob = window_.Field(TMarginField::FOBCost1);
  // The letter is refused with a beep and the digits stay, so leaving the field turns "80" into
  // "80.000".
  Type(TMarginField::FactoryCost1, "80a");
  EXPECT_EQ(beeps_, 1);
  QTest::keyClick(factory, Qt::Key_Tab);
  EXPECT_EQ(factory->text(), "80.000");
  Type(TMarginField::FOBCost1, "1.0.0");
  EXPECT_EQ(beeps_, 2) << "a second \".\"";
  fob->selectAll();
  QTest::keyClicks(fob, "100");
  QTest::keyClick(fob, Qt::Key_Return);
  // The margin is a share of the selling price: (100 - 80) / 100 is 20 percent.
  EXPECT_EQ(window_.Field(TMarginField::GrossMargin1)->text(), "20.000");
  EXPECT_EQ(window_.ListHistory()->count(), 4);
  EXPECT_EQ(window_.ListHistory()->item(2)->text(), "GM% = 20.000");
  Type(TMarginField::FactoryCost2, "80");
  Type(TMarginField::GrossMargin2, "20");
  QTest::keyClick(window_.Field(TMarginField::GrossMargin2), Qt::Key_Return);
  // The same relation solved for the price: 80 / (1 - 0.20) is 100.
  EXPECT_EQ(window_.Field(TMarginField::FOBCost2)->text(), "100.000");
  test::SaveScreenshot(window_, "client_profit_calculator_fob");

  window_.Pages()->setCurrentIndex(2);
  Type(TMarginField::Retail2, "10");
  Type(TMarginField::GM2, "40");
  QTest::keyClick(window_.Field(TMarginField::GM2), Qt::Key_Return);
  // Here the cost follows from the retail price and the margin: 10 * (1 - 0.40) is 6.
  EXPECT_EQ(window_.Field(TMarginField::ELC2)->text(), "6.000");
  test::SaveScreenshot(window_, "client_profit_calculator_retail");

  // A new number of decimals is applied at once to results already standing in the fields, with no
  // new calculation asked for.
  window_.UpDownDecimals()->setValue(1);
  EXPECT_EQ(window_.Field(TMarginField::ELC2)->text(), "6.0");
  window_.CheckHistory()->setChecked(false);
  EXPECT_FALSE(window_.ListHistory()->isVisible());
  EXPECT_EQ(window_.OptionsPanel()->width(), 217);
}

}  // namespace
}  // namespace rv
