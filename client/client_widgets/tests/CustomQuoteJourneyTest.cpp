// Custom quote sheets against the real server: a template in the server's
// forms folder, a user on the demo database creating a sheet through the
// dialog, renaming it, opening it and deleting it.  After each step the
// server's forms folder and the engine's sheet list name the same sheets.
// Then the profit calculator opens from the main window's Tools command.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/CustomQuoteCommands.h"
#include "client/client_widgets/DlgCreateCustomQuote.h"
#include "client/client_widgets/DlgProfitCalculator.h"
#include "client/tests/ClientJourney.h"
#include "client/tests/FakeCommandHost.h"
#include "core/codes/RequestCodes.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"
#include "sheets/form/RVForm.h"

namespace rv {
namespace {

// Turns an error message into a test failure instead of a window that would wait for a click. The
// test takes one sheet through its whole life, running the commands through Run(), which opens the
// dialog and works it from inside. After a change, the sheets are read two ways, from the server's
// folder and from the engine's list, and both sets are compared in upper case. The sheet's file
// name, noted after the creation, is the key that follows it through renaming, opening and
// deletion.
class TFailingPrompts : public TDialogPrompts {
public:
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

// The .rvt template lies in the same folder but does not count as a sheet. Extensions are compared
// without regard to case, and names go in as upper case to match ListedSheets().
std::set<std::string> FolderSheets(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (SameText(entry.path().extension().string(), ".rvx")) names.insert(UpperCase(entry.path().stem().string()));
  return names;
}

class CustomQuoteJourneyTest : public ::testing::Test {
protected:
  // One server serves the whole suite. It has to exist before a test object is built, because
  // host_ reads its folder as a member initializer.
  static void SetUpTestSuite() {
    test::App();
    journey_ = new test::TClientJourney({"cq0:pw0"});
    ASSERT_EQ(InitRVPrefsAt({}, journey_->ClientRoot()), "");
  }
  static void TearDownTestSuite() {
    // The preferences go first, since they were set up on a folder that belongs to the journey.
    FreeRVPrefs();
    delete journey_;
  }

  std::string ServerForms() const { return journey_->ServerRoot() + "System/Forms/"; }

  // The engine's sheet list (1068), which also feeds the host's list.
  std::set<std::string> ListedSheets(TRVClientPort& port) {
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_EQ(port.GetQuoteList(sheets_), RESULT_OK);
    std::set<std::string> names;
    host_.Sheets.clear();
    for (int i = 0; i < sheets_.Count(); ++i) {
      names.insert(UpperCase(sheets_.GetItem(i).FileName));
      // The host gets plain pointers into sheets_, so its list must be rebuilt whenever the
      // engine's list is fetched again.
      host_.Sheets.push_back(&sheets_.GetItem(i));
    }
    return names;
  }

  // Runs the command; act works the dialog once it shows.
  void Run(void (*command)(TCustomSheetHost&), TWindowCustomSheetHost& host,
           const std::function<void(TDlgCreateCustomQuote&)>& act) {
    bool shown = false;
    // The handler refers to locals of Run() and is good only until Run() returns; the next call
    // replaces it.
    host.OnDialog = [&](TDlgCreateCustomQuote& dialog) {
      // Answers the dialog's questions with 0 at once, so no second window opens.
      dialog.Ask = [](const TClientMessage&) { return 0; };
      // A timer of zero length fires once the dialog's event loop is running. Tied to the dialog,
      // it is dropped if the dialog is destroyed first.
      QTimer::singleShot(0, &dialog, [&] {
        shown = true;
        act(dialog);
        // If act left the dialog open, for instance after a failed ASSERT, it is closed here so
        // that the command can return.
        if (dialog.isVisible()) dialog.reject();
      });
    };
    command(host);
    // Without this check, a command that never opened its dialog would skip act and its
    // expectations unnoticed.
    EXPECT_TRUE(shown);
  }

