// The user and rights pages offscreen over a scripted engine: Edit, Save
// and Cancel, what a member may not change, a rename, and what the pages
// send; with the pictures of the pages and their dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_widgets/DeleteGroupDialog.h"
#include "admin/admin_widgets/InitialPasswordDialog.h"
#include "admin/admin_widgets/RightsGrid.h"
#include "admin/admin_widgets/RightsPage.h"
#include "admin/admin_widgets/UserPage.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/tests/ClientPortFixture.h"
#include "engine/protocol/BodyFields.h"
#include "engine/protocol/FileBodies.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/users/UserBodies.h"

namespace rv {
namespace {

// Scripts a server with three accounts: ann, a member of the group Sales; Sales itself; and cy,
// who belongs to no group and carries the contact details and the sheet rights that the tests look
// at.
class AccountPagesTest : public test::ScriptedPortFixture {
protected:
  void SetUp() override {
    test::App();
    ScriptedPortFixture::SetUp();
    users_.AddUser("ann", "x");
    users_.AddUser("cy", "x");
    users_.AddUser("Sales", "x");
    users_.FindName("Sales")->IsGroup = true;
    users_.FindName("ann")->Group = "Sales";
    // The snapshot holds pointers to the list's own definitions, so these changes reach users_.
    // Passwords are cleared so that one found in an update must have come from the page.
    for (const TRVUserDefPtr& def : users_.Snapshot()) {
      def->Password.clear();
      def->Rights.AddDatabase("Demo");
    }
    TRVUserDef& cy = *users_.FindName("cy");
    cy.FullName = "Cy Young";
    cy.Email = "cy@example.com";
    TRVUserDatabaseRights& demo = cy.Rights.GetItem(0);
    // Mode 1 lists the sheets that are excluded: cy may view everything in Demo but Bath.
    demo.ViewList = {1, {"Bath"}};
    demo.ObsoleteSheets = {"Kitchen"};
    AnswerWith(REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, RESULT_OK,
               [this](TMemoryStream& s) { users_.SaveToStream(s, true, 5, true, false); });
    Answer(REQUEST_USE_COMMONDEFAULTS, RESULT_OK, std::string(1, '\0'));
    Answer(REQUEST_UPDATE_USER, RESULT_OK);
    AnswerWith(REQUEST_GET_QUOTELIST, RESULT_OK, [](TMemoryStream& s) {
      // Three sheets, which the rights grid shows below its first two rows, making five rows:
      // Master in row 2, Kitchen in row 3 and Bath in row 4.
      TRVQuoteInfoList sheets;
      const char* const names[][3] = {
          {"acme", "Kitchen Quote", "Kitchen"}, {"acme", "Bath Quote", "Bath"}, {"", "Master", "RVMaster"}};
      for (const auto& n : names) {
        TRVQuoteInfo info;
        info.Company = n[0];
        info.Name = n[1];
        info.FileName = n[2];
        sheets.AddCopy(info);
      }
      TGetQuoteListReply reply{.Sheets = sheets};
      WriteBody(s, reply);
    });
  }

  // Decodes the user updates sent so far, in sending order, and skips other requests. With
  // passwords given, it also collects the password of each update, empty where none was set.
  std::vector<TRVUserDef> Updates(std::vector<std::string>* passwords = nullptr) {
    std::vector<TRVUserDef> defs;
    for (const TSent& s : Sent()) {
      if (s.Code != REQUEST_UPDATE_USER) continue;
      TMemoryStream body(s.Body);
      TRVUserDef def;
      // The request refers to def, so ReadBody fills def itself; def must be declared first.
      TUpdateUserRequest request{.User = def};
      ReadBody(body, request);
      if (passwords) passwords->push_back(def.Password);
      defs.push_back(def);
    }
    return defs;
  }

