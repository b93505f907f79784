/*
 * Exercises the address grids, the popup's address list, the address editor and the edit mask
 * formatter. The fixture keeps one list of companies and one of contacts, which the grid asks for
 * through a handler. A choice made in the grid comes back as a reported change, is recorded, and
 * is then written into the company or contact link. The tests read cells, address lines and menus
 * only after that round trip, so what they see comes from the IDs held in the links. The editor
 * and mask tests need no fixture and work on plain values.
 */
#include "sheets/controls/RVAddressControls.h"

#include <gtest/gtest.h>

#include "core/xml/ComponentText.h"
#include "sheets/controls/RVControlRegistry.h"

namespace rv {
namespace {

// A sheet's view of one address grid: the two lists, and OnChangeData
// storing into the link as the sheet does.
class AddressFixture : public ::testing::Test {
protected:
  // Old Joe is added before Ann so that the first contact and the first active contact differ.
  // Ghost is active but belongs to an inactive company, which separates the two reasons for hiding
  // a contact. The links get their names here because the change handler tells company from
  // contact by comparing names.
  void SetUp() override {
    companies_ = std::make_shared<TRVAddressList>();
    contacts_ = std::make_shared<TRVAddressList>();
    acme_ = AddCompany("Acme", true, "0614141000012");
    closed_ = AddCompany("Closed Ltd", false, "");
    AddContact(acme_, "Old Joe", false);
    ann_ = AddContact(acme_, "Ann", true);
    AddContact(acme_, "Bob", true);
    ghost_ = AddContact(closed_, "Ghost", true);
    loner_ = AddCompany("Loner", true, "");
    grid_.CompanyLink().SetDataName("AddrVendorCompany");
    grid_.ContactLink().SetDataName("AddrVendorContact");
    // The grid gets the shared lists themselves and no copy, so an address that a test adds later
    // is in the lists the grid reads.
    grid_.OnNeedAddressLists = [this](TrvcAddressGrid*, TAddressListPtr& c, TAddressListPtr& k) {
      c = companies_, k = contacts_;
    };
    // A change is recorded even when it is not stored. The name alone decides the target: the
    // company link's name goes to the company link, and any other name goes to the contact link.
    grid_.OnChangeData = [this](TrvcAddressGrid* g, const std::string& name, int, const std::string& v) {
      changes_.push_back(name + "=" + v);
      if (storing_) (name == g->CompanyLink().DataName() ? g->CompanyLink() : g->ContactLink()).SetData(v);
    };
    grid_.CreateWindow();
  }
  // Field 1 is the name, 2 the street line and 9 the GLN. A company's parent is the GUID of its
  // company type, and the popup tests pass that same GUID to list it. The returned ID is what the
  // links hold as text.
  TGUID AddCompany(const std::string& name, bool active, const std::string& gln) {
    TRVAddressInfo a = TRVAddressInfo::CreateWith(CreateGUID(), MakeCompanyTypeGUID(ctVendorLC), akCompany);
    a.Fields.SetValue(1, name);
    a.Fields.SetValue(2, name + " Street 1");
    a.Fields.SetValue(9, gln);
    a.Active = active;
    companies_->AddOrUpdate(a);
    return a.ID;
  }
  // Here the parent is the owning company's ID, where a company has its type's GUID. The grid and
  // the popup use it to tell whose contact this is.
  TGUID AddContact(const TGUID& company, const std::string& name, bool active) {
    TRVAddressInfo a = TRVAddressInfo::CreateWith(CreateGUID(), company, akContact);
    a.Fields.SetValue(1, name);
    a.Fields.SetValue(2, "555-" + name);
    a.Active = active;
    // The count is read before the contact is added, so Old Joe gets 1, Ann 2, Bob 3 and Ghost 4.
    // No two contacts tie.
    a.TimeStamp = static_cast<double>(contacts_->Count() + 1);  // keeps the order of adding
    contacts_->AddOrUpdate(a);
    return a.ID;
  }
  TrvcEnterpriseAddressGrid grid_;
  TAddressListPtr companies_, contacts_;
  TGUID acme_, closed_, loner_, ann_, ghost_;
  std::vector<std::string> changes_;
  // Turned off by a test that writes the links itself, so that a change reported by the grid
  // cannot replace the values under test.
  bool storing_ = true;
};

TEST_F(AddressFixture, ChoosingACompanyPicksItsFirstActiveContact) {
  grid_.SetCompanyAddress(acme_, false);
  EXPECT_EQ(grid_.CompanyLink().GetDataString(), GUIDToString(acme_));
  EXPECT_EQ(grid_.ContactLink().GetDataString(), GUIDToString(ann_)) << "Old Joe is inactive";
  EXPECT_EQ(grid_.GetCellText(1, 0), "Acme");
  EXPECT_EQ(grid_.GetCellText(1, 1), "Acme Street 1");
  EXPECT_EQ(grid_.GetCellText(1, grid_.ContactRow()), "Ann");
  // The GLN is stored as 13 bare digits but displayed with a dash before the last one. Fields that
  // were not set leave no empty piece between the commas.
  EXPECT_EQ(grid_.GetAddressLine(), "Acme, Acme Street 1, 061414100001-2, Ann, 555-Ann");
  // The contact link still holds Ann at this point. Moving to a company without contacts has to
  // replace her with the null GUID, or the grid would keep a contact of another company.
  grid_.SetCompanyAddress(loner_, false);
  EXPECT_EQ(grid_.ContactLink().GetDataString(), kNullGUIDText) << "no active contact clears it";
  EXPECT_EQ(grid_.GetCellText(1, grid_.ContactRow()), "");
  EXPECT_EQ(grid_.GetAddressLine(), "Loner, Loner Street 1");
}

// The links may hold any text; whether it is shown is decided by looking it up. A company must be
// found and active, and a contact must also belong to the company shown. Text that is no GUID
// counts as not found and raises nothing.
TEST_F(AddressFixture, InactiveOrUnknownAddressesShowNothing) {
  struct Case {
    std::string company, contact;
    bool companyShown, contactShown;
  };
  const Case cases[] = {
      {GUIDToString(acme_), GUIDToString(ann_), true, true},
      {GUIDToString(closed_), GUIDToString(ghost_), false, false},  // a contact of an inactive company
      {GUIDToString(acme_), GUIDToString(CreateGUID()), true, false},
      {GUIDToString(CreateGUID()), "", false, false},
      {"not a guid", "{also not}", false, false},
  };
  storing_ = false;
  for (const Case& c : cases) {
    grid_.CompanyLink().SetData(c.company);
    grid_.ContactLink().SetData(c.contact);
    EXPECT_EQ(!grid_.GetCellText(1, 0).empty(), c.companyShown) << c.company;
    EXPECT_EQ(!grid_.GetCellText(1, grid_.ContactRow()).empty(), c.contactShown) << c.contact;
  }
  // A found but inactive contact empties its rows too.
  TGUID inactive = AddContact(acme_, "Retired", false);
  grid_.CompanyLink().SetData(GUIDToString(acme_));
  // Ann is shown first so that the rows have text to lose when the link moves on to the inactive
  // contact.
  grid_.ContactLink().SetData(GUIDToString(ann_));
  grid_.ContactLink().SetData(GUIDToString(inactive));
  EXPECT_EQ(grid_.GetCellText(1, grid_.ContactRow()), "");
}

// The popup puts a blank entry before the active companies, so Closed Ltd is missing from the
// names. Choosing the blank entry stores the null GUID in both links, because a contact has no
// meaning without its company.
TEST_F(AddressFixture, BlankEntryClearsCompanyAndContact) {
  grid_.SetCompanyAddress(acme_, false);
  TRVAddressDialogModel popup;
  popup.ShowFor(*companies_, true, akCompany, MakeCompanyTypeGUID(ctVendorLC), acme_);
  ASSERT_GE(popup.Entries().size(), 3u);
  EXPECT_EQ(popup.Entries()[0]->GetDisplayName(), "< Blank Company >");
  EXPECT_EQ(popup.AddButtonCaption, "Add New Company");
  std::vector<std::string> names;
  for (const auto& e : popup.Entries()) names.push_back(e->GetDisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"< Blank Company >", "Acme", "Loner"}));
  // Selected is an index into the entries, worked out from the ID passed last to ShowFor. Acme is
  // at 1, behind the blank entry.
  EXPECT_EQ(popup.Entries()[static_cast<std::size_t>(popup.Selected)]->ID, acme_);
  EXPECT_FALSE(popup.EditVisible() && popup.Selected == 0);
  grid_.AddressChosen(*popup.Entries()[0]);
  EXPECT_EQ(grid_.CompanyLink().GetDataString(), kNullGUIDText);
  EXPECT_EQ(grid_.ContactLink().GetDataString(), kNullGUIDText);
  EXPECT_EQ(grid_.GetAddressLine(), "");
}

