// The account commands end to end against the real server program on a
// root of its own, with the demo database "Demo" and two sheets (one of
// them obsolete): a user and a group made through their dialogs, the user
// dragged onto the group with Ctrl, the group's rights set in the grid, a
// database disabled for another user; read back over a connection of the
// test's own, and the new user logging on with the password it was shown;
// then the same through the program's own window, its menus and its pages;
// and the window's database management, rate-file and defaults-merge
// commands against the same server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTableWidget>
#include <QCheckBox>
#include <QTextEdit>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <map>

#include "admin/admin_core/AccountDrop.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_core/AdminClient.h"
#include "admin/admin_core/AdminSettings.h"
#include "admin/admin_widgets/AccountCommands.h"
#include "admin/admin_widgets/AccountDialogs.h"
#include "admin/admin_widgets/AccountPages.h"
#include "admin/admin_widgets/AdminMainWindow.h"
#include "admin/admin_widgets/AdminPageHost.h"
#include "admin/admin_widgets/AdminTreeView.h"
#include "admin/admin_widgets/LoginDialog.h"
#include "admin/admin_widgets/AccountTreeDrag.h"
#include "admin/admin_widgets/InitialPasswordDialog.h"
#include "admin/admin_widgets/NewUserDialog.h"
#include "admin/admin_widgets/RightsGrid.h"
#include "admin/admin_widgets/RightsPage.h"
#include "admin/admin_widgets/UserPage.h"
#include "admin/admin_widgets/DataCommands.h"
#include "admin/admin_widgets/MergeDefaultsDialog.h"
#include "admin/admin_widgets/SelectDatabasesDialog.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "client/client_widgets/DlgCreateDatabase.h"
#include "client/client_widgets/DlgEULA.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RateDataGrid.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/ClientPort.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/Screenshot.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Runs act once on the first modal dialog of type TDialog that shows.
template <class TDialog>
void OnNextModal(std::function<void(TDialog&)> act) {
  // A modal dialog blocks the code that opens it, but its own event loop still serves timers. Call
  // this before the action that opens the dialog. Several calls may wait at once, each for its own
  // dialog type, and they may be armed in any order.
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    // The cast gives null while no dialog or one of another type is active, so the timer simply
    // tries again at its next tick.
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before act runs, because act may open a further dialog whose event loop would fire
    // this timer again. The timer owns the lambda that holds act, so it is deleted later and not
    // while the lambda is running.
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

// The caption must match exactly. A missing button is recorded as a failure, but the dialog stays
// open, so the test may then hang in its event loop.
void ClickButton(QWidget& dialog, const QString& caption) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == caption) return QTest::mouseClick(button, Qt::LeftButton);
  ADD_FAILURE() << "no button " << caption.toStdString();
}

// Recorded prompts that answer each message with its first button's result.
class TFirstAnswerPrompts : public test::TRecordingPrompts {
public:
  int Message(const TMessageDlgOptions& options) override {
    TRecordingPrompts::Message(options);
    // Falls back to 1 when the message lists no results, since front() on an empty list is
    // undefined.
    return options.Results.empty() ? 1 : options.Results.front();
  }
};

// Types name into the new-name dialog and presses Enter.
void AnswerName(const std::string& name) {
  // The name is captured by value: the handler runs after AnswerName has returned.
  OnNextModal<TdlgNewUser>([name](TdlgNewUser& dialog) {
    QTest::keyClicks(dialog.NameEdit(), QString::fromStdString(name));
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  });
}

