/*
 * These tests drive an edit's view on an active window with synthetic keys, focus events and
 * clipboard contents, then compare three things: the pixels or text the view shows, the text its
 * model holds, and the values the fixture recorded as committed. A test takes a model from the
 * fixture, puts a view on it and, where it types, gives the view the focus first, because a commit
 * comes from Enter or from leaving. Beeps and commits are gathered in the fixture for the length
 * of one test. The last test runs the whole chain of leaving, committing, asking and moving on
 * while another window takes the focus.
 */
#include "sheets/sheets_widgets/RvcEditView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

using test::Bgr;
using test::PixelAt;

class EditViewTest : public ::testing::Test {
protected:
  // Declared first, so it is built before the other members and destroyed after them: widgets need
  // a living QApplication.
  test::TSheetAppFirst app_;
  test::TValueEditFixture fx_;
  // The models outlive their views, which the window's end takes.
  test::TEditModels models_{fx_};
  test::TActiveWindow window_;
  int beeps_ = 0;

  // Runs before a test body adds a model, so the edits of a test measure their text with this one
  // measurer.
  EditViewTest() { fx_.Env.Measurer = std::make_shared<TFontMetricsMeasurer>(96); }

  // A test with two edits passes different tops, 10 and 40, so that they stand below each other on
  // the window.
  template <class T = TRvcEdit>
  T& Model(int top = 10) {
    return models_.Add<T>(top);
  }

  // The view is a child of the window, which deletes it at the end of the test. A test may delete
  // it earlier, since Qt then takes it off its parent's list.
  TRvcEditView& View(TRvcEdit& model) {
    auto* view = new TRvcEditView(model, &window_.Window);
    view->OnBeep = [this] { ++beeps_; };
    view->show();
    return *view;
  }

