// Custom quote sheets over a recording port: the main window's side (the
// templates the edition allows, the items listed, the user read again
// afterwards) and the dialog's rules (the name input, the taken check per
// mode, what OK sends and what a failure leaves).
#include "client/CustomQuoteSheets.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "client/tests/CustomSheetFakes.h"
#include "client/tests/FakeCommandHost.h"
#include "core/data/QuoteInfo.h"
#include "core/data/VersionInfo.h"
#include "engine/users/UserDefs.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Drives the three sheet commands and the dialog's form against fakes that record instead of
// acting. A command saves the edits, fetches the templates through the port, fills a form and
// hands it to the host, which keeps a copy and answers with DialogOk; on OK the user is read again
// and the sheet list refilled. The later tests leave the host out and work on TCustomQuoteForm
// itself: Start, then a selection and a name, then Accept, which sends its requests through the
// port and puts its questions to a callback.
class TRecordingSheetHost : public TCustomSheetHost {
public:
  explicit TRecordingSheetHost(const std::string& root) : commands(root) {}
  TClientCommandHost& Commands() override { return commands; }
  ICustomSheetPort& CustomSheets() override { return port; }
  bool RunCustomQuoteDialog(TCustomQuoteForm& form) override {
    // A copy is kept because the form belongs to the caller. Shown staying null therefore proves
    // that the dialog was never opened.
    Shown = std::make_unique<TCustomQuoteForm>(form);
    return DialogOk;
  }
  TRVUserDef& CurrentUser() override { return user; }
  // Goes into the same list as the fake's own calls, so a test can check the order of both.
  void FillSheetList() override { commands.Calls.push_back("FillSheetList"); }

  TFakeHost commands;
  TRecordingPort port;
  TRVUserDef user;
  std::unique_ptr<TCustomQuoteForm> Shown;
  bool DialogOk = true;
};

TRVQuoteInfo Sheet(const std::string& company, const std::string& name, const std::string& file) {
  TRVQuoteInfo sheet;
  sheet.Company = company;
  sheet.Name = name;
  sheet.FileName = file;
  return sheet;
}

class CustomQuoteSheetsTest : public ::testing::Test {
protected:
  test::TempFolder root_{"rvcustomquote"};
  // Needs root_ to be declared first, as members are initialised in that order and this one takes
  // its path.
  TRecordingSheetHost host_{root_.path()};
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (const TClientMessage& m : host_.commands.Messages) out.push_back(m.Caption);
    return out;
  }
};

TEST_F(CustomQuoteSheetsTest, TheEditionsMasksDecideWhichTemplatesAreOffered) {
  host_.port.Templates = {"KOLV_Plain.rvt|Acme|Plain|", "_Hidden.rvt|Acme|Hidden|"};
  CreateCustomQuoteSheet(host_);
  EXPECT_EQ(captions(), std::vector<std::string>{"No Custom Quotes"}) << "the server has templates";
  EXPECT_FALSE(host_.Shown);
  EXPECT_EQ(host_.commands.Events, std::vector<std::string>{"Create Custom Quote Sheet"});
  // The edits are saved even though no dialog follows, and the sheet list is not refilled.
  EXPECT_EQ(host_.commands.Calls, std::vector<std::string>{"SaveEdits"});

  host_.commands.Messages.clear();
  // The blanks around the file name do not keep the template from being offered, and the entry
  // reaches the form with them still in place.
  host_.port.Templates.push_back(" Basic.rvt |Custom|Basic|desc");
  RenameCustomQuoteSheet(host_);
  ASSERT_TRUE(host_.Shown);
  EXPECT_EQ(host_.Shown->Mode, TCustomQuoteMode::Rename);
  EXPECT_EQ(host_.Shown->Templates, std::vector<std::string>{" Basic.rvt |Custom|Basic|desc"});
  EXPECT_EQ(TCustomTemplate::Parse(host_.Shown->Templates[0]).Caption(), "Custom : Basic");
}

TEST_F(CustomQuoteSheetsTest, AFailedTemplateFetchIsShownAsAnError) {
  // Fail holds the number of the request that the port is to refuse, here the template fetch.
  host_.port.Fail = "1061";
  DeleteCustomQuoteSheet(host_);
  ASSERT_EQ(captions(), std::vector<std::string>{"Custom Quote Templates"});
  EXPECT_EQ(host_.commands.Messages[0].Kind, 0);
  EXPECT_NE(host_.commands.Messages[0].Text.find("3040 refused"), std::string::npos);
  EXPECT_FALSE(host_.Shown);
}

