// The code edits on screen: codes typed into the view and checked when the
// user leaves; the questions and messages are the model's, answered by the
// recording prompts.  After each the edit has the focus back, once.
#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QTimer>
#include <string>

#include "sheets/controls/RVCodeEdits.h"
#include "sheets/sheets_widgets/tests/PopupFixture.h"

namespace rv {
namespace {

class CodeEditViewTest : public test::TPopupTest {
protected:
  // The type is set before a view exists, so the first typed code is already checked by the rules
  // of that type.
  TRvcBarcodeEdit& BarcodeEdit(TRvcBarcodeType type) {
    auto& model = Model<TRvcBarcodeEdit>();
    model.SetBarcodeType(type);
    return model;
  }

  // The user types the code and moves on to the other control.
  void TypeAndLeave(TRvcEditView& view, const char* typed) {
    Focus(view);
    QTest::keyClicks(&view, typed);
    Focus(*other_);
  }

  // The captions in the order asked. Tests compare the whole list, so one prompt too many fails as
  // surely as a missing one.
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TPromptRequest& asked : fx_.Prompts->Asked) captions.push_back(asked.Caption);
    return captions;
  }

  // Leaving again once the edit has the focus back asks nothing more.
  void ExpectFocusBackOnce(TRvcEditView& view) {
    EXPECT_EQ(QApplication::focusWidget(), &view) << "the edit has the focus back";
    // Counted now and not compared with zero, because the check that gave the focus back has
    // usually asked something already.
    const std::size_t asked = fx_.Prompts->Asked.size();
    Focus(*other_);
    EXPECT_EQ(fx_.Prompts->Asked.size(), asked);
    EXPECT_EQ(QApplication::focusWidget(), other_);
  }
};

struct TCheckDigitCase {
  const char* Name;
  const char* Typed;
  const char* Stored;
  const char* Shown;
};

// The digits 03600029145 in odd places add up to 14, times 3 is 42, and the others add 16. That
// makes 58, so the check digit is 2. The first case lacks it and the second has a 9 in its place;
// both must end as the same code, stored bare and shown with dashes.
TEST_F(CodeEditViewTest, AMissingOrWrongCheckDigitIsToldAndTheCalculatedCodeStored) {
  const TCheckDigitCase cases[] = {
      {"missing", "03600029145", "036000291452", "0-36000-29145-2"},
      {"wrong", "036000291459", "036000291452", "0-36000-29145-2"},
  };
  for (const TCheckDigitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The prompts are shared by all passes of the loop, so those of the case before must go.
    fx_.Prompts->Asked.clear();
    TRvcBarcodeEdit& model = BarcodeEdit(bcUPC12);
    TRvcEditView& view = View(model);
    TypeAndLeave(view, c.Typed);
    EXPECT_EQ(Captions(), std::vector<std::string>{"UPC 12 Calculation Error"});
    EXPECT_NE(fx_.Prompts->Asked[0].Text.find("Calculated = 0-36000-29145-2"), std::string::npos);
    EXPECT_EQ(model.RVLink().GetDataString(), c.Stored);
    EXPECT_EQ(view.toPlainText().toStdString(), c.Shown);
    ExpectFocusBackOnce(view);
    view.hide();
  }
}

struct TQuestionCase {
  const char* Typed;
  int Answer;
  const char* Stored;
};

// Yes takes the last digit for a wrong check digit and corrects it: 4006381333932 becomes
// 4006381333931. No takes all the digits as data and adds a check digit, giving 14 digits from 13
// or 13 from 12. For 036000291453 the weighted sum is then 14 + 3 * 19 = 71, so a 9 is added.
TEST_F(CodeEditViewTest, BothCodeTypeQuestionsTakeBothAnswers) {
  const TQuestionCase cases[] = {
      {"4006381333932", ModalResult::Yes, "4006381333931"},
      {"4006381333932", ModalResult::No, "40063813339321"},
      {"036000291453", ModalResult::Yes, "036000291452"},
      {"036000291453", ModalResult::No, "0360002914539"},
  };
  for (const TQuestionCase& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + (c.Answer == ModalResult::Yes ? " first" : " second"));
    fx_.Prompts->Asked.clear();
    // The answer must be in place before the code is typed, since the question comes up while the
    // edit is being left.
    fx_.Prompts->Answers = {c.Answer};
    TRvcBarcodeEdit& model = BarcodeEdit(bcAutoEAN);
    TRvcEditView& view = View(model);
    TypeAndLeave(view, c.Typed);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Select Code Type"});
    EXPECT_EQ(model.RVLink().GetDataString(), c.Stored);
    ExpectFocusBackOnce(view);
    view.hide();
  }
}

TEST_F(CodeEditViewTest, TheDetectedCodeTypeIsAnnouncedOnce) {
  TRvcBarcodeEdit& model = BarcodeEdit(bcAutoEAN);
  TRvcEditView& view = View(model);
  TypeAndLeave(view, "4006381333931");
  EXPECT_EQ(Captions(), std::vector<std::string>{"EAN Code Detected"});
  EXPECT_EQ(model.RVLink().GetDataString(), "4006381333931");
  ExpectFocusBackOnce(view);
  // A second full visit with the code unchanged must not announce the type again.
  Focus(view);
  Focus(*other_);
  EXPECT_EQ(fx_.Prompts->Asked.size(), 1u);
}

// Codes are pasted through the edit's menu; the dashes of a pasted code
// go and its digits stay, with the X of an ISBN.
TEST_F(CodeEditViewTest, PastedCodesKeepTheirDigits) {
  struct TCase {
    const char* Name;
    bool Isbn;
    const char* Clip;
    const char* Stored;
  } cases[] = {
      {"a bar code", false, "0-36000-29145-2", "036000291452"},
      {"an ISBN with X", true, "0-8044-2957-X", "080442957X"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fx_.Prompts->Asked.clear();
    // The cast gives both branches one pointer type; only the branch taken asks the fixture for an
    // edit.
    TRvcEdit* model = c.Isbn ? static_cast<TRvcEdit*>(&Model<TRvcISBNEdit>()) : &BarcodeEdit(bcUPC12);
    if (c.Isbn) static_cast<TRvcISBNEdit*>(model)->SetBarcodeType(bcISBN10);
    TRvcEditView& view = View(*model);
    Focus(view);
    // Filled before the menu opens, because Paste is expected to be enabled there.
    QApplication::clipboard()->setText(c.Clip);
    // Edit Options, then its Paste.
    QTimer::singleShot(0, [] {
      // This runs from the event loop and is queued before the right click, so it finds the menu
      // open even if that click does not return until the menu closes.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      QMenu* options = menu->findChild<QMenu*>("puiEditOptions");
      QAction* paste = menu->findChild<QAction*>("puiPaste");
      // A failed ASSERT leaves only this lambda, so the menu is closed first and cannot stay up
      // and hold the test.
      if (options == nullptr || paste == nullptr) menu->close();
      ASSERT_NE(paste, nullptr);
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(options->menuAction()).center());
      EXPECT_TRUE(QTest::qWaitFor([options] { return options->isVisible(); }, 2000));
      EXPECT_TRUE(paste->isEnabled());
      QTest::mouseClick(options, Qt::LeftButton, {}, options->actionGeometry(paste).center());
    });
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(20, 8));
    Focus(*other_);
    EXPECT_EQ(model->RVLink().GetDataString(), c.Stored);
    // Both codes carry a right check digit, the X of the ISBN standing for 10, so leaving the edit
    // asks nothing.
    EXPECT_TRUE(fx_.Prompts->Asked.empty());
    view.hide();
  }
}

}  // namespace
}  // namespace rv
