// The account commands and the user page's Save through the client port
// over a scripted engine: what each sends (1046, 1067, 1074) for the
// answers given, with the Update User body read back by an independent
// reader (update_user_body.py).
#include <gtest/gtest.h>

#include <cctype>
#include <deque>

#include "admin/admin_core/AccountDrop.h"
#include "admin/admin_core/RightsGridModel.h"
#include "admin/admin_core/UserAccounts.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_core/UserPageModel.h"
#include "admin/admin_core/ChangeReportPrefs.h"
#include "core/base/NorvError.h"
#include "core/settings/TaskParams.h"
#include "engine/clientport/tests/ClientPortFixture.h"
#include "engine/protocol/BodyFields.h"
#include "engine/protocol/ServerError.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/protocol/TaskBodies.h"
#include "engine/users/UserBodies.h"

namespace rv {
namespace {

// The user list request of older servers.
constexpr std::uint16_t kUncompressedUserList = 1109;

// Answers the questions from a script and keeps what was asked.
class TScriptedPrompts : public IUserAccountsPrompts {
public:
  std::string NewName;
  // False plays a cancelled name question; NewName is handed over all the same, so a command must
  // heed the result.
  bool NameOk = true;
  bool Licence = true;
  std::deque<bool> Answers;  // Confirm and AskYesNo, in order
  TDeleteGroupChoice GroupChoice = TDeleteGroupChoice::Cancel;
  std::vector<std::string> Asked;
  std::string ShownPassword;
  // Counts the RecordLicence calls, so a test can tell how often an acceptance was stored.
  int Recorded = 0;

  bool AskNewName(const std::string& kind, std::string& name) override {
    Asked.push_back("name " + kind);
    name = NewName;
    return NameOk;
  }
  bool Confirm(const std::string& text) override { return Next(text); }
  bool AskYesNo(const std::string& text) override { return Next(text); }
  TDeleteGroupChoice AskDeleteGroup(const std::string& group) override {
    Asked.push_back("delete group " + group);
    return GroupChoice;
  }
  bool AcceptLicence() override { return Licence; }
  void RecordLicence() override { ++Recorded; }
  void ShowInitialPassword(const std::string&, const std::string& password) override { ShownPassword = password; }

private:
  // Each question takes one answer from the front. Once the script runs out the answer is No, so a
  // question a test did not plan for declines, and its text is still found in Asked.
  bool Next(const std::string& text) {
    Asked.push_back(text);
    if (Answers.empty()) return false;
    const bool answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
};

class AccountSequencesTest : public test::ScriptedPortFixture {
protected:
  // Builds the accounts the tests share: users ann, bob and cy, groups Sales and Office, with ann
  // and bob in Sales. Cy has no group and Office has no members, which gives the tests both sides
  // of those branches. Each account gets the databases Demo and Parts.
  void SetUp() override {
    ScriptedPortFixture::SetUp();
    users_.AddUser("ann", "x");
    users_.AddUser("bob", "x");
    users_.AddUser("cy", "x");
    for (const char* group : {"Sales", "Office"}) {
      users_.AddUser(group, "x");
      users_.FindName(group)->IsGroup = true;
    }
    for (const TRVUserDefPtr& def : users_.Snapshot()) {
      // Cleared so that a password found in an Update User body can come only from the command
      // under test.
      def->Password.clear();
      def->Rights.AddDatabase("Demo");
      def->Rights.AddDatabase("Parts");
    }
    Sales().AllowPrefChanges = false;
    // Mode 0 lists what is granted, so Sales may view Kitchen and nothing else in Demo. The
    // setting differs from the untouched lists, which the reader prints as 1[], and so shows up
    // wherever the rights of Sales are copied.
    Sales().Rights.GetItem(Sales().Rights.IndexOfDatabase("Demo")).ViewList = {0, {"Kitchen"}};
    Office().Administrator = true;
    Office().AllowDatabaseFuncs = false;
    for (const char* member : {"ann", "bob"}) users_.FindName(member)->Group = "Sales";
    // Default answers for the three changing requests; a test that needs a refusal scripts the
    // same code again.
    Answer(REQUEST_UPDATE_USER, RESULT_OK);
    Answer(REQUEST_DELETE_USERDEF, RESULT_OK);
    Answer(REQUEST_ADDNEWUSER, RESULT_OK);
    AnswerUsers();
  }