// The window's services for the account commands: its actions, its tree
// (built from the server's user list as the window builds it), settings in
// a folder of the test's own.
class TTestWindow : public TAdminWindowServices {
public:
  TTestWindow(TRVClientPort& port, const std::string& folder) : port_(port), settings_(folder) {
    // The window owns the actions and the tree through Qt parenting, so no member deletes them.
    for (std::size_t i = 0; i < kAdminActionCount; ++i) actions_[i] = new QAction(&window_);
    tree_ = new QTreeWidget(&window_);
    // A definite size gives the rows real positions, which the drag and pop-up steps work out from
    // visualItemRect.
    tree_->resize(220, 400);
  }
  TRVClientPort& Port() override { return port_; }
  TAdminSettings& Settings() override { return settings_; }
  QWidget* Window() override { return &window_; }
  QAction* Action(TAdminAction action) override { return actions_[static_cast<std::size_t>(action)]; }
  QMenu* Menu(TAdminMenu) override { return nullptr; }
  QTreeWidget* Tree() override { return tree_; }
  const TAdminServerTraits& ServerTraits() override { return traits_; }
  TAdminDialogs& Dialogs() override { return dialogs_; }
  void SetStatusText(int, const std::string&) override {}
  void RebuildTree() override {
    ++Rebuilt;
    // Deletes every node. Item pointers taken before a rebuild are dangling afterwards and have to
    // be looked up again with Node.
    tree_->clear();
    TRVUserDefList list;
    port_.RetrieveUserDefList(list);
    auto* users = new QTreeWidgetItem(tree_, {kUsersNode});
    // The image number is kept in the node's user role, where PathOf reads it and SetImage changes
    // it; the test tree draws no icons.
    users->setData(0, Qt::UserRole, admin_image::kUsers);
    for (const TRVUserDefPtr& def : list.Snapshot()) {
      auto* node = new QTreeWidgetItem(users, {QString::fromStdString(def->Name)});
      node->setData(0, Qt::UserRole, def->IsGroup ? admin_image::kGroup : admin_image::kUser);
      for (int i = 0; i < def->Rights.Count(); ++i) {
        const TRVUserDatabaseRights& entry = def->Rights.GetItem(i);
        auto* database = new QTreeWidgetItem(node, {QString::fromStdString(entry.DatabaseName)});
        database->setData(0, Qt::UserRole, entry.Access ? admin_image::kDatabase : admin_image::kDatabaseDisabled);
      }
    }
    tree_->expandAll();
  }
  static TAdminNodePath PathOf(const QTreeWidgetItem* node) {
    TAdminNodePath path;
    path.Image = node->data(0, Qt::UserRole).toInt();
    // Climbs from the node to the root and inserts each text at the front, so the node for clerk's
    // Demo gives Users, clerk, Demo.
    for (const QTreeWidgetItem* at = node; at; at = at->parent())
      path.Texts.insert(path.Texts.begin(), at->text(0).toStdString());
    return path;
  }
  static void SetImage(QTreeWidgetItem& node, int image) { node.setData(0, Qt::UserRole, image); }
  QTreeWidgetItem* Node(const std::string& path) const {
    // Compares the last part first and the joined path second, since Demo appears under several
    // users. For a path without a slash, rfind gives npos, npos + 1 wraps to 0, and the whole path
    // is compared.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
      if (PathOf(*it).Texts.back() == path.substr(path.rfind('/') + 1) &&
          [&] {
            std::string joined;
            for (const std::string& t : PathOf(*it).Texts) joined += (joined.empty() ? "" : "/") + t;
            return joined == path;
          }())
        return *it;
    return nullptr;
  }

  int Rebuilt = 0;

private:
  TRVClientPort& port_;
  TAdminSettings settings_;
  QWidget window_;
  QTreeWidget* tree_;
  std::array<QAction*, kAdminActionCount> actions_{};
  TAdminServerTraits traits_;
  TAdminDialogs dialogs_{&window_};
};

// Starts a real server on a temporary root for each test and logs boss on over admin_. The derived
// fixture adds a complete program window on a second connection.
class AccountsServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The folders, sheets and user list are all written before the server process starts, so that
    // it finds them in place.
    for (const char* folder : {"root/Admin/Obsolete", "root/System/Forms", "root/System/bin"})
      fs::create_directories(temp_ / folder);
    for (const char* sheet : {"RVMaster", "Kitchen", "Bath"})
      test::WriteSheetFile(temp_ / ("root/System/Forms/" + std::string(sheet) + ".rvx"), 0x0001000500000000ull);
    // Kitchen is named here as a retired sheet, which is why the rights grid later shows it with
    // the OBSOLETE prefix.
    WriteFileAtomic(temp_ / "root/Admin/Obsolete/retired.obs", "Kitchen\n");
    TRVUserDefList users;
    users.AddUser("boss", "Boss-pw1");
    // boss needs the administrator flag because every test manages accounts or databases through
    // that log-on.
    users.FindName("boss")->Administrator = true;
    users.AddUser("clerk", "Clerk-pw1");
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    LogOn(admin_, "boss", "Boss-pw1");
    // The server's demo install brings the database "Demo".
    std::vector<std::string> databases;
    admin_.GetAvailableDatabases(databases);
    ASSERT_NE(std::find(databases.begin(), databases.end(), "Demo"), databases.end());
  }

  // Returns one result code for both ways a log-on can fail, a returned code or a thrown server
  // error, so that callers can compare it with RESULT_OK.
  int LogOn(TRVClientPort& port, const std::string& user, const std::string& password,
            const std::string& instance = "window") {
    port.Port = server_->Port();
    port.SetUserName(user);
    // The instance keeps two connections of one user apart: admin_ is boss-window, and the one
    // that reads back is boss-reader.
    port.InstanceID = user + "-" + instance;
    bool administrator = false;
    try {
      return port.Logon(password, administrator);
    } catch (const ERVServerError& e) {
      return e.ResultCode;
    }
  }

  // The program's window and its data module, logged off, on a settings
  // folder of the test's.
  struct TWindowAdmin {
    // Declaration order matters: the window is built from settings and pages, and the reference
    // window is bound to what windowHolder already holds.
    TAdminSettings settings;
    TAdminPageRegistry pages;
    std::unique_ptr<TfmMain> windowHolder;
    TfmMain& window;
    TdmClient client;
    TFirstAnswerPrompts prompts;
    explicit TWindowAdmin(const std::string& folder)
        : settings(folder), windowHolder(Make(settings, pages)), window(*windowHolder), client(settings) {
      // Stopped before any event loop runs, so the timer cannot act by itself; the tests log on
      // through LogOnWindow.
      window.StartTimer()->stop();
      window.Prompts = &prompts;
      window.AttachClient(client);
      window.show();
    }
    static std::unique_ptr<TfmMain> Make(TAdminSettings& settings, TAdminPageRegistry& pages) {
      // The pages are registered before the window is constructed from the registry. The step sits
      // in a static function because it has to happen inside the initializer list.
      RegisterAdminPages(pages);
      return std::make_unique<TfmMain>(settings, pages);
    }
  };

  // The server's users over a connection of the test's own.
  void ReadBackUsers(TRVUserDefList& list) {
    TRVClientPort reader;
    // A failed assertion here leaves this helper but not the test. The list then stays empty, so
    // callers assert that the names they need are present.
    ASSERT_EQ(LogOn(reader, "boss", "Boss-pw1", "reader"), RESULT_OK);
    reader.RetrieveUserDefList(list);
  }

  // Types boss's log-on into the window's dialog.
  void LogOnWindow(TfmMain& window) {
    // Queued before the trigger, because the log-on dialog blocks inside trigger(). The lambda
    // runs in that dialog's event loop, while this function is still active, so capturing by
    // reference works.
    QTimer::singleShot(0, &window, [&] {
      TdlgLogin& dialog = window.LoginDialog();
      const std::pair<QLineEdit*, std::string> typed[] = {{dialog.UserNameEdit(), "boss"},
                                                          {dialog.HostNameEdit(), "127.0.0.1"},
                                                          {dialog.HostPortEdit(), std::to_string(server_->Port())},
                                                          {dialog.PasswordEdit(), "Boss-pw1"}};
      for (const auto& [edit, text] : typed) {
        // keyClicks adds to the text already in a field, so each one is emptied first.
        edit->clear();
        QTest::keyClicks(edit, ToQString(text));
      }
      QTest::keyClick(dialog.PasswordEdit(), Qt::Key_Return);
    });
    window.Action(TAdminAction::Login)->trigger();
  }

  // Members are destroyed in reverse order: the commands and the connection go before the server
  // process, and the process goes before the folder it works in.
  test::TAppFirst app_;
  test::TempFolder temp_{"rv_accounts_e2e_"};
  std::unique_ptr<test::TServerProcess> server_;
  TRVClientPort admin_;
  TClientUserAccountsPort accounts_{admin_};
  QWidget window_;
  TAccountDialogs dialogs_{&window_};
  TUserAccounts commands_{accounts_, dialogs_};
};

