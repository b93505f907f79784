/*
 * Tests of the calendar and the category list that drop down from an edit. In both parts a model
 * comes from the fixture, a view is put on it, and a click or a key opens the popup, which is then
 * read back through the view's Popups(). The calendar tests follow a day from the popup to the
 * shown text and, once the focus moves away, to the stored value. The category tests script the
 * names the user would type and log what the model is asked to do.
 */
#include "sheets/sheets_widgets/DropDownPopups.h"

#include <QAbstractItemView>
#include <QListWidget>
#include <QPushButton>
#include <functional>
#include <string>

#include "core/widgets/CalendarDlg.h"
#include "core/widgets/CategoryDlg.h"
#include "core/widgets/ColorButton.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/sheets_widgets/tests/PopupFixture.h"

namespace rv {
namespace {

// --- the calendar ------------------------------------------------------------------------

class CalendarPopupTest : public test::TPopupTest {
protected:
  // The value is the text of a date number, as FloatToStr(EncodeDate(...)) gives it; an empty
  // string means no date.
  TRvcCalendarEdit& DateEdit(const std::string& value) {
    auto& model = Model<TRvcCalendarEdit>();
    test::SetValues(model.RVLink(), value, "", "");
    return model;
  }

  // Null when nothing is shown and also when the popup is of another class, so a null check covers
  // both.
  static TDlgCalendar* Calendar(TRvcEditView& view) { return qobject_cast<TDlgCalendar*>(view.Popups().Shown()); }

  // The user picks the day with the keyboard, as a click would.
  static void PickDay(TDlgCalendar& calendar, const QDate& day) {
    calendar.Calendar()->setSelectedDate(day);
    // The day grid is an inner child of Qt's calendar widget with no accessor of its own, so it is
    // found by its type. Return pressed there activates the selected day, which setSelectedDate
    // alone does not do.
    auto* days = calendar.Calendar()->findChild<QAbstractItemView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Return);
    QApplication::processEvents();
  }
};

TEST_F(CalendarPopupTest, AChosenDayIsShownInTheWorkingFormatAndStoredOnLeaving) {
  TRvcCalendarEdit& model = DateEdit("");
  TRvcEditView& view = View(model);
  ClickIn(view);
  TDlgCalendar* calendar = Calendar(view);
  ASSERT_NE(calendar, nullptr);
  PickDay(*calendar, QDate(2026, 3, 14));
  EXPECT_EQ(view.Popups().Shown(), nullptr);
  EXPECT_EQ(view.toPlainText(), "14-Mar-26");
  Focus(*other_);
  // Checked only after the focus has moved, since leaving the edit is what stores the day.
  EXPECT_EQ(model.RVLink().GetDataString(), FloatToStr(EncodeDate(2026, 3, 14)));
}

TEST_F(CalendarPopupTest, TheCalendarStartsOnTheStoredDay) {
  TRvcCalendarEdit& model = DateEdit(FloatToStr(EncodeDate(2024, 2, 29)));
  TRvcEditView& view = View(model);
  ClickIn(view);
  ASSERT_NE(Calendar(view), nullptr);
  EXPECT_EQ(Calendar(view)->Calendar()->selectedDate(), QDate(2024, 2, 29));
}

struct TKeyCase {
  const char* Name;
  Qt::Key Key;
  bool Opens;
};

TEST_F(CalendarPopupTest, BackspaceAndDeleteEmptyTheDateAndALetterOpensTheCalendar) {
  const TKeyCase cases[] = {
      {"Backspace", Qt::Key_Backspace, false},
      {"Delete", Qt::Key_Delete, false},
      {"a letter", Qt::Key_T, true},
  };
  for (const TKeyCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string day = FloatToStr(EncodeDate(2026, 1, 5));
    TRvcCalendarEdit& model = DateEdit(day);
    TRvcEditView& view = View(model);
    Focus(view);
    QTest::keyClick(&view, c.Key);
    QApplication::processEvents();
    EXPECT_EQ(Calendar(view) != nullptr, c.Opens);
    if (c.Opens) {
      // The letter itself must not get into the text, so the old date still stands while the
      // calendar is up.
      EXPECT_EQ(view.toPlainText(), "05-Jan-26");
      // Takes the popup down before the next case; the checks below are for the keys that empty
      // the date.
      view.CancelMode();
      continue;
    }
    EXPECT_EQ(view.toPlainText(), "");
    Focus(*other_);
    EXPECT_EQ(model.RVLink().GetDataString(), "");
    view.hide();
  }
}

TEST_F(CalendarPopupTest, NeverOpensOnAReadOnlyEdit) {
  TRvcCalendarEdit& model = DateEdit("");
  model.ReadOnly = true;
  TRvcEditView& view = View(model);
  ClickIn(view);
  // The letter key is tried as well as the click, as either would open the calendar of an edit
  // that can be changed.
  QTest::keyClick(&view, Qt::Key_T);
  EXPECT_EQ(Calendar(view), nullptr);
}

// --- the categories ----------------------------------------------------------------------

class CategoryPopupTest : public test::TPopupTest {
protected:
  // The fixture owns the list and the model gets only a pointer to it, so changes made by the
  // handlers show in the list the popup works from.
  TRVCategoryList categories_;
  TGUID garden_ = CreateGUID(), winter_ = CreateGUID();
  test::TScriptedPrompts prompts_;
  std::vector<std::string> requests_;