  static void Focus(TRvcEditView& view) {
    // Enters the view as the Tab key would. Tests rely on the whole text being selected
    // afterwards: typing then replaces it and Ctrl+C copies all of it.
    view.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
};

// --- colours ---------------------------------------------------------------------------

enum class Kind { Plain, Float, List };

// One row of the colour table. Setup runs when the view already stands on the model, so a row also
// checks that the view follows later changes of the model.
struct TColourCase {
  const char* Name;
  Kind Of;
  std::function<void(TRvcEdit&)> Setup;
  std::uint32_t Colour;
};

// SetValues takes the value, the master and the default, in that order; an empty string stands for
// none of it.
TEST_F(EditViewTest, ColourFollowsTheCompareStateTheLockAndReadOnly) {
  const TColourCase cases[] = {
      {"a value and no master", Kind::Plain, [](TRvcEdit& e) { test::SetValues(e.RVLink(), "A", "", ""); }, kStateWhite},
      {"required and empty", Kind::Plain,
       [](TRvcEdit& e) {
         e.RVLink().Required = true;
         test::SetValues(e.RVLink(), "", "", "");
       },
       kStateRed},
      {"the default", Kind::Plain, [](TRvcEdit& e) { test::SetValues(e.RVLink(), "D", "", "D"); }, kStateLightBlue},
      {"the default, the master differs", Kind::Plain, [](TRvcEdit& e) { test::SetValues(e.RVLink(), "D", "M", "D"); },
       kStatePaleYellow},
      {"differs from the master", Kind::Plain, [](TRvcEdit& e) { test::SetValues(e.RVLink(), "V", "M", ""); },
       kStatePaleYellow},
      {"same as the master", Kind::Plain, [](TRvcEdit& e) { test::SetValues(e.RVLink(), "M", "M", ""); }, kStateWhite},
      {"same as a cut master", Kind::Plain,
       [](TRvcEdit& e) {
         // With a data size of 3 the master "ABCDEF" is compared as "ABC". It equals the value, so
         // the edit is pink for the cut and not pale yellow for a difference.
         e.RVLink().SetDataSize(3);
         test::SetValues(e.RVLink(), "ABC", "ABCDEF", "");
       },
       kStatePink},
      {"a number same as a cut master", Kind::Float,
       [](TRvcEdit& e) {
         e.RVLink().SetDataType(dtString);
         // The same cut as in the case above, "12345" to "123", but a number edit stays white.
         e.RVLink().SetDataSize(3);
         test::SetValues(e.RVLink(), "123", "12345", "");
       },
       kStateWhite},
      {"text wider than the edit", Kind::Plain,
       [](TRvcEdit& e) { test::SetValues(e.RVLink(), std::string(40, 'W'), "", ""); }, kStatePink},
      {"a value that is no option", Kind::List,
       [](TRvcEdit& e) {
         // The options store R and B, so "Q" matches neither of them.
         static_cast<TRvcPopupListEdit&>(e).SetOptionList({"Red = R", "Blue = B"});
         test::SetValues(e.RVLink(), "Q", "", "");
       },
       kStatePink},
      {"locked", Kind::Plain,
       [](TRvcEdit& e) {
         test::SetValues(e.RVLink(), "A", "", "");
         e.SetLocked(true);
       },
       kStateGrey},
      {"locked keeps red", Kind::Plain,
       [](TRvcEdit& e) {
         // The lock turns a white edit grey, but the red of a missing value wins over it, as does
         // the pale yellow of a difference in the next case.
         e.RVLink().Required = true;
         test::SetValues(e.RVLink(), "", "", "");
         e.SetLocked(true);
       },
       kStateRed},
      {"locked keeps pale yellow", Kind::Plain,
       [](TRvcEdit& e) {
         test::SetValues(e.RVLink(), "V", "M", "");
         e.SetLocked(true);
       },
       kStatePaleYellow},
      {"read-only", Kind::Plain,
       [](TRvcEdit& e) {
         // The values follow the options, so the colour is worked out with read-only already in
         // force. A value equal to its default would otherwise be light blue.
         e.SetOptions(soVisible | soReadOnly);
         test::SetValues(e.RVLink(), "D", "", "D");
       },
       kStateGrey},
  };
  for (const TColourCase& c : cases) {
    // The last arm gives the conditional its type, so the derived edits come out as TRvcEdit
    // references. The List case casts back in its Setup, which holds because Kind::List makes a
    // TRvcPopupListEdit here.
    TRvcEdit& model = c.Of == Kind::Float ? Model<TRvcFloatEdit>() : c.Of == Kind::List ? Model<TRvcPopupListEdit>() : Model();
    TRvcEditView& view = View(model);
    c.Setup(model);
    // Below the text, where only the edit's colour shows.
    EXPECT_EQ(PixelAt(view, QPoint(60, 19)), Bgr(c.Colour)) << c.Name;
    EXPECT_EQ(PixelAt(view, QPoint(1, 10)), Bgr(c.Colour)) << c.Name << ": the margin too";
    // The next case puts its edit at the same top, so this view has to go first.
    delete &view;
  }
}

TEST_F(EditViewTest, MarkerStandsOppositeTheText) {
  for (TRvcAlignment alignment : {TRvcAlignment::LeftJustify, TRvcAlignment::RightJustify}) {
    TRvcEdit& model = Model();
    model.ShowPopupMarker = true;
    model.Alignment = alignment;
    test::SetValues(model.RVLink(), "", "V", "");  // pale yellow
    TRvcEditView& view = View(model);
    // The marker is 6 pixels wide and 2 pixels in from the edge of a 120 pixel edit. Its middle is
    // at x = 115 when the text stands left, and at x = 5 when it stands right.
    const int markerMiddle = alignment == TRvcAlignment::LeftJustify ? 120 - 2 - 3 : 2 + 3;
    const int otherSide = alignment == TRvcAlignment::LeftJustify ? 2 + 3 : 120 - 2 - 3;
    // Pale yellow is 255, 255, 191; taking 31 from each channel gives 224, 224, 160.
    EXPECT_EQ(PixelAt(view, QPoint(markerMiddle, 3)), QColor(255 - 31, 255 - 31, 191 - 31))
        << "the background less $1F1F1F";
    EXPECT_EQ(PixelAt(view, QPoint(markerMiddle, 9)), Bgr(kStatePaleYellow)) << "below the 6 x 6 square";
    EXPECT_EQ(PixelAt(view, QPoint(otherSide, 3)), Bgr(kStatePaleYellow));
    delete &view;
  }
}

// --- typing --------------------------------------------------------------------------

TEST_F(EditViewTest, MaskFilledWhileTypingPutsTheCaretPastItsLiterals) {
  TRvcEdit& model = Model();
  model.SetFormatting("XXX-XXX");
  model.SetFormatWhileTyping(true);
  TRvcEditView& view = View(model);
  Focus(view);
  QTest::keyClicks(&view, "1234");
  EXPECT_EQ(view.toPlainText(), "123-4");
  // The fourth digit lands behind the hyphen that the mask put in, so the caret is at 5. Left at
  // 4, it would put the next digit before the "4".
  EXPECT_EQ(view.textCursor().position(), 5);
  QTest::keyClicks(&view, "56");
  EXPECT_EQ(view.toPlainText(), "123-456");
  QTest::keyClick(&view, Qt::Key_Return);
  // The hyphen belongs to the mask only: the committed value is the bare digits.
  EXPECT_EQ(fx_.Committed, std::vector<std::string>{"123456"});
}

TEST_F(EditViewTest, EnterCommitsAndKeepsTheFocus) {
  TRvcEdit& model = Model();
  TRvcEditView& view = View(model);
  Focus(view);
  QTest::keyClicks(&view, "abc");
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(fx_.Committed, std::vector<std::string>{"abc"});
  EXPECT_EQ(model.RVLink().GetDataString(), "abc");
  EXPECT_TRUE(view.hasFocus());
  EXPECT_TRUE(model.Focused());
  EXPECT_EQ(view.textCursor().selectedText(), "abc") << "entered again, all selected";
  EXPECT_EQ(view.toPlainText(), "abc") << "no line added";
}

TEST_F(EditViewTest, TextSetFromOutsideReplacesTheShownText) {
  auto& memo = Model<TRvcMemoEdit>();
  memo.Height = 60;
  TRvcEditView& view = View(memo);
  Focus(view);
  QTest::keyClicks(&view, "typed");
  // Ends the entry, so that the texts set below meet an edit the user has left.
  view.clearFocus();
  // The next products' texts, as product switches fill them in.
  for (const char* text : {"first\r\nsecond", "", "third"}) {
    memo.SetText(text);
    memo.Repaint();
    EXPECT_EQ(view.toPlainText(), QString::fromLatin1(text).replace("\r\n", "\n"));
    // A QTextDocument keeps one block even when empty, so "" counts 1 as "third" does, and
    // "first\r\nsecond" counts 2. A higher count would mean that lines of the former text were
    // left behind.
    EXPECT_EQ(view.document()->blockCount(), std::string(text).find('\n') == std::string::npos ? 1 : 2);
  }
}

TEST_F(EditViewTest, EnterInAMemoAddsALine) {
  auto& memo = Model<TRvcMemoEdit>();
  memo.Height = 60;
  TRvcEditView& view = View(memo);
  Focus(view);
  QTest::keyClicks(&view, "one");
  QTest::keyClick(&view, Qt::Key_Return);
  QTest::keyClicks(&view, "two");
  // The model holds the line break as CR LF, while the view's own text has a bare LF.
  EXPECT_EQ(memo.Text(), "one\r\ntwo");
  EXPECT_TRUE(fx_.Committed.empty());
  view.clearFocus();
  EXPECT_EQ(memo.RVLink().GetDataString(), "one\r\ntwo") << "committed on leaving, the line break kept";
}

TEST_F(EditViewTest, RefusedCharactersBeepAndStayOut) {
  auto& number = Model<TRvcFloatEdit>();
  TRvcEditView& view = View(number);
  Focus(view);
  // Taken one by one: "1" enters, "a" is refused, "." and "2" enter, the second "." is refused and
  // "3" enters, which leaves "1.23" and two beeps.
  QTest::keyClicks(&view, "1a.2.3");
  EXPECT_EQ(view.toPlainText(), "1.23");
  EXPECT_EQ(number.Text(), "1.23");
  EXPECT_EQ(beeps_, 2) << "the letter and the second point";
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_EQ(number.Text(), "1.2") << "control characters pass";
  EXPECT_EQ(beeps_, 2);
}

TEST_F(EditViewTest, CtrlCOfACodeEditCopiesDigitsOnly) {
  auto& code = Model<TRvcBarcodeEdit>();
  code.SetFormatting("X-XXXXX-XXXXX-X");
  code.SetFormatWhileTyping(true);
  code.RVLink().SetData("012345678905");
  TRvcEditView& view = View(code);
  EXPECT_EQ(view.toPlainText(), "0-12345-67890-5");
  Focus(view);
  // Copying works on the selection, so without this check an empty selection could pass for a
  // wrong copy.
  ASSERT_EQ(view.textCursor().selectedText(), "0-12345-67890-5");
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "012345678905");
}