  TRVUserDef& Sales() { return *users_.FindName("Sales"); }
  TRVUserDef& Office() { return *users_.FindName("Office"); }

  // Scripts the reply to the user list request from users_. Tests that alter users_ after SetUp
  // call it again before they run a command.
  void AnswerUsers() {
    AnswerWith(REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, RESULT_OK,
               [this](TMemoryStream& s) { users_.SaveToStream(s, true, 5, true, false); });
  }

  // Picks the requests with one code and keeps their order, so at(0) is the first of that kind
  // even when list requests went out in between.
  std::vector<test::ScriptedPortFixture::TSent> SentOf(std::uint16_t code) {
    std::vector<TSent> found;
    for (const TSent& s : Sent())
      if (s.Code == code) found.push_back(s);
    return found;
  }
  // Names from the delete requests in the order they were sent, which lets a test check that
  // members go before their group.
  std::vector<std::string> Deleted() {
    std::vector<std::string> names;
    for (const TSent& s : SentOf(REQUEST_DELETE_USERDEF)) {
      TMemoryStream body(s.Body);
      TDeleteUserDefRequest request;
      ReadBody(body, request);
      names.push_back(request.Name);
    }
    return names;
  }
  // The definition an Update User carried, and the name it went under.
  TRVUserDef Updated(const TSent& sent, std::string* known = nullptr) {
    TMemoryStream body(sent.Body);
    TRVUserDef def;
    // request.User refers to def, so reading the body fills the local definition that is returned.
    TUpdateUserRequest request{.User = def};
    ReadBody(body, request);
    if (known) *known = request.Name;
    return def;
  }
  // The independent reader's lines for a 1067 body.
  std::string Decoded(const TSent& sent) {
    std::string hex;
    static const char* digits = "0123456789abcdef";
    // Two digits a byte, high half first: 0xA7 gives index 10, then 7, and so \"a7\". The bytes
    // are taken as unsigned because a negative char would index before the digits.
    for (unsigned char c : sent.Body) hex += {digits[c >> 4], digits[c & 15]};
    WriteFileAtomic(root_ + "/body.hex", hex);
    // The script is looked up beside this source file, so the test does not depend on the working
    // directory.
    const auto run = test::RunCommand(
        "/usr/bin/python3 " +
        test::ShellQuote(std::filesystem::path(__FILE__).parent_path() / "update_user_body.py") + " " +
        test::ShellQuote(root_ + "/body.hex"));
    // An EXPECT does not end the test, so a reader that fails still returns its output for the
    // caller's own message.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
  }

