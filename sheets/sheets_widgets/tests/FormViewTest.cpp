/*
 * These tests show a whole sheet in a tabbed form view and check that widgets, tabs, background
 * and scrolling follow the sheet, and that typing, scripts and locks reach it. A test first loads
 * a sheet, may change it or set handlers, then shows the view and looks up edit views by control
 * name. The prompts are recorded instead of being shown, so a test can count the questions and
 * errors that came up. A page makes its widgets at its first showing, so a test has to switch to
 * the second page before it asks for an edit there.
 */
#include "sheets/sheets_widgets/RVFormView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include "platform/win/TraceSink.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/PageBackground.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "sheets/sheets_widgets/RvcDrawView.h"
#include "sheets/sheets_widgets/RvcDrawView.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/WidgetPromptService.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

using test::Bgr;
using test::Control;

// The fixture sheet whose forward calculation also narrows the total's edit.
void DesignWithScript(TRVForm& sheet) {
  // The design has to come first: it makes the "ForwardCalcs" block that is looked up and given a
  // new text below.
  test::DesignSheet(sheet);
  TRVCalcBlockList& blocks = sheet.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs"))
      .SetText("If Q.Cost <> \"\" Then Q.Total = Q.Cost * 2\r\nRVForm.SetControlProperty \"edTotal\", \"Width\", 40");
}

// The fixture sheet whose forward calculation fails.
void DesignWithError(TRVForm& sheet) {
  test::DesignSheet(sheet);
  TRVCalcBlockList& blocks = sheet.CalcBlocks();
  // The sheet has no field of this name, so running the block raises a script error.
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("x = Q.Nope");
}

class FormViewTest : public ::testing::Test {
protected:
  // Built before the members below and destroyed after them, since widgets need a living
  // QApplication.
  test::TSheetAppFirst app_;
  std::shared_ptr<test::TRecordingPrompts> prompts_ = std::make_shared<test::TRecordingPrompts>();
  // Built from prompts_ and therefore declared after it; what the sheet asks ends up in the list
  // the tests read.
  std::shared_ptr<SheetEnvironment> env_ = test::RecordingScreenEnvironment(prompts_);
  test::TActiveWindow window_{QSize(900, 700)};
  std::unique_ptr<TRVForm> sheet_;
  // Declared last, so it is destroyed first. The view works on sheet_, and it is also a child of
  // the window: gone before the window, it is not deleted a second time by its parent.
  std::unique_ptr<TRVFormView> view_;

  // Has to be called before Show, which dereferences sheet_. The default design can be swapped for
  // one of the two script designs above.
  TRVForm& Load(void (*design)(TRVForm&) = test::DesignSheet) {
    sheet_ = test::LoadedSheet(env_, design);
    return *sheet_;
  }
  TRVFormView& Show() {
    view_ = std::make_unique<TRVFormView>(*sheet_, &window_.Window);
    // The view takes the window's size as it is now, so a test that wants another size resizes the
    // window before calling Show.
    view_->resize(window_.Window.size());
    view_->show();
    QApplication::processEvents();
    return *view_;
  }
  TRvcEditView& EditView(const std::string& name) {
    auto* view = dynamic_cast<TRvcEditView*>(view_->ViewOf(Control<TComponent>(*sheet_, name)));
    // Reached when the control has no view yet, as on a page not shown so far, or when its view is
    // of another type. Throwing ends the test with the control's name instead of a null
    // dereference.
    if (!view) throw std::runtime_error("no view of " + name);
    return *view;
  }
  // Hands the sheet a product row with just the given fields; a required field left out stays
  // empty and turns its tab red.
  void Fill(const std::vector<std::pair<std::string, std::string>>& values) {
    TRVProductDataGrid grid;
    test::ProductRow(grid, values);
    sheet_->SetQuoteData(grid, nullptr, nullptr, 0);
  }
  // How many red pixels the caption of tab i shows.
  int RedPixelsOfTab(int i) {
    QTabBar& tabs = *view_->tabBar();
    const QImage image = tabs.grab().toImage();
    int red = 0;
    const QRect r = tabs.tabRect(i);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Smoothed edges of the letters mix with the tab's colour and can fall outside these
        // bounds, so the tests ask for more than 10 red pixels and not for an exact count.
        if (c.red() > 150 && c.green() < 90 && c.blue() < 90) ++red;
      }
    return red;
  }
};