TEST_F(AccountsServerTest, UsersGroupsAndRightsMadeThroughTheWindowReachTheServer) {
  fs::create_directories(temp_ / "settings");
  TTestWindow window(admin_, temp_.path() + "/settings/");
  window.Settings().NewUserIsAdmin = false;
  window.RebuildTree();
  TAccountCommands commands(window, TTestWindow::PathOf, TTestWindow::SetImage);
  int licences = 0;
  // The counter is 1 at the first call, which gives false, and 2 at the second, which gives true.
  commands.ShowLicence = [&licences] { return ++licences > 1; };  // Cancel first, then accept
  QTreeWidget& tree = *window.Tree();
  window.Window()->show();

  // New User: the licence first (Cancel ends the command), then the name,
  // then the password shown once; New Group: the name alone.
  window.Action(TAdminAction::NewUser)->trigger();
  EXPECT_EQ(licences, 1);
  // Still the one rebuild made by the test itself: refusing the licence must not create an account
  // or refresh the tree.
  EXPECT_EQ(window.Rebuilt, 1);
  std::string shown;
  // Both handlers are armed before the trigger, which returns only after the name and the password
  // dialogs are closed.
  AnswerName("uma");
  OnNextModal<TdlgInitialPassword>([&shown](TdlgInitialPassword& dialog) {
    shown = dialog.PasswordEdit()->text().toStdString();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  window.Action(TAdminAction::NewUser)->trigger();
  ASSERT_EQ(shown.size(), 16u);
  // The acceptance is recorded for boss, who is logged on, and not for the new user.
  EXPECT_EQ(window.Settings().EulaUsers, std::vector<std::string>{"boss"});
  ASSERT_TRUE(tree.currentItem());
  EXPECT_EQ(tree.currentItem()->text(0), "uma");
  AnswerName("Field");
  window.Action(TAdminAction::NewGroup)->trigger();
  EXPECT_EQ(tree.currentItem()->text(0), "Field");

  // uma dragged onto Field with Ctrl, and Yes to joining.
  QTreeWidgetItem* field = window.Node("Users/Field");
  // Both nodes are looked up after the last rebuild, as creating Field replaced the earlier ones.
  QTreeWidgetItem* uma = window.Node("Users/uma");
  ASSERT_TRUE(field && uma);
  const QPoint from = tree.visualItemRect(uma).center();
  const QPoint to = tree.visualItemRect(field).center();
  TAccountTreeDrag& drag = commands.TreeDrag();
  // Stands in for the drag's own event loop, which would wait for a real mouse. The test sends the
  // enter, move and drop events to the viewport with the mime data of the running drag.
  drag.RunDrag = [&](QDrag& running) {
    QDragEnterEvent enter(to, Qt::CopyAction, running.mimeData(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Onto itself is refused.
    QDragMoveEvent self(from, Qt::CopyAction, running.mimeData(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(tree.viewport(), &self);
    EXPECT_FALSE(self.isAccepted());
    // Armed before the drop, because the drop handler asks its question while sendEvent is still
    // running.
    OnNextModal<TdlgCustom>([](TdlgCustom& question) { ClickButton(question, "Yes"); });
    QDropEvent drop(to, Qt::CopyAction, running.mimeData(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
  };
  // Without Ctrl no drag starts.
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, from);
  // A plain press must leave nothing marked as pressed, so that ordinary clicks on the tree only
  // select.
  EXPECT_EQ(drag.Pressed(), nullptr);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, from);
  QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, from);
  EXPECT_EQ(drag.Pressed(), uma);
  // The pointer moves 30 pixels, well past Qt's default drag distance of 10. Sending the event
  // starts the drag, so RunDrag runs to its end inside sendEvent.
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 30)), tree.viewport()->mapToGlobal(QPointF(from)),
                   Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(tree.viewport(), &move);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, to);
  // One rebuild by the test, then one each for uma, Field and the join. The pointers uma and field
  // are no longer valid from here on.
  EXPECT_EQ(window.Rebuilt, 4);

  // The rights page in the window's page area: the master in row 2 and
  // Kitchen obsolete for a user the server loaded; then Field's rights on
  // Demo: Check All > View, and Kitchen cleared.
  TRightsAdminPage host(window);
  host.resize(460, 300);
  host.show();
  TRightsPage& page = host.Page();
  TRightsGrid& grid = *page.Grid();
  const auto rowOf = [&grid](const QString& file) {
    // Sheets start at row 2. The leading bar makes the whole file name match, so that Bath would
    // not be found in a longer name that ends with it. The result is -1 when the sheet has no row.
    for (int row = 2; row < grid.rowCount(); ++row)
      if (grid.item(row, 3)->text().endsWith("|" + file)) return row;
    return -1;
  };
  host.Open({.Page = TAdminPage::UserDatabase, .Name = "Demo", .Owner = "clerk"});
  EXPECT_EQ(host.TitleBar()->Caption(), "clerk: Demo");
  ASSERT_EQ(grid.rowCount(), 5);
  EXPECT_EQ(rowOf("RVMaster"), 2);
  const int kitchen = rowOf("Kitchen");
  // Also catches the -1 of a sheet that was not found, before the row number is used below.
  ASSERT_GT(kitchen, 2);
  EXPECT_TRUE(grid.item(kitchen, 3)->text().startsWith("OBSOLETE ")) << grid.item(kitchen, 3)->text().toStdString();
  host.Open({.Page = TAdminPage::UserDatabase, .Name = "Demo", .Owner = "Field"});
  // The click on Kitchen below reuses the row found for clerk, so Field's grid must list the
  // sheets in the same order.
  ASSERT_EQ(rowOf("Kitchen"), kitchen);
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  // The first entry of the first submenu marks View for every sheet. The click that follows takes
  // the mark off Kitchen again, leaving it as the one exclusion.
  grid.RightsMenu()->actions().at(0)->menu()->actions().at(0)->trigger();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(kitchen, 0)).center());
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);

  // Demo disabled for clerk from the tree's pop-up.
  QTreeWidgetItem* clerkDemo = window.Node("Users/clerk/Demo");
  ASSERT_TRUE(clerkDemo);
  // The signal is emitted directly instead of sending a right click. It carries a position, from
  // which the handler finds the node, and the pop-up does not block, so its entries can be
  // triggered next.
  emit tree.customContextMenuRequested(tree.visualItemRect(clerkDemo).center());
  EXPECT_EQ(commands.DatabaseMenu()->actions().at(0)->text(), "Disable Demo");
  commands.DatabaseMenu()->actions().at(0)->trigger();
  // An open pop-up grabs the mouse, which would disturb the clicks later in the test.
  commands.DatabaseMenu()->close();
  // The same node pointer is read, so the image must have been changed in place and not by a
  // rebuild.
  EXPECT_EQ(clerkDemo->data(0, Qt::UserRole).toInt(), admin_image::kDatabaseDisabled);

  // Read back over a connection of the test's own.
  TRVUserDefList list;
  ReadBackUsers(list);
  ASSERT_TRUE(list.FindName("uma") && list.FindName("Field") && list.FindName("clerk"));
  EXPECT_EQ(list.FindName("uma")->Group, "Field");
  EXPECT_FALSE(list.FindName("uma")->Administrator);
  const TRVUserDef& group = *list.FindName("Field");
  const TRVUserDatabaseRights& rights = group.Rights.GetItem(group.Rights.IndexOfDatabase("Demo"));
  // Mode 1 is the exclusion list: members of Field may view every sheet but Kitchen.
  EXPECT_EQ(rights.ViewList.Mode, 1);
  EXPECT_EQ(rights.ViewList.Items, std::vector<std::string>{"Kitchen"});
  const TRVUserDef& clerk = *list.FindName("clerk");
  EXPECT_EQ(clerk.Rights.GetItem(clerk.Rights.IndexOfDatabase("Demo")).Access, 0);

  // uma logs on with the password shown; the group never does.
  TRVClientPort umaPort, fieldPort;
  // Proves that the password shown in the dialog is the one the server stored.
  EXPECT_EQ(LogOn(umaPort, "uma", shown), RESULT_OK);
  // A group is an account in the user list too, so both the placeholder and its own name are tried
  // as passwords.
  EXPECT_NE(LogOn(fieldPort, "Field", kDefaultGroupPlaceholder), RESULT_OK);
  EXPECT_NE(LogOn(fieldPort, "Field", "Field"), RESULT_OK);

  // uma's page: a member's commands enabled, and a rename changes the
  // node's text in place, without a new tree.
  TUserAdminPage user(window);
  // This tree lists every account directly under Users, so uma keeps the same path after joining
  // Field.
  QTreeWidgetItem* umaNode = window.Node("Users/uma");
  ASSERT_TRUE(umaNode);
  tree.setCurrentItem(umaNode);
  user.Open({.Page = TAdminPage::User, .Name = "uma"});
  EXPECT_TRUE(window.Action(TAdminAction::RemoveUserFromGroup)->isEnabled());
  EXPECT_FALSE(window.Action(TAdminAction::DeleteGroup)->isEnabled());
  EXPECT_TRUE(window.Action(TAdminAction::MergeDefaults)->isEnabled());
  // The baseline for the rename: the count must not move, and umaNode must remain a valid pointer.
  const int rebuilt = window.Rebuilt;
  QTest::mouseClick(user.Page().EditButton(), Qt::LeftButton);
  user.Page().Edit(0)->setText("ursula");
  QTest::mouseClick(user.Page().EditButton(), Qt::LeftButton);
  EXPECT_EQ(umaNode->text(0), "ursula");
  EXPECT_EQ(user.TitleBar()->Caption(), "ursula");
  EXPECT_EQ(window.Rebuilt, rebuilt);
  TRVClientPort ursulaPort;
  // The password from the first dialog still works, so saving the page without a new one kept it.
  EXPECT_EQ(LogOn(ursulaPort, "ursula", shown), RESULT_OK);
}

