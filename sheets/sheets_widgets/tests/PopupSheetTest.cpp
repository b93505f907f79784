// The pop-ups over a sheet: a fixture sheet with one edit of each pop-up
// kind and a URL label, shown in its sheet view.  The sheet's own events
// answer the pop-ups (its categories, its products); each pop-up is
// photographed open over the sheet for the screenshot run.
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "core/widgets/CategoryDlg.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVURLLabel.h"
#include "sheets/controls/RVXmlFragmentEdits.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/tests/PopupFixture.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

using test::AddControl;
using test::Control;

// Gives an edit the common size and returns its concrete type, so that a caller can chain calls
// such as SetOptionList. With tops 30 apart and a height of 21, 9 pixels stay free between the
// edits.
template <class T>
T& AddWide(TRVPage& page, const std::string& name, const std::string& field, int top) {
  T& edit = AddControl<T>(page, name, field, top);
  edit.Width = 220;
  edit.Height = 21;
  return edit;
}

// One edit of each pop-up kind, top to bottom, and a URL label.
void DesignPopupSheet(TRVForm& sheet) {
  sheet.QuoteInfo().MainTable = test::kTable;
  sheet.QuoteInfo().Name = "Pop-ups";
  TRVPage& page = sheet.AddPage("Pop-ups");
  // An option pairs a caption with its code, as Small=S. The entries between SUBMENU_START and
  // SUBMENU_END belong to the submenu of the caption before them, Colours.
  AddWide<TRvcPopupListEdit>(page, "edSize", "Size", 10)
      .SetOptionList({"Small=S", "Large & Tall=LT", "Colours", "SUBMENU_START", "Red=R", "Blue=B", "SUBMENU_END",
                      "<Clear>"});
  AddWide<TRvcUOMEdit>(page, "edUnit", "LengthUnit", 40);
  AddWide<TRvcCalendarEdit>(page, "edShipDate", "ShipDate", 70);
  AddWide<TrvcCategoryEdit>(page, "edCategory", "Category", 100);
  AddWide<TRvcMultiSelectEdit>(page, "edColours", "Colours", 130)
      .SetOptionList({"Red=R", "Blue=B", "Green=G", "Yellow=Y"});
  AddWide<TRvcKWXFabricEdit>(page, "edFabric", "FabricContent", 160);
  AddWide<TRvcPointFormEdit>(page, "edPoints", "SellingPoints", 190);
  auto label = std::make_unique<TNorvURLLabel>();
  label->Name = "lblSite";
  label->Left = 96;
  label->Top = 224;
  label->Width = 160;
  label->Height = 16;
  label->Caption = "Our catalogue";
  label->SetURL("https://example.com/catalogue");
  // The page takes ownership, so label is empty from here on.
  page.AddControl(std::move(label));
}

// Member order matters: the application comes before the window, which needs it, and destruction
// runs backwards, so the view goes before the sheet it shows and the window it sits in. The lists
// used by the sheet's events outlive the sheet.
class PopupSheetTest : public ::testing::Test {
protected:
  test::TSheetAppFirst app_;
  std::shared_ptr<test::TRecordingPrompts> prompts_ = std::make_shared<test::TRecordingPrompts>();
  std::shared_ptr<SheetEnvironment> env_ = test::RecordingScreenEnvironment(prompts_);
  TRVCategoryList categories_;
  std::vector<std::string> updates_;
  test::TScriptedPrompts categoryPrompts_;
  test::TActiveWindow window_{QSize(700, 520)};
  std::unique_ptr<TRVForm> sheet_;
  std::unique_ptr<TRVFormView> view_;

  PopupSheetTest() {
    categories_.Add(CreateGUID(), "Garden", true);
    categories_.Add(CreateGUID(), "Kitchen", true);
    categories_.Add(CreateGUID(), "Winter", true);
    sheet_ = test::LoadedSheet(env_, DesignPopupSheet);
    // Hands out the fixture's own list rather than a copy, so a category added below is in the
    // list at the next request.
    sheet_->Events.OnGetCategories = [this](TRVForm&, TRVCategoryList*& list) { list = &categories_; };
    sheet_->Events.OnUpdateCategory = [this](TRVForm&, TGUID& id, const std::string& name, int status) {
      // A delete is told by its status, and otherwise a null id means an add and a set one a
      // rename. Renames and deletes are only logged; categories_ stays as it was.
      updates_.push_back((status == kCategoryDeleted ? "delete" : id.IsNull() ? "add " : "rename ") + name);
      if (id.IsNull()) {
        // The id is passed by reference, so the requester gets the same new id that goes into the
        // list.
        id = CreateGUID();
        categories_.Add(id, name, true);
      }
    };
    auto& fabric = Control<TRvcKWXFabricEdit>(*sheet_, "edFabric");
    // Any section other than "Contents" gets the second list, which is how "Types", set below,
    // yields Knit and Woven.
    fabric.OnNeedRateSection = [](TRvcEdit*, const std::string& section, bool, std::vector<std::string>& list) {
      list = section == "Contents" ? std::vector<std::string>{"Cotton=C1", "Polyester=P2", "Wool=W3"}
                                   : std::vector<std::string>{"Knit=K", "Woven=W"};
    };
    fabric.SetRateSectionContents("Contents");
    fabric.SetRateSectionTypes("Types");
    TRVProductDataGrid grid;
    // Values are stored as codes: LT is Large & Tall, and R|G is Red and Green. The closing and
    // opening Field tags inside a value divide it into two fields of the same name, such as
    // 40,C1,K and 60,P2,W.
    test::ProductRow(grid, {{"Size", "LT"},
                            {"Colours", "R|G"},
                            {"FabricContent", "40,C1,K</Field><Field name=\"FabricContent\">60,P2,W"},
                            {"SellingPoints", "<![CDATA[Machine washable]]></Field><Field name=\"SellingPoints\">"
                                              "<![CDATA[Made of recycled cotton and polyester, dyed without "
                                              "heavy metals]]>"}});
    sheet_->SetQuoteData(grid, nullptr, nullptr, 0);
    view_ = std::make_unique<TRVFormView>(*sheet_, &window_.Window);
    view_->resize(window_.Window.size());
    view_->show();
    QApplication::processEvents();
  }

