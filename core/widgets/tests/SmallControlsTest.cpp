/*
 * Checks three small controls with real mouse and key events: the calendar popup, the windowed
 * label and the multi-select list. The calendar reports a clicked day through a callback and
 * hides. The label follows its text in size, draws disabled text twice and passes its accelerator
 * on to another control. The list turns a delimited string into ticks and back, and asks to be
 * closed by a signal.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "core/widgets/CalendarDlg.h"
#include "core/widgets/FontSubstitution.h"
#include "core/widgets/MultiSelectDlg.h"
#include "core/widgets/WindowedLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"

namespace rv {
namespace {

// Holds only the application, which is there before a test body builds its own widgets.
class SmallControlsTest : public ::testing::Test {
protected:
  test::TAppFirst app;
};

// The calendar's day cell of a date, found through its table view.
QPoint DayCell(TMiniCalendar& calendar, const QDate& date, QTableView*& view) {
  // Handed back to the caller too, because the returned point is in the coordinates of this view's
  // viewport.
  view = calendar.findChild<QTableView*>();
  for (int row = 0; row < view->model()->rowCount(); ++row)
    for (int col = 0; col < view->model()->columnCount(); ++col) {
      const QModelIndex index = view->model()->index(row, col);
      // Cells are matched by day number only. Row 0 holds the weekday names, and the first weeks
      // can show late days of the month before, so days from 20 on are looked for below row 2.
      if (view->model()->data(index).toInt() == date.day() && row > 0 && (date.day() < 20 || row > 2))
        return view->visualRect(index).center();
    }
  // A null point means the day was not found, and the caller checks for it before clicking.
  return {};
}

TEST_F(SmallControlsTest, CalendarHidesAndReportsTheClickedDayOnce) {
  TDlgCalendar calendar;
  EXPECT_EQ(calendar.windowTitle(), "Calendar");
  int fired = 0;
  TDateTime reported = 0;
  // Counts the calls as well as keeping the date, so a second report for one click would show.
  calendar.OnDateSelected = [&](TDlgCalendar*, TDateTime d) {
    ++fired;
    reported = d;
  };
  // Setting the date from code must not report it: the count is still 1 after the click further
  // down.
  calendar.SetDate(EncodeDate(2026, 3, 10));
  EXPECT_EQ(calendar.Calendar()->selectedDate(), QDate(2026, 3, 10));
  calendar.show();
  EXPECT_GE(calendar.width(), 297);
  EXPECT_GE(calendar.height(), 137);
  test::SaveScreenshot(calendar, "calendar");

  QTableView* view = nullptr;
  const QPoint cell = DayCell(*calendar.Calendar(), QDate(2026, 3, 18), view);
  ASSERT_FALSE(cell.isNull());
  // The click goes to the viewport, which is the widget that receives a table's mouse events.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(reported, EncodeDate(2026, 3, 18));
  EXPECT_EQ(calendar.Date(), EncodeDate(2026, 3, 18));
  EXPECT_FALSE(calendar.isVisible());
}

TEST_F(SmallControlsTest, WindowedLabelSizesToItsText) {
  QWidget host;
  host.resize(300, 100);
  TNorvWindowedLabel label(&host);
  EXPECT_EQ(label.size(), QSize(65, 17));
  label.setFont(MakeFont("Arial", 9));
  // The "&" marks the accelerator and takes no width of its own, so "Price list" is what gets
  // measured.
  label.SetCaption("Price &list");
  const QFontMetrics metrics(label.font());
  EXPECT_NEAR(label.width(), metrics.horizontalAdvance("Price list"), 2);
  EXPECT_EQ(label.height(), metrics.height());

  label.SetCaption(" ");
  const int blank = label.width();
  label.SetCaption("");
  EXPECT_EQ(label.width(), blank);  // an empty caption measures as a blank
  // A lone "&" leaves nothing to draw and is measured like the empty caption.
  label.SetCaption("&");
  EXPECT_EQ(label.width(), blank);
  label.SetShowAccelChar(false);
  EXPECT_GT(label.width(), blank);  // "&" then draws itself

  // Sizing is off while the geometry is set, so that the box keeps its width of 150. Its last
  // column is 100 + 150 - 1 = 249, and right alignment has to hold that edge when the label
  // shrinks to "Total".
  label.SetAutoSize(false);
  label.setGeometry(100, 10, 150, 20);
  label.SetAlignment(taRightJustify);
  label.SetAutoSize(true);
  label.SetCaption("Total");
  EXPECT_EQ(label.geometry().right(), 249);  // the right edge stays
}

TEST_F(SmallControlsTest, WindowedLabelDrawsDisabledTextEmbossed) {
  QWidget host;
  TNorvWindowedLabel label(&host);
  // Large upright strokes contain pixels of the full colour, which the exact comparisons below
  // need. Small smoothed text might have only mixed ones.
  label.setFont(MakeFont("Arial", 36));
  QPalette pal = label.palette();
  // Strong colours that differ from each other and from the white face, so the two copies can be
  // told apart.
  const QColor light(255, 255, 0), dark(0, 0, 255);
  pal.setColor(QPalette::Light, light);
  pal.setColor(QPalette::Dark, dark);
  label.setPalette(pal);
  label.SetColor(Qt::white);
  label.SetCaption("IIII");
  label.setEnabled(false);
  const QImage image = label.grab().toImage();
  // The highlight copy lies one pixel right of and below the shadow copy.
  int lightPixels = 0, darkPixels = 0, lightBelowRightOfDark = 0;
  // Both loops end one short, because each pixel is compared with its neighbour below and to the
  // right.
  for (int y = 0; y + 1 < image.height(); ++y)
    for (int x = 0; x + 1 < image.width(); ++x) {
      const QColor c = image.pixel(x, y);
      lightPixels += c == light;
      darkPixels += c == dark;
      lightBelowRightOfDark += c == dark && QColor(image.pixel(x + 1, y + 1)) == light;
    }
  EXPECT_GT(lightPixels, 0);
  EXPECT_GT(darkPixels, 0);
  EXPECT_GT(lightBelowRightOfDark, 0);
  test::SaveScreenshot(label, "windowed_label_disabled");
}

TEST_F(SmallControlsTest, WindowedLabelAcceleratorFocusesItsControl) {
  QWidget host;
  // The controls belong to host, which deletes those that are left when it goes.
  auto* label = new TNorvWindowedLabel(&host);
  auto* edit = new QLineEdit(&host);
  auto* other = new QLineEdit(&host);
  edit->move(0, 30);
  other->move(0, 60);
  label->SetCaption("&Name");
  label->SetFocusControl(edit);
  host.show();
  // Keyboard focus and shortcuts work only in the active window.
  QApplication::setActiveWindow(&host);
  // The focus starts on another field, so finding it on edit proves that Alt+N moved it.
  other->setFocus();
  QTest::keyClick(&host, Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(edit->hasFocus());
  delete edit;
  EXPECT_EQ(label->FocusControl(), nullptr);  // a removed control is forgotten
}

TEST_F(SmallControlsTest, MultiSelectLoadsChecksAndCloses) {
  TRVMultiSelectDlg dropDown;
  EXPECT_EQ(dropDown.windowTitle(), "MultiSelect");
  EXPECT_FALSE(dropDown.Loaded());
  const std::vector<std::string> items = {"Red=R", "Green=G", "Blue=B"};
  dropDown.LoadItems(items, true, 8);
  EXPECT_TRUE(dropDown.Loaded());
  // Three rows of 16 plus 2, as the size function gives them.
  EXPECT_EQ(dropDown.height(), 3 * 16 + 2);
  EXPECT_EQ(dropDown.Checks()->item(0)->text(), "Red");
  const int widest = QFontMetrics(dropDown.Checks()->font()).horizontalAdvance("Green");
  EXPECT_EQ(dropDown.width(), widest + 60);

  // The order and case of the stored string do not matter, and reading back gives item order:
  // "b|r" returns as "R; B".
  dropDown.SetCheckedText(items, true, "b|r", "|");
  EXPECT_EQ(dropDown.Checks()->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(dropDown.Checks()->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(dropDown.GetCheckedText(items, true, "; "), "R; B");
  dropDown.Checks()->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(dropDown.GetCheckedText(items, true, "|"), "R|G|B");
  dropDown.show();
  test::SaveScreenshot(dropDown, "multiselect");

  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i) many.push_back("Item " + std::to_string(i));
  // Loading again replaces the list, and 20 rows are cut to the limit of 8.
  dropDown.LoadItems(many, false, 8);
  EXPECT_EQ(dropDown.height(), 8 * 16 + 2);

  QSignalSpy spy(&dropDown, &TRVMultiSelectDlg::CancelModeRequested);
  QTest::keyClick(dropDown.Checks(), Qt::Key_Return);
  QTest::keyClick(dropDown.Checks(), Qt::Key_Escape);
  // Return and Escape each ask for the close once. The list only sends the signal, with itself as
  // the argument, so that the receiver knows which one to close.
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy[0][0].value<TRVMultiSelectDlg*>(), &dropDown);
}

}  // namespace
}  // namespace rv