// The tree node at "Users/clerk/Demo" and the like.
QTreeWidgetItem* NodeAt(QTreeWidget& tree, const std::string& path) {
  // Builds each node's path from the leaf upwards, Demo, then clerk/Demo, then Users/clerk/Demo,
  // and returns the first full match, or null when there is none.
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    std::string joined;
    for (const QTreeWidgetItem* at = *it; at; at = at->parent())
      joined = FromQString(at->text(0)) + (joined.empty() ? "" : "/") + joined;
    if (joined == path) return *it;
  }
  return nullptr;
}

int ImageOf(const QTreeWidgetItem* node) { return node->data(0, kAdminImageRole).toInt(); }

TEST_F(AccountsServerTest, TheWindowsMenusRunTheAccountCommandsAndItsPagesMarkItsTree) {
  const fs::path folder = temp_ / "admin";
  fs::create_directories(folder);
  // Written before TWindowAdmin makes its settings from this folder. IsAdmin=0 is what makes the
  // new user vic an ordinary one, as the read-back checks.
  WriteFileAtomic(folder / "AdminSettings.Ini", "[NewUser]\r\nIsAdmin=0\r\n");
  WriteFileAtomic(folder / "Agreement.html", "<p>The terms of this test.</p>");
  TWindowAdmin admin(folder.string() + "/");
  TAdminSettings& settings = admin.settings;
  TfmMain& window = admin.window;
  test::TRecordingPrompts& prompts = admin.prompts;
  window.AgreementFile = (folder / "Agreement.html").string();
  LogOnWindow(window);
  // A failed log-on may have shown no message, so the list is tested before its first text is
  // taken.
  ASSERT_TRUE(window.LoggedOn()) << (prompts.Shown.empty() ? "" : prompts.Texts().front());
  QTreeWidget& tree = *window.Tree();
  const QList<QAction*> usersMenu = window.Menu(TAdminMenu::Users)->actions();
  ASSERT_TRUE(usersMenu.contains(window.Action(TAdminAction::NewUser)));
  ASSERT_TRUE(usersMenu.contains(window.Action(TAdminAction::NewGroup)));

  // New User: the licence agreement of the window's file first, then the
  // name, then the password shown once.
  QString agreement;
  // Three handlers wait together for the licence, the name and the password dialog. The single
  // trigger below opens them one after the other.
  OnNextModal<TDlgEULA>([&agreement](TDlgEULA& dialog) {
    agreement = dialog.Memo()->toPlainText();
    QTest::mouseClick(dialog.AgreeBox(), Qt::LeftButton);
    QTest::mouseClick(dialog.AcceptButton(), Qt::LeftButton);
  });
  AnswerName("vic");
  std::string shown;
  OnNextModal<TdlgInitialPassword>([&shown](TdlgInitialPassword& dialog) {
    shown = dialog.PasswordEdit()->text().toStdString();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  window.Action(TAdminAction::NewUser)->trigger();
  EXPECT_EQ(agreement, "The terms of this test.");
  EXPECT_EQ(settings.EulaUsers, std::vector<std::string>{"boss"});
  ASSERT_EQ(shown.size(), 16u);
  ASSERT_TRUE(tree.currentItem());
  EXPECT_EQ(tree.currentItem()->text(0), "vic");
  AnswerName("Crew");
  window.Action(TAdminAction::NewGroup)->trigger();
  ASSERT_TRUE(tree.currentItem());
  EXPECT_EQ(tree.currentItem()->text(0), "Crew");

  // vic joins Crew through the window's drop.
  OnNextModal<TdlgCustom>([](TdlgCustom& question) { ClickButton(question, "Yes"); });
  // Drop is called directly, so no mouse events are needed here. The nodes are looked up in the
  // call because creating Crew may have replaced the earlier ones.
  window.AccountCommands().Drop(NodeAt(tree, "Users/vic"), NodeAt(tree, "Users/Crew"));
  // Unlike the tree of TTestWindow, the window's own tree places a member beneath its group.
  EXPECT_TRUE(NodeAt(tree, "Users/Crew/vic"));

  // The tree's pop-up disables Demo for clerk and the node takes image 6;
  // the rights page enables it again and the node takes image 3.
  QTreeWidgetItem* clerkDemo = NodeAt(tree, "Users/clerk/Demo");
  ASSERT_TRUE(clerkDemo);
  ASSERT_EQ(ImageOf(clerkDemo), admin_image::kDatabase);
  // An item in a collapsed branch has no visible rectangle. It is expanded and scrolled into view
  // so that the position sent with the signal really points at it.
  clerkDemo->parent()->setExpanded(true);
  tree.scrollToItem(clerkDemo);
  emit tree.customContextMenuRequested(tree.visualItemRect(clerkDemo).center());
  QMenu& popup = *window.AccountCommands().DatabaseMenu();
  EXPECT_EQ(popup.actions().at(0)->text(), "Disable Demo");
  popup.actions().at(0)->trigger();
  popup.close();
  EXPECT_EQ(ImageOf(clerkDemo), admin_image::kDatabaseDisabled);
  // Selecting the node makes the window open the matching page, which the next line fetches. The
  // cast gives null if a page of another kind came up.
  tree.setCurrentItem(clerkDemo);
  auto* rights = dynamic_cast<TRightsAdminPage*>(window.Pages().Current());
  ASSERT_TRUE(rights);
  // The page must show what the pop-up has just changed, so it cannot be displaying rights loaded
  // earlier.
  EXPECT_FALSE(rights->Page().EnabledBox()->isChecked());
  QTest::mouseClick(rights->Page().EditButton(), Qt::LeftButton);
  rights->Page().EnabledBox()->setChecked(true);
  QTest::mouseClick(rights->Page().EditButton(), Qt::LeftButton);
  EXPECT_EQ(ImageOf(clerkDemo), admin_image::kDatabase);

  // The user page: clerk made inactive, and the node shows a disabled user.
  QTreeWidgetItem* clerk = NodeAt(tree, "Users/clerk");
  ASSERT_EQ(ImageOf(clerk), admin_image::kUser);
  tree.setCurrentItem(clerk);
  auto* user = dynamic_cast<TUserAdminPage*>(window.Pages().Current());
  ASSERT_TRUE(user);
  QTest::mouseClick(user->Page().EditButton(), Qt::LeftButton);
  // The page's Active flag is stored as Enabled in the user definition, which is what the
  // read-back below checks.
  user->Page().Flag(TUserFlag::Active)->setChecked(false);
  QTest::mouseClick(user->Page().EditButton(), Qt::LeftButton);
  EXPECT_EQ(ImageOf(clerk), admin_image::kUserDisabled);
  // The streamed text is evaluated only when the check fails, and then at least one message
  // exists, so front() never meets an empty list.
  EXPECT_TRUE(prompts.Shown.empty()) << prompts.Texts().front();

  TRVUserDefList list;
  ReadBackUsers(list);
  ASSERT_TRUE(list.FindName("vic") && list.FindName("Crew") && list.FindName("clerk"));
  EXPECT_EQ(list.FindName("vic")->Group, "Crew");
  EXPECT_FALSE(list.FindName("vic")->Administrator);
  EXPECT_TRUE(list.FindName("Crew")->IsGroup);
  const TRVUserDef& clerkDef = *list.FindName("clerk");
  EXPECT_FALSE(clerkDef.Enabled);
  EXPECT_EQ(clerkDef.Rights.GetItem(clerkDef.Rights.IndexOfDatabase("Demo")).Access, 1);
  window.close();
}

// Database Management, the rate files and the defaults merge through the
// window's commands, with the requests its port sends counted.
class DataCommandsServerTest : public AccountsServerTest {
protected:
  void SetUp() override {
    AccountsServerTest::SetUp();
    fs::create_directories(temp_ / "admin");
    admin_window_ = std::make_unique<TWindowAdmin>(temp_.path() + "/admin/");
    TRVClientPort& port = admin_window_->client.Port();
    // Tracing is on before the log-on, so sent_ also counts the requests made while the window
    // fills its tree. Tests compare single codes or clear the map first.
    port.Tracing = true;
    port.OnTraceCall = [this](int code, std::int64_t) { ++sent_[code]; };
    LogOnWindow(admin_window_->window);
    ASSERT_TRUE(admin_window_->window.LoggedOn());
  }
  void TearDown() override {
    // The pointer is still null when SetUp stopped before making the window. Closing happens here
    // because the server is still running at this point.
    if (admin_window_) admin_window_->window.close();
  }
  TAdminDataCommands& Commands() const { return admin_window_->window.DataCommands(); }
  TfmMain& Window() const { return admin_window_->window; }
  std::vector<std::string> Databases() {
    std::vector<std::string> databases;
    // Asked over admin_, whose requests are not traced, so checking the databases never changes
    // the counts in sent_.
    admin_.GetAvailableDatabases(databases);
    return databases;
  }
  void SetTrackHistory(bool on) { ASSERT_EQ(admin_.SetServerVar("ServerPrefs.TrackHistory", on ? "True" : "False"), RESULT_OK); }

  std::unique_ptr<TWindowAdmin> admin_window_;
  std::map<int, int> sent_;
};

TEST_F(DataCommandsServerTest, DatabaseManagementCreatesADatabaseAndOffersHistoryByTheServersSetting) {
  SetTrackHistory(true);
  // Starts as the opposite of the expected value, so a handler that never ran would fail the
  // check. The second half sets it to true for the same reason.
  bool historyShown = false;
  OnNextModal<TDlgSelectDatabase>([&](TDlgSelectDatabase& dialog) {
    EXPECT_EQ(dialog.Mode, 2);
    EXPECT_TRUE(dialog.Lists.Denied.empty());
    EXPECT_EQ(dialog.Lists.AvailableNames(), Databases());
    historyShown = dialog.MenuItem("Update Quoted History")->isVisible();
    test::SaveScreenshot(dialog, "admin_database_management");
    // A row is selected before the history command is triggered, so that the command has a
    // database to work on.
    dialog.ListDBs()->selectRow(0);
    dialog.MenuItem("Update Quoted History")->trigger();
    // This click opens the create dialog and blocks inside this handler, so the handler for that
    // dialog must already be armed before the command is triggered.
    QTest::mouseClick(dialog.BtnCreateDB(), Qt::LeftButton);
  });
  OnNextModal<TDlgCreateDatabase>([](TDlgCreateDatabase& dialog) {
    EXPECT_EQ(dialog.Mode, 0);
    QTest::keyClicks(dialog.EditDBName(), "Beta");
    test::SaveScreenshot(dialog, "admin_create_database");
    QTest::mouseClick(dialog.BtnCreateDB(), Qt::LeftButton);
  });
  Window().Action(TAdminAction::DatabaseManagement)->trigger();
  EXPECT_TRUE(historyShown);
  EXPECT_EQ(sent_[REQUEST_UPDATE_HISTORY], 1);
  EXPECT_EQ(sent_[REQUEST_CREATEDATABASE], 1);
  const std::vector<std::string> databases = Databases();
  EXPECT_NE(std::find(databases.begin(), databases.end(), "Beta"), databases.end());

  SetTrackHistory(false);
  historyShown = true;
  OnNextModal<TDlgSelectDatabase>([&](TDlgSelectDatabase& dialog) {
    historyShown = dialog.MenuItem("Update Quoted History")->isVisible();
    QTest::mouseClick(dialog.BtnCancel(), Qt::LeftButton);
  });
  Window().Action(TAdminAction::DatabaseManagement)->trigger();
  EXPECT_FALSE(historyShown);
  // Still the one creation from the first half: cancelling the dialog must not send another.
  EXPECT_EQ(sent_[REQUEST_CREATEDATABASE], 1);

  // Without databases the command shows nothing.
  for (const std::string& database : Databases()) admin_.DeleteDatabase(database);
  ASSERT_TRUE(Databases().empty());
  // An unchanged count after the trigger shows that the command stopped before it asked for the
  // user list.
  const int shown = sent_[REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED];
  Window().Action(TAdminAction::DatabaseManagement)->trigger();
  EXPECT_EQ(sent_[REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED], shown);
  EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(DataCommandsServerTest, RatesGoOutToFilesAndComeBackOnlyIntoTheirDatabases) {
  admin_.CreateDatabase("Beta");
  const fs::path out = temp_ / "rates";
  fs::create_directories(out);
  Commands().AskRatesFolder = [&out] { return out.string() + "/"; };
  OnNextModal<TdlgSelectDBs>([](TdlgSelectDBs& dialog) {
    // No box is clicked in this handler, so Demo and Beta must both be ticked when the dialog
    // opens.
    EXPECT_EQ(dialog.CheckedDatabases().size(), 2u);
    ClickButton(dialog, "OK");
  });
  Window().Action(TAdminAction::ExportRates)->trigger();
  ASSERT_TRUE(fs::exists(out / "Demo.srt"));
  ASSERT_TRUE(fs::exists(out / "Beta.srt"));

  // One rate changed in Demo's file, and a file that names no database.
  TRVRateDataGrid grid;
  grid.LoadFromFile((out / "Demo.srt").string());
  grid.AddRate("Freight", "Zone 9", "Far away", 42.5, 0, 0);
  grid.SaveToFile((out / "Demo.srt").string());
  // The content is a valid export of Beta, so the file name is all that can make the import skip
  // it.
  fs::copy_file(out / "Beta.srt", out / "Nope.srt");
  // Drops what the log-on and the export sent, so that the count below belongs to the import
  // alone.
  sent_.clear();
  Commands().AskRateFiles = [&out] {
    return std::vector<std::string>{(out / "Demo.srt").string(), (out / "Nope.srt").string()};
  };
  Window().Action(TAdminAction::ImportRates)->trigger();
  EXPECT_EQ(admin_window_->prompts.Texts(), std::vector<std::string>{"Nope does not exist on this server.  Skipping."});
  // Two files were offered, but rates went out once: for Demo, and not for the skipped Nope.
  EXPECT_EQ(sent_[REQUEST_SETRATES], 1);

  // Rates are read from the connection's current database, so admin_ has to switch to Demo before
  // retrieving them.
  admin_.ChangeDatabase("Demo");
  TRVRateDataGrid back;
  admin_.RetrieveRates(back);
  const int row = back.FindRate("Freight", "Zone 9");
  // FindRate gives a negative row when the rate is missing, so this must hold before the row is
  // used.
  ASSERT_GE(row, 0);
  EXPECT_EQ(back.GetFriendlyName(row), "Far away");
}

TEST_F(DataCommandsServerTest, MergeDefaultsListsTheOtherUsersAndMergesIntoThePagesUser) {
  const fs::path preferences = temp_ / "root/System/Preferences";
  fs::create_directories(preferences);
  WriteFileAtomic(preferences / "src_Defaults.ini", "[Quote]\r\nMarkup=12\r\n");
  // clerk starts with a setting and a version number of his own, so the result can be told apart
  // from a plain copy of the src file.
  WriteFileAtomic(preferences / "clerk_Defaults.ini", "[Quote]\r\nOwn=1\r\n[INCREMENTING_VERSION]\r\nVERSION_NUMBER=3\r\n");
  QTreeWidgetItem* clerk = NodeAt(*Window().Tree(), "Users/clerk");
  ASSERT_TRUE(clerk);
  Window().Tree()->setCurrentItem(clerk);
  ASSERT_TRUE(Window().Action(TAdminAction::MergeDefaults)->isEnabled());
  QStringList listed;
  OnNextModal<TdlgMergeDefaults>([&listed](TdlgMergeDefaults& dialog) {
    for (int i = 0; i < dialog.Users()->count(); ++i) listed << dialog.Users()->item(i)->text();
    // src is the single entry expected, so row 0 selects it before Merge is clicked.
    dialog.Users()->setCurrentRow(0);
    test::SaveScreenshot(dialog, "admin_merge_defaults");
    QTest::mouseClick(dialog.MergeButton(), Qt::LeftButton);
  });
  Window().Action(TAdminAction::MergeDefaults)->trigger();
  // clerk has a defaults file as well but is the target, so he is left out. src is not among the
  // accounts that SetUp adds, yet its defaults file is enough to list it.
  EXPECT_EQ(listed, QStringList{"src"});
  EXPECT_EQ(admin_window_->prompts.Texts(),
            (std::vector<std::string>{"Are you sure you wish to merge src's defaults into clerk's?", "Merge completed."}));
  const std::string merged = ReadWholeFile((preferences / "clerk_Defaults.ini").string());
  EXPECT_NE(merged.find("Markup=12"), std::string::npos) << merged;
  // The target's version goes from 3 to 13, a step of 10, so the merge counts as a newer version
  // of clerk's defaults.
  EXPECT_NE(merged.find("VERSION_NUMBER=13"), std::string::npos) << merged;
}

TEST_F(AccountsServerTest, TheServerRefusesToDeleteTheCallersOwnAccount) {
  // DeleteUser asks before it sends anything. Without this answer the call would wait in the
  // dialog and never reach the server.
  OnNextModal<TdlgCustom>([](TdlgCustom& warning) { ClickButton(warning, "OK"); });
  try {
    commands_.DeleteUser("boss");
    // Reached only when no error was thrown, so a deletion that goes through fails the test.
    ADD_FAILURE() << "the own account was deleted";
  } catch (const ERVServerError& e) {
    EXPECT_EQ(e.ResultCode, ERROR_INVALIDUSER);
  }
  TRVUserDefList list;
  accounts_.RetrieveUsers(list);
  EXPECT_TRUE(list.FindName("boss"));
}

}  // namespace
}  // namespace rv
