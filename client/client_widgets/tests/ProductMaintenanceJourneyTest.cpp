// Product maintenance and batches against the real server on a temporary
// root: a product created through the dialog (typed with QTest), a second
// attempt with the same key refused as a conflict and the dialog reopened,
// a duplicate whose picture is stored under its new key, a batch of both
// that groups the list, both found again (already in the batch), one of
// them deleted and three more chosen for deleting; sqlite3 reads what the
// database holds afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/BatchCommandWindows.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgCreateProduct.h"
#include "client/client_widgets/DlgFindProduct.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/client_widgets/ProductMaintenanceCommands.h"
#include "client/client_widgets/WindowProductSelection.h"
#include "client/client_widgets/tests/JourneyDatabase.h"
#include "client/tests/ClientJourney.h"
#include "core/data/BatchFiles.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Drives one long client session through its menu actions, with dialogs answered by callbacks or a
// timer set up beforehand, then reads the server's database once the client is gone. The steps
// build on each other: the selection left by one action is the input of the next, and the find
// step relies on the batch made before it. Messages gather in TRecordingPrompts and are cleared
// between steps, so a comparison with Captions() covers what was asked since the last clear.
// TClientRun holds session, window and shell for the inner block, whose end closes the window and
// logs off.
class TRecordingPrompts : public TDialogPrompts {
public:
  std::vector<TMessageDlgOptions> Messages;
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options);
    // With no results to choose from the answer is 1; nothing is put on screen, so no message can
    // block the run.
    return options.Results.empty() ? 1 : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

// Types into the next create-product dialog and presses "Create Product".
void TypeIntoCreateDialog(const QString& model, const QString& dash) {
  // The action that opens the dialog does not return before the dialog closes, so the typing is
  // armed first and done from a timer.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, model, dash] {
    auto* dialog = qobject_cast<TDlgCreateProduct*>(QApplication::activeModalWidget());
    // Until the dialog is the active modal widget a tick does nothing, and the next one comes 20
    // ms later.
    if (!dialog) return;
    // Stopped before the typing, because the click below can run events and another tick would
    // type the text again. The timer is still inside its own signal, hence deleteLater().
    timer->stop();
    timer->deleteLater();
    QTest::keyClicks(dialog->EditModelNum(), model);
    QTest::keyClicks(dialog->EditDashcode(), dash);
    test::SaveScreenshot(*dialog, "CreateProductDialog");
    QTest::mouseClick(dialog->CreateButton(), Qt::LeftButton);
  });
  timer->start();
}

// The order of the members matters: Window is built from Session and Prompts, Shell from Window
// and User, and they are destroyed in reverse.
struct TClientRun {
  TRecordingPrompts Prompts;
  TClientSession Session;
  TClientMainWindow Window;
  TRVUserDef User;
  TMainWindowSession Shell;

  TClientRun(TRVPrefs& prefs, const std::string& user, const std::string& password)
      : Session(prefs), Window(Session, Prompts), Shell(Window, User) {
    // The callback refers to Window, which is already built when the constructor's body runs.
    Session.Open([this](bool busy) { Window.SetBusy(busy); });
    Shell.Arguments = {"RVClient", "-RVLaunchPermit"};
    // The user name and password are captured by value, as the callback outlives the constructor's
    // reference parameters. False means that the logon failed.
    Shell.RunLogonForm = [this, user, password] {
      Session.Port.SetUserName(user);
      bool administrator = false;
      if (Session.Port.Logon(password, administrator) != RESULT_OK) return false;
      Session.EventLog.UserName = user;
      return true;
    };
  }
  ~TClientRun() {
    // The window closes while the session is still logged on. The check before Logoff() lets a run
    // whose logon failed end the same way.
    Window.close();
    if (Session.Port.LoggedOn()) Session.Port.Logoff();
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const TMessageDlgOptions& m : Prompts.Messages) captions.push_back(m.Caption);
    return captions;
  }
};

// A picture slot on the master sheet with a picture in it.
TrvcPicture& AddPictureSlot(TRVForm& master) {
  auto picture = std::make_unique<TrvcPicture>();
  picture->Name = "picFront";
  picture->RVLink().SetDataName("FrontPicture");
  picture->RVLink().SetDataTable("Picture");
  // The pointer is taken before the move, which leaves the unique_ptr empty; the returned
  // reference holds as long as the page keeps the control.
  TrvcPicture* slot = picture.get();
  master.GetPage(0).AddControl(std::move(picture));
  master.GetLinks().AddControlLink(&slot->RVLink());
  QImage image(48, 32, QImage::Format_RGB32);
  image.fill(QColor(20, 120, 160));
  // This is the image that the duplicate step must bring to the server as a file under the new
  // key.
  slot->SetGraphic(image);
  return *slot;
}

