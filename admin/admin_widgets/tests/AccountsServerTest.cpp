// The account commands end to end against the real server program on a
// root of its own, with the demo database "Demo" and two sheets (one of
// them obsolete): a user and a group made through their dialogs, the user
// dragged onto the group with Ctrl, the group's rights set in the grid, a
// database disabled for another user; read back over a connection of the
// test's own, and the new user logging on with the password it was shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "admin/admin_core/AccountDrop.h"
#include "admin/admin_core/UserAccountsPort.h"
#include "admin/admin_widgets/AccountDialogs.h"
#include "admin/admin_widgets/AccountTreeDrag.h"
#include "admin/admin_widgets/InitialPasswordDialog.h"
#include "admin/admin_widgets/NewUserDialog.h"
#include "admin/admin_widgets/RightsGrid.h"
#include "admin/admin_widgets/RightsPage.h"
#include "core/widgets/MessageDialog.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/clientport/ClientPort.h"
#include "engine/clientport/tests/EngineServer.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Runs act once on the first modal dialog of type TDialog that shows.
template <class TDialog>
void OnNextModal(std::function<void(TDialog&)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
  });
  timer->start();
}

void ClickButton(QWidget& dialog, const QString& caption) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == caption) return QTest::mouseClick(button, Qt::LeftButton);
  ADD_FAILURE() << "no button " << caption.toStdString();
}

// Types name into the new-name dialog and presses Enter.
void AnswerName(const std::string& name) {
  OnNextModal<TdlgNewUser>([name](TdlgNewUser& dialog) {
    QTest::keyClicks(dialog.NameEdit(), QString::fromStdString(name));
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
  });
}

class AccountsServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* folder : {"root/Admin/Obsolete", "root/System/Forms", "root/System/bin"})
      fs::create_directories(temp_ / folder);
    for (const char* sheet : {"RVMaster", "Kitchen", "Bath"})
      test::WriteSheetFile(temp_ / ("root/System/Forms/" + std::string(sheet) + ".rvx"), 0x0001000500000000ull);
    WriteFileAtomic(temp_ / "root/Admin/Obsolete/retired.obs", "Kitchen\n");
    TRVUserDefList users;
    users.AddUser("boss", "Boss-pw1");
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

  int LogOn(TRVClientPort& port, const std::string& user, const std::string& password,
            const std::string& instance = "window") {
    port.Port = server_->Port();
    port.SetUserName(user);
    port.InstanceID = user + "-" + instance;
    bool administrator = false;
    try {
      return port.Logon(password, administrator);
    } catch (const ERVServerError& e) {
      return e.ResultCode;
    }
  }

  // The tree as the window builds it for the accounts.
  void FillTree(QTreeWidget& tree) {
    TRVUserDefList list;
    accounts_.RetrieveUsers(list);
    auto* users = new QTreeWidgetItem(&tree, {kUsersNodeText});
    for (const TRVUserDefPtr& def : list.Snapshot()) {
      auto* node = new QTreeWidgetItem(users, {QString::fromStdString(def->Name)});
      node->setData(0, Qt::UserRole, def->IsGroup ? 14 : 2);
    }
    tree.expandAll();
  }
  static QTreeWidgetItem* Node(QTreeWidget& tree, const QString& text) {
    const auto found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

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
  // A user and a group through the menus' dialogs.
  std::string shown;
  AnswerName("uma");
  OnNextModal<TdlgInitialPassword>([&shown](TdlgInitialPassword& dialog) {
    shown = dialog.PasswordEdit()->text().toStdString();
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  });
  ASSERT_EQ(commands_.NewUser(false), std::optional<std::string>("uma"));
  ASSERT_EQ(shown.size(), 16u);
  AnswerName("Field");
  ASSERT_EQ(commands_.NewGroup(kDefaultGroupPlaceholder), std::optional<std::string>("Field"));

  // uma dragged onto Field with Ctrl, and Yes to joining.
  QTreeWidget tree;
  tree.resize(200, 300);
  FillTree(tree);
  tree.show();
  TAccountTreeDrag drag(tree);
  drag.OnDrop = [&](QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    PerformAccountDrop(commands_, TreeNodePath(dragged), TreeNodePath(target));
  };
  QTreeWidgetItem* field = Node(tree, "Field");
  QTreeWidgetItem* uma = Node(tree, "uma");
  ASSERT_TRUE(field && uma);
  const QPoint from = tree.visualItemRect(uma).center();
  const QPoint to = tree.visualItemRect(field).center();
  drag.RunDrag = [&](QDrag& running) {
    QDragEnterEvent enter(to, Qt::CopyAction, running.mimeData(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Onto itself is refused.
    QDragMoveEvent self(from, Qt::CopyAction, running.mimeData(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(tree.viewport(), &self);
    EXPECT_FALSE(self.isAccepted());
    OnNextModal<TdlgCustom>([](TdlgCustom& question) { ClickButton(question, "Yes"); });
    QDropEvent drop(to, Qt::CopyAction, running.mimeData(), Qt::LeftButton, Qt::ControlModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
  };
  // Without Ctrl no drag starts.
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, from);
  EXPECT_EQ(drag.Pressed(), nullptr);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, from);
  QTest::mousePress(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, from);
  EXPECT_EQ(drag.Pressed(), uma);
  QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 30)), tree.viewport()->mapToGlobal(QPointF(from)),
                   Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
  QCoreApplication::sendEvent(tree.viewport(), &move);
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, to);

  // The sheet list with the master in row 2 and Kitchen obsolete for a
  // user the server loaded; then Field's rights on Demo: Check All >
  // View, and Kitchen cleared.
  TRightsPage page(accounts_);
  page.resize(460, 300);
  page.show();
  TRightsGrid& grid = *page.Grid();
  const auto rowOf = [&grid](const QString& file) {
    for (int row = 2; row < grid.rowCount(); ++row)
      if (grid.item(row, 3)->text().endsWith("|" + file)) return row;
    return -1;
  };
  page.ShowRights("clerk", "Demo");
  ASSERT_EQ(grid.rowCount(), 5);
  EXPECT_EQ(rowOf("RVMaster"), 2);
  const int kitchen = rowOf("Kitchen");
  ASSERT_GT(kitchen, 2);
  EXPECT_TRUE(grid.item(kitchen, 3)->text().startsWith("OBSOLETE ")) << grid.item(kitchen, 3)->text().toStdString();
  page.ShowRights("Field", "Demo");
  ASSERT_EQ(rowOf("Kitchen"), kitchen);
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);
  grid.RightsMenu()->actions().at(0)->menu()->actions().at(0)->trigger();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(kitchen, 0)).center());
  QTest::mouseClick(page.EditButton(), Qt::LeftButton);

  // Demo disabled for clerk from the tree's pop-up.
  EXPECT_EQ(DatabaseToggleCaption(true, "Demo"), "Disable Demo");
  EXPECT_FALSE(commands_.ToggleDatabase("clerk", "Demo"));

  // Read back over a connection of the test's own.
  TRVClientPort reader;
  ASSERT_EQ(LogOn(reader, "boss", "Boss-pw1", "reader"), RESULT_OK);
  TRVUserDefList list;
  reader.RetrieveUserDefList(list);
  ASSERT_TRUE(list.FindName("uma") && list.FindName("Field") && list.FindName("clerk"));
  EXPECT_EQ(list.FindName("uma")->Group, "Field");
  const TRVUserDef& group = *list.FindName("Field");
  const TRVUserDatabaseRights& rights = group.Rights.GetItem(group.Rights.IndexOfDatabase("Demo"));
  EXPECT_EQ(rights.ViewList.Mode, 1);
  EXPECT_EQ(rights.ViewList.Items, std::vector<std::string>{"Kitchen"});
  const TRVUserDef& clerk = *list.FindName("clerk");
  EXPECT_EQ(clerk.Rights.GetItem(clerk.Rights.IndexOfDatabase("Demo")).Access, 0);

  // uma logs on with the password shown; the group never does.
  TRVClientPort umaPort, fieldPort;
  EXPECT_EQ(LogOn(umaPort, "uma", shown), RESULT_OK);
  EXPECT_NE(LogOn(fieldPort, "Field", kDefaultGroupPlaceholder), RESULT_OK);
  EXPECT_NE(LogOn(fieldPort, "Field", "uma"), RESULT_OK);
}

TEST_F(AccountsServerTest, TheServerRefusesToDeleteTheCallersOwnAccount) {
  OnNextModal<TdlgCustom>([](TdlgCustom& warning) { ClickButton(warning, "OK"); });
  try {
    commands_.DeleteUser("boss");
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
