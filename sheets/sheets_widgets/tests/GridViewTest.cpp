/*
 * Drives a grid view with simulated mouse and keyboard input and checks what reaches the grid
 * model, the clipboard and the painted pixels. The fixture's constructor builds the model and its
 * columns; a test then stores cell values, calls Show to create the view, and only after that
 * clicks or reads pixels, because those helpers go through a view pointer that is null until Show.
 * Rows are counted in two ways: Set and GetCellLink number the data rows from 0, while Click,
 * CellRect and grid.Row count the header as row 0, so data row 1 is grid row 2.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "core/widgets/MultiSelectDlg.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/sheets_widgets/PopupHost.h"
#include "sheets/sheets_widgets/RvcEditView.h"
#include "sheets/sheets_widgets/RvcGridView.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

// Colours are compared as "#rrggbb" text, so a failure prints readable values; name() leaves the
// alpha out.
std::string Hex(const QColor& c) { return c.name().toStdString(); }

// The values are column indexes, so their order must follow the constructor: column 0 is there
// without an Add, and the three Add calls append 1, 2 and 3.
enum TColumn { colQty, colCode, colGift, colNote };

// A grid of four columns (a plain edit, a bar code, a check mark, a memo)
// and three rows, its cells stored by the sheet's rule, in a window with
// another control after it.
class GridViewTest : public ::testing::Test {
protected:
  GridViewTest() {
    env = test::RecordingScreenEnvironment(prompts);
    grid.SetEnvironment(*env);
    grid.Left = 10, grid.Top = 10, grid.Width = 520, grid.Height = 140;
    grid.SetNumRows(3);
    auto* qty = static_cast<TRvcEdit*>(grid.RVColumnHdrs().GetColumnControl(0));
    qty->RVLink().SetDataName("Qty");
    // The caption holds a backslash and an n as two characters, not a line break; the painting
    // test expects them to split the header into two lines.
    grid.RVColumnHdrs().SetColumnCaption(0, "Unit\\nCost");
    Add<TRvcBarcodeEdit>("UPC", "Code");
    Add<TRvcDraw>("Gift", "Gift");
    Add<TRvcMemoEdit>("Note", "Note");
    // Each change is kept as name.position=value. The position counts from 1, so text typed in
    // data row 1 of the first column arrives as "Qty.2=42".
    grid.OnChangeData = [this](TPersistent*, const std::string& name, int position, const std::string& v) {
      changes.push_back(name + "." + std::to_string(position) + "=" + v);
    };
    other->setGeometry(10, 200, 80, 21);
    other->show();
  }
  template <class T>
  T& Add(const std::string& field, const std::string& caption) {
    auto editor = std::make_unique<T>();
    editor->RVLink().SetDataName(field);
    // The reference is taken before the move, since editor is null once its control has passed to
    // the column headers.
    T& raw = *editor;
    const int column = grid.RVColumnHdrs().AddColumn(std::move(editor));
    grid.RVColumnHdrs().SetColumnCaption(column, caption);
    return raw;
  }
  // Call it once the cells are filled. The view belongs to the window, its parent, so a test never
  // deletes it; processing events lets the pending show and layout events run before geometry is
  // read.
  TrvcGridView& Show() {
    view = new TrvcGridView(grid, &window.Window);
    view->show();
    QApplication::processEvents();
    return *view;
  }
  void Set(int column, int row, const std::string& value) { grid.GetCellLink(column, row)->SetData(value); }
  QPoint Centre(int column, int gridRow) const { return view->CellRect(column, gridRow).center(); }
  void Click(int column, int gridRow, Qt::MouseButton button = Qt::LeftButton) {
    // The press goes to the Cells widget, in whose coordinates CellRect is given, and the events
    // are then processed so that focus changes have settled before a test looks at them.
    QTest::mouseClick(&view->Cells(), button, {}, Centre(column, gridRow));
    QApplication::processEvents();
  }
  QWidget* Focused() const { return QApplication::focusWidget(); }
  // Keys go to whichever widget has the focus, so a run of them follows the editors from cell to
  // cell as a user's would. Some widget must have the focus.
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Focused(), static_cast<Qt::Key>(key), modifiers);
    QApplication::processEvents();
  }
  // grab paints the widget into an image of its own, so the colour read does not depend on what
  // covers the window on screen.
  QColor CellPixel(int column, int gridRow, QPoint offset = QPoint(3, 3)) {
    return view->Cells().grab().toImage().pixelColor(view->CellRect(column, gridRow).topLeft() + offset);
  }

  // Members are built in this order and destroyed in reverse, and Qt needs its application before
  // the first widget, so this must stay above window and other.
  test::TSheetAppFirst app;
  std::shared_ptr<test::TRecordingPrompts> prompts = std::make_shared<test::TRecordingPrompts>();
  std::shared_ptr<SheetEnvironment> env;
  // Declared before window so that it is destroyed after it: the view refers to this grid and goes
  // with the window.
  TrvcGrid grid;
  test::TActiveWindow window{QSize(640, 320)};
  QLineEdit* other = new QLineEdit(&window.Window);
  TrvcGridView* view = nullptr;
  std::vector<std::string> changes;
};

TEST_F(GridViewTest, KeysMoveThroughThePlacedEditorsAtEveryEdge) {
  Show();
  Click(colQty, 1);
  struct Case {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    int Column, Row;
  };
  // The cases form one walk that starts at the first column of row 1. Each expects the cell
  // reached from where the one before it stopped, so they can't be reordered or run alone.
  const Case cases[] = {
      {Qt::Key_Tab, {}, colCode, 1},
      {Qt::Key_Backtab, Qt::ShiftModifier, colQty, 1},
      {Qt::Key_Backtab, Qt::ShiftModifier, colNote, 3},  // before the first cell: the last
      {Qt::Key_Tab, {}, colQty, 1},                      // past the last cell: the first
      {Qt::Key_Up, {}, colQty, 1},                       // row 1 keeps its row
      {Qt::Key_Down, {}, colQty, 2},
      {Qt::Key_Down, {}, colQty, 3},
      {Qt::Key_Down, {}, colQty, 3},                     // so does the last row
      {Qt::Key_Return, {}, colQty, 3},                   // Enter opens the same cell again
  };
  for (const Case& c : cases) {
    Key(c.Key, c.Modifiers);
    SCOPED_TRACE(testing::Message() << "key " << c.Key);
    EXPECT_EQ(grid.Col, c.Column);
    EXPECT_EQ(grid.Row, c.Row);
    QWidget* editor = view->EditorView(c.Column);
    ASSERT_NE(editor, nullptr);
    // The focus may sit on the editor or on a child widget inside it; both count as being in the
    // cell.
    EXPECT_TRUE(editor == Focused() || editor->isAncestorOf(Focused()));
    // The editor lies 3 pixels right of and 2 below the cell's corner, 4 narrower than its column
    // and 3 lower than the default row height, which leaves the cell's edges uncovered.
    EXPECT_EQ(editor->geometry(), QRect(view->CellRect(c.Column, c.Row).topLeft() + QPoint(3, 2),
                                        QSize(grid.RVColumnHdrs().GetColumnWidth(c.Column) - 4, grid.DefaultRowHeight - 3)));
  }
  // On the grid itself, F2 opens the editor and Tab on the last cell leaves.
  view->setFocus(Qt::OtherFocusReason);
  // With the focus on the view and the editors parked, the next key reaches the grid's own handler
  // and not an editor's. The walk ended in the first column, so F2 must open that one.
  view->ParkEditors();
  QApplication::processEvents();
  QTest::keyClick(view, Qt::Key_F2);
  EXPECT_EQ(Focused(), view->EditorView(colQty));
  view->setFocus(Qt::OtherFocusReason);
  // The last cell is selected directly, with no editor opened. Tab here leaves the grid, whereas
  // Tab pressed inside an editor on this same cell wrapped to the first cell in the walk above.
  grid.Col = colNote, grid.Row = 3;
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_EQ(Focused(), other) << (Focused() ? Focused()->metaObject()->className() : "none") << " "
                              << (Focused() ? Focused()->objectName().toStdString() : "");
}

TEST_F(GridViewTest, TypedValuesReachTheirCellAndCtrlCCopiesByEditorKind) {
  Set(colCode, 0, "061414100001");
  Set(colGift, 0, "T");
  Show();
  Click(colQty, 2);
  QTest::keyClicks(Focused(), "42");
  // Painting the column's other cells leaves what is being typed alone.
  view->Cells().repaint();
  // The column has one control, which is the one being typed into, so its text shows whether the
  // repaint loaded another cell's value over it.
  auto* qty = static_cast<TRvcEdit*>(grid.RVColumnHdrs().GetColumnControl(colQty));
  EXPECT_EQ(qty->Text(), "42");
  // Leaving the cell stores the text.
  Key(Qt::Key_Tab);
  EXPECT_EQ(grid.GetCellLink(colQty, 1)->GetDataString(), "42");
  EXPECT_EQ(changes.back(), "Qty.2=42");
  struct Case {
    int Column, Row;
    const char* Copied;
  };
  // The check mark column copies nothing, so its case expects the text placed on the clipboard
  // beforehand.
  for (const Case c : {Case{colQty, 2, "42"}, Case{colCode, 1, "061414100001"}, Case{colGift, 1, "unchanged"}}) {
    // Resetting the clipboard in each round keeps the value copied by the previous case from
    // passing for this one.
    QApplication::clipboard()->setText("unchanged");
    view->setFocus(Qt::OtherFocusReason);
    // An open editor could answer Ctrl+C with its own copy, so the editors are parked and the key
    // is sent to the view.
    view->ParkEditors();
    grid.Col = c.Column, grid.Row = c.Row;
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.Copied) << c.Column;
  }
}

TEST_F(GridViewTest, CellsArePaintedByTheirColumnEditors) {
  Set(colGift, 1, "T");
  Set(colQty, 0, "");
  Show();
  const QImage image = view->Cells().grab().toImage();
  // The cross starts at the mark's inset (pen 2, border 1: one pixel).
  auto markStart = [&](int gridRow) {
    const TGridRect place = grid.PlaceEditor(colGift, gridRow, false);
    return image.pixelColor(place.Left + 1, place.Top + 1);
  };
  EXPECT_EQ(Hex(markStart(2)), Hex(QColor(Qt::black))) << "the check mark's cross";
  EXPECT_NE(Hex(markStart(1)), Hex(QColor(Qt::black))) << "an unchecked cell";
  EXPECT_EQ(Hex(CellPixel(colQty, 0, QPoint(3, 3))), Hex(test::Bgr(grid.FixedColor))) << "the header";
  // A caption holding "\n" takes two lines: ink in the upper and the lower half.
  const QRect header = view->CellRect(colQty, 0);
  // Reports whether some pixel in the rows from top up to, but not including, bottom is darker
  // than lightness 80 on Qt's scale of 0 to 255.
  auto inkIn = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = header.left(); x <= header.right(); ++x)
        if (image.pixelColor(x, y).lightness() < 80) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(header.top(), header.center().y()));
  EXPECT_TRUE(inkIn(header.center().y() + 1, header.bottom()));
  // The grid's own column editor keeps the value it showed before.
  EXPECT_EQ(grid.RVColumnHdrs().GetColumnLink(colGift)->GetDataString(), "");
}

TEST_F(GridViewTest, LockedAndReadOnlyGridsOpenNoEditorAndNoMenu) {
  Set(colQty, 0, "5");
  Show();
  int menus = 0;
  // Counts the requests and answers None, so a menu that did open would fail the count below and
  // not block the test.
  view->OnExecMenu = [&](const TRVPopupMenu&, const QPoint&) {
    ++menus;
    return TRVPopupCommand::None;
  };
  // The lock is taken off at the end of the first round, so the second round tests the read-only
  // state by itself.
  for (bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "read-only");
    if (locked) grid.SetLocked(true);
    else grid.SetReadOnly(true);
    view->Refresh();
    EXPECT_EQ(Hex(CellPixel(colQty, 1)), Hex(test::Bgr(0x00ECECEC)));
    Click(colQty, 1);
    Click(colQty, 1, Qt::RightButton);
    EXPECT_FALSE(grid.IsPlaced(*grid.RVColumnHdrs().GetColumnControl(colQty)));
    EXPECT_EQ(menus, 0);
    if (locked) grid.SetLocked(false);
  }
}

TEST_F(GridViewTest, TheMenuOfAnEmptyCellOffersNoCopyItems) {
  Set(colQty, 0, "5");
  Show();
  std::vector<bool> copyOffered;
  view->OnExecMenu = [&](const TRVPopupMenu& menu, const QPoint&) {
    copyOffered.push_back(menu.FindItem("puiGridCopyData") != nullptr);
    return TRVPopupCommand::None;
  };
  Click(colQty, 1, Qt::RightButton);
  // Row 1 holds "5" and row 2 nothing, hence true and then false. This second click also leaves
  // the grid on row 2 for the check of the selection.
  Click(colQty, 2, Qt::RightButton);
  EXPECT_EQ(copyOffered, (std::vector<bool>{true, false}));
  EXPECT_EQ(grid.Row, 2) << "a right click selects the cell";
  EXPECT_FALSE(grid.IsPlaced(*grid.RVColumnHdrs().GetColumnControl(colQty))) << "without opening its editor";
}

TEST_F(GridViewTest, HoverHintsShowMultiLineValues) {
  // The stored value breaks its lines with a carriage return and a line feed; the hint is expected
  // with the line feed alone.
  Set(colNote, 1, "first line\r\nsecond line");
  Show();
  QTest::mouseMove(&view->Cells(), Centre(colNote, 2));
  QApplication::processEvents();
  EXPECT_EQ(grid.HoverCol, colNote);
  EXPECT_EQ(grid.HoverRow, 2);
  EXPECT_EQ(view->Cells().toolTip().toStdString(), "first line\nsecond line");
  // Moving on from a cell that had a hint shows that the old text is cleared and not just left
  // unset.
  QTest::mouseMove(&view->Cells(), Centre(colQty, 0));
  QApplication::processEvents();
  EXPECT_TRUE(view->Cells().toolTip().isEmpty()) << "the header has no hint";
}

TEST_F(GridViewTest, ParkingTheEditorsCommitsAnOpenPopup) {
  auto& colours = Add<TRvcMultiSelectEdit>("Colours", "Colours");
  colours.SetOptionList({"Red=R", "Blue=B", "Green=G"});
  const int column = grid.ColCount() - 1;
  grid.RVColumnHdrs().SetColumnWidth(column, 90);
  // Five columns of 90 pixels take 450 of the grid's 520, so the added last column is in sight and
  // can be clicked.
  for (int c = 0; c < column; ++c) grid.RVColumnHdrs().SetColumnWidth(c, 90);
  Show();
  auto* editor = dynamic_cast<TRvcEditView*>(view->EditorView(column));
  ASSERT_NE(editor, nullptr);
  // A fixed screen rectangle keeps the pop-up's placing independent of the machine that runs the
  // test.
  editor->Popups().ScreenArea = [] { return QRect(0, 0, 1600, 1200); };
  Click(column, 2);
  auto* dialog = qobject_cast<TRVMultiSelectDlg*>(editor->Popups().Shown());
  ASSERT_NE(dialog, nullptr) << "a click opens the check list at once";
  // Item 1 is Blue, whose stored value is B. No key or click closes the list afterwards, so the B
  // found in the cell must have been stored by ParkEditors.
  dialog->Checks()->item(1)->setCheckState(Qt::Checked);
  view->ParkEditors();
  QApplication::processEvents();
  EXPECT_EQ(editor->Popups().Shown(), nullptr);
  EXPECT_EQ(grid.GetCellLink(column, 1)->GetDataString(), "B");
}

// Checks no values; it saves a picture of a filled grid with one editor open, for looking at.
TEST_F(GridViewTest, AGrid) {
  Set(colQty, 0, "12");
  Set(colCode, 0, "0614141000012");
  Set(colGift, 0, "T");
  Set(colNote, 1, "two\r\nlines");
  grid.HeaderHeight = 32;
  Show();
  Click(colQty, 2);
  test::SaveScreenshot(window.Window, "linked-grid");
}

}  // namespace
}  // namespace rv