// The company row can open its popup from the start, but the contact row needs a valid company to
// list contacts for. Fixed data closes even the company row.
TEST_F(AddressFixture, ContactRowOpensOnlyForAValidCompany) {
  EXPECT_TRUE(grid_.RowOpensPopup(0));
  EXPECT_FALSE(grid_.RowOpensPopup(grid_.ContactRow()));
  EXPECT_FALSE(grid_.RowOpensPopup(1));
  grid_.SetCompanyAddress(acme_, false);
  EXPECT_TRUE(grid_.RowOpensPopup(grid_.ContactRow()));
  grid_.SetFixedData(true);
  EXPECT_FALSE(grid_.RowOpensPopup(0));
  TRVAddressDialogModel popup;
  // With Acme as the parent, Ghost drops out for belonging to another company and Old Joe for
  // being inactive.
  popup.ShowFor(*contacts_, true, akContact, acme_, ann_);
  std::vector<std::string> names;
  for (const auto& e : popup.Entries()) names.push_back(e->GetDisplayName());
  EXPECT_EQ(names, (std::vector<std::string>{"< Blank Contact >", "Ann", "Bob"}));
  popup.Remove(ann_);
  EXPECT_EQ(popup.Entries().size(), 2u);
}

TEST_F(AddressFixture, FormatDataNamesAddressesAndTakesBadTextAsNone) {
  grid_.SetCompanyAddress(acme_, false);
  struct Case {
    std::string value;
    int kind;
    std::string text;
  };
  const Case cases[] = {
      {GUIDToString(acme_), IRvcControlInterface::fkMenuChoice, "Acme"},
      {GUIDToString(ann_), IRvcControlInterface::fkDefault, "Ann"},
      {GUIDToString(ghost_), IRvcControlInterface::fkDefault, ""},  // not a contact of the shown company
      {"no guid", IRvcControlInterface::fkDefault, ""},
      {"", IRvcControlInterface::fkMenuChoice, ""},
      {" raw ", IRvcControlInterface::fkGridCell, "raw"},
  };
  for (const Case& c : cases) {
    // Starting from a marker text proves that FormatData writes its result even when the result is
    // empty.
    std::string text = "unset";
    EXPECT_NO_THROW(grid_.FormatData(c.value, c.kind, text, 0));
    EXPECT_EQ(text, c.text) << c.value;
  }
  std::string data;
  // The null GUID means no contact, so the current data is handed out as empty text and not as a
  // row of zeros.
  grid_.ContactLink().SetData(kNullGUIDText);
  grid_.GetCurrentData(1, data);
  EXPECT_EQ(data, "");
}