  static void ClickItem(TDlgCreateCustomQuote& dialog, const std::string& name) {
    QListWidget* list = dialog.ListBoxCustomQuotes();
    const auto found = list->findItems(QString::fromStdString(name), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    // Mouse events for a list go to its viewport, and visualItemRect() gives its rectangle in the
    // viewport's coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
  }

  static test::TClientJourney* journey_;
  TFakeHost host_{journey_->Folder()};
  TRVQuoteInfoList sheets_;
};
test::TClientJourney* CustomQuoteJourneyTest::journey_ = nullptr;

TEST_F(CustomQuoteJourneyTest, ASheetIsCreatedRenamedOpenedAndDeletedThroughTheDialog) {
  {
    TRVForm blank;
    blank.QuoteInfo().Name = "Standard";
    blank.QuoteInfo().Company = "Custom Quotes";
    blank.QuoteInfo().MainTable = "Master_General";
    // The template must be in the server's folder before the create command runs, as the new sheet
    // is made from it.
    blank.SaveToFile(ServerForms() + "Standard.rvt", false, true);
  }
  TFailingPrompts prompts;
  TRVPrefs& prefs = *RVPrefs();
  prefs.ClientPrefs.CommunicationMode = cmRemote;
  prefs.ClientPrefs.HostName = "127.0.0.1";
  prefs.ClientPrefs.HostPort = journey_->Port();
  TClientSession session(prefs);
  TClientMainWindow window(session, prompts);
  session.Open();
  window.show();
  session.Port.SetUserName("cq0");
  bool administrator = false;
  ASSERT_EQ(session.Port.Logon("pw0", administrator), RESULT_OK);
  ASSERT_EQ(session.Port.ChangeDatabase("Demo"), RESULT_OK);
  TRVUserDef user;
  // The host shares the user record and can list the sheets again through the callback, so both
  // hold the new state after a command.
  TWindowCustomSheetHost host(&window, host_, session.Port, user, [&] { ListedSheets(session.Port); });
  // The starting set is kept because the demo database may bring sheets of its own; the creation
  // must then add exactly one.
  const std::set<std::string> before = ListedSheets(session.Port);
  EXPECT_EQ(FolderSheets(ServerForms()), before);

  Run(CreateCustomQuoteSheet, host, [](TDlgCreateCustomQuote& dialog) {
    QTest::keyClicks(dialog.EditQuoteName(), "riverside");
    ASSERT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(host_.Messages.empty()) << host_.Messages.front().Text;
  std::set<std::string> listed = ListedSheets(session.Port);
  EXPECT_EQ(FolderSheets(ServerForms()), listed);
  ASSERT_EQ(listed.size(), before.size() + 1);
  int index = -1;
  // The name was typed in lower case and is looked up in upper case, so the dialog has to convert
  // it.
  for (int i = 0; i < sheets_.Count(); ++i)
    if (sheets_.GetItem(i).Name == "RIVERSIDE") index = i;
  ASSERT_GE(index, 0);
  const std::string file = sheets_.GetItem(index).FileName;
  EXPECT_EQ(sheets_.GetItem(index).Company, "Custom Quotes");
  EXPECT_EQ(sheets_.GetItem(index).Description, "User created custom quote sheet for RIVERSIDE");
  EXPECT_TRUE(std::filesystem::exists(prefs.Dirs.GetFormsDir() + file + ".rvx")) << "fetched on creation";

  Run(RenameCustomQuoteSheet, host, [](TDlgCreateCustomQuote& dialog) {
    ClickItem(dialog, "Custom Quotes : RIVERSIDE");
    // Selects the text already in the field, so that the typed name replaces it and is not added
    // to it.
    dialog.EditQuoteName()->selectAll();
    QTest::keyClicks(dialog.EditQuoteName(), "harbour");
    ASSERT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(host_.Messages.empty()) << host_.Messages.front().Text;
  listed = ListedSheets(session.Port);
  EXPECT_EQ(FolderSheets(ServerForms()), listed);
  // Looked up by the old file name: renaming changes the displayed name and leaves the file name
  // alone.
  index = sheets_.IndexOfFileName(file);
  ASSERT_GE(index, 0);
  EXPECT_EQ(sheets_.GetItem(index).Name, "HARBOUR");
  EXPECT_EQ(session.Port.OpenQuoteSheet(file, 0), RESULT_OK);

  Run(DeleteCustomQuoteSheet, host, [](TDlgCreateCustomQuote& dialog) {
    ClickItem(dialog, "Custom Quotes : HARBOUR");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(host_.Messages.empty()) << host_.Messages.front().Text;
  listed = ListedSheets(session.Port);
  EXPECT_EQ(FolderSheets(ServerForms()), listed);
  // The user read again after the change has the sheet retired.
  const int rights = user.Rights.IndexOfDatabase("Demo");
  ASSERT_GE(rights, 0);
  // The rights are a set of bits; the deleted sheet keeps its entry under Demo, with srDeleted set
  // in it.
  EXPECT_TRUE(user.Rights.GetItem(rights).GetSheetRights(file) & srDeleted);

  window.Actions().Action(TClientAction::ProfitCalculator)->trigger();
  // The calculator is found as a child of the main window by type and object name; null would mean
  // that the command opened nothing.
  auto* calculator = window.findChild<TDlgProfitCalculator*>("DlgProfitCalculator");
  ASSERT_NE(calculator, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(calculator));
  calculator->Pages()->setCurrentIndex(2);
  QLineEdit* elc = calculator->Field(TMarginField::ELC1);
  elc->selectAll();
  QTest::keyClicks(elc, "7");
  QLineEdit* retail = calculator->Field(TMarginField::Retail1);
  retail->selectAll();
  QTest::keyClicks(retail, "10");
  // Return commits the retail price and starts the calculation: a cost of 7 and a price of 10
  // leave 3, and 3 / 10 is a margin of 30 percent, shown with three decimals.
  QTest::keyClick(retail, Qt::Key_Return);
  EXPECT_EQ(calculator->Field(TMarginField::GM1)->text(), "30.000");
  window.close();
  session.Port.Logoff();
}

}  // namespace
}  // namespace rv