  CategoryPopupTest() {
    categories_.Add(garden_, "Garden", true);
    categories_.Add(winter_, "Winter", true);
  }

  TrvcCategoryEdit& CategoryEdit(const TGUID& value) {
    auto& model = Model<TrvcCategoryEdit>();
    model.OnNeedCategories = [this](TrvcCategoryEdit*, TRVCategoryList*& list) { list = &categories_; };
    // The handler has to hand back an id and put the category in the list under that same id, so
    // that the new entry can then be chosen.
    model.OnAddCategory = [this](TrvcCategoryEdit*, const std::string& name, TGUID& id) {
      requests_.push_back("add " + name);
      id = CreateGUID();
      categories_.Add(id, name, true);
    };
    // Renaming and deleting are only logged and the list stays as it was, so these tests show what
    // was asked for, not its effect on the list.
    model.OnRenameCategory = [this](TrvcCategoryEdit*, const TGUID&, const std::string& name) {
      requests_.push_back("rename " + name);
    };
    model.OnDeleteCategory = [this](TrvcCategoryEdit*, const TGUID& id) {
      // An id other than Winter's is logged with a question mark, so deleting the wrong row fails
      // the comparison.
      requests_.push_back(id == winter_ ? "delete Winter" : "delete ?");
    };
    test::SetValues(model.RVLink(), GUIDToString(value), "", "");
    return model;
  }

  TRvcEditView& CategoryView(TrvcCategoryEdit& model) {
    TRvcEditView& view = View(model);
    // Set before the popup opens, so that the names it asks for come from the script and no dialog
    // waits for a user.
    view.Popups().CategoryPrompts = &prompts_;
    return view;
  }

  static TdlgCategory* Popup(TRvcEditView& view) { return qobject_cast<TdlgCategory*>(view.Popups().Shown()); }

  static void SelectRow(TdlgCategory& popup, const QString& name) {
    const auto found = popup.List()->findItems(name, Qt::MatchExactly);
    // Exactly one row must match; with none, front() would have nothing to return.
    ASSERT_EQ(found.size(), 1);
    popup.List()->setCurrentItem(found.front());
  }
};

TEST_F(CategoryPopupTest, TypingOpensThePopupJustBelowTheEditAndLeavesTheText) {
  TrvcCategoryEdit& model = CategoryEdit(garden_);
  TRvcEditView& view = CategoryView(model);
  Focus(view);
  QTest::keyClick(&view, Qt::Key_W);
  TdlgCategory* popup = Popup(view);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->pos(), view.mapToGlobal(QPoint(0, view.height())));
  // The key is the first letter of "Winter", yet it neither enters the text nor moves the
  // selection off the current category.
  EXPECT_EQ(view.toPlainText(), "Garden");
  // The current category is selected.
  ASSERT_NE(popup->SelectedCategory(), nullptr);
  EXPECT_EQ(popup->SelectedCategory()->Name, "Garden");
}

