/*
 * Drives an address block, its pick list and the address editor with simulated mouse and keyboard
 * input, and checks what opens, what is stored, painted and copied. The fixture plays the sheet's
 * part: it hands out two small lists on request and writes changed data back into the grid's
 * links. Menus, the editor's modal run and the prompts are answered through hooks and queued
 * answers, which a test must set before the click that needs them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "sheets/sheets_widgets/AddressViews.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"

namespace rv {
namespace {

// Colours are compared as "#rrggbb" text, so that a failed check prints readable values; alpha is
// left out.
std::string Hex(const QColor& c) { return c.name().toStdString(); }

// An address block on screen over two small lists, storing what it asks
// for into its links as the sheet does.
class AddressViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    env = test::RecordingScreenEnvironment(prompts);
    companies = std::make_shared<TRVAddressList>();
    contacts = std::make_shared<TRVAddressList>();
    acme = AddCompany("Acme", "0614141000012");
    AddCompany("Zeta Works", "");
    ann = AddContact(acme, "Ann");
    grid.SetEnvironment(*env);
    grid.Left = 10, grid.Top = 10, grid.Width = 300, grid.Height = 13 * 18;
    grid.CompanyLink().SetDataName("AddrVendorCompany");
    grid.ContactLink().SetDataName("AddrVendorContact");
    // The flag is read at each request, so a test can switch the lists off after SetUp; the grid's
    // own pointers are then left as they came.
    grid.OnNeedAddressLists = [this](TrvcAddressGrid*, TAddressListPtr& c, TAddressListPtr& k) {
      if (withLists) c = companies, k = contacts;
    };
    // The data name picks the link: the company's name goes to the company link, any other to the
    // contact link.
    grid.OnChangeData = [](TrvcAddressGrid* g, const std::string& name, int, const std::string& v) {
      (name == g->CompanyLink().DataName() ? g->CompanyLink() : g->ContactLink()).SetData(v);
    };
    grid.CreateWindow();
    window.Window.resize(700, 320);
    view = std::make_unique<TrvcAddressGridView>(grid, &window.Window);
    // Reads the member at each call, so that a test can pretend a screen edge anywhere, whatever
    // the real screen is.
    view->ScreenArea = [this] { return screen; };
    view->show();
  }
  // Field 1 is the name, 2 the street line and 9 the GLN. The new ID is returned for later lookups
  // and link checks.
  TGUID AddCompany(const std::string& name, const std::string& gln) {
    TRVAddressInfo a = TRVAddressInfo::CreateWith(CreateGUID(), MakeCompanyTypeGUID(ctVendorLC), akCompany);
    a.Fields.SetValue(1, name);
    a.Fields.SetValue(2, name + " Street 1");
    a.Fields.SetValue(9, gln);
    a.Active = true;
    companies->AddOrUpdate(a);
    return a.ID;
  }
  TGUID AddContact(const TGUID& company, const std::string& name) {
    // A contact takes its company's ID where a company takes its type GUID. This ties Ann to Acme,
    // and the tests that expect Ann to be filled in with Acme rest on it.
    TRVAddressInfo a = TRVAddressInfo::CreateWith(CreateGUID(), company, akContact);
    a.Fields.SetValue(1, name);
    a.Fields.SetValue(2, "555-0100");
    a.Active = true;
    contacts->AddOrUpdate(a);
    return a.ID;
  }
  // A point inside the value column, 40 pixels past the captions and 4 below the top of the row:
  // with rows 18 high, row 2 gives y = 40.
  QPoint ValueCell(int row) const { return QPoint(grid.LabelWidth + 40, row * grid.RowHeight + 4); }
  void ClickRow(int row, Qt::MouseButton button = Qt::LeftButton) { QTest::mouseClick(view.get(), button, {}, ValueCell(row)); }
  // The pop-up pointer is tested first, as it may be null before a pick list has opened.
  bool PopupShown() const { return view->Popup() && view->Popup()->isVisible(); }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& a : view->Popup()->Model().Entries()) names.push_back(a->GetDisplayName());
    return names;
  }
  // Counts from the blank entry, so Item(0) is the blank one and Item(1) the first address.
  QPoint Item(int index) const { return QPoint(20, index * TRVAddressDlg::kItemHeight + 5); }

  // Members are destroyed in reverse order, so the view goes before the grid it shows and before
  // its parent window. Were the window to go first, it would delete its child view and the
  // unique_ptr would delete it again.
  test::TSheetAppFirst app;
  test::TActiveWindow window;
  std::shared_ptr<test::TRecordingPrompts> prompts = std::make_shared<test::TRecordingPrompts>();
  std::shared_ptr<SheetEnvironment> env;
  TAddressListPtr companies, contacts;
  TGUID acme, ann;
  bool withLists = true;
  QRect screen{0, 0, 1600, 1200};
  TrvcEnterpriseAddressGrid grid;
  std::unique_ptr<TrvcAddressGridView> view;
};

// The steps build on each other: the contact row stays shut at first and opens later only because
// Acme was chosen in between.
TEST_F(AddressViewTest, OnlyTheCompanyRowAndAValidCompanysContactRowOpenThePickList) {
  const int contactRow = grid.ContactRow();
  ClickRow(1);
  EXPECT_FALSE(PopupShown()) << "an address row";
  ClickRow(contactRow);
  EXPECT_FALSE(PopupShown()) << "no company chosen yet";
  QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(20, 4));
  EXPECT_FALSE(PopupShown()) << "the caption column";
  ClickRow(0);
  // ASSERT, not EXPECT: the lines below use the pop-up and would crash without one.
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"< Blank Company >", "Acme", "Zeta Works"}));
  EXPECT_EQ(view->Popup()->AddButton().text(), "Add New Company");
  EXPECT_EQ(view->Popup()->size(), QSize(276, 255));
  EXPECT_TRUE(view->Popup()->windowFlags() & Qt::WindowStaysOnTopHint);
  // Shift+click uses the entry; the block fills with it and its contact.
  QTest::mouseClick(&view->Popup()->ListBox(), Qt::LeftButton, Qt::ShiftModifier, Item(1));
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(grid.CompanyLink().GetDataString(), GUIDToString(acme));
  // Ann was not picked; choosing the company filled in its contact.
  EXPECT_EQ(grid.ContactLink().GetDataString(), GUIDToString(ann));
  ClickRow(contactRow);
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"< Blank Contact >", "Ann"}));
  // The blank entry is used by a plain click and clears the contact.
  QTest::mouseClick(&view->Popup()->ListBox(), Qt::LeftButton, {}, Item(0));
  EXPECT_EQ(grid.ContactLink().GetDataString(), kNullGUIDText);
  // Locked and read-only blocks open nothing.
  int lockedClicks = 0;
  grid.OnLockedClick = [&](TrvcAddressGrid*) { ++lockedClicks; };
  grid.SetLocked(true);
  ClickRow(0);
  EXPECT_FALSE(PopupShown());
  EXPECT_EQ(lockedClicks, 1);
  grid.SetLocked(false);
  grid.SetReadOnly(true);
  ClickRow(0);
  EXPECT_FALSE(PopupShown());
  // Still 1: a read-only block, unlike a locked one, does not report the click.
  EXPECT_EQ(lockedClicks, 1);
}

TEST_F(AddressViewTest, WithoutListsThePickListOffersOnlyTheBlankEntry) {
  // The lists are off before the first click, so the one entry expected below cannot come from
  // them: the pick list adds it.
  withLists = false;
  ClickRow(0);
  ASSERT_TRUE(PopupShown());
  EXPECT_EQ(Entries(), std::vector<std::string>{"< Blank Company >"});
}

// Two rounds over the same entry: in the first the edit is refused and the deletion answered with
// No, in the second both go through. Each callback must therefore have fired exactly once at the
// end.
TEST_F(AddressViewTest, EditAndDeleteAnsweredBothWays) {
  std::vector<std::string> edited, deleted;
  grid.OnAddressEdited = [&](TrvcAddressGrid*, const TRVAddressInfo& a) { edited.push_back(a.GetName()); };
  grid.OnAddressDeleted = [&](TrvcAddressGrid*, const TRVAddressInfo& a) { deleted.push_back(a.GetName()); };
  ClickRow(0);
  TRVAddressDlg& popup = *view->Popup();
  bool confirm = false;
  std::vector<std::string> verbs;
  popup.OnEditAddress = [&](TRVAddressInfo& a, const std::string& verb) {
    verbs.push_back(verb);
    // The record is changed in both rounds, but only a true result keeps the change. The refused
    // first edit leaves "Acme", so the second gives "Acme Ltd"; had the first been kept, the name
    // would end in "Ltd Ltd".
    a.Fields.SetValue(1, a.GetName() + " Ltd");
    return confirm;
  };
  std::string choice;
  std::vector<std::string> captions;
  popup.OnExecMenu = [&](QMenu& menu, const QPoint&) {
    // Emptied at each menu, so the check after the loop sees the last one, opened after the
    // accepted edit and thus showing the new name.
    captions.clear();
    for (QAction* action : menu.actions())
      if (action->isVisible() && !action->isSeparator()) captions.push_back(action->text().toStdString());
    return choice;
  };
  for (bool yes : {false, true}) {
    confirm = yes;
    choice = "mEditAddr";
    QTest::mouseClick(&popup.ListBox(), Qt::LeftButton, {}, Item(1));
    choice = "mDeleteAddr";
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    prompts->Answers.push_back(yes ? ModalResult::Yes : ModalResult::No);
    QTest::mouseClick(&popup.ListBox(), Qt::LeftButton, {}, Item(1));
  }
  EXPECT_EQ(captions, (std::vector<std::string>{"Use \"Acme Ltd\"", "Edit \"Acme Ltd\"...", "Delete \"Acme Ltd\""}));
  EXPECT_EQ(verbs, (std::vector<std::string>{"Edit", "Edit"}));
  EXPECT_EQ(edited, std::vector<std::string>{"Acme Ltd"});
  EXPECT_EQ(deleted, std::vector<std::string>{"Acme Ltd"});
  // One question for each deletion; the edits ask none.
  ASSERT_EQ(prompts->Asked.size(), 2u);
  EXPECT_EQ(prompts->Asked[1].Text, "Are you sure you want to delete \"Acme Ltd\" from the database?");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"< Blank Company >", "Zeta Works"}));
  // Adding goes through the editor with the blank entry.
  confirm = true;
  QTest::mouseClick(&popup.AddButton(), Qt::LeftButton);
  EXPECT_EQ(verbs.back(), "New");
  // The blank entry, Zeta Works and the one just added.
  EXPECT_EQ(Entries().size(), 3u);
}

TEST_F(AddressViewTest, APickListAtTheRightEdgeOpensLeftWithItsCardsOnTheLeft) {
  window.Window.move(700, 40);  // room on the left for the pop-up and its cards
  QApplication::processEvents();
  const QPoint corner = view->mapToGlobal(QPoint(0, 0));
  for (bool nearEdge : {false, true}) {
    // The pretended screen ends 100 or 1000 pixels right of the view. The pop-up is 276 wide, so
    // it fits beside the view only in the second case and must open leftwards in the first.
    screen = QRect(0, 0, corner.x() + view->width() + (nearEdge ? 100 : 1000), 1200);
    view->CancelMode();
    ClickRow(0);
    ASSERT_TRUE(PopupShown());
    TRVAddressDlg& popup = *view->Popup();
    // Opening left, the pop-up's right edge lies 2 pixels into the value column: for a view at x =
    // 710 with captions 80 wide, say, its left is 710 + 80 + 2 - 276 = 516.
    const int expectedLeft = nearEdge ? corner.x() + grid.LabelWidth + 2 - popup.width() : corner.x() + view->width();
    EXPECT_EQ(popup.pos().x(), expectedLeft) << nearEdge;
    popup.ItemHovered(1);
    ASSERT_TRUE(popup.HoverCard().isVisible());
    if (nearEdge) EXPECT_LE(popup.HoverCard().geometry().right(), popup.frameGeometry().left());
    else EXPECT_GE(popup.HoverCard().geometry().left(), popup.frameGeometry().right());
    popup.ItemHovered(0);
    EXPECT_FALSE(popup.HoverCard().isVisible()) << "the blank entry has no card";
  }
}

TEST_F(AddressViewTest, MarkupInAValueIsShownLiterally) {
  TRVAddressInfo a = *companies->GetItem(companies->IndexOfID(acme));
  a.Fields.SetValue(1, "<b>Bold</b> & <img src=x>");
  // The ID is unchanged, so this replaces Acme's record and adds no second one.
  companies->AddOrUpdate(a);
  grid.SetCompanyAddress(acme, true);
  ClickRow(0);
  TRVAddressDlg& popup = *view->Popup();
  // Looked up by ID, since the new name may have moved the entry to another place in the list.
  int index = -1;
  for (int i = 0; i < static_cast<int>(popup.Model().Entries().size()); ++i)
    if (popup.Model().Entries()[static_cast<std::size_t>(i)]->ID == acme) index = i;
  popup.ItemHovered(index);
  const QString card = popup.HoverCard().text();
  // The card is rich text, so a value's own tags must be escaped. Both checks are needed: the
  // first finds a raw tag, the second proves that the value is still there in full and was not
  // just stripped.
  EXPECT_FALSE(card.contains("<img")) << card.toStdString();
  EXPECT_TRUE(card.contains("&lt;b&gt;Bold&lt;/b&gt; &amp; &lt;img src=x&gt;")) << card.toStdString();
}

TEST_F(AddressViewTest, CopyItemsPutTheirTextsOnTheClipboard) {
  // Only the company is set, yet the contact cases below expect Ann: she comes in with it.
  grid.SetCompanyAddress(acme, false);
  struct Case {
    int Row;
    const char* Item;
    const char* Clipboard;
  };
  // Row 1 is the street line, which the line copy takes alone. The company and contact copies put
  // each filled field on a line of its own, and the address copy joins the two.
  const Case cases[] = {
      {1, "pupCopyLine", "Acme Street 1"},
      {1, "pupCopyCompany", "Acme\nAcme Street 1\n0614141000012"},
      {grid.ContactRow(), "pupCopyContact", "Ann\n555-0100"},
      {grid.ContactRow(), "pupCopyAddress", "Acme\nAcme Street 1\n0614141000012\nAnn\n555-0100"},
  };
  for (const Case& c : cases) {
    view->OnExecMenu = [&](const TRVPopupMenu& menu, const QPoint&) {
      const TRVPopupMenuItem* item = menu.FindItem(c.Item);
      // An item missing from the menu gives no command; the clipboard then stays empty and the
      // comparison fails.
      return item ? item->Command : TRVPopupCommand::None;
    };
    // Cleared for each case, so that text left by the one before cannot satisfy the check.
    QApplication::clipboard()->clear();
    ClickRow(c.Row, Qt::RightButton);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.Clipboard) << c.Item;
  }
}

TEST_F(AddressViewTest, ValuesPaintOnTheirRowColours) {
  grid.SetCompanyAddress(acme, false);
  const QImage image = view->grab().toImage();
  // The sample points must fall on bare background, as a pixel of text would have another colour.
  // This one is at the left of the caption column in row 1; the next two are in the value column,
  // well to the right.
  EXPECT_EQ(Hex(image.pixelColor(3, grid.RowHeight + 10)), Hex(test::Bgr(clMoneyGreen)));
  EXPECT_EQ(Hex(image.pixelColor(grid.LabelWidth + 150, 10)), Hex(test::Bgr(grid.ValueCellColor(0))));
  EXPECT_EQ(Hex(image.pixelColor(grid.LabelWidth + 150, grid.RowHeight + 10)), Hex(test::Bgr(grid.ValueCellColor(1))));
  EXPECT_EQ(Hex(image.pixelColor(0, 0)), Hex(QColor(Qt::black))) << "the frame";
}

TEST_F(AddressViewTest, TheBlockWithItsPickListAndEditor) {
  grid.SetCompanyAddress(acme, false);
  test::SaveScreenshot(window.Window, "address-block");
  ClickRow(0);
  ASSERT_TRUE(PopupShown());
  TRVAddressDlg& popup = *view->Popup();
  popup.ItemHovered(1);
  // Lets pending paint events run before the pictures are taken.
  QTest::qWait(10);
  test::SaveScreenshot(popup, "address-pick-list");
  test::SaveScreenshot(popup.HoverCard(), "address-hover-card");
  TRVEditAddressDlg editor(*env);
  editor.RunModal = [](TRVEditAddressDlg& d) {
    d.show();
    QTest::qWait(10);
    test::SaveScreenshot(d, "address-edit-dialog");
    return int(QDialog::Rejected);
  };
  // Entry 1 is Acme, after the blank entry. The hook returns Rejected, so ShowFor reports that
  // nothing was accepted.
  EXPECT_FALSE(editor.ShowFor(*popup.Model().Entries()[1], "Edit"));
  EXPECT_EQ(editor.windowTitle(), "Edit Company Information");
}

// --- the editor -------------------------------------------------------------------

TEST_F(AddressViewTest, EditorRefusesOKWithRedBoxesAndCorrectsTheGLN) {
  // The hook plays the user inside the modal run. The first OK meets empty required boxes, the
  // second a GLN without its check digit, and the third closes the editor.
  TRVEditAddressDlg editor(*env);
  int glnEdit = -1;
  bool firstClose = true;
  editor.RunModal = [&](TRVEditAddressDlg& d) {
    for (int i = 0; i < d.EditCount(); ++i)
      if (d.Model().Edits[static_cast<std::size_t>(i)].IsGLN) glnEdit = i;
    EXPECT_TRUE(d.IsShownRed(0));
    EXPECT_TRUE(d.IsShownRed(1));
    EXPECT_FALSE(d.IsShownRed(2));
    d.OKButton().click();
    EXPECT_EQ(prompts->Asked.back().Text, "Red boxes must be filled in.");
    // The display name follows the name while it is blank.
    d.show();
    d.Edit(1).setFocus();
    QApplication::processEvents();
    QTest::keyClicks(&d.Edit(1), "Nova");
    // Only box 1 was typed into; box 0, the display name, took the text over, so both red marks
    // go.
    EXPECT_EQ(d.Edit(0).text(), "Nova");
    EXPECT_FALSE(d.IsShownRed(0));
    EXPECT_FALSE(d.IsShownRed(1));
    d.Edit(glnEdit).setFocus();
    QApplication::processEvents();
    QTest::keyClicks(&d.Edit(glnEdit), "06x1414100001");
    // Twelve digits remain of the thirteen typed characters, which is a GLN short of its check
    // digit.
    EXPECT_EQ(d.Edit(glnEdit).text(), "061414100001") << "letters are refused";
    d.OKButton().click();
    EXPECT_EQ(prompts->Asked.back().Text, "The GLN has had it's check digit changed.");
    // The check digit is worked out with the weights 1 and 3 in turn: 061414100001 gives 18 + 1 +
    // 12 + 1 + 12 + 1 + 3 = 48, and 2 is missing to 50.
    EXPECT_EQ(d.Edit(glnEdit).text(), "0614141000012");
    // The corrected number is shown first and the editor stays open, so it takes one more OK to
    // accept it.
    firstClose = d.result() == QDialog::Accepted;
    d.OKButton().click();
    return d.result();
  };
  TRVAddressInfo fresh = TRVAddressInfo::CreateWith(TGUID{}, MakeCompanyTypeGUID(ctVendorLC), akCompany);
  // This name counts as blank in the editor: box 0 starts red in spite of it.
  fresh.SetDisplayName("< Blank Company >");
  ASSERT_TRUE(editor.ShowFor(fresh, "New"));
  EXPECT_FALSE(firstClose);
  EXPECT_EQ(editor.windowTitle(), "New Company Information");
  EXPECT_EQ(editor.Model().Address().GetName(), "Nova");
  EXPECT_EQ(editor.Model().Address().GetFieldValue(9), "0614141000012");
  // Eleven digits are refused as incomplete.
  editor.RunModal = [&](TRVEditAddressDlg& d) {
    // With twelve digits the check digit can be added, as above; with eleven the number is
    // refused.
    d.Edit(glnEdit).setText("06141410000");
    d.OKButton().click();
    EXPECT_EQ(prompts->Asked.back().Text, "GLN is incomplete.  It needs to be 13 digits long.");
    return int(QDialog::Rejected);
  };
  // Both names are filled in, so that no red box stops OK before it gets to the GLN.
  TRVAddressInfo named = fresh;
  named.SetDisplayName("Nova");
  named.Fields.SetValue(1, "Nova");
  EXPECT_FALSE(editor.ShowFor(named, "Edit"));
}

}  // namespace
}  // namespace rv