  // Throws when the control has no view or one of another type, since a fatal gtest assertion
  // cannot be used in a function that returns a value. The scripted prompts are set here, before a
  // test clicks the edit open.
  TRvcEditView& EditView(const std::string& name) {
    auto* view = dynamic_cast<TRvcEditView*>(view_->ViewOf(Control<TComponent>(*sheet_, name)));
    if (!view) throw std::runtime_error("no view of " + name);
    view->Popups().CategoryPrompts = &categoryPrompts_;
    return *view;
  }

  static void ClickIn(TRvcEditView& view) { test::TPopupTest::ClickIn(view); }

  // The window with the pop-up windows painted where they stand.
  void Photograph(const std::vector<QWidget*>& popups, const std::string& name) {
    // Lets pending show and paint events finish before the grab.
    QApplication::processEvents();
    QImage picture = window_.Window.grab().toImage();
    QPainter painter(&picture);
    // Null and hidden pop-ups are skipped. The offset is the difference of two screen positions: a
    // pop-up at (150, 140) over a window at (100, 100) is painted at (50, 40).
    for (QWidget* popup : popups)
      if (popup && popup->isVisible())
        painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window_.Window.mapToGlobal(QPoint(0, 0)),
                           popup->grab());
    painter.end();
    test::SaveScreenshot(picture, name);
  }
};

TEST_F(PopupSheetTest, CategoryRequestsReachTheSheetsUpdateEvent) {
  TRvcEditView& edit = EditView("edCategory");
  ClickIn(edit);
  auto* popup = qobject_cast<TdlgCategory*>(edit.Popups().Shown());
  ASSERT_NE(popup, nullptr);
  // The add takes the first name and the rename the second, so they must be set before either
  // call.
  categoryPrompts_.Names = {"Summer", "Outdoor"};
  popup->AddCategory();
  popup->RenameSelected();
  // Picks the last row so that the delete has a definite target.
  popup->List()->setCurrentRow(popup->List()->count() - 1);
  popup->DeleteSelected();
  // Stops the test here if the count is wrong, as the lines below index the vector.
  ASSERT_EQ(updates_.size(), 3u);
  EXPECT_EQ(updates_[0], "add Summer");
  EXPECT_EQ(updates_[1], "rename Outdoor");
  // The log joins verb and name, so a bare "delete" also shows that the name came empty.
  EXPECT_EQ(updates_[2], "delete");
}

TEST_F(PopupSheetTest, EachPopupOpenOverTheSheet) {
  Photograph({}, "sheet_popups_closed");

  TRvcEditView& size = EditView("edSize");
  ClickIn(size);
  // The menu is still open after the click has returned, so it can be used directly, without a
  // queued function.
  QMenu* menu = size.Popups().OpenMenu();
  ASSERT_NE(menu, nullptr);
  QMenu* colours = menu->findChild<QMenu*>("puiPop2");
  ASSERT_NE(colours, nullptr);
  menu->setActiveAction(colours->menuAction());
  // Opens the submenu at the top right corner of its entry; popup() returns at once, leaving both
  // menus up for the picture.
  colours->popup(menu->mapToGlobal(menu->actionGeometry(colours->menuAction()).topRight()));
  Photograph({menu, colours}, "sheet_popup_choice_menu");
  menu->close();

  TRvcEditView& unit = EditView("edUnit");
  ClickIn(unit);
  ASSERT_NE(unit.Popups().OpenMenu(), nullptr);
  Photograph({unit.Popups().OpenMenu()}, "sheet_popup_unit_menu");
  // Closed so that it is not left open over the next edit.
  unit.Popups().OpenMenu()->close();

  for (const char* name : {"edShipDate", "edCategory", "edColours", "edFabric", "edPoints"}) {
    SCOPED_TRACE(name);
    TRvcEditView& edit = EditView(name);
    ClickIn(edit);
    ASSERT_NE(edit.Popups().Shown(), nullptr);
    // Skipping two characters drops the "ed", so edShipDate is saved as sheet_popup_ShipDate.
    Photograph({edit.Popups().Shown()}, std::string("sheet_popup_") + (name + 2));
    edit.CancelMode();
  }
  // Covers the sheet's own questions only; those of the category pop-up go to categoryPrompts_.
  EXPECT_TRUE(prompts_->Asked.empty());
}

}  // namespace
}  // namespace rv
