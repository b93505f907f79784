/*
 * Turns parameter lists, each with a form description in text, into Qt widgets and checks what
 * comes out. The tests build the controls of a list onto a page over a bare widget, look them up
 * by name and cast them to the expected class. Values move by explicit calls only: one function
 * writes the list to the widgets, another reads the widgets back, and between those calls the two
 * sides may differ. The surface is declared ahead of its page, so it outlives the page built on
 * it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "core/widgets/tests/WidgetTestApp.h"
#include "output/dialogs/tests/ParamPages.h"
#include "output/output_widgets/ParamPage.h"
#include "output/output_widgets/RadioGroupView.h"
#include "output/output_widgets/TaskControlViews.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

class ParamPages : public ::testing::Test, public test::TAppFirst {};

// Pairs each named widget with its rectangle, which Qt gives relative to the widget's own parent.
// Unnamed widgets, Qt's internal "qt_" helpers and the page's canvas are left out, so that two
// pages compare only by what their forms describe.
std::vector<std::pair<std::string, QRect>> Geometries(QWidget& surface) {
  std::vector<std::pair<std::string, QRect>> out;
  for (QWidget* w : surface.findChildren<QWidget*>())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && w->objectName() != "paramPageCanvas")
      out.emplace_back(w->objectName().toStdString(), w->geometry());
  // findChildren follows the order of the object tree; sorting by name makes two lists comparable
  // however their children are arranged.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

TEST_F(ParamPages, UpdatePageOnScreenFillReadRewriteRebuild) {
  TTaskParamList params = test::UpdatePage();
  QWidget surface;
  surface.resize(420, 190);
  TParamPage page(surface);
  ASSERT_EQ(BuildParamControls(params, page), 0);
  auto* box = qobject_cast<QGroupBox*>(page.Widget("gbProxyInfo"));
  ASSERT_NE(box, nullptr);
  // On the 420 by 190 surface the box ends at x 4 + 412 = 416 and y 42 + 141 = 183, so it fits
  // inside.
  EXPECT_EQ(box->geometry(), QRect(4, 42, 412, 141));
  EXPECT_EQ(box->title().toStdString(), "Proxy Information");
  auto* hostEdit = qobject_cast<QLineEdit*>(page.Widget("edProxyHost"));
  ASSERT_NE(hostEdit, nullptr);
  EXPECT_EQ(hostEdit->parentWidget(), box);
  // The edit carries a pointer to its caption label in a dynamic property. A missing property or
  // another type yields null here, which the assertion catches before the label is used.
  auto* hostLabel = hostEdit->property("editLabel").value<QLabel*>();
  ASSERT_NE(hostLabel, nullptr);
  EXPECT_EQ(hostLabel->text().toStdString(), "Host Name or IP:");
  EXPECT_LT(hostLabel->geometry().bottom(), hostEdit->y());  // the caption stands above the edit
  auto* version = qobject_cast<QComboBox*>(page.Widget("cbProxyVersion"));
  ASSERT_EQ(version->count(), 4);
  EXPECT_EQ(version->currentIndex(), 0);
  EXPECT_EQ(qobject_cast<QLineEdit*>(page.Widget("edProxyPassword"))->echoMode(), QLineEdit::Password);
  EXPECT_EQ(hostEdit->echoMode(), QLineEdit::Normal);
  auto* port = qobject_cast<QSpinBox*>(page.Widget("seProxyPort"));
  EXPECT_EQ(port->maximum(), 99999);

  // These changes touch the list alone; the widgets made earlier take them over in
  // WriteParamsToControls.
  params.SetBool("ProxyEnabled", true);
  params.SetString("ProxyAddress", "proxy.local");
  params.SetInt("ProxyPort", 3128);
  WriteParamsToControls(params, page);
  EXPECT_TRUE(qobject_cast<QCheckBox*>(page.Widget("cbProxyEnabled"))->isChecked());
  EXPECT_EQ(hostEdit->text().toStdString(), "proxy.local");
  EXPECT_EQ(port->value(), 3128);
  surface.show();
  test::SaveScreenshot(surface, "param_page_update");

  // The user changes the page; reading takes what the widgets show.
  hostEdit->setText("other.local");
  version->setCurrentIndex(2);
  qobject_cast<QCheckBox*>(page.Widget("cbProxyAuthenticate"))->setChecked(true);
  ReadParamsFromControls(params, page, true);
  EXPECT_EQ(params.GetString("ProxyAddress", ""), "other.local");
  EXPECT_EQ(params.GetInt("ProxyVersion", 0), 2);
  EXPECT_TRUE(params.GetBool("ProxyAuthentication", false));

  // The list now holds the values read back as well as the form, so a second page built from it
  // must show them without a separate write. This surface is not resized, unlike the first, so
  // equal geometries also show that positions do not follow the surface size.
  QWidget again;
  TParamPage rebuilt(again);
  ASSERT_EQ(BuildParamControls(params, rebuilt), 0);
  EXPECT_EQ(Geometries(surface), Geometries(again));
  EXPECT_EQ(qobject_cast<QLineEdit*>(rebuilt.Widget("edProxyHost"))->text().toStdString(), "other.local");
  EXPECT_EQ(qobject_cast<QComboBox*>(rebuilt.Widget("cbProxyVersion"))->currentIndex(), 2);
}

// A radio group stands for an integer parameter: the value is the index of the chosen button.
// Writing KeepData = 1 selects the second button, and clicking the first one reads back as 0.
TEST_F(ParamPages, XmlImportPageOnScreen) {
  TTaskParamList params = test::XmlImportPage();
  QWidget surface;
  surface.resize(420, 140);
  TParamPage page(surface);
  ASSERT_EQ(BuildParamControls(params, page), 0);
  auto* group = qobject_cast<TRadioGroupView*>(page.Widget("rgXmlFeed"));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->geometry(), QRect(7, 54, 409, 79));
  ASSERT_EQ(group->Buttons().size(), 2u);
  EXPECT_EQ(group->ItemIndex(), 0);
  auto* rows = qobject_cast<QSpinBox*>(page.Widget("seChunkRows"));
  EXPECT_EQ(rows->minimum(), 100);
  EXPECT_EQ(rows->value(), 500);
  params.SetInt("KeepData", 1);
  WriteParamsToControls(params, page);
  EXPECT_EQ(group->ItemIndex(), 1);
  rows->setValue(750);
  group->Buttons()[0]->click();
  ReadParamsFromControls(params, page, false);
  // The fallback values differ from the expected ones, 0 against 750 and 1 against 0, so a
  // parameter missing from the list fails here and cannot pass by its default.
  EXPECT_EQ(params.GetInt("MaxRowsPerChunk", 0), 750);
  EXPECT_EQ(params.GetInt("KeepData", 1), 0);
  surface.show();
  test::SaveScreenshot(surface, "param_page_xml_import");
}

TEST_F(ParamPages, HostileBlockMakesOnlyTheAllowedWidgets) {
  // The handler ignores the trace text it is given. It has to be in place before the build and
  // stays until the test ends.
  TTraceCapture quiet([](std::string_view) {});
  TTaskParamList params = test::HostilePage();
  QWidget surface;
  TParamPage page(surface);
  // A result other than 0 does not mean that nothing was built: the page still holds the two
  // widgets checked below.
  EXPECT_EQ(BuildParamControls(params, page), 4);
  // Only the canvas's direct children are listed, and they are not sorted, so their order counts
  // too. The push button check below searches the whole surface at every depth.
  const QList<QWidget*> made = page.Canvas().findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  std::vector<std::string> names;
  for (QWidget* w : made)
    if (!w->objectName().isEmpty()) names.push_back(w->objectName().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"cbFine", "edFine"}));
  EXPECT_TRUE(surface.findChildren<QPushButton*>().isEmpty());
  auto* fine = qobject_cast<QCheckBox*>(page.Widget("cbFine"));
  ASSERT_NE(fine, nullptr);
  // Clicking does nothing but check: no handler was bound.
  fine->click();
  EXPECT_TRUE(fine->isChecked());
}

TEST_F(ParamPages, TabKeysFollowTabOrder) {
  std::string gui;
  // Each entry is a name of exactly three characters, a bar and the tab order: "edD|-1" splits
  // into substr(0, 3) = "edD" and substr(4) = "-1". The edits are described in an order that
  // differs from their tab order, so creation order alone would not pass.
  for (const char* e : {"edA|2", "edB|1", "edC|0", "edD|-1"}) {
    const std::string s = e;
    gui += "<Components>\n<TEdit name=\"" + s.substr(0, 3) + "\">\nLeft = 1\nTop = 1\nWidth = 50\nHeight = 21\nTabOrder = " +
           s.substr(4) + "\n</TEdit>\n</Components>\n";
  }
  TTaskParamList params;
  params.GUILines = test::SplitGui(gui);
  QWidget surface;
  TParamPage page(surface);
  ASSERT_EQ(BuildParamControls(params, page), 0);
  // Orders 0, 1 and 2 give edC, edB, edA, and the negative order of edD puts it behind them.
  // nextInFocusChain names the direct neighbour, so no other widget may stand between two of these
  // edits.
  EXPECT_EQ(page.Widget("edC")->nextInFocusChain(), page.Widget("edB"));
  EXPECT_EQ(page.Widget("edB")->nextInFocusChain(), page.Widget("edA"));
  EXPECT_EQ(page.Widget("edA")->nextInFocusChain(), page.Widget("edD"));
}

TEST_F(ParamPages, TaskControlWidgetsCarryTheirTexts) {
  // Items are separated by semicolons and the last one closes the list without adding an empty
  // item: 'Products;Prices;Pictures;' makes three rows.
  const char* gui = R"(<Components>
<TTaskListBox name="lbTables">
Left = 8
Top = 8
Width = 150
Height = 90
ItemsText = 'Products;Prices;Pictures;'
CheckedItemsAsText = 'prices;'
</TTaskListBox>
</Components>
<Components>
<TTCLabeledFloatEdit name="edMargin">
Left = 170
Top = 24
Width = 80
Height = 21
EditLabel.Caption = 'Margin:'
</TTCLabeledFloatEdit>
</Components>
<Components>
<TTaskExportGrid name="grExport">
Left = 8
Top = 104
Width = 300
Height = 80
ItemsText = 'Db1;Db2;'
</TTaskExportGrid>
</Components>)";
  TTaskParamList params;
  params.GUILines = test::SplitGui(gui);
  // The last two arguments name the widget and the property that a parameter is tied to. Two
  // parameters share grExport through different properties, so one widget can feed several values.
  params.AddParam("Tables", "", tptString, true, "lbTables", "CheckedItemsAsText");
  params.AddParam("Margin", "2.5", tptFloat, true, "edMargin", "Value");
  params.AddParam("Names", "Db2=Shop;", tptString, true, "grExport", "AlternateNames");
  params.AddParam("Checked", "*", tptString, true, "grExport", "CheckedItemsAsText");
  QWidget surface;
  surface.resize(320, 190);
  TParamPage page(surface);
  ASSERT_EQ(BuildParamControls(params, page), 0);
  // The star stands for all items, so each of the three rows becomes checked whatever the form's
  // own CheckedItemsAsText says.
  params.SetString("Tables", "*");
  WriteParamsToControls(params, page);

  auto* list = qobject_cast<TTaskListBoxView*>(page.Widget("lbTables"));
  ASSERT_EQ(list->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->item(i)->checkState(), Qt::Checked);
  list->item(2)->setCheckState(Qt::Unchecked);

  auto* margin = qobject_cast<QLineEdit*>(page.Widget("edMargin"));
  EXPECT_EQ(margin->text().toStdString(), "2.5000");
  margin->clear();
  // The keys go in one at a time after the edit is emptied, so the first minus lands at the start.
  // The letters, the second point and the later minus are refused: "a-1.2.3-x" leaves "-1.23".
  QTest::keyClicks(margin, "a-1.2.3-x");
  EXPECT_EQ(margin->text().toStdString(), "-1.23");

  auto* grid = qobject_cast<TTaskExportGridView*>(page.Widget("grExport"));
  ASSERT_EQ(grid->rowCount(), 2);
  // "Db2=Shop;" is matched by item name, so the alternate name appears in row 1 and not in the
  // first row.
  EXPECT_EQ(grid->item(1, 2)->text().toStdString(), "Shop");
  surface.show();
  EXPECT_EQ(grid->columnWidth(0), TTaskExportGridView::kCheckColumnWidth);
  // The expected width comes from the viewport after show(), when pending resizes have been
  // delivered. Integer division drops an odd pixel: a viewport of 297 would give (297 - 48 - 8) /
  // 2 = 120.
  EXPECT_EQ(grid->columnWidth(1), (grid->viewport()->width() - 48 - 8) / 2);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
  // Replaces the question for a new name, so it must be set before the name button is clicked. The
  // spaces around the answer test the trimming: the list is expected to store "Db1=Sales;".
  grid->SetNamePrompt([](const std::string& caption, std::string& name) {
    EXPECT_EQ(caption, "Db1");
    name = "  Sales  ";
    return true;
  });
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->NameButtonRect(0).center());
  test::SaveScreenshot(surface, "param_page_task_controls");

  ReadParamsFromControls(params, page, false);
  EXPECT_EQ(params.GetString("Tables", ""), "Products;Prices;");
  EXPECT_DOUBLE_EQ(params.Find("Margin")->AsFloat(), -1.23);
  EXPECT_EQ(params.GetString("Names", ""), "Db1=Sales;Db2=Shop;");
  EXPECT_EQ(params.GetString("Checked", ""), "Db2;");  // row 0 was clicked off
}

}  // namespace
}  // namespace rv