TEST_F(FormViewTest, ShowsEveryPageAndItsEdits) {
  Load();
  TRVFormView& view = Show();
  ASSERT_EQ(view.count(), 2);
  EXPECT_EQ(view.tabText(0), "Costs");
  EXPECT_EQ(view.tabText(1), "Sizes");
  EXPECT_EQ(view.GetActivePage(), &sheet_->GetPage(0));
  EXPECT_TRUE(view.PageView(1).ControlViews().empty()) << "a page's widgets wait for its first showing";
  view.setCurrentIndex(1);
  EXPECT_EQ(view.GetActivePage(), &sheet_->GetPage(1));
  EXPECT_EQ(view.PageView(1).ControlViews().size(), 5u);
  TRvcEditView& price = EditView("edPrice");
  // This is the unzoomed place of the edit; the zoom test multiplies these numbers.
  EXPECT_EQ(price.geometry(), QRect(96, 10, 96, 24));
  EXPECT_TRUE(dynamic_cast<TRvcDrawView*>(view.ViewOf(Control<TComponent>(*sheet_, "ckApproved"))))
      << "a check mark has its own view";
  // Looked up by object name and not through the sheet's control, because this edit is expected to
  // have no view.
  EXPECT_FALSE(view.findChild<TRvcEditView*>("edNothing")) << "an edit without a field is gone";
}

TEST_F(FormViewTest, TabsAreDrawnInTheSheetColourAndARequiredEmptyFieldReddensItsTab) {
  Load();
  Fill({{"Price", "4"}});
  TRVFormView& view = Show();
  const QRect sizes = view.tabBar()->tabRect(1);
  // Near the lower right corner of the tab the caption does not reach, so the tab's own colour
  // shows.
  EXPECT_EQ(view.tabBar()->grab().toImage().pixelColor(sizes.right() - 4, sizes.bottom() - 3), Bgr(kSheetTabColor));
  EXPECT_EQ(RedPixelsOfTab(0), 0) << "the price is there";
  EXPECT_GT(RedPixelsOfTab(1), 10) << "the supplier is required and empty";

  // Emptying the price on screen reddens its tab; filling the supplier
  // clears the other.
  TRvcEditView& price = EditView("edPrice");
  price.setFocus();
  // One Delete is enough because taking the focus selected the whole text. Return then commits the
  // empty value without leaving the edit.
  QTest::keyClick(&price, Qt::Key_Delete);
  QTest::keyClick(&price, Qt::Key_Return);
  EXPECT_GT(RedPixelsOfTab(0), 10);
  view.setCurrentIndex(1);
  TRvcEditView& supplier = EditView("edSupplier");
  supplier.setFocus();
  QTest::keyClicks(&supplier, "Acme");
  QTest::keyClick(&supplier, Qt::Key_Return);
  // The supplier now has a value, so the tab loses its red as soon as the commit is through.
  EXPECT_EQ(RedPixelsOfTab(1), 0);

  view.SetEnabled(false);
  EXPECT_EQ(RedPixelsOfTab(0), 0) << "a disabled sheet shows no red tab";
  EXPECT_TRUE(price.isHidden());
  view.SetEnabled(true);
  EXPECT_FALSE(price.isHidden());
}

TEST_F(FormViewTest, TheHandlerSetBeforeTheViewStillHearsRequiredChanges) {
  Load();
  int heard = 0;
  // Set before Show, so the view finds a handler in place when it hooks itself to the same event
  // and has to pass the call on.
  sheet_->Events.OnRequiredChanged = [&](TRVForm&) { ++heard; };
  Show();
  Fill({{"Price", "4"}});
  EXPECT_GT(heard, 0);
  // From here the sheet lives on without a view. The handler must be back in the event, or the
  // next Fill would go unheard.
  view_.reset();
  const int before = heard;
  Fill({{"Price", ""}});
  EXPECT_GT(heard, before) << "the view gives the handler back";
}