TEST_F(CustomQuoteSheetsTest, ASheetMatchingTwoTemplatesIsListedOnce) {
  // The sheet's company "custom" matches both A and B because case is ignored. The listed name
  // takes its section from the first match, giving "Custom : SHOP", while Acme matches no template
  // and is left out.
  host_.port.Templates = {"A.rvt|Custom|A|", "B.rvt|CUSTOM|B|", "C.rvt|Other|C|"};
  const TRVQuoteInfo shop = Sheet("custom", "SHOP", "Custom_1_SHOP"), own = Sheet("Acme", "Acme", "Acme");
  host_.commands.Sheets = {&shop, &own};
  CreateCustomQuoteSheet(host_);
  ASSERT_TRUE(host_.Shown);
  ASSERT_EQ(host_.Shown->Items.size(), 1u);
  EXPECT_EQ(host_.Shown->Items[0].Name, "Custom : SHOP");
  EXPECT_EQ(host_.Shown->Items[0].FileName, "Custom_1_SHOP");
  // OK reads the user again and refills the sheet list.
  EXPECT_EQ(host_.port.Sent, (std::vector<std::string>{"1061", "1010"}));
  EXPECT_EQ(host_.commands.Calls, (std::vector<std::string>{"SaveEdits", "FillSheetList"}));
}

TEST_F(CustomQuoteSheetsTest, AFailedUserReloadClosesTheWindowWithoutItsExitOptions) {
  host_.port.Templates = {"A.rvt|Custom|A|"};
  host_.port.Fail = "1010";
  CreateCustomQuoteSheet(host_);
  EXPECT_EQ(captions(), std::vector<std::string>{"No User Information"});
  EXPECT_EQ(host_.commands.Messages[0].Buttons, std::vector<std::string>{"Abort"});
  // ForceClose stands where FillSheetList would be after a successful reload.
  EXPECT_EQ(host_.commands.Calls, (std::vector<std::string>{"SaveEdits", "ForceClose"}));

  // Cancel reads nothing again.
  host_.commands.Calls.clear();
  host_.port.Sent.clear();
  // Fail still names 1010, but a cancelled dialog never gets as far as that request.
  host_.DialogOk = false;
  CreateCustomQuoteSheet(host_);
  EXPECT_EQ(host_.port.Sent, std::vector<std::string>{"1061"});
}

TEST(CustomQuoteNameTest, TheNameInputKeepsCapitalsDigitsAndSomeMarks) {
  struct TCase {
    const char* Typed;
    const char* Kept;
  } cases[] = {{"shop 24", "SHOP 24"}, {"  a_b-c", "A_B-C"}, {"x!y#z.", "XYZ"}, {" ", ""}, {"Ab  C", "AB  C"}};
  for (const TCase& c : cases) EXPECT_EQ(CustomQuoteNameInput(c.Typed), c.Kept) << c.Typed;
}

// The dialog's form with the sections S and T and the items "S : R" and
// "S : Q".
class CustomQuoteFormTest : public ::testing::Test {
protected:
  TCustomQuoteForm Form(TCustomQuoteMode mode) {
    TCustomQuoteForm form;
    form.Mode = mode;
    form.Templates = {"S.rvt|S|Base|", "T.rvt|T|Other|"};
    form.Items = {{"S : R", "Custom_1_R"}, {"S : Q", "Custom_2_Q"}};
    // Start comes after the mode and lists are set; the tests then find the first template,
    // section S, chosen.
    form.Start();
    return form;
  }
  int ask(const TClientMessage& m) {
    Asked.push_back(m);
    // The answer is the index of the button pressed, so the default 0 takes the first one, such as
    // Delete, and 1 takes Cancel.
    return Answer;
  }
  std::function<int(const TClientMessage&)> asker() {
    return [this](const TClientMessage& m) { return ask(m); };
  }
  TRecordingPort port_;
  std::vector<TClientMessage> Asked;
  int Answer = 0;
};

TEST_F(CustomQuoteFormTest, ATakenNameIsDrawnRedAndRefused) {
  TCustomQuoteForm create = Form(TCustomQuoteMode::Create);
  EXPECT_FALSE(create.OkEnabled()) << "an empty name";
  // Lower case still collides with the item "S : R".
  create.SetName("r");
  EXPECT_TRUE(create.IsTaken(0));
  EXPECT_FALSE(create.IsTaken(1));
  EXPECT_FALSE(create.OkEnabled());
  // Names are compared within the chosen section only, and T has no R.
  create.ChooseTemplate(1);
  EXPECT_FALSE(create.IsTaken(0)) << "another section";
  EXPECT_TRUE(create.OkEnabled());

  TCustomQuoteForm rename = Form(TCustomQuoteMode::Rename);
  rename.SetName("NEW");
  EXPECT_FALSE(rename.OkEnabled()) << "nothing selected";
  rename.Select(0);
  // Selecting an item loads its retailer part into the name, so a rename starts from the name it
  // may not keep.
  EXPECT_EQ(rename.Name(), "R");
  EXPECT_FALSE(rename.OkEnabled()) << "the same name";
  rename.SetName("Q");
  EXPECT_TRUE(rename.IsTaken(1)) << "another sheet of the section has it";
  EXPECT_FALSE(rename.OkEnabled());
  rename.SetName("P");
  EXPECT_TRUE(rename.OkEnabled());

  TCustomQuoteForm deletion = Form(TCustomQuoteMode::Delete);
  EXPECT_FALSE(deletion.OkEnabled());
  // Deleting needs a selection but no typed name.
  deletion.Select(1);
  EXPECT_TRUE(deletion.OkEnabled());
}

