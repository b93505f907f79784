// Pictures on the real server: a PNG pasted from the clipboard into the
// master sheet's picture slot is stored by the server as the JPEG its name
// says, a second client's sheet shows it, and a composite of three pictures
// arranged in the compositor replaces it there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "client/ClientSession.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/client_widgets/FmCompositor.h"
#include "client/client_widgets/MainWindowSession.h"
#include "client/client_widgets/WindowSheetEvents.h"
#include "client/client_widgets/tests/JourneyDatabase.h"
#include "client/tests/ClientJourney.h"
#include "core/data/PictureInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/settings/Prefs.h"
#include "core/widgets/DialogPrompts.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/users/UserDefs.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/RvcPictureView.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Answers with the first offered result, or 1 if none is offered, and keeps caption and text
// together. The test expects no messages, so the list mostly serves to explain a failure.
class TAnsweringPrompts : public TDialogPrompts {
public:
  std::vector<std::string> Messages;
  int Message(const TMessageDlgOptions& options) override {
    Messages.push_back(options.Caption + ": " + options.Msg);
    return options.Results.empty() ? 1 : options.Results.front();
  }
  void ShowError(QWidget*, const std::string& text) override { ADD_FAILURE() << text; }
};

using test::AnswerDatabaseDialog;
using test::AnswerModal;

// One client connected to the journey's server, logged on and showing the
// master sheet of Demo.
struct TPictureClient {
  TAnsweringPrompts Prompts;
  TClientSession Session;
  TClientMainWindow Window;
  TRVUserDef User;
  TMainWindowSession Shell;

  // Leaves the client ready for Shell.Start: the window is shown and the answer to the database
  // question arranged, but nobody is logged on yet.
  TPictureClient(TRVPrefs& prefs, const std::string& user, const std::string& password)
      : Session(prefs), Window(Session, Prompts), Shell(Window, User) {
    Session.Open([this](bool busy) { Window.SetBusy(busy); });
    Shell.Arguments = {"RVClient", "-RVLaunchPermit"};
    // User and password are captured by copy because the log-on runs after the constructor's
    // reference parameters may be gone. The event log gets the name only once the log-on has
    // succeeded.
    Shell.RunLogonForm = [this, user, password] {
      Session.Port.SetUserName(user);
      bool administrator = false;
      if (Session.Port.Logon(password, administrator) != RESULT_OK) return false;
      Session.EventLog.UserName = user;
      return true;
    };
    Window.show();
    AnswerDatabaseDialog("Demo");
  }
  // Ends the session before the members go, so leaving the scope, even through a failed ASSERT,
  // logs this client off.
  ~TPictureClient() {
    Window.close();
    if (Session.Port.LoggedOn()) Session.Port.Logoff();
  }

  TRVProductTreeModel& Tree() { return Window.ProductTree().Model(); }
  void Choose(const std::string& model, const std::string& dash) {
    Tree().SelectProduct(model, dash, false);
    Tree().DoSelectProduct(false);
  }
  // Looked up on each call, so no reference to the slot is kept between uses. It needs the master
  // sheet and therefore a successful Start; a component of another type makes the cast throw.
  TrvcPicture& Slot() {
    TRVForm& sheet = *Shell.MasterSheet();
    return dynamic_cast<TrvcPicture&>(*sheet.GetPage(0).ScrollBox().FindComponent("picMain"));
  }
  TrvcPictureView& SlotView() { return dynamic_cast<TrvcPictureView&>(*Window.SheetView()->ViewOf(Slot())); }
  // Presses the slot and chooses the menu item, which must be offered.
  void ChooseFromMenu(const std::string& item) {
    TrvcPictureView& view = SlotView();
    // Replaces the popup, which would otherwise wait for a user. The item is found by its object
    // name, not its text, and an empty string stands for no choice when it is missing or disabled.
    view.OnExecMenu = [item](QMenu& menu, const QPoint&) -> std::string {
      QAction* action = menu.findChild<QAction*>(QString::fromStdString(item));
      EXPECT_TRUE(action && action->isVisible() && action->isEnabled()) << item;
      return action && action->isEnabled() ? item : std::string();
    };
    // The handler must be set by now, as the menu opens while this click is handled.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.rect().center());
  }
};

// Gives the size as text, such as "320x240", without trailing newlines. Three steps up from this
// source lead to client, so the script is client/tests/jpeg_frames.py. Its error output is
// included, so a failure shows in the comparison.
std::string JpegSize(const std::string& file) {
  auto run = test::RunCommand("/usr/bin/python3 " +
                              test::ShellQuote(fs::path(__FILE__).parent_path().parent_path().parent_path() / "tests" /
                                               "jpeg_frames.py") +
                              " file " + test::ShellQuote(file) + " 2>&1");
  while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
  return run.output;
}