TEST_F(FormViewTest, BackgroundIsDrawnOnceAndStretchedByZoom) {
  Load();
  sheet_->GetPage(0).Background.Width = 11;
  sheet_->GetPage(0).Background.Height = 8.5;
  TRVFormView& view = Show();
  TRVPageView& page = view.PageView(0);
  // The cache key of a QImage changes when its pixels are changed or replaced, so an equal key
  // later proves that nothing was drawn again.
  const qint64 drawn = page.ScrollBox().Background().cacheKey();
  // 11 x 8.5 inches at 96 dots per inch are 1056 x 816 pixels, and the image has one more each
  // way.
  EXPECT_EQ(page.ScrollBox().Background().size(), QSize(1057, 817));
  EXPECT_EQ(page.ScrollBox().BackgroundRect().size(), QSize(1057, 817)) << "unzoomed: its own size";
  EXPECT_EQ(page.ScrollBox().grab().toImage().pixelColor(500, 400), Bgr(clMoneyGreen));
  EXPECT_EQ(page.ScrollBox().Background().format(), QImage::Format_RGB888);
  // 96 dots per inch divided by 0.0254 metres per inch are 3779.5, rounded to 3780.
  EXPECT_EQ(page.ScrollBox().Background().dotsPerMeterX(), 3780);

  // Each row is the unzoomed size times the zoom: 1.5 x 1056 = 1584 and 1.5 x 816 = 1224, and the
  // edit at 96, 10 goes to 144, 15. Coming back to 1.0 gives 1056 x 816, without the extra pixel
  // of the first showing.
  struct {
    double zoom;
    QSize background;
    QRect price;
  } const zooms[] = {
      {1.5, {1584, 1224}, {144, 15, 144, 36}},
      {0.5, {528, 408}, {48, 5, 48, 12}},
      {1.0, {1056, 816}, {96, 10, 96, 24}},
  };
  for (const auto& z : zooms) {
    view.SetZoom(z.zoom);
    EXPECT_EQ(page.ScrollBox().BackgroundRect().size(), z.background) << z.zoom;
    EXPECT_EQ(EditView("edPrice").geometry(), z.price) << z.zoom;
    EXPECT_EQ(page.ScrollBox().Background().cacheKey(), drawn) << "stretched, never drawn again";
  }

  // The current zoom does nothing: a control the sheet moved meanwhile is
  // not read again.
  TRvcFloatEdit& price = Control<TRvcFloatEdit>(*sheet_, "edPrice");
  // Moves the model without telling the view, so the edit's x shows whether the view read the
  // model again.
  price.Left = 300;
  view.SetZoom(1.0);
  EXPECT_EQ(EditView("edPrice").x(), 96);
  view.SetZoom(2.0);
  // The place comes from the design, 2 x 96 = 192; from the moved model it would be 600.
  EXPECT_EQ(EditView("edPrice").x(), 192) << "another zoom places it from its design";
}

TEST_F(FormViewTest, ARepaintOfThePageIsTimedInTheTrace) {
  Load();
  TRVFormView& view = Show();
  std::vector<std::string> lines;
  // Capturing starts after Show, so the lines of the first painting are not among those counted.
  TTraceCapture trace([&](std::string_view line) { lines.emplace_back(line); });
  view.PageView(1).Repaint();
  EXPECT_TRUE(lines.empty()) << "a page not shown is not painted";
  view.PageView(0).SetViewGuidelines(true);
  ASSERT_EQ(lines.size(), 1u);
  // Compares the beginning of the line only, because the time that follows differs from run to
  // run.
  EXPECT_EQ(lines[0].rfind("TRVScrollBox.Repaint Costs: ", 0), 0u) << lines[0];
}