// The hover card is markup, so field values must have their angle brackets, ampersands and quotes
// turned into entities while the card's own bold and line break tags stay. The delete question is
// plain text and shows the name exactly as stored.
TEST_F(AddressFixture, HoverCardEscapesMarkup) {
  TRVAddressInfo a = TRVAddressInfo::CreateWith(CreateGUID(), MakeCompanyTypeGUID(ctVendorLC), akCompany);
  a.Fields.SetValue(1, "<img src=\"file:///etc/passwd\">");
  a.Fields.SetValue(2, "Fish & 'Chips'");
  companies_->AddOrUpdate(a);
  TRVAddressDialogModel popup;
  popup.ShowFor(*companies_, false, akCompany, TGUID{}, TGUID{});
  int index = -1;
  for (std::size_t i = 0; i < popup.Entries().size(); ++i)
    if (popup.Entries()[i]->ID == a.ID) index = static_cast<int>(i);
  // The entry is looked up by ID because its place depends on the list's order. It must come after
  // entry 0, which is the blank one and has no card.
  ASSERT_GT(index, 0);
  const std::string card = popup.HoverCardText(index);
  EXPECT_EQ(card.find("<img"), std::string::npos) << card;
  EXPECT_NE(card.find("&lt;img src=&quot;file:///etc/passwd&quot;&gt;"), std::string::npos) << card;
  EXPECT_NE(card.find("Fish &amp; &#39;Chips&#39;<br>"), std::string::npos) << card;
  EXPECT_EQ(card.rfind("<B>", 0), 0u);
  EXPECT_EQ(popup.HoverCardText(0), "");
  popup.Selected = index;
  EXPECT_EQ(popup.DeleteQuestion(),
            "Are you sure you want to delete \"<img src=\"file:///etc/passwd\">\" from the database?");
}