TEST(ProductMaintenanceJourneyTest, ProductsAreCreatedDuplicatedBatchedAndDeletedOnTheServer) {
  test::App();
  test::TClientJourney journey({"adm:pwa:admin"});
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  // The connection settings go in before TClientRun is built, because its constructor opens the
  // session on these preferences.
  RVPrefs()->ClientPrefs.CommunicationMode = cmRemote;
  RVPrefs()->ClientPrefs.HostName = "127.0.0.1";
  RVPrefs()->ClientPrefs.HostPort = journey.Port();
  const std::string database = journey.ServerRoot() + "Databases/Demo.RV5";
  // Counted before the client changes anything; the final count must be this number less three.
  const int demoProducts = std::stoi(test::QueryDatabase(database, "SELECT COUNT(*) FROM Master_General"));
  {
    // The inner block ends the run before the last queries and before FreeRVPrefs(), as the
    // session was built on those preferences.
    TClientRun run(*RVPrefs(), "adm", "pwa");
    run.Window.show();
    // Comes before Start(), since the database is asked for while Start() runs.
    test::AnswerDatabaseDialog("Demo");
    ASSERT_TRUE(run.Shell.Start()) << ::testing::PrintToString(run.Captions());
    TRVProductTreeModel& tree = run.Window.ProductTree().Model();
    TRVForm& master = *run.Shell.MasterSheet();

    TypeIntoCreateDialog("JR-100", "");
    run.Window.Actions().Action(TClientAction::CreateNewProduct)->trigger();
    ASSERT_TRUE(run.Prompts.Messages.empty()) << ::testing::PrintToString(run.Captions());
    EXPECT_EQ(test::QueryDatabase(database, "SELECT COUNT(*) FROM Master_General WHERE ModelNumber = 'JR-100'"), "1");
    ASSERT_NE(tree.GetSelectedProduct(), nullptr);
    EXPECT_EQ(tree.GetSelectedProduct()->ModelNumber, "JR-100");

    // The same key again: a conflict, and the dialog opens once more.
    int asked = 0;
    // The first call returns true and meets the conflict, the second returns false and cancels the
    // reopened dialog, so asked ends at 2. The lower-case jr-100 must clash with JR-100, so case
    // does not count. Both calls must find the model empty: the refused key is not offered again.
    run.Shell.Maintenance().AskModelDash = [&asked](const std::string& caption, std::string& model, std::string& dash) {
      EXPECT_EQ(caption, "Create New Product");
      EXPECT_TRUE(model.empty());
      model = "jr-100";
      dash = "";
      return ++asked == 1;
    };
    run.Window.Actions().Action(TClientAction::CreateNewProduct)->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(run.Captions(), (std::vector<std::string>{"Model Number Conflict"}));
    run.Prompts.Messages.clear();

    // Added while JR-100 is the selected product, so that its duplicate has a picture to carry
    // over.
    TrvcPicture& slot = AddPictureSlot(master);
    // The dialog starts from the key of the source, and the callback overwrites it with JR-200 and
    // dash code B.
    run.Shell.Maintenance().AskModelDash = [](const std::string& caption, std::string& model, std::string& dash) {
      EXPECT_EQ(caption, "Duplicate Product");
      EXPECT_EQ(model, "JR-100");
      model = "JR-200";
      dash = "B";
      return true;
    };
    run.Window.Actions().Action(TClientAction::DuplicateProduct)->trigger();
    EXPECT_TRUE(run.Prompts.Messages.empty()) << ::testing::PrintToString(run.Captions());
    EXPECT_EQ(slot.GetPictureInfo().ModelNumber, "JR-200");
    ASSERT_NE(tree.GetSelectedProduct(), nullptr);
    EXPECT_EQ(tree.GetSelectedProduct()->ModelNumber, "JR-200");

    // A batch of both groups the list by batch.
    test::TempFolder batches("rv_journeybatch_");
    TBatchCommandWindows& batch = run.Shell.Batches();
    // The name Journey makes the file callback return Journey.xml in the temporary folder, the
    // file looked for below.
    batch.AskName = [](std::string& name) {
      name = "Journey";
      return true;
    };
    batch.AskFile = [&batches](bool, const std::string&, const std::string& name) { return batches / (name + ".xml"); };
    // The purpose tells which command is asking: 10 for the batch, 7 for the deletion further
    // down. Checked is written for each product in the list, so earlier ticks do not survive;
    // rfind() at position 0 matches only models that begin with JR-.
    run.Shell.ProductSelection().Answer = [](int purpose, TRVProductList& list) {
      EXPECT_EQ(purpose, 10);
      for (const auto& product : list.Snapshot()) product->Checked = product->ModelNumber.rfind("JR-", 0) == 0;
      return true;
    };
    run.Window.Actions().Action(TClientAction::BatchCreate)->trigger();
    EXPECT_EQ(run.Captions(), (std::vector<std::string>{"Product Batch Created"}));
    EXPECT_EQ(GlobalBatch().Products.Count(), 2);
    EXPECT_TRUE(run.Window.Actions().Action(TClientAction::ProductGroupBatch)->isChecked());
    EXPECT_TRUE(tree.Arrangement.Has(psGroupBatch));
    EXPECT_TRUE(run.Window.Actions().Action(TClientAction::BatchClear)->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(batches / "Journey.xml"));
    test::SaveScreenshot(run.Window, "ClientMainWindow_GroupedByBatch");

    // Finding both puts them into the side bar; they are in the batch already.
    run.Shell.Maintenance().RunFind = [](TDlgFindProduct& dialog) {
      // A part of the model number is enough to search by, so one search finds JR-100 and JR-200.
      dialog.EditModelNum()->setText("JR-");
      return dialog.Find();
    };
    run.Window.Actions().Action(TClientAction::FindProduct)->trigger();
    EXPECT_EQ(run.Window.SideBar().FindTree()->Model().FoundList.Count(), 2);
    run.Prompts.Messages.clear();
    run.Window.Actions().Action(TClientAction::AddBatchFromFind)->trigger();
    EXPECT_EQ(run.Captions(), (std::vector<std::string>{"No Batch Changes Required"}));
    run.Prompts.Messages.clear();

    // The original goes.
    tree.SelectProduct("JR-100", "", false);
    tree.DoSelectProduct(false);
    // The delete acts on the current product, so the test stops here if the sheet still shows
    // JR-200.
    ASSERT_EQ(master.GetModelNumber(), "JR-100");
    run.Shell.Maintenance().AskHtml = [](const TMessageDlgOptions& options) {
      EXPECT_EQ(options.Caption, "Delete Product");
      EXPECT_NE(options.Msg.find("ALL retailer quote sheets"), std::string::npos);
      return static_cast<int>(mrYes);
    };
    run.Window.Actions().Action(TClientAction::DeleteProduct)->trigger();
    EXPECT_EQ(tree.GetSelectedProduct(), nullptr);

    // Three demo products chosen for deleting go at once.
    run.Shell.ProductSelection().Answer = [](int purpose, TRVProductList& list) {
      EXPECT_EQ(purpose, 7);
      int chosen = 0;
      // For JR-200 the first condition fails and chosen is not counted up. The other products get
      // 0, 1, 2, 3 and so on in list order, so the first three are ticked and the fourth is not.
      for (const auto& product : list.Snapshot())
        product->Checked = product->ModelNumber.rfind("JR-", 0) != 0 && chosen++ < 3;
      return true;
    };
    run.Shell.Maintenance().AskHtml = [](const TMessageDlgOptions& options) {
      EXPECT_EQ(options.Caption, "Delete Selected Products");
      return static_cast<int>(mrYes);
    };
    run.Window.Actions().Action(TClientAction::DeleteMultipleProducts)->trigger();
    // The two delete confirmations went through AskHtml and not through Prompts, so the closing
    // message stands alone.
    ASSERT_EQ(run.Captions(), (std::vector<std::string>{"Finished Deleting"}));
    EXPECT_EQ(run.Prompts.Messages.front().Msg, "<Bfs9>3 products deleted.");
    // Clearing the batch must also undo the grouping that creating it switched on.
    run.Window.Actions().Action(TClientAction::BatchClear)->trigger();
    EXPECT_TRUE(run.Window.Actions().Action(TClientAction::ProductGroupNone)->isChecked());
  }
  // The shift drops the low eight bits of stdRVStatus: 769 gives 3 and is left out, 3 gives 0 and
  // counts. A deleted product may therefore still have a row without upsetting the count.
  EXPECT_EQ(test::QueryDatabase(database, "SELECT COUNT(*) FROM Master_General WHERE ModelNumber NOT LIKE 'JR-%' AND "
                            "(stdRVStatus >> 8) <> 3"),
            std::to_string(demoProducts - 3));
  // Both parts of the key come back joined in one line; a surviving JR-100 would add a second line
  // and fail the comparison.
  EXPECT_EQ(test::QueryDatabase(database, "SELECT ModelNumber || '|' || DashCode FROM Master_General WHERE ModelNumber LIKE "
                            "'JR-%' AND (stdRVStatus >> 8) <> 3"),
            "JR-200|B");
  int pictures = 0;
  // The walk covers sub-folders too. A count of exactly one fails on a missing picture as well as
  // on a doubled one.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(journey.ServerRoot() + "Pictures")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.find("JR-200") != std::string::npos) ++pictures;
  }
  EXPECT_EQ(pictures, 1);
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