TEST_F(FormViewTest, APageFirstShownAfterAZoomKeepsTheZoomedBackground) {
  Load();
  TRVFormView& view = Show();
  // The zoom is set while the second page still has no widgets, so the page must pick it up at its
  // first showing.
  view.SetZoom(2.0);
  view.setCurrentIndex(1);
  QApplication::processEvents();
  const TRVScrollBoxView& sizes = view.PageView(1).ScrollBox();
  EXPECT_FALSE(sizes.Background().isNull());
  // At zoom 2 this is a page of 816 x 1056, which is 8.5 x 11 inches at 96 dots per inch.
  EXPECT_EQ(sizes.BackgroundRect().size(), QSize(1632, 2112));
  EXPECT_EQ(EditView("edLength").geometry(), QRect(192, 80, 192, 48)) << "its edits zoomed as well";
}

TEST_F(FormViewTest, ViewGuidelinesDrawsTheBackgroundAgain) {
  Load();
  TRVFormView& view = Show();
  TRVPageView& page = view.PageView(0);
  const qint64 before = page.ScrollBox().Background().cacheKey();
  page.SetViewGuidelines(true);
  EXPECT_TRUE(page.ViewGuidelines());
  // A new key means a new image: the guidelines are part of the background, so it cannot be reused
  // here as it is for a zoom.
  EXPECT_NE(page.ScrollBox().Background().cacheKey(), before);
  EXPECT_FALSE(page.ScrollBox().Background().isNull());
}

