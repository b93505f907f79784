/*
 * Checks the pop-ups that open from an edit: when one opens, how it hands back what it holds, and
 * where it is placed. A test builds an edit model, gives it a view and clicks in the text; the
 * view's pop-up host then shows a widget, which Shown returns until it closes. Changes pass from
 * the check list to the model and on to fx_.Committed, which the loops that count commits clear at
 * the start of each round.
 */
#include "sheets/sheets_widgets/PopupHost.h"

#include <QKeyEvent>
#include <QListWidget>
#include <functional>

#include "core/widgets/MultiSelectDlg.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/sheets_widgets/tests/PopupFixture.h"

namespace rv {
namespace {

class PopupHostTest : public test::TPopupTest {
protected:
  // Each option is a shown name and a stored value, so "Red=R" appears as Red and is stored as R.
  // The field starts with R, so the list opens with Red checked.
  TRvcMultiSelectEdit& ColourEdit() {
    auto& model = Model<TRvcMultiSelectEdit>();
    model.SetOptionList({"Red=R", "Blue=B", "Green=G"});
    test::SetValues(model.RVLink(), "R", "", "");
    return model;
  }

  // Null both when nothing is shown and when the pop-up is not a check list, since qobject_cast
  // accepts a null pointer.
  static QListWidget* Checks(TRvcEditView& view) {
    auto* dialog = qobject_cast<TRVMultiSelectDlg*>(view.Popups().Shown());
    return dialog ? dialog->Checks() : nullptr;
  }
};

// Close gets every widget that some way of closing might need; each case uses only its own.
struct TCloseCase {
  const char* Name;
  std::function<void(TRvcEditView& view, QListWidget& checks, QWidget& other)> Close;
};

// Each way the check list closes hands what it holds to the model, which
// stores it: the commit is one rule, not one per way out.
TEST_F(PopupHostTest, CheckListCommitsWhicheverWayItCloses) {
  const TCloseCase cases[] = {
      {"Enter", [](TRvcEditView&, QListWidget& c, QWidget&) { QTest::keyClick(&c, Qt::Key_Return); }},
      {"Escape", [](TRvcEditView&, QListWidget& c, QWidget&) { QTest::keyClick(&c, Qt::Key_Escape); }},
      {"a click elsewhere", [](TRvcEditView&, QListWidget&, QWidget& o) { QTest::mouseClick(&o, Qt::LeftButton); }},
      {"another control takes the focus",
       [](TRvcEditView&, QListWidget&, QWidget& o) {
         // The pop-up is a window of its own, so the edit's window is made active before one of
         // its controls can take the keyboard focus.
         o.activateWindow();
         Focus(o);
       }},
      {"the owner parks the editor", [](TRvcEditView& v, QListWidget&, QWidget&) { v.CancelMode(); }},
  };
  for (const TCloseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fx_.Committed.clear();
    TRvcMultiSelectEdit& model = ColourEdit();
    TRvcEditView& view = View(model);
    ClickIn(view);
    QListWidget* checks = Checks(view);
    ASSERT_NE(checks, nullptr);
    ASSERT_EQ(checks->count(), 3);
    EXPECT_EQ(checks->item(0)->text(), "Red");
    EXPECT_EQ(checks->item(0)->checkState(), Qt::Checked);
    checks->item(2)->setCheckState(Qt::Checked);
    c.Close(view, *checks, *other_);
    QApplication::processEvents();
    EXPECT_EQ(view.Popups().Shown(), nullptr);
    EXPECT_FALSE(model.CheckList().Visible);
    // R was checked from the start and Green is added, so the stored values are joined in list
    // order as "R|G". The vector must hold exactly one entry: a close that also moves the focus
    // may not commit twice.
    EXPECT_EQ(fx_.Committed, std::vector<std::string>{"R|G"});
    EXPECT_EQ(model.RVLink().GetDataString(), "R|G");
    // The next round's model is placed at the same spot, so a view left visible would lie over or
    // under the new one.
    view.hide();
  }
}

TEST_F(PopupHostTest, OpeningTheCheckListLeavesTheEditEntered) {
  TRvcMultiSelectEdit& model = ColourEdit();
  TRvcEditView& view = View(model);
  ClickIn(view);
  ASSERT_NE(Checks(view), nullptr);
  // The list has the keys; nothing was committed by its taking them.
  EXPECT_TRUE(model.CheckList().Visible);
  EXPECT_TRUE(fx_.Committed.empty());
  EXPECT_TRUE(model.Focused());
}

// Closing without a change stores nothing, unless the field has a
// calculation, which runs at every close.
TEST_F(PopupHostTest, AnUnchangedCloseCommitsOnlyForACalculation) {
  for (const bool calculated : {false, true}) {
    SCOPED_TRACE(calculated ? "calculated" : "plain");
    fx_.Committed.clear();
    TRvcMultiSelectEdit& model = ColourEdit();
    // The list is not touched in either round, so the single commit expected below comes from this
    // setting alone.
    if (calculated) model.RVLink().CalcProc = "Recalc";
    TRvcEditView& view = View(model);
    ClickIn(view);
    ASSERT_NE(Checks(view), nullptr);
    QTest::keyClick(Checks(view), Qt::Key_Escape);
    EXPECT_EQ(fx_.Committed.size(), calculated ? 1u : 0u);
    view.hide();
  }
}

TEST_F(PopupHostTest, NoPopupOpensOnAReadOnlyEdit) {
  TRvcMultiSelectEdit& model = ColourEdit();
  model.ReadOnly = true;
  TRvcEditView& view = View(model);
  ClickIn(view);
  // Tries a typed letter as well as the click, as neither may open the list.
  QTest::keyClick(&view, Qt::Key_A);
  EXPECT_EQ(view.Popups().Shown(), nullptr);
  EXPECT_TRUE(fx_.Committed.empty());
}

// The calendar and the check list open at the click, or are pulled in from
// the right edge of the screen by 22 pixels and from the bottom by 46.
TEST_F(PopupHostTest, DropDownsKeepInsideEachEdgeOfTheScreen) {
  // The models are made only when their round comes. The return type is spelled out because a
  // lambda would otherwise return by value, not a reference to the model.
  const std::function<TRvcEdit&()> kinds[] = {[this]() -> TRvcEdit& { return ColourEdit(); },
                                              [this]() -> TRvcEdit& { return Model<TRvcCalendarEdit>(); }};
  for (const auto& make : kinds) {
    TRvcEditView& view = View(make());
    SCOPED_TRACE(view.Model().GetClassInfo().Name);
    // Uses the same default point as ClickIn, so it is the screen position of the click that opens
    // the pop-up.
    const QPoint at = ClickPoint(view);
    // The screens are laid out around the click. One 80 wide that starts 50 to its left leaves 30
    // pixels on the right, too few for the pop-up.
    struct TCase {
      const char* Name;
      QRect Screen;
      bool PulledLeft, PulledUp;
    } cases[] = {
        {"room on both sides", QRect(at.x() - 50, at.y() - 50, 1400, 1000), false, false},
        {"at the right edge", QRect(at.x() - 50, at.y() - 50, 80, 1000), true, false},
        {"at the bottom", QRect(at.x() - 50, at.y() - 50, 1400, 80), false, true},
        {"in the corner", QRect(at.x() - 50, at.y() - 50, 80, 80), true, true},
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      // The view's ScreenArea function reads this member when it is called, so it has to be set
      // before the click.
      screen_ = c.Screen;
      ClickIn(view);
      QWidget* shown = view.Popups().Shown();
      ASSERT_NE(shown, nullptr);
      const QSize size = shown->size();
      // QRect::right() is the last pixel inside, hence the + 1. A screen from 50 with width 80
      // ends at 130, so a pop-up 100 wide would open at 130 - 100 - 22 = 8.
      EXPECT_EQ(shown->pos().x(), c.PulledLeft ? c.Screen.right() + 1 - size.width() - 22 : at.x());
      EXPECT_EQ(shown->pos().y(), c.PulledUp ? c.Screen.bottom() + 1 - size.height() - 46 : at.y());
      // Closes the pop-up so that the next case opens and places a new one.
      view.CancelMode();
    }
    view.hide();
  }
}

}  // namespace
}  // namespace rv