TEST_F(AddressFixture, ContextMenuCopiesTheRowTheBlockOrTheWholeAddress) {
  grid_.SetCompanyAddress(acme_, false);
  struct Case {
    int Row;
    const char* BlockItem;
    const char* Line;
    const char* Block;
  };
  const int contact = grid_.ContactRow();
  // The block stops at the boundary between company and contact, while the full address joins
  // both. The GLN is copied as bare digits, without the dash the address line shows.
  for (const Case c : {Case{1, "pupCopyCompany", "Acme Street 1", "Acme\r\nAcme Street 1\r\n0614141000012"},
                       Case{contact, "pupCopyContact", "Ann", "Ann\r\n555-Ann"}}) {
    // CopyText takes no row, so the menu has to be built for a row first; the copy commands then
    // work on that row.
    grid_.BuildPopupMenu(c.Row);
    const TRVPopupMenu& menu = grid_.PopupMenu();
    ASSERT_GE(menu.Items().size(), 3u);
    const auto& items = menu.Items();
    // The three copy items are counted from the end, so the test does not depend on what stands
    // before them.
    EXPECT_EQ(items[items.size() - 3].Caption, std::string("Copy \"") + c.Line + "\"");
    EXPECT_EQ(items[items.size() - 2].Name, c.BlockItem);
    EXPECT_EQ(items.back().Caption, "Copy Full Address");
    EXPECT_EQ(menu.Index(), c.Row == contact ? 1 : 0);
    EXPECT_EQ(menu.Link(), c.Row == contact ? &grid_.ContactLink() : &grid_.CompanyLink());
    EXPECT_EQ(grid_.CopyText(TRVPopupCommand::AddressCopyLine), c.Line);
    EXPECT_EQ(grid_.CopyText(TRVPopupCommand::AddressCopyBlock), c.Block);
    EXPECT_EQ(grid_.CopyText(TRVPopupCommand::AddressCopyAll),
              "Acme\r\nAcme Street 1\r\n0614141000012\r\nAnn\r\n555-Ann");
    EXPECT_EQ(grid_.CopyText(TRVPopupCommand::Copy), "");
  }
}

// A GLN's last digit is a check digit. For 061414100001 the digits are weighted 1 and 3 in turn
// from the left, giving 18+1+12+1+12+1+3 = 48, and 2 brings that up to 50. A missing or wrong
// check digit is filled in but the check still returns false, so the change gets noticed. With 11
// digits there is nothing to work from and the text stays as typed.
TEST(AddressEditorTest, GLNChecks) {
  struct Case {
    const char* typed;
    bool passes;
    const char* corrected;
    const char* message;
  };
  const Case cases[] = {
      {"", true, "", ""},
      {"0614141000012", true, "0614141000012", ""},
      {"061414100001-2", true, "0614141000012", ""},  // dashes are not counted
      {"061414100001", false, "0614141000012", "The GLN has had it's check digit changed."},
      {"0614141000019", false, "0614141000012", "The GLN has had it's check digit changed."},
      {"06141410000", false, "06141410000", "GLN is incomplete.  It needs to be 13 digits long."},
      {"0-6-1-4-1-4-1-0-0-0-0-1", false, "0614141000012", "The GLN has had it's check digit changed."},
  };
  for (const Case& c : cases) {
    std::string corrected, message;
    EXPECT_EQ(TRVEditAddressModel::CheckGLN(c.typed, corrected, message), c.passes) << c.typed;
    EXPECT_EQ(corrected, c.corrected) << c.typed;
    EXPECT_EQ(message, c.message) << c.typed;
  }
  EXPECT_TRUE(TRVEditAddressModel::IsGLNKey('7'));
  EXPECT_TRUE(TRVEditAddressModel::IsGLNKey('-'));
  EXPECT_FALSE(TRVEditAddressModel::IsGLNKey('x'));
}