TEST_F(FormViewTest, AClickOnALockedSheetReportsTheLockedClick) {
  Load();
  // The price is left out on purpose: being required and empty, it has to stay red under the lock,
  // while the filled cost turns grey.
  Fill({{"Cost", "2"}});
  std::vector<int> clicks;
  sheet_->Events.OnLockedControlClick = [&](TRVForm&, int kind) { clicks.push_back(kind); };
  TRVFormView& view = Show();
  TRvcEditView& price = EditView("edPrice");
  // A text edit gets its mouse events through its viewport, so the click has to go there and not
  // to the edit itself.
  QTest::mouseClick(price.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(clicks.empty()) << "not locked yet";
  view.SetLocked(true);
  EXPECT_EQ(test::PixelAt(price, QPoint(60, 20)), Bgr(kStateRed)) << "required and empty stays red";
  EXPECT_EQ(test::PixelAt(EditView("edCost"), QPoint(60, 20)), Bgr(kStateGrey));
  QTest::mouseClick(price.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::keyClick(&price, Qt::Key_5, Qt::ShiftModifier);
  // The shift key's own press is a key pressed too.
  EXPECT_EQ(clicks, (std::vector<int>{0, static_cast<int>(ssShift), static_cast<int>(ssShift)}));
  EXPECT_EQ(sheet_->GetLinks().FindLink("Price", 0)->GetDataString(), "") << "nothing typed";
}

TEST_F(FormViewTest, ReadOnlyGreysTheEditsAndKeepsTheirValues) {
  Load();
  Fill({{"Price", "4"}, {"Cost", "2"}});
  TRVFormView& view = Show();
  view.SetReadOnly(true);
  TRvcEditView& cost = EditView("edCost");
  EXPECT_TRUE(cost.isReadOnly());
  EXPECT_EQ(test::PixelAt(cost, QPoint(60, 20)), Bgr(kStateWhite)) << "the colour waits for the next state";
  cost.setFocus();
  // The edit can still take the focus, but the digit must not get in: the model's text stays "2".
  QTest::keyClicks(&cost, "9");
  EXPECT_EQ(Control<TRvcFloatEdit>(*sheet_, "edCost").Text(), "2");
  view.SetReadOnly(false);
  EXPECT_FALSE(cost.isReadOnly());
}

TEST_F(FormViewTest, AScriptsPropertyChangeIsShownAtOnce) {
  Load(DesignWithScript);
  Show();
  TRvcEditView& total = EditView("edTotal");
  EXPECT_EQ(total.width(), 96);
  TRvcEditView& cost = EditView("edCost");
  cost.setFocus();
  QTest::keyClicks(&cost, "5");
  // Leaving commits 5 and runs the forward calculation, which sets the total to 5 * 2 = 10 and
  // narrows its edit before the focus arrives there.
  QTest::keyClick(&cost, Qt::Key_Tab);
  EXPECT_EQ(total.width(), 40);
  ASSERT_TRUE(total.hasFocus()) << "the next edit";
  EXPECT_EQ(total.toPlainText(), "10") << "the calculated value, entered for editing";
  total.clearFocus();
  // With the focus gone, the value is shown in its format with two decimals; while entered it was
  // the bare "10".
  EXPECT_EQ(total.toPlainText(), "10.00");
  // The point at x = 156 was covered while the edit reached from 96 to 192. Now the edit ends at
  // 136, so the page's green must have been painted there.
  EXPECT_EQ(test::PixelAt(view_->PageView(0).ScrollBox(), QPoint(96 + 60, 110)), Bgr(clMoneyGreen))
      << "the page shows where the edit was";
}

TEST_F(FormViewTest, AScriptErrorIsShownOnceAndTheTypedValueKept) {
  Load(DesignWithError);
  Show();
  TRvcEditView& cost = EditView("edCost");
  TRvcEditView& total = EditView("edTotal");
  cost.setFocus();
  QTest::keyClicks(&cost, "5");
  QTest::keyClick(&cost, Qt::Key_Tab);
  // Exactly one: the move of the focus after the error must not run the script and report it a
  // second time.
  ASSERT_EQ(prompts_->Asked.size(), 1u);
  EXPECT_EQ(prompts_->Asked[0].Kind, TPromptKind::Error);
  EXPECT_NE(prompts_->Asked[0].Text.find("CODE"), std::string::npos) << "the script's report";
  EXPECT_EQ(sheet_->GetLinks().FindLink("Cost", 0)->GetDataString(), "5");
  EXPECT_EQ(cost.toPlainText(), "5.00");
  EXPECT_TRUE(total.hasFocus()) << "the user goes on";
  EXPECT_FALSE(Control<TRvcFloatEdit>(*sheet_, "edCost").Focused());
}

TEST_F(FormViewTest, KeyboardFocusScrollsEditsIntoSightButNeverAGrid) {
  Load();
  // Far below the window's 700 pixels, so the edit can come into sight only by scrolling.
  Control<TRvcFloatEdit>(*sheet_, "edRetail").Top = 1500;
  TRVFormView& view = Show();
  TRVPageView& page = view.PageView(0);
  page.RefreshControls();
  // A control view of a grid, as its own view will stand on the page.
  struct TGridStandIn : QWidget, IRvcControlView {
    TrvcGrid grid;
    explicit TGridStandIn(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    // The interface asks a const method for a changeable model, hence the cast; the grid itself is
    // not a const object.
    TRvcControl& ControlModel() const override { return const_cast<TrvcGrid&>(grid); }
    void Refresh() override {}
  } gridView(&page.ScrollBox());
  // Placed well below the edit at 1500, so a page that followed the focus to the grid would have
  // to scroll further.
  gridView.setGeometry(96, 2500, 200, 100);
  gridView.show();
  TRvcEditView& duty = EditView("edDuty");
  TRvcEditView& retail = EditView("edRetail");
  QWidget::setTabOrder(&duty, &retail);
  QWidget::setTabOrder(&retail, &gridView);

  duty.setFocus();
  QTest::keyClick(&duty, Qt::Key_Tab);
  ASSERT_TRUE(retail.hasFocus());
  const int atRetail = page.verticalScrollBar()->value();
  // The edit's lower edge is at 1500 + 24 = 1524. To have it in sight, the page must be scrolled
  // by at least that less the viewport's height.
  EXPECT_GE(atRetail, 1524 - page.viewport()->height()) << "the edit came into sight";
  QTest::keyClick(&retail, Qt::Key_Tab);
  ASSERT_TRUE(gridView.hasFocus());
  EXPECT_EQ(page.verticalScrollBar()->value(), atRetail) << "the grid did not scroll the page";
}

TEST_F(FormViewTest, ACellOutOfSightIsScrolledIn) {
  struct {
    QRect cell;
    QPoint by;
  } const cases[] = {
      {{10, 10, 50, 20}, {0, 0}},          // visible
      {{10, 590, 50, 20}, {0, 0}},         // partly visible
      {{10, 700, 50, 20}, {0, 120}},       // below: its bottom to the visible bottom
      {{10, -80, 50, 20}, {0, -80}},       // above: its top to the visible top
      {{900, 700, 50, 30}, {150, 130}},    // right and below
      {{-200, 300, 50, 20}, {-200, 0}},    // left
  };
  const QRect visible(0, 0, 800, 600);
  // For the cell right and below, the right edge is 900 + 50 = 950 against 800 and the bottom is
  // 700 + 30 = 730 against 600, which gives 150 and 130. A cell that reaches over the edge but is
  // partly visible is left alone.
  for (const auto& c : cases) EXPECT_EQ(CellScrollDistance(visible, c.cell), c.by) << c.cell.x() << "," << c.cell.y();

  Load();
  Control<TRvcFloatEdit>(*sheet_, "edRetail").Top = 3000;
  TRVFormView& view = Show();
  TRVPageView& page = view.PageView(0);
  page.RefreshControls();
  page.ScrollCellIntoView(QRect(96, 3000, 96, 24));
  // The cell ends at 3000 + 24 = 3024, and that edge comes to the bottom of the viewport.
  EXPECT_EQ(page.verticalScrollBar()->value(), 3024 - page.viewport()->height());
}

TEST_F(FormViewTest, QuestionsBecomeTheMessageDialogsOptions) {
  TPromptRequest q;
  q.Text = "<fs9>Set it?";
  q.ButtonCaptions = {"Yes", "No"};
  q.ModalResults = {ModalResult::Yes, ModalResult::No};
  q.Kind = TPromptKind::Confirmation;
  q.Caption = "Change Default?";
  q.Alignment = TPromptAlignment::Right;
  const TMessageDlgOptions o = MessageDlgOptionsFor(q);
  EXPECT_EQ(o.Msg, q.Text);
  EXPECT_EQ(o.Captions, q.ButtonCaptions);
  EXPECT_EQ(o.Results, q.ModalResults);
  EXPECT_EQ(o.Kind, mkConfirmation);
  EXPECT_EQ(o.Caption, "Change Default?");
  EXPECT_EQ(o.Alignment, taRightJustify);
  // The request names no font or graphic, so these two come from the conversion itself.
  EXPECT_EQ(o.FontName, "Arial");
  EXPECT_TRUE(o.Graphic.isNull());
  EXPECT_EQ(env_->PixelsPerInchX, 96);
  EXPECT_EQ(env_->PixelsPerInchY, 96);
}

TEST_F(FormViewTest, TheDemoSheetAtTwoZooms) {
  TRVProductDataGrid products;
  sheet_ = test::FilledDemoSheet(env_, products);
  // Before Show, which gives the view the window's size.
  window_.Window.resize(880, 1100);
  TRVFormView& view = Show();
  const QImage shot = test::SaveScreenshot(window_.Window, "sheet-demo-zoom-100");
  EXPECT_EQ(EditView("edModel").toPlainText(), QString::fromStdString(sheet_->GetModelNumber()));
  EXPECT_FALSE(EditView("edModel").toPlainText().isEmpty());
  EXPECT_EQ(shot.pixelColor(EditView("edModel").mapTo(&window_.Window, QPoint(200, 20))), Bgr(kStateWhite));
  view.SetZoom(0.75);
  // Lets the zoomed page paint itself before the picture is taken.
  QApplication::processEvents();
  test::SaveScreenshot(window_.Window, "sheet-demo-zoom-75");
  // At 0.75 this comes from an edit at 240, 168 that is 240 wide and 24 high.
  EXPECT_EQ(EditView("edModel").geometry(), QRect(180, 126, 180, 18));
  view.setCurrentIndex(1);
  QApplication::processEvents();
  test::SaveScreenshot(window_.Window, "sheet-demo-costs-zoom-75");
  EXPECT_TRUE(prompts_->Asked.empty());
}

}  // namespace
}  // namespace rv