  TRVUserDefList users_;
  TClientUserAccountsPort accounts_{port_};
};

TEST_F(AccountPagesTest, ChangePasswordReachesTheServerOnlyWithTheNextSave) {
  TUserPage page(accounts_, {});
  page.resize(420, 480);
  page.ShowUser("cy");
  page.show();
  EXPECT_EQ(page.Title()->Caption(), "cy");
  EXPECT_EQ(page.Edit(1)->text(), "Cy Young");
  EXPECT_FALSE(page.PasswordLink()->isEnabled());
  EXPECT_FALSE(page.CancelButton()->isEnabled());
  EXPECT_TRUE(page.Edit(0)->isReadOnly());
  test::SaveScreenshot(page, "admin-user-page");

  int asked = 0;
  // Replaces the modal password dialog, which would block the test, and counts how often it is
  // asked for.
  page.AskPassword = [&](std::string& password) {
    ++asked;
    password = "Secret9";
    return true;
  };
  page.ChangePassword();  // a link only while editing
  EXPECT_EQ(asked, 0);
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  EXPECT_EQ(page.EditButton()->text(), "Save");
  EXPECT_TRUE(page.FlagsPanel()->isEnabled());
  page.ChangePassword();
  EXPECT_EQ(asked, 1);
  // Cancel must drop the password just entered. The save that follows would otherwise carry
  // Secret9 instead of an empty password.
  QTest::mouseClick(page.CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(Updates().empty());

  std::vector<std::pair<std::string, std::string>> saved;
  page.OnSaved = [&](const std::string& from, const std::string& to) { saved.emplace_back(from, to); };
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  page.Edit(0)->setText("cyrus");
  page.Flag(TUserFlag::Administrator)->setChecked(true);
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  // A second round of Edit and Save, now with a new password and no rename, to set against the
  // first.
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  page.ChangePassword();
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  std::vector<std::string> passwords;
  const std::vector<TRVUserDef> sent = Updates(&passwords);
  ASSERT_EQ(sent.size(), 2u);
  // The first save has no password because the earlier one was cancelled; the second carries the
  // one entered during its own edit.
  EXPECT_EQ(passwords, (std::vector<std::string>{"", "Secret9"}));
  EXPECT_EQ(sent[0].Name, "cyrus");
  EXPECT_TRUE(sent[0].Administrator);
  EXPECT_EQ(sent[0].Email, "cy@example.com");
  // The second pair starts with cyrus, which shows that the page took over the new name after the
  // first save.
  EXPECT_EQ(saved, (std::vector<std::pair<std::string, std::string>>{{"cy", "cyrus"}, {"cyrus", "cyrus"}}));
  EXPECT_EQ(page.Title()->Caption(), "cyrus");
}

TEST_F(AccountPagesTest, AMembersFlagsStayInViewMode) {
  TUserPage page(accounts_, {});
  page.ShowUser("ann");
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  EXPECT_FALSE(page.Edit(0)->isReadOnly());
  EXPECT_FALSE(page.FlagsPanel()->isEnabled());
  EXPECT_TRUE(page.PasswordLink()->isEnabled());
  // The page is never shown, so isVisible() would be false for every box. isVisibleTo() tells
  // whether the box would appear if the page did.
  EXPECT_TRUE(page.Flag(TUserFlag::AltDefaults)->isVisibleTo(&page));
  EXPECT_FALSE(page.Flag(TUserFlag::EditMaster)->isVisibleTo(&page));
  EXPECT_FALSE(page.Flag(TUserFlag::EmailChanges)->isVisibleTo(&page));
}

TEST_F(AccountPagesTest, TheRightsPageShowsAndSavesOneDatabase) {
  TRightsPage page(accounts_);
  page.resize(460, 360);
  bool enabled = true;
  page.OnSaved = [&](bool e) { enabled = e; };
  page.ShowRights("cy", "Demo");
  page.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(page.Title()->Caption(), "cy: Demo");
  TRightsGrid& grid = *page.Grid();
  ASSERT_EQ(grid.rowCount(), 5);
  EXPECT_EQ(grid.item(2, 3)->text(), "Master|RVMaster");
  EXPECT_EQ(grid.item(3, 3)->text(), "OBSOLETE ACME :  Kitchen Quote|Kitchen");
  // Marked and SetRightCell take the column first and the row second, the reverse of item(row,
  // column) above. Column 0 is the right to view.
  EXPECT_FALSE(grid.Marked(0, 4));  // Bath is excluded from viewing
  EXPECT_FALSE(grid.Editable());
  EXPECT_FALSE(page.EnabledBox()->isEnabled());
  test::SaveScreenshot(page, "admin-rights-page");

  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  EXPECT_TRUE(grid.Editable());
  // Bath becomes viewable and Master stops being so. The exclusion list, which held Bath, must
  // therefore come out as RVMaster alone.
  grid.SetRightCell(0, 4, true);
  grid.SetRightCell(0, 2, false);
  page.EnabledBox()->setChecked(false);
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  const std::vector<TRVUserDef> sent = Updates();
  ASSERT_EQ(sent.size(), 1u);
  const TRVUserDatabaseRights& demo = sent[0].Rights.GetItem(0);
  // Clearing the Enabled box is what turns Access to 0; the sheet list is still sent with it.
  EXPECT_EQ(demo.Access, 0);
  EXPECT_EQ(demo.ViewList.Mode, 1);
  EXPECT_EQ(demo.ViewList.Items, std::vector<std::string>{"RVMaster"});
  EXPECT_FALSE(enabled);

  // Cancel sends nothing and shows the server's rights again.
  ClearSent();
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  // Row 3, Kitchen, was viewable before this edit, so its mark must be back after Cancel.
  grid.SetRightCell(0, 3, false);
  QTest::mouseClick(page.CancelButton(), Qt::LeftButton);
  EXPECT_TRUE(Updates().empty());
  EXPECT_TRUE(grid.Marked(0, 3));
  EXPECT_FALSE(grid.Editable());
}

TEST_F(AccountPagesTest, TheInitialPasswordIsShownOnceWithACopyButton) {
  TdlgInitialPassword dialog;
  dialog.Prepare("uma", "Ab1lZz4wMh8qVn4J");
  dialog.show();
  EXPECT_EQ(dialog.PasswordEdit()->text(), "Ab1lZz4wMh8qVn4J");
  EXPECT_TRUE(dialog.PasswordEdit()->isReadOnly());
  test::SaveScreenshot(dialog, "admin-initial-password");
  QTest::mouseClick(dialog.CopyButton(), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "Ab1lZz4wMh8qVn4J");
  // The clipboard is shared by the whole application, so the password is removed before other
  // tests run.
  QApplication::clipboard()->clear();
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), int{mrOk});

  TdlgDeleteGroupConfirmation group;
  group.Prepare("Sales");
  group.show();
  test::SaveScreenshot(group, "admin-delete-group");
}

}  // namespace
}  // namespace rv