TEST_F(CustomQuoteFormTest, OkSendsTheRequestOfTheMode) {
  struct TCase {
    TCustomQuoteMode Mode;
    bool Connected;
    std::vector<std::string> Sent;
    std::vector<std::string> Items;
  } cases[] = {
      {TCustomQuoteMode::Create, true,
       {"1060 S.rvt|S|NEW|User created custom quote sheet for NEW", "1042 Custom_1_NEW"},
       {"S : R", "S : Q", "S : NEW"}},
      {TCustomQuoteMode::Create, false, {"1060 S.rvt|S|NEW|User created custom quote sheet for NEW"},
       {"S : R", "S : Q", "S : NEW"}},
      {TCustomQuoteMode::Rename, true,
       {"1104 Custom_2_Q|S|NEW|User created custom quote sheet for NEW", "1042 Custom_2_Q"},
       {"S : R", "S : NEW"}},
      {TCustomQuoteMode::Delete, true, {"1103 Custom_2_Q"}, {"S : R"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Mode));
    port_.Sent.clear();
    TCustomQuoteForm form = Form(c.Mode);
    // Must come before SetName, since selecting replaces the name.
    if (c.Mode != TCustomQuoteMode::Create) form.Select(1);
    form.SetName("new ");
    int busy = 0;
    // Counts up on true and down on false, so zero at the end means that each switch-on was
    // undone.
    form.Busy = [&busy](bool on) { busy += on ? 1 : -1; };
    EXPECT_EQ(form.Accept(port_, c.Connected, asker()), TCustomQuoteOutcome::Ok);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(port_.Sent, c.Sent);
    std::vector<std::string> names;
    for (const TCustomQuoteItem& item : form.Items) names.push_back(item.Name);
    EXPECT_EQ(names, c.Items);
  }
  // Asked is not cleared between the cases, so the first entry is the first message of the whole
  // run.
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked[0].Caption, "Custom Quote Created");
}

TEST_F(CustomQuoteFormTest, AFailedRequestCancelsAndLeavesTheList) {
  struct TCase {
    TCustomQuoteMode Mode;
    const char* Fail;
    const char* Caption;
  } cases[] = {
      {TCustomQuoteMode::Create, "1060", "Error Creating Quote"},
      {TCustomQuoteMode::Create, "1042", "Error Creating Quote"},
      {TCustomQuoteMode::Rename, "1104", "Error Renaming Quote"},
      {TCustomQuoteMode::Delete, "1103", "Error Deleting Quote"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fail);
    Asked.clear();
    port_.Fail = c.Fail;
    TCustomQuoteForm form = Form(c.Mode);
    if (c.Mode != TCustomQuoteMode::Create) form.Select(0);
    form.SetName("NEW");
    int busy = 0;
    form.Busy = [&busy](bool on) { busy += on ? 1 : -1; };
    EXPECT_EQ(form.Accept(port_, true, asker()), TCustomQuoteOutcome::Cancel);
    EXPECT_EQ(busy, 0) << "the hourglass is restored";
    ASSERT_FALSE(Asked.empty());
    // The last message is the one to check, as a deletion asks for confirmation before it can
    // fail.
    EXPECT_EQ(Asked.back().Caption, c.Caption);
    EXPECT_NE(Asked.back().Text.find("3040 refused"), std::string::npos);
    EXPECT_EQ(form.Items.size(), 2u);
    // Rename and Delete selected this item, so it is the one a premature change to the list would
    // have hit.
    EXPECT_EQ(form.Items[0].Name, "S : R");
  }
}

TEST_F(CustomQuoteFormTest, ACancelledQuestionKeepsTheDialogOpen) {
  Answer = 1;
  TCustomQuoteForm form = Form(TCustomQuoteMode::Delete);
  form.Select(0);
  // Stay differs from Cancel: declining the question sends nothing and returns to the open dialog,
  // whereas a refused request ends it.
  EXPECT_EQ(form.Accept(port_, true, asker()), TCustomQuoteOutcome::Stay);
  EXPECT_TRUE(port_.Sent.empty());
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Buttons, (std::vector<std::string>{"Delete", "Cancel"}));
}

TEST(CustomQuoteItemTest, SectionAndRetailerParts) {
  struct TCase {
    const char* Name;
    const char* Section;
    const char* Retailer;
  } cases[] = {{"S : R", "S", "R"}, {"Big Shop : R 2", "Big Shop", "R 2"}, {"Plain", "Plain", "Plain"}};
  for (const TCase& c : cases) {
    const TCustomQuoteItem item{c.Name, "f"};
    EXPECT_EQ(item.Section(), c.Section);
    EXPECT_EQ(item.Retailer(), c.Retailer);
  }
}

}  // namespace
}  // namespace rv
