// The desktop window over a real server module (a stand-in engine library
// whose requests sleep): messages, the "Show Messages" box against the
// server log, the connection list, "Clear Messages", the window's event
// loop serving the server's main loop, and the two message boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "core/widgets/QtText.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "engine/protocol/Framing.h"
#include "server/DesktopHost.h"
#include "server/ServerModule.h"
#include "server/server_widgets/ServerWindow.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

class ServerWindowTest : public ::testing::Test, public test::TAppFirst {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "programs");
    std::filesystem::copy_file(RV_SLEEPY_ENGINE, temp_ / "programs/libRVSystem.so");
    prefs_.Dirs.SetRootDir(temp_ / "root");
    TRVServerOptions options;
    options.BindAddress = "127.0.0.1";
    options.Port = 0;
    options.ProgramFolder = temp_ / "programs";
    module_ = std::make_unique<TdmSockets>(prefs_.Dirs, loop_, options);
    module_->Create();
    host_ = MakeDesktopHost(*module_, loop_, [this] { module_->Listen(); }, [this] { return stop_.load(); });
  }
  void TearDown() override { module_->Shutdown(std::chrono::seconds(5)); }

  // One engine request over a new connection, so the list has a line.
  std::unique_ptr<TRVSocket> ConnectAndAsk() {
    auto socket = std::make_unique<TRVSocket>();
    socket->Connect("", "127.0.0.1", module_->Port(), "", 5000);
    TMemoryStream body;
    body.WriteI32(0);
    TRequestHeader header;
    header.Code = REQUEST_GETVERSION;
    SendRequest(*socket, header, {}, body.Bytes());
    TMemoryStream reply;
    EXPECT_EQ(ReadReply(*socket, 10000, {}, reply).Result, RESULT_OK);
    return socket;
  }
  // The message box shown next is checked and answered with OK, once it is
  // there: a timer looks for it within the tests' limit.
  void AnswerNextMessageBox(QString& text, QString& title) {
    auto* poll = new QTimer(QApplication::instance());
    auto deadline = std::make_shared<test::TDeadline>();
    QObject::connect(poll, &QTimer::timeout, [poll, deadline, &text, &title] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box && !deadline->Passed()) return;
      poll->stop();
      poll->deleteLater();
      ASSERT_NE(box, nullptr) << "no message box was shown";
      text = box->text();
      title = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    });
    poll->start(5);
  }
  // Waits, serving the window's events, until condition holds.
  static bool WaitShowing(const std::function<bool()>& condition) {
    return test::WaitUntil(condition, test::kWaitLimit, [] { QTest::qWait(5); });
  }

  test::TempFolder temp_{"rv_window_"};
  TRVPrefs prefs_;
  TRVMainLoop loop_;
  std::unique_ptr<TdmSockets> module_;
  TRVDesktopHost host_;
  std::atomic<bool> stop_{false};
};

TEST_F(ServerWindowTest, MessagesConnectionsAndClearing) {
  TRVServerWindow window(host_);
  window.show();
  window.Start();
  EXPECT_EQ(window.windowTitle(), "Ravlen Server");
  EXPECT_GT(module_->Port(), 0);
  EXPECT_TRUE(window.ShowMessages().isChecked());
  module_->ServerMessage("Caf\xE9 opened");
  EXPECT_EQ(window.Memo().toPlainText(), QString::fromUtf8("Caf\u00E9 opened"));

  // The list is refreshed by the window's own timer.
  auto socket = ConnectAndAsk();
  ASSERT_TRUE(WaitShowing([&] { return window.Connections().count() == 1; }));
  const std::string line = FromQString(window.Connections().item(0)->text());
  EXPECT_TRUE(std::regex_match(line, std::regex("127\\.0\\.0\\.1  Last Accessed: .+"))) << line;
  test::SaveScreenshot(window, "server_window");

  // Unchecked: the memo stays while the server log grows.
  window.ShowMessages().click();
  module_->ServerMessage("Only in the log");
  EXPECT_EQ(window.Memo().toPlainText(), QString::fromUtf8("Caf\u00E9 opened"));
  EXPECT_NE(module_->ServerLog().ReadAll().find(" Only in the log\r\n"), std::string::npos);
  window.ShowMessages().click();
  module_->ServerMessage("Shown again");
  EXPECT_TRUE(window.Memo().toPlainText().endsWith("Shown again"));

  EXPECT_EQ(window.OutputMenu().actions().size(), 1);
  EXPECT_EQ(window.ClearMessagesAction().text(), "Clear Messages");
  window.ClearMessagesAction().trigger();
  EXPECT_TRUE(window.Memo().toPlainText().isEmpty());

  // A closed window receives nothing more.
  window.close();
  EXPECT_FALSE(module_->OnMessage);
  EXPECT_FALSE(window.RefreshTimer().isActive());
  module_->ServerMessage("After the close");
  EXPECT_TRUE(window.Memo().toPlainText().isEmpty());
}

// While the window's loop runs, a connection thread's work and the server
// loop's timers run on the main thread; a stop signal closes the window.
TEST_F(ServerWindowTest, WindowLoopServesTheServerLoopUntilStopped) {
  const std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<int> ticks{0};
  loop_.EnableTimer(loop_.AddTimer(std::chrono::milliseconds(20), [&] { ++ticks; }), true);
  std::thread::id ranOn;
  std::atomic<bool> listening{false};
  host_.StartServer = [&] {
    module_->Listen();
    listening = true;
  };
  std::thread worker([&] {
    // Stopped whatever happens, so the window's loop ends.
    if (test::WaitUntil([&] { return listening.load(); }))
      loop_.Synchronize([&] {
        ranOn = std::this_thread::get_id();
        module_->ServerMessage("From the main thread");
      });
    test::WaitUntil([&] { return ticks >= 3; });
    stop_ = true;
  });
  EXPECT_EQ(RunServerWindowLoop(host_), 0);
  worker.join();
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_GE(ticks.load(), 3);
  EXPECT_FALSE(module_->OnMessage);
  EXPECT_NE(module_->ServerLog().ReadAll().find(" From the main thread\r\n"), std::string::npos);
}

// The server loop's quit (a hand-over to a newer server) closes the window.
TEST_F(ServerWindowTest, LoopQuitClosesTheWindow) {
  QTimer::singleShot(200, [this] { loop_.Quit(); });
  EXPECT_EQ(RunServerWindowLoop(host_), 0);
}

TEST_F(ServerWindowTest, MessageBoxes) {
  QString text, title;
  AnswerNextMessageBox(text, title);
  ShowServerNotEnabledMessage();
  EXPECT_EQ(text, "The Ravlen Server has not been enabled on this computer.");
  EXPECT_EQ(title, "Ravlen Server");

  // A listener that cannot open is said, and the window ends with 1.
  host_.StartServer = [] { throw std::runtime_error("port 11000 is taken"); };
  AnswerNextMessageBox(text, title);
  EXPECT_EQ(RunServerWindowLoop(host_), 1);
  EXPECT_TRUE(text.contains("port 11000 is taken")) << FromQString(text);
}

}  // namespace
}  // namespace rv