TEST_F(EditViewTest, PastingOnlyThroughTheMenu) {
  TRvcEdit& model = Model();
  TRvcEditView& view = View(model);
  Focus(view);
  // The clipboard is filled before the keys are sent, so a paste that got through would show as
  // "zzz".
  QApplication::clipboard()->setText("zzz");
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(view.toPlainText(), "");
  EXPECT_EQ(model.Text(), "");
  model.PasteFromClipboard();  // what the menu's Paste runs
  // The paste went straight to the model, so the view is told to read it again.
  view.Refresh();
  EXPECT_EQ(view.toPlainText(), "zzz");
}

// An edit that counts the cancel modes its view sends.
struct TCancelCountingEdit : TRvcEdit {
  int Cancels = 0;
  // The base method is not called: this edit counts the call and does nothing else.
  void CancelMode() override { ++Cancels; }
};

TEST_F(EditViewTest, LeavingSendsTheCancelModeAndTheMenuDoesNot) {
  auto& first = Model<TCancelCountingEdit>(10);
  TRvcEdit& next = Model(40);
  TRvcEditView& firstView = View(first);
  TRvcEditView& nextView = View(next);
  QWidget::setTabOrder(&firstView, &nextView);
  Focus(firstView);
  // The event is sent by hand with the reason Qt gives when a menu opens. The real focus stays on
  // the first view, so the Tab below still starts from there.
  QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(&firstView, &toMenu);
  EXPECT_EQ(first.Cancels, 0);
  EXPECT_TRUE(first.Focused()) << "a menu leaves the edit entered";
  QTest::keyClick(&firstView, Qt::Key_Tab);
  EXPECT_EQ(first.Cancels, 1);
  EXPECT_FALSE(first.Focused());
}