TEST(AddressEditorTest, RequiredBoxesAndLayout) {
  TRVAddressInfo blank = TRVAddressInfo::CreateWith(TGUID{}, TGUID{}, akCompany);
  blank.SetDisplayName("< Blank Company >");
  TRVEditAddressModel editor;
  editor.ShowFor(blank, "New");
  EXPECT_EQ(editor.Caption, "New Company Information");
  ASSERT_EQ(editor.Edits.size(), 10u);
  EXPECT_EQ(editor.Edits[0].Text, "") << "the placeholder is no name";
  EXPECT_EQ(editor.Edits[3].Label, "") << "an empty caption gives no label";
  EXPECT_EQ(editor.Edits[9].Label, "GLN: ");
  EXPECT_TRUE(editor.Edits[9].IsGLN);
  EXPECT_EQ(editor.Edits[9].Width, 104);
  EXPECT_EQ(editor.Edits[1].Width, 320);
  std::string message;
  EXPECT_FALSE(editor.Accept(message));
  EXPECT_EQ(message, "Red boxes must be filled in.");
  editor.Edits[0].Text = "ACME";
  editor.Edits[1].Text = "Acme Inc.";
  editor.Edits[9].Text = "061414100001";
  // The 12 digits are completed to 13 in the box, yet this call still refuses. The same call made
  // again finds a correct GLN and accepts it.
  EXPECT_FALSE(editor.Accept(message));
  EXPECT_EQ(editor.Edits[9].Text, "0614141000012");
  EXPECT_TRUE(editor.Accept(message)) << message;
  EXPECT_EQ(editor.Address().GetFieldValue(9), "0614141000012");
  EXPECT_EQ(editor.Address().GetDisplayName(), "ACME");
}

TEST(AddressGridTest, MasksColoursAndComponentText) {
  // A 9 in the mask takes one character and the dash is a literal. Five characters run out before
  // the dash is reached, so none is added. A backslash makes the next 9 a literal, and letters are
  // not refused in digit places: AB12 becomes 9-AB-12.
  EXPECT_EQ(FormatWithEditMask("0614141000012", "999999999999-9;0; "), "061414100001-2");
  EXPECT_EQ(FormatWithEditMask("06141", "999999999999-9;0; "), "06141");
  EXPECT_EQ(FormatWithEditMask("AB12", "\\9-99-99"), "9-AB-12");
  TrvcEnterpriseAddressLabel label;
  label.Height = 130;
  label.CreateWindow();
  EXPECT_TRUE(label.Enabled);
  EXPECT_EQ(label.RowHeight, 10);
  EXPECT_EQ(label.CaptionCellText(0), "Company:");
  EXPECT_EQ(label.CaptionCellText(2), "");
  EXPECT_EQ(label.GetRowFieldName(9), "ContactName");
  EXPECT_EQ(label.ValueCellColor(0), 0x00FFDAB6) << "an empty link equals its empty default";
  // The link stays empty, so giving it a default it does not match is enough to change the colour
  // of the company row.
  label.CompanyLink().SetDefaultString("{11111111-1111-1111-1111-111111111111}");
  EXPECT_EQ(label.ValueCellColor(0), clCream);
  EXPECT_EQ(label.ValueCellColor(1), 0x00ECECEC);
  label.SetLocked(true);
  EXPECT_EQ(label.BackgroundColor(), 0x00ECECEC);
  TrvcAddressGrid empty;
  empty.CreateWindow();
  EXPECT_FALSE(empty.Enabled);

  // Reading a component back from text needs its class to be registered under the name written
  // there.
  RegisterSheetControlClasses();
  TrvcEnterpriseAddressGrid enterprise;
  enterprise.SetFixedData(true);
  enterprise.LabelWidth = 90;
  for (TrvcAddressGrid* g : std::initializer_list<TrvcAddressGrid*>{&label, &empty, &enterprise}) {
    g->Name = "adr";
    g->CompanyType = ctFactory;
    g->CompanyLink().SetDataName("AddrFactoryCompany");
    const std::string text = ComponentToDFMText(*g);
    EXPECT_NE(text.find("CompanyType = ctFactory"), std::string::npos) << text;
    auto back = ReadComponentText(text);
    auto* grid = dynamic_cast<TrvcAddressGrid*>(back.get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->CompanyType, ctFactory);
    EXPECT_EQ(grid->CompanyLink().DataName(), "AddrFactoryCompany");
    // The cast above would accept any address grid, so comparing class names proves that the same
    // class was created. Writing the copy again and getting equal text shows that the written
    // properties survived the trip.
    EXPECT_EQ(std::string(grid->GetClassInfo().Name), std::string(g->GetClassInfo().Name));
    EXPECT_EQ(ComponentToDFMText(*grid), text);
  }
}

}  // namespace
}  // namespace rv
