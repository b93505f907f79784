/*
 * These tests open the two popup dialogs of XML fragment edits, a fabric grid and a bulleted memo,
 * through the edit's view and check what closing them stores. A test names the model's data field,
 * opens the popup by a click or a key, edits inside it and closes it with Escape, which keeps the
 * changes. The result is read twice: as the raw fragment in the model's link and as the readable
 * text in the view. Codes and markup belong to the first, names and bars to the second.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QTextBlock>
#include <string>
#include <vector>

#include "sheets/controls/RVXmlFragmentEdits.h"
#include "sheets/sheets_widgets/FabricDlgView.h"
#include "sheets/sheets_widgets/PointFormDialogView.h"
#include "sheets/sheets_widgets/tests/PopupFixture.h"

namespace rv {
namespace {

// --- the fabric grid ---------------------------------------------------------------------

// The editor a cell opened (an editor closed before is gone by then).
template <class T>
T* OpenEditor(TRVKWXFabricDlgView& grid) {
  // Item views delete a closed editor later through the event loop. Without this, findChild could
  // return the old editor of another cell.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Opens the editor of the current cell, so the caller sets that cell first. The result is null
  // when the editor is of another type than T.
  grid.edit(grid.currentIndex());
  return grid.findChild<T*>();
}

class FabricDialogTest : public test::TPopupTest {
protected:
  TRvcKWXFabricEdit& FabricEdit() {
    auto& model = Model<TRvcKWXFabricEdit>();
    // The name goes into the Field tags that part the rows of the stored fragment.
    model.RVLink().SetDataName("FabricContent");
    model.OnNeedRateSection = [](TRvcEdit*, const std::string& section, bool, std::vector<std::string>& list) {
      // Each entry is a name and its code. The drop-downs and the edit show "Cotton", the fragment
      // stores "C1".
      if (section == "Contents") list = {"Cotton=C1", "Polyester=P2"};
      if (section == "Types") list = {"Knit=K", "Woven=W"};
    };
    model.SetRateSectionContents("Contents");
    model.SetRateSectionTypes("Types");
    return model;
  }

  static TRVKWXFabricDlgView* Grid(TRvcEditView& view) {
    // Null when no popup is shown or when it is of another type, so tests assert on it before
    // going on.
    return qobject_cast<TRVKWXFabricDlgView*>(view.Popups().Shown());
  }

  static void PickName(TRVKWXFabricDlgView& grid, int row, int column, const QString& name) {
    grid.setCurrentCell(row, column);
    auto* box = OpenEditor<QComboBox>(grid);
    ASSERT_NE(box, nullptr);
    // findText gives -1 for a name not in the list, which would clear the box, so the name must be
    // one of the section's.
    box->setCurrentIndex(box->findText(name));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
  }

  // Types a percent into the cell; answers the editor while it stays open.
  static QLineEdit* TypePercent(TRVKWXFabricDlgView& grid, int row, const QString& typed) {
    grid.setCurrentCell(row, TRVKWXFabricDlg::colPercent);
    auto* line = OpenEditor<QLineEdit>(grid);
    // Null here means that no editor opened, while null at the end means that the percent was
    // accepted. Callers therefore check the cell's text as well.
    if (line == nullptr) return nullptr;
    QTest::keyClicks(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    return grid.Editing() ? line : nullptr;
  }
};

TEST_F(FabricDialogTest, GridIsSizedAndCaptionedWithTheModelsNames) {
  TRvcKWXFabricEdit& model = FabricEdit();
  TRvcEditView& view = View(model);
  ClickIn(view);
  TRVKWXFabricDlgView* grid = Grid(view);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->size(), QSize(338, 166));
  EXPECT_EQ(grid->windowTitle(), "KWX Canada Fabric Dialog");
  EXPECT_EQ(grid->columnWidth(0), 116);
  EXPECT_EQ(grid->columnWidth(1), 116);
  EXPECT_EQ(grid->columnWidth(2), 101);
  EXPECT_EQ(grid->rowCount(), TRVKWXFabricDlg::kMinRows);
  grid->setCurrentCell(0, 0);
  auto* box = OpenEditor<QComboBox>(*grid);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(1), "Polyester");
}

// Rows edited through the drop-downs and the percent cells store the
// model's fragment; the blank row between them is skipped.
TEST_F(FabricDialogTest, EditedRowsStoreTheFragment) {
  TRvcKWXFabricEdit& model = FabricEdit();
  TRvcEditView& view = View(model);
  ClickIn(view);
  TRVKWXFabricDlgView* grid = Grid(view);
  ASSERT_NE(grid, nullptr);
  PickName(*grid, 0, TRVKWXFabricDlg::colContent, "Cotton");
  PickName(*grid, 0, TRVKWXFabricDlg::colType, "Knit");
  EXPECT_EQ(TypePercent(*grid, 0, "40"), nullptr);
  EXPECT_EQ(grid->item(0, TRVKWXFabricDlg::colPercent)->text(), "40.00");
  // Row 1 is left blank between the two filled rows, to show that it leaves no empty entry in the
  // fragment.
  PickName(*grid, 2, TRVKWXFabricDlg::colContent, "Polyester");
  PickName(*grid, 2, TRVKWXFabricDlg::colType, "Woven");
  EXPECT_EQ(TypePercent(*grid, 2, "60.5"), nullptr);
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_EQ(view.Popups().Shown(), nullptr);
  // Each row is percent, content code and type code. The text between two rows closes one Field
  // and opens the next, so the first opening tag and the last closing tag are not part of the
  // value.
  EXPECT_EQ(model.RVLink().GetDataString(),
            "40.00,C1,K</Field>\r\n<Field name=\"FabricContent\" type=\"string\">60.50,P2,W");
  EXPECT_EQ(view.toPlainText(), "40.00% Cotton Knit|60.50% Polyester Woven|");
}

// A percent that is no positive number stays in its cell, refused, and the
// grid stays open; the cell keeps its value.
TEST_F(FabricDialogTest, APercentThatIsNoPositiveNumberIsRefusedInItsCell) {
  for (const char* typed : {"0", "0.00", "-", "abc"}) {
    SCOPED_TRACE(typed);
    TRvcKWXFabricEdit& model = FabricEdit();
    TRvcEditView& view = View(model);
    ClickIn(view);
    TRVKWXFabricDlgView* grid = Grid(view);
    ASSERT_NE(grid, nullptr);
    QLineEdit* open = TypePercent(*grid, 0, typed);
    EXPECT_EQ(grid->isVisible(), true);
    // Refused: either the editor keeps it, or the characters never got in.
    if (open) {
      EXPECT_FALSE(open->hasAcceptableInput());
    }
    // Closes an editor that may still hold the refused text; that text must not reach the cell.
    grid->FinishEditing();
    EXPECT_EQ(grid->item(0, TRVKWXFabricDlg::colPercent)->text(), "");
    view.CancelMode();
    EXPECT_EQ(model.RVLink().GetDataString(), "");
    EXPECT_TRUE(fx_.Committed.empty());
    // The next pass puts up a new edit, so this one is taken out of sight before the next click.
    view.hide();
  }
}

TEST_F(FabricDialogTest, PercentTextTakesOnlyPositiveNumbers) {
  // The blanks around " 12.345 " are dropped and the number is rounded to two decimals, "12.35".
  // The letter behind "1e2" makes the whole text refused. Stored is compared for accepted texts
  // only.
  struct TCase {
    const char* Typed;
    bool Taken;
    const char* Stored;
  } cases[] = {{"40", true, "40.00"}, {" 12.345 ", true, "12.35"}, {"0", false, ""},
               {"-1", false, ""},     {"", false, ""},             {"1e2x", false, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    QString stored;
    EXPECT_EQ(FabricPercentText(c.Typed, stored), c.Taken);
    if (c.Taken) {
      EXPECT_EQ(stored, c.Stored);
    }
  }
}

// --- the point form ----------------------------------------------------------------------

class PointFormTest : public test::TPopupTest {
protected:
  TRvcPointFormEdit& PointEdit(const std::string& value) {
    auto& model = Model<TRvcPointFormEdit>();
    // The caption test reads this name back as "Selling Points", parted at the capital letter.
    model.RVLink().SetDataName("SellingPoints");
    test::SetValues(model.RVLink(), value, "", "");
    return model;
  }

  static TPointFormDialogView* Dialog(TRvcEditView& view) {
    return qobject_cast<TPointFormDialogView*>(view.Popups().Shown());
  }
};

TEST_F(PointFormTest, CaptionFollowsTheFieldWhenOpenedByAClick) {
  for (const bool byClick : {false, true}) {
    SCOPED_TRACE(byClick ? "click" : "key");
    TRvcPointFormEdit& model = PointEdit("");
    TRvcEditView& view = View(model);
    if (byClick) {
      ClickIn(view);
    } else {
      Focus(view);
      QTest::keyClick(&view, Qt::Key_A);
    }
    TPointFormDialogView* dialog = Dialog(view);
    ASSERT_NE(dialog, nullptr);
    // Opened by a key, the dialog keeps its plain title; the click puts the field's name in its
    // place.
    EXPECT_EQ(dialog->windowTitle(), byClick ? "Selling Points" : "dlgStringList");
    EXPECT_EQ(dialog->size(), QSize(323, 162));
    view.CancelMode();
    view.hide();
  }
}

TEST_F(PointFormTest, AWrappedPointGetsOneBullet) {
  TRvcPointFormEdit& model = PointEdit("<![CDATA[Short]]>");
  TRvcEditView& view = View(model);
  ClickIn(view);
  TPointFormDialogView* dialog = Dialog(view);
  ASSERT_NE(dialog, nullptr);
  // Four paragraphs: a short one, one long enough to wrap, a blank one and a last one.
  dialog->Memo()->setPlainText(
      "Short\nA long point that runs on well past the width of the dialog and so wraps onto more lines\n\nLast");
  QApplication::processEvents();
  const QTextBlock wrapped = dialog->Memo()->document()->findBlockByNumber(1);
  // Block 1, counted from zero, is the long paragraph. If it did not wrap, the bullet count below
  // would prove nothing about wrapped lines.
  ASSERT_GT(wrapped.layout()->lineCount(), 1);
  const std::vector<int> tops = dialog->BulletTops();
  // One bullet per paragraph that holds text: the blank line gets none.
  ASSERT_EQ(tops.size(), 3u);
  EXPECT_LT(tops[0], tops[1]);
  EXPECT_LT(tops[1], tops[2]);
}

TEST_F(PointFormTest, EditedPointsAreStoredOnClosing) {
  TRvcPointFormEdit& model = PointEdit("<![CDATA[Old]]>");
  TRvcEditView& view = View(model);
  ClickIn(view);
  TPointFormDialogView* dialog = Dialog(view);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Memo()->toPlainText(), "Old");
  dialog->Memo()->setPlainText("Quiet & cool\n\nWashable");
  QTest::keyClick(dialog->Memo(), Qt::Key_Escape);
  EXPECT_EQ(view.Popups().Shown(), nullptr);
  // Each point gets a CDATA section and a Field of its own, the ampersand is written as an entity
  // and the blank line is dropped. As with the fabric rows, the outermost Field tags are left out.
  EXPECT_EQ(model.RVLink().GetDataString(),
            "<![CDATA[Quiet &amp; cool]]></Field>\r\n<Field name=\"SellingPoints\" type=\"string\"><![CDATA[Washable]]>");
  // The bar stands between the points here, whereas the fabric text also ends with one.
  EXPECT_EQ(view.toPlainText(), "Quiet & cool|Washable");
}

}  // namespace
}  // namespace rv