// --- the repeat offer ---------------------------------------------------------------------

TEST_F(EditViewTest, RepeatOfferCommitsOnceAndMovesOnToTheNextControl) {
  // With 2 here, the first leave with "ABC" asks nothing and the second leave with the same value
  // brings the question.
  fx_.Env.AutoDefaults = 2;
  TRvcEdit& first = Model(10);
  first.RVLink().CalcProc = "ForwardCalcs";  // every leave commits, also without a change
  TRvcEdit& next = Model(40);
  std::vector<std::string> defaults;
  first.OnChangeDefault = [&](TRvcEdit*, const std::string&, int, const std::string& value) { defaults.push_back(value); };
  TRvcEditView& firstView = View(first);
  TRvcEditView& nextView = View(next);
  QWidget::setTabOrder(&firstView, &nextView);
  // The question is a window of its own: it takes the focus while it is open.
  QLineEdit dialog;
  fx_.Prompts->Answers = {ModalResult::Yes};
  // Runs while the question is open. Moving the focus to another window and back sends the edits
  // extra focus events, which must neither commit again nor pull the focus back to the first edit.
  fx_.Prompts->WhileAsking = [&] {
    dialog.show();
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog);
    dialog.setFocus();
    dialog.hide();
    window_.Window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window_.Window);
  };

  Focus(firstView);
  QTest::keyClicks(&firstView, "ABC");
  QTest::keyClick(&firstView, Qt::Key_Tab);
  ASSERT_TRUE(nextView.hasFocus());
  EXPECT_TRUE(fx_.Prompts->Asked.empty());
  Focus(firstView);
  // Entering selected the old "ABC", so this types over it; the value committed is "ABC" again and
  // not "ABCABC".
  QTest::keyClicks(&firstView, "ABC");
  QTest::keyClick(&firstView, Qt::Key_Tab);
  // Lets focus changes that are still queued arrive before the counts are checked.
  QApplication::processEvents();

  EXPECT_EQ(fx_.Prompts->Asked.size(), 1u);
  EXPECT_EQ(defaults, std::vector<std::string>{"ABC"});
  EXPECT_EQ(fx_.Committed, (std::vector<std::string>{"ABC", "ABC"})) << "one commit per leave";
  EXPECT_EQ(QApplication::focusWidget(), &nextView) << "the user goes on where they were going";
  EXPECT_TRUE(next.Focused());
  EXPECT_FALSE(first.Focused());
}

}  // namespace
}  // namespace rv
