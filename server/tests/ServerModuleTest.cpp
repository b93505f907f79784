// The server module in process, over a stand-in engine library whose
// requests sleep: the messages of its creation, the list of connections,
// server requests on the main loop beside engine requests, and a shutdown
// that lets the request still inside the engine answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/Framing.h"
#include "server/ServerModule.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

class ServerModuleTest : public ::testing::Test {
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
    module_->OnMessage = [this](const std::string& msg) { messages_.push_back(msg); };
    module_->Create();
    module_->Listen();
  }

  std::unique_ptr<TRVSocket> Connect() {
    auto socket = std::make_unique<TRVSocket>();
    socket->Connect("", "127.0.0.1", module_->Port(), "", 5000);
    return socket;
  }
  // A request whose engine call sleeps ms; answers the result.
  int Sleep(TRVSocket& socket, std::int32_t ms) {
    TMemoryStream body;
    body.WriteI32(ms);
    TRequestHeader header;
    header.Code = REQUEST_GETVERSION;
    SendRequest(socket, header, {}, body.Bytes());
    TMemoryStream reply;
    return ReadReply(socket, 10000, {}, reply).Result;
  }

  test::TempFolder temp_{"rv_module_"};
  TRVPrefs prefs_;
  TRVMainLoop loop_;
  std::vector<std::string> messages_;
  std::unique_ptr<TdmSockets> module_;
};

TEST_F(ServerModuleTest, CreationIsReportedAndConnectionsAreListed) {
  EXPECT_EQ(messages_, (std::vector<std::string>{"-----Boot-----", "Initializing RVSystem", "Init Tasks"}));
  auto first = Connect(), second = Connect();
  EXPECT_EQ(Sleep(*first, 0), RESULT_OK);
  EXPECT_EQ(Sleep(*second, 0), RESULT_OK);
  std::vector<std::string> lines;
  module_->ListConnections(lines);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_TRUE(std::regex_match(line, std::regex("127\\.0\\.0\\.1  Last Accessed: .+"))) << line;
  const std::string log = module_->ServerLog().ReadAll();
  EXPECT_NE(log.find(" -----Boot-----\r\n"), std::string::npos);
}

TEST_F(ServerModuleTest, ShutdownLetsTheRequestInsideAnswer) {
  auto socket = Connect();
  int result = 0;
  std::thread client([&] { result = Sleep(*socket, 700); });
  ASSERT_TRUE(test::WaitUntil([&] { return module_->Binding().GetCallsInSystem() == 1; }));
  module_->Shutdown(std::chrono::seconds(10));
  client.join();
  // The shutdown waited for the request, which was answered.
  EXPECT_NE(std::find(messages_.begin(), messages_.end(), "Waiting for 1 requests in progress"), messages_.end());
  EXPECT_EQ(result, RESULT_OK);
  EXPECT_FALSE(module_->Binding().Bound());
  // The listener is closed.
  TRVSocket late;
  EXPECT_THROW(late.Connect("", "127.0.0.1", module_->Port(), "", 1000), ERVConnectionError);
}

TEST_F(ServerModuleTest, ServerRequestsRunOnTheMainLoopWhileEngineRequestsGoOn) {
  // Eight clients at once: the port request (handled on this thread's loop)
  // and engine requests, each many times.
  std::atomic<int> done{0}, wrong{0};
  std::vector<std::thread> clients;
  for (int n = 0; n < 8; ++n)
    clients.emplace_back([&, n] {
      auto socket = Connect();
      for (int i = 0; i < 50; ++i) {
        TRequestHeader header;
        header.Code = n % 2 ? REQUEST_GET_SERVERPORT : REQUEST_GETVERSION;
        TMemoryStream body, reply;
        body.WriteI32(0);
        SendRequest(*socket, header, {}, body.Bytes());
        const TReplyHeader answer = ReadReply(*socket, 10000, {}, reply);
        if (answer.Result != RESULT_OK || (n % 2 && reply.ReadI32() != module_->Port())) ++wrong;
      }
      ++done;
    });
  const test::TDeadline deadline;
  loop_.Run([&] { return done.load() == 8 || deadline.Passed(); }, std::chrono::milliseconds(5));
  EXPECT_EQ(done.load(), 8) << "the clients were not served in time";
  for (auto& t : clients) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace rv