TEST_F(CategoryPopupTest, OpensLeftOfAndAboveThePointAtTheScreensEdges) {
  TrvcCategoryEdit& model = CategoryEdit(garden_);
  TRvcEditView& view = CategoryView(model);
  const QPoint below = view.mapToGlobal(QPoint(0, view.height()));
  // Has to be set before the key opens the popup. The popup must need more than the 100 pixels
  // left on each side, or it would have no reason to turn over.
  screen_ = QRect(below.x() - 300, below.y() - 300, 400, 400);  // 100 pixels to the right and below
  Focus(view);
  QTest::keyClick(&view, Qt::Key_W);
  TdlgCategory* popup = Popup(view);
  ASSERT_NE(popup, nullptr);
  // The popup's width and height are taken off the point, so its lower right corner meets the
  // edit's lower left one.
  EXPECT_EQ(popup->pos(), below - QPoint(popup->width(), popup->height()));
}

TEST_F(CategoryPopupTest, UseAddRenameAndDeleteReachTheModel) {
  TrvcCategoryEdit& model = CategoryEdit(garden_);
  TRvcEditView& view = CategoryView(model);
  ClickIn(view);
  TdlgCategory* popup = Popup(view);
  ASSERT_NE(popup, nullptr);

  // Used up in order: adding takes "Summer", renaming takes "Autumn".
  prompts_.Names = {"Summer", "Autumn"};
  popup->AddCategory();
  ASSERT_EQ(requests_, std::vector<std::string>{"add Summer"});
  EXPECT_EQ(view.toPlainText(), "Summer");  // the new category is chosen

  // The popup stays open after an addition, so the rows can be picked one after another until
  // UseSelected closes it.
  SelectRow(*popup, "Summer");
  popup->RenameSelected();
  SelectRow(*popup, "Winter");
  popup->DeleteSelected();
  EXPECT_EQ(requests_, (std::vector<std::string>{"add Summer", "rename Autumn", "delete Winter"}));

  SelectRow(*popup, "Garden");
  popup->UseSelected();
  EXPECT_EQ(Popup(view), nullptr);
  EXPECT_EQ(model.RVLink().GetDataString(), GUIDToString(garden_));
}

TEST_F(CategoryPopupTest, ChoosingTheStoredCategoryReportsNothing) {
  TrvcCategoryEdit& model = CategoryEdit(garden_);
  TRvcEditView& view = CategoryView(model);
  ClickIn(view);
  TdlgCategory* popup = Popup(view);
  ASSERT_NE(popup, nullptr);
  SelectRow(*popup, "Garden");
  popup->UseSelected();
  // Choosing what is already stored must not count as a change, so no commit may reach the
  // fixture.
  EXPECT_TRUE(fx_.Committed.empty());
  EXPECT_EQ(view.toPlainText(), "Garden");
}

TEST_F(CategoryPopupTest, ALockedEditReportsItsLockedClickAndOpensNothing) {
  TrvcCategoryEdit& model = CategoryEdit(garden_);
  // Locked before the view is made and clicked, so the view never sees the edit unlocked.
  model.SetLocked(true);
  int lockedClicks = 0;
  model.OnLockedClick = [&lockedClicks](TRvcEdit*, unsigned) { ++lockedClicks; };
  TRvcEditView& view = CategoryView(model);
  ClickIn(view);
  EXPECT_EQ(Popup(view), nullptr);
  // At least one report is asked for, not exactly one, so the test does not fix how often a single
  // click is passed on.
  EXPECT_GE(lockedClicks, 1);
}

}  // namespace
}  // namespace rv