// A plain coloured picture, whose known size is what the checks compare.
QImage Swatch(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

TEST(PictureJourneyTest, APastedPictureReachesTheServerAndASecondClientAndACompositeReplacesIt) {
  test::App();
  test::TClientJourney journey({"adm:pwa:admin", "pat:pwp:admin"});
  ASSERT_EQ(InitRVPrefsAt({}, journey.ClientRoot()), "");
  RVPrefs()->ClientPrefs.CommunicationMode = cmRemote;
  RVPrefs()->ClientPrefs.HostName = "127.0.0.1";
  RVPrefs()->ClientPrefs.HostPort = journey.Port();
  // Keeps pictures at their own size, so the exact sizes below can be expected.
  RVPrefs()->ClientPrefs.ResizePictures = rsNeverResize;
  // Declared outside the scopes because the second client needs what the first one stored.
  std::string model, dash, stored;
  {
    // The first client is closed and logged off at the end of this scope, so the second cannot get
    // the picture from the first one's window.
    TPictureClient first(*RVPrefs(), "adm", "pwa");
    ASSERT_TRUE(first.Shell.Start()) << ::testing::PrintToString(first.Prompts.Messages);
    first.Tree().SelectNext();
    first.Tree().DoSelectProduct(false);
    const std::shared_ptr<TRVProduct> product = first.Tree().GetSelectedProduct();
    ASSERT_NE(product, nullptr);
    model = product->ModelNumber;
    dash = product->DashCode;
    stored = journey.ServerRoot() + "Pictures/Demo.PC5/" + MakePictureFileName("Master_General", model, dash, "MainPicture");
    // No picture may exist beforehand, or finding the file later would not prove that the paste
    // stored it.
    ASSERT_FALSE(fs::exists(stored));

    QApplication::clipboard()->setImage(Swatch(320, 240, QColor(200, 90, 30)));
    first.ChooseFromMenu("pupPaste");
    // The slot shows the picture straight after the paste, before the product is left.
    EXPECT_EQ(first.Slot().GetGraphic().size(), QSize(320, 240));
    // Leaving the product saves it, which sends the picture to the server; the file is looked for
    // only after that.
    first.Tree().SelectNext();
    first.Tree().DoSelectProduct(false);
    ASSERT_TRUE(fs::exists(stored));
    EXPECT_EQ(JpegSize(stored), "320x240");
    EXPECT_TRUE(first.Prompts.Messages.empty()) << ::testing::PrintToString(first.Prompts.Messages);
  }
  {
    TPictureClient second(*RVPrefs(), "pat", "pwp");
    ASSERT_TRUE(second.Shell.Start()) << ::testing::PrintToString(second.Prompts.Messages);
    second.Choose(model, dash);
    // Makes sure the sheet shows the first client's product before its picture is compared.
    ASSERT_EQ(second.Shell.MasterSheet()->GetModelNumber(), model);
    EXPECT_EQ(second.Slot().GetGraphic().size(), QSize(320, 240));

    // A composite of three pictures loaded in the compositor.
    std::vector<std::string> files;
    for (const QColor& colour : {QColor(Qt::darkRed), QColor(Qt::darkGreen), QColor(Qt::darkBlue)}) {
      // Numbered by the files listed so far, giving part0.png, part1.png and part2.png.
      files.push_back(journey.Folder() + "/part" + std::to_string(files.size()) + ".png");
      ASSERT_TRUE(Swatch(400, 300, colour).save(QString::fromStdString(files.back()), "PNG"));
    }
    // Arranged before the menu item is chosen, because the modal dialog holds that call until it
    // closes. Loading must come before creating, so that the composite has its three pictures.
    AnswerModal<TfmCompositor>([files](TfmCompositor& dialog) {
      dialog.OnChooseFiles = [files](QWidget*) { return files; };
      QTest::mouseClick(dialog.LoadButton(), Qt::LeftButton);
      EXPECT_EQ(dialog.Composite().Count(), 3);
      test::SaveScreenshot(dialog, "compositor-journey");
      QTest::mouseClick(dialog.CreateButton(), Qt::LeftButton);
    });
    second.ChooseFromMenu("pupComp");
    EXPECT_EQ(second.Slot().GetGraphic().size(), QSize(802, 600));
    // The stored file is read without leaving the product, unlike after the paste: the composite
    // is expected on the server as soon as the dialog has closed.
    EXPECT_EQ(JpegSize(stored), "802x600");
    EXPECT_TRUE(second.Prompts.Messages.empty()) << ::testing::PrintToString(second.Prompts.Messages);
  }
  // Both clients are gone by now, so nothing that was built from the preferences is left using
  // them.
  FreeRVPrefs();
}

}  // namespace
}  // namespace rv