  TRVUserDefList users_;
  // Members are constructed in the order of declaration, so accounts_ and prompts_ have to stand
  // before commands_, which is built from them.
  TClientUserAccountsPort accounts_{port_};
  TScriptedPrompts prompts_;
  TUserAccounts commands_{accounts_, prompts_};
};

// Creates an administrator and then a plain user, and reads the passwords from the request bodies
// rather than from the prompt, so that what was shown can be compared with what was sent.
TEST_F(AccountSequencesTest, NewUserGetsARandomPasswordShownOnceNeverItsName) {
  prompts_.NewName = "  uma ";
  // The blanks around the typed name are gone from the result, and the check on request.Name below
  // shows the same for the wire.
  ASSERT_EQ(commands_.NewUser(true), std::optional<std::string>("uma"));
  prompts_.NewName = "uma2";
  ASSERT_TRUE(commands_.NewUser(false));
  const auto added = SentOf(REQUEST_ADDNEWUSER);
  ASSERT_EQ(added.size(), 2u);
  std::vector<std::string> passwords;
  for (const TSent& s : added) {
    TMemoryStream body(s.Body);
    TAddNewUserRequest request;
    ReadBody(body, request);
    EXPECT_NE(request.Password, request.Name);
    EXPECT_EQ(request.Password.size(), 16u);
    // The cast is needed because isalnum is undefined for a negative char.
    for (char c : request.Password) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << request.Password;
    EXPECT_FALSE(request.IsGroup);
    passwords.push_back(request.Password);
  }
  // Rules out a fixed password, which would pass the length and letter checks above.
  EXPECT_NE(passwords[0], passwords[1]);
  // The prompt keeps only the last password it was given, hence the comparison with the second
  // account.
  EXPECT_EQ(prompts_.ShownPassword, passwords[1]);
  EXPECT_EQ(prompts_.Recorded, 2);
  TMemoryStream first(added[0].Body);
  TAddNewUserRequest request;
  ReadBody(first, request);
  EXPECT_EQ(request.Name, "uma");
  EXPECT_TRUE(request.Administrator);

  // A refused licence or a cancelled name sends nothing.
  ClearSent();
  prompts_.Licence = false;
  EXPECT_FALSE(commands_.NewUser(false));
  // Accepted again, so that the next two calls can fail through the cancelled name alone.
  prompts_.Licence = true;
  prompts_.NameOk = false;
  EXPECT_FALSE(commands_.NewUser(false));
  EXPECT_FALSE(commands_.NewGroup("placeholder"));
  EXPECT_TRUE(Sent().empty());
}

// A group's password is the text the caller passes in, and it is not shown to the operator, unlike
// the random one of a new user.
TEST_F(AccountSequencesTest, NewGroupSendsThePlaceholderAsAGroup) {
  prompts_.NewName = "Field";
  ASSERT_TRUE(commands_.NewGroup("fixed-placeholder"));
  TMemoryStream body(SentOf(REQUEST_ADDNEWUSER).at(0).Body);
  TAddNewUserRequest request;
  ReadBody(body, request);
  EXPECT_EQ(request.Password, "fixed-placeholder");
  EXPECT_TRUE(request.IsGroup);
  EXPECT_FALSE(request.Administrator);
  EXPECT_TRUE(prompts_.ShownPassword.empty());
}

// A group with members brings up the three-way question, one without members the plain Yes or No.
// The \"sales\" row shows that members are found whatever the case of the group name, while the
// delete request carries the name as the caller spelled it. Members are deleted before the group.
TEST_F(AccountSequencesTest, DeletingAGroupDeletesWhatTheAnswerSays) {
  struct {
    const char* Group;
    TDeleteGroupChoice Choice;
    bool Confirmed;
    std::vector<std::string> Deleted;
  } const cases[] = {
      {"Sales", TDeleteGroupChoice::KeepUsers, false, {"Sales"}},
      {"sales", TDeleteGroupChoice::DeleteUsers, false, {"ann", "bob", "sales"}},
      {"Sales", TDeleteGroupChoice::Cancel, false, {}},
      {"Office", TDeleteGroupChoice::Cancel, true, {"Office"}},  // no members: the plain warning
      {"Office", TDeleteGroupChoice::Cancel, false, {}},
  };
  for (const auto& c : cases) {
    ClearSent();
    prompts_.Asked.clear();
    prompts_.GroupChoice = c.Choice;
    // Assigned afresh for each row, because the Sales rows ask the three-way question and leave
    // this answer unused.
    prompts_.Answers = {c.Confirmed};
    // The command returns true exactly in the rows where something is deleted, so the expected
    // list doubles as the expected result.
    EXPECT_EQ(commands_.DeleteGroup(c.Group), !c.Deleted.empty()) << c.Group;
    EXPECT_EQ(Deleted(), c.Deleted) << c.Group;
    // The first question tells which of the two paths the command took.
    const std::string first = prompts_.Asked.at(0);
    if (std::string(c.Group) == "Office") EXPECT_EQ(first, "Are you sure you want to delete Office from the system?");
    else EXPECT_EQ(first, "delete group " + std::string(c.Group));
  }
}

TEST_F(AccountSequencesTest, ARefusedDeletionRaisesTheServersAnswer) {
  Answer(REQUEST_DELETE_USERDEF, ERROR_INVALIDUSER);
  // Yes to the confirmation, without which the request would not be sent and could not be refused.
  prompts_.Answers = {true};
  try {
    commands_.DeleteUser("ann");
    // Reached only when nothing was thrown. The catch is written out, instead of an EXPECT_THROW,
    // to look at the result code.
    ADD_FAILURE() << "the refusal was not raised";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDUSER);
  }
  // A member deletion refused stops before the group goes.
  ClearSent();
  prompts_.GroupChoice = TDeleteGroupChoice::DeleteUsers;
  EXPECT_THROW(commands_.DeleteGroup("Sales"), ERVServerError);
  // The request for ann counts because it was sent before it was refused; bob and Sales were not
  // tried.
  EXPECT_EQ(Deleted(), std::vector<std::string>{"ann"});
}

TEST_F(AccountSequencesTest, LeavingAGroupKeepsTheRightsTakenFromIt) {
  TRVUserDef& ann = *users_.FindName("ann");
  // Gives ann the rights and flags of Sales but leaves her name, since she is still looked up as
  // \"ann\" below.
  ann.Assign(Sales(), false);
  AnswerUsers();
  prompts_.Answers = {true};
  ASSERT_TRUE(commands_.RemoveFromGroup("ann"));
  EXPECT_EQ(prompts_.Asked.at(0), "Are you sure you want to remove \"ann\" from the \"Sales\" group?");
  const std::string lines = Decoded(SentOf(REQUEST_UPDATE_USER).at(0));
  EXPECT_NE(lines.find("known ann\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("db Demo access 1 view 0[Kitchen] edit 1[] pictures 1[]\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("flags 0111010\n"), std::string::npos) << lines;  // prefs changes off, as the group's
  // The line break right after the blank matches only an empty value, so this proves that the
  // group was removed; the password line below works the same way.
  EXPECT_NE(lines.find("group \n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("password \n"), std::string::npos) << lines;
  // No answers Yes: nothing sent; a user without a group is not asked.
  ClearSent();
  // The one scripted Yes is used up, so this question gets No. The user list still has ann in
  // Sales, as the scripted server does not apply the update.
  EXPECT_FALSE(commands_.RemoveFromGroup("ann"));
  EXPECT_FALSE(commands_.RemoveFromGroup("cy"));
  // Looks at updates alone, because the commands may still fetch the user list.
  EXPECT_TRUE(SentOf(REQUEST_UPDATE_USER).empty());
}

TEST_F(AccountSequencesTest, DropsJoinACopyOrAskOnlyTheCopyQuestion) {
  // A group onto a group: only the copy question.
  prompts_.Answers = {true};
  // The first account is the one dragged and the source of the copy; the second receives it.
  EXPECT_EQ(commands_.DropOnAccount("Office", "Sales"), TAccountDrop::Copied);
  EXPECT_EQ(prompts_.Asked, std::vector<std::string>{"Do you want to copy all attributes from \"Office\" to \"Sales\"?"});
  std::string known;
  TRVUserDef sales = Updated(SentOf(REQUEST_UPDATE_USER).at(0), &known);
  EXPECT_EQ(known, "Sales");
  // The target keeps its own name while it takes over the flags SetUp gave Office: administrator
  // on, database functions off.
  EXPECT_EQ(sales.Name, "Sales");
  EXPECT_TRUE(sales.IsGroup);
  EXPECT_TRUE(sales.Administrator);
  EXPECT_FALSE(sales.AllowDatabaseFuncs);

  // A user onto a group: Yes joins, and nothing more is asked.
  ClearSent();
  prompts_.Asked.clear();
  prompts_.Answers = {true};
  EXPECT_EQ(commands_.DropOnAccount("cy", "Sales"), TAccountDrop::Joined);
  EXPECT_EQ(prompts_.Asked, std::vector<std::string>{"What would you like to add \"cy\" to group \"Sales\"?"});
  TRVUserDef cy = Updated(SentOf(REQUEST_UPDATE_USER).at(0), &known);
  EXPECT_EQ(known, "cy");
  EXPECT_EQ(cy.Group, "Sales");
  // Joining hands the group's settings to the user at once: the preference flag and the Kitchen
  // view list are those of Sales.
  EXPECT_FALSE(cy.AllowPrefChanges);
  EXPECT_EQ(cy.Rights.GetItem(cy.Rights.IndexOfDatabase("Demo")).ViewList.Items, std::vector<std::string>{"Kitchen"});

  // No to joining asks the copy question; No again sends nothing.
  ClearSent();
  prompts_.Asked.clear();
  // One No for each question, first joining and then copying.
  prompts_.Answers = {false, false};
  EXPECT_EQ(commands_.DropOnAccount("cy", "Office"), TAccountDrop::Nothing);
  EXPECT_EQ(prompts_.Asked.size(), 2u);
  // The list fetch is the single request, so a declined drop has changed nothing on the server.
  EXPECT_TRUE(Sent().size() == 1 && Sent()[0].Code == REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED);
  // A name missing from the user list raises instead of returning Nothing.
  EXPECT_THROW(commands_.DropOnAccount("nobody", "Office"), ENorvError);
}

TEST_F(AccountSequencesTest, DatabaseDropsCopyRightsAndTheMenuFlipsAccess) {
  TRVUserDef& cy = *users_.FindName("cy");
  // Makes Demo differ from Parts in one list, so that a copy can be told from the rights Parts
  // already had.
  cy.Rights.GetItem(cy.Rights.IndexOfDatabase("Demo")).EditList = {0, {"Bath"}};
  AnswerUsers();
  // The nodes carry database images and share the owner cy, which makes the drop a copy of rights
  // between two databases of one user.
  const TAdminNodePath demo{{"Users", "cy", "Demo"}, admin_image::kDatabase};
  const TAdminNodePath parts{{"Users", "cy", "Parts"}, admin_image::kDatabaseDisabled};
  prompts_.Answers = {true};
  EXPECT_EQ(PerformAccountDrop(commands_, demo, parts), TAccountDrop::Copied);
  const std::string lines = Decoded(SentOf(REQUEST_UPDATE_USER).at(0));
  EXPECT_NE(lines.find("db Parts access 1 view 1[] edit 0[Bath] pictures 1[]\n"), std::string::npos) << lines;
  // The source goes out unchanged in the same body, so the rights were copied and not moved.
  EXPECT_NE(lines.find("db Demo access 1 view 1[] edit 0[Bath] pictures 1[]\n"), std::string::npos) << lines;

  ClearSent();
  // Returns the access the database has afterwards: Demo had access 1, so the result is false and
  // the body says access 0.
  EXPECT_FALSE(commands_.ToggleDatabase("cy", "Demo"));
  EXPECT_NE(Decoded(SentOf(REQUEST_UPDATE_USER).at(0)).find("db Demo access 0 "), std::string::npos);
  EXPECT_THROW(commands_.ToggleDatabase("cy", "Nowhere"), ENorvError);
}

// Checks two separate questions: whether a drop is accepted and what it would do. They can
// disagree. Ann on herself is refused though it classifies as Account, and Demo of ann on Demo of
// cy is accepted though it does nothing, as the owners differ.
TEST(AccountDropRuleTest, OnlyBetweenDifferentNodesBelowUsers) {
  const TAdminNodePath users{{"Users"}, 0};
  const TAdminNodePath ann{{"Users", "ann"}, 2};
  const TAdminNodePath sales{{"Users", "Sales"}, 14};
  const TAdminNodePath member{{"Users", "Sales", "bob"}, 2};
  const TAdminNodePath demo{{"Users", "ann", "Demo"}, 3};
  const TAdminNodePath parts{{"Users", "ann", "Parts"}, 6};
  const TAdminNodePath otherDemo{{"Users", "cy", "Demo"}, 3};
  const TAdminNodePath server{{"Server Info", "x"}, 7};
  struct {
    // The rows refer to the nodes declared above, which therefore have to outlive the table.
    const TAdminNodePath& Dragged;
    const TAdminNodePath& Target;
    bool Same;
    bool Accepted;
    TDropAction Action;
  } const cases[] = {
      {ann, sales, false, true, TDropAction::Account},   {member, ann, false, true, TDropAction::Account},
      {ann, ann, true, false, TDropAction::Account},     {ann, users, false, false, TDropAction::Nothing},
      {server, ann, false, false, TDropAction::Nothing}, {demo, parts, false, true, TDropAction::Database},
      {demo, otherDemo, false, true, TDropAction::Nothing}, {ann, demo, false, true, TDropAction::Nothing},
      {demo, member, false, true, TDropAction::Nothing},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccountDropAccepted(c.Dragged, c.Target, c.Same), c.Accepted)
        << c.Dragged.Texts.back() << " on " << c.Target.Texts.back();
    EXPECT_EQ(ClassifyAccountDrop(c.Dragged, c.Target), c.Action)
        << c.Dragged.Texts.back() << " on " << c.Target.Texts.back();
  }
}

// Saves three times: with no password typed, with one typed and cancelled, and with one typed and
// kept. Only the third body may carry it.
TEST_F(AccountSequencesTest, UserPageSendsAPasswordOnlyWhenOneWasTyped) {
  // A byte of 1 means that common defaults are in use, which hides the alternate defaults flag.
  Answer(REQUEST_USE_COMMONDEFAULTS, RESULT_OK, std::string(1, '\1'));
  TUserPageModel page(accounts_, {});
  page.Load("cy");
  EXPECT_FALSE(page.Visible(TUserFlag::AltDefaults));
  TUserPageFields fields = page.Fields();
  fields.Name = "cyrus";
  fields.Telephone = "555";
  EXPECT_EQ(page.Save("cy", fields), "cyrus");
  page.SetNewPassword("n3w-secret");
  page.Cancel();
  // After the rename the caller passes the new name as the known one; the page does not track it
  // by itself.
  page.Save("cyrus", fields);
  page.SetNewPassword("n3w-secret");
  page.Save("cyrus", fields);
  const auto updates = SentOf(REQUEST_UPDATE_USER);
  ASSERT_EQ(updates.size(), 3u);
  const std::string first = Decoded(updates[0]);
  // Known name and new name stand side by side: the request is addressed to cy and the definition
  // inside it is already called cyrus.
  EXPECT_NE(first.find("known cy\nversion 5\nname cyrus\npassword \n"), std::string::npos) << first;
  EXPECT_NE(first.find("telephone 555\n"), std::string::npos) << first;
  EXPECT_NE(Decoded(updates[1]).find("password \n"), std::string::npos);
  EXPECT_NE(Decoded(updates[2]).find("known cyrus\nversion 5\nname cyrus\npassword n3w-secret\n"), std::string::npos);
}

TEST_F(AccountSequencesTest, TheChangeReportChoiceAndTheMasterRightGoWithTheSave) {
  Answer(REQUEST_USE_COMMONDEFAULTS, RESULT_OK, std::string(1, '\0'));
  TTaskParamList params;
  params.Name = kChangeReportTaskName;
  params.AddParam("UncheckedEmails", "", tptString, true);
  // The parameter lists the users who get no mail. \"CY\" in capitals has to match the user cy, so
  // the page loads with EmailChanges off.
  params.SetString("UncheckedEmails", "zed;CY");
  AnswerWith(REQUEST_TASKS_GETINFO, RESULT_OK, [&](TMemoryStream& s) {
    // The timer text is a marker: Save has to send it back as received, which is checked below.
    WriteBody(s, TTasksGetInfoReply{.Description = "", .Params = params.GetXML(true, true), .Timer = "<TaskTimer/>"});
  });
  Answer(REQUEST_TASKS_CHANGEINFO, RESULT_OK);
  Answer(REQUEST_SET_EXTRA_CLIENT_VAR, RESULT_OK);
  AnswerWith(REQUEST_GET_EXTRA_CLIENT_VAR, RESULT_OK,
             [](TMemoryStream& s) { WriteBody(s, TExtraClientVar{.Value = "False"}); });
  TUserPageModel page(accounts_, {.ChangesReport = true, .MasterEditing = true});
  page.Load("cy");
  EXPECT_FALSE(page.Fields().Flag(TUserFlag::EmailChanges));
  EXPECT_FALSE(page.Fields().Flag(TUserFlag::EditMaster));
  TUserPageFields fields = page.Fields();
  fields.Flag(TUserFlag::EmailChanges) = true;
  fields.Flag(TUserFlag::EditMaster) = true;
  page.Save("cy", fields);

  TMemoryStream changed(SentOf(REQUEST_TASKS_CHANGEINFO).at(0).Body);
  TTasksChangeInfoRequest change;
  ReadBody(changed, change);
  EXPECT_EQ(change.Task, kChangeReportTaskName);
  EXPECT_EQ(change.Timer, "<TaskTimer/>");
  TChangeReportPrefs saved;
  saved.LoadFromParams(change.Params);
  // Ticking the box takes CY off the list and leaves the entry of the other user alone.
  EXPECT_EQ(saved.UncheckedEmails, std::vector<std::string>{"zed"});
  TMemoryStream set(SentOf(REQUEST_SET_EXTRA_CLIENT_VAR).at(0).Body);
  TSetExtraClientVarRequest variable;
  ReadBody(set, variable);
  EXPECT_EQ(variable.Var.Section, "UserDefs");
  // The variable is named after the user, so each account has its own master-sheet right.
  EXPECT_EQ(variable.Var.Name, "cy.EditMaster");
  EXPECT_EQ(variable.Var.Kind, 3);
  EXPECT_EQ(variable.Var.Value, "True");

  // A variable the server does not have reads as True.
  Answer(REQUEST_GET_EXTRA_CLIENT_VAR, RESULT_NO_VALUE);
  page.Load("cy");
  EXPECT_TRUE(page.Fields().Flag(TUserFlag::EditMaster));
}

// Ann belongs to Sales, so the page ignores edits to her flags. The test changes two of them in
// the fields and expects the loaded values in the body.
TEST_F(AccountSequencesTest, AMembersFlagsStayAsLoaded) {
  Answer(REQUEST_USE_COMMONDEFAULTS, RESULT_OK, std::string(1, '\0'));
  TUserPageModel page(accounts_, {});
  page.Load("ann");
  EXPECT_FALSE(page.FlagsEditable());
  // Visible and editable are separate: a member's flag is still shown when it cannot be changed.
  EXPECT_TRUE(page.Visible(TUserFlag::AltDefaults));
  TUserPageFields fields = page.Fields();
  fields.Flag(TUserFlag::Administrator) = true;
  fields.Flag(TUserFlag::Active) = !fields.Flag(TUserFlag::Active);
  page.Save("ann", fields);
  const TRVUserDef sent = Updated(SentOf(REQUEST_UPDATE_USER).at(0));
  EXPECT_FALSE(sent.Administrator);
  // Compared with the user list rather than a constant, so the check holds whichever value Enabled
  // starts with.
  EXPECT_EQ(sent.Enabled, users_.FindName("ann")->Enabled);
  EXPECT_EQ(sent.Group, "Sales");
}

TEST_F(AccountSequencesTest, ASavedRightsPageIsTheModesAndExceptionsOnTheWire) {
  TRVUserDef sales = *LoadDefinition(accounts_, "Sales");
  TRVQuoteInfoList sheets;
  for (const char* file : {"Kitchen", "RVMaster", "Bath"}) {
    TRVQuoteInfo info;
    info.Name = file;
    info.FileName = file;
    sheets.AddCopy(info);
  }
  // A reference into sales, so that SaveRightsRows changes the very definition that is sent below.
  TRVUserDatabaseRights& demo = sales.Rights.GetItem(sales.Rights.IndexOfDatabase("Demo"));
  std::vector<TRightsRow> rows = BuildRightsRows(demo, sheets);
  // Marks the whole View column, the default row 0 included, and so replaces the Kitchen-only
  // setting from SetUp. With Bath then cleared, the default is yes with one exception, saved as
  // 1[Bath].
  ApplyRightsMenuItem(rows, TRightsMenuItem::View, true);
  rows[3].Marks[rcView] = false;  // Bath cleared
  ApplyRightsMenuItem(rows, TRightsMenuItem::Edit, false);
  // The master sheet is row 1 although it was added second, after Kitchen. Its mark differs from
  // the cleared default, so the column is saved as 0[RVMaster].
  rows[1].Marks[rcEdit] = true;  // the master, against an unmarked default
  SaveRightsRows(rows, demo);
  accounts_.UpdateUser("Sales", sales, {});
  const std::string lines = Decoded(SentOf(REQUEST_UPDATE_USER).at(0));
  EXPECT_NE(lines.find("db Demo access 1 view 1[Bath] edit 0[RVMaster] pictures 1[]\n"), std::string::npos) << lines;
}

TEST_F(AccountSequencesTest, AnOlderServerIsAskedForTheUncompressedList) {
  // An invalid-request answer is what makes the port fall back to the older request.
  Answer(REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED, ERROR_INVALIDREQUEST);
  // The stream is written with the last argument false, where AnswerUsers passes true for the
  // compressed reply.
  AnswerWith(kUncompressedUserList, RESULT_OK,
             [this](TMemoryStream& s) { users_.SaveToStream(s, true, 5, false, false); });
  TRVUserDefList list;
  accounts_.RetrieveUsers(list);
  EXPECT_TRUE(list.FindName("Sales"));
  // The last request has to be the older one, which shows that the list came from the second
  // attempt.
  EXPECT_EQ(Sent().back().Code, kUncompressedUserList);
}

}  // namespace
}  // namespace rv
