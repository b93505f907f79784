// The server program through the real client port: log-on, a stop that
// makes a client's request wait (the port retries while the server answers
// 3035) and a start that lets it through without the client doing anything,
// and the server's own request 1100.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "core/data/RVConstants.h"
#include "engine/clientport/BaseClientPort.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace rv {
namespace {

class ServerPortTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "root/Admin");
    TRVUserDefList users;
    users.AddUser("boss", "pw2");
    users.FindName("boss")->Administrator = true;
    users.AddUser("clerk", "pw1");
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
  }

  std::unique_ptr<TRVBaseClientPort> Port(const std::string& user, const std::string& password) {
    auto port = std::make_unique<TRVBaseClientPort>();
    port->Port = server_->Port();
    port->SetUserName(user);
    port->InstanceID = user + "-instance";
    port->RetryDelay = 50;
    port->RetryCount = 200;
    bool administrator = false;
    EXPECT_EQ(port->Logon(password, administrator), RESULT_OK);
    return port;
  }

  test::TempFolder temp_{"rv_serverport_"};
  std::unique_ptr<test::TServerProcess> server_;
};

TEST_F(ServerPortTest, AStoppedServerHoldsTheClientUntilItStartsAgain) {
  auto boss = Port("boss", "pw2");
  auto clerk = Port("clerk", "pw1");
  int logonsAgain = 0;
  clerk->OnNotLoggedOn = [&](TRVBaseClientPort&, std::string& password) {
    ++logonsAgain;
    password = "pw1";
  };

  boss->BeginRequest(REQUEST_GET_SERVERPORT);
  boss->SendReceive();
  ASSERT_EQ(boss->GetResultCode(), RESULT_OK);
  EXPECT_EQ(boss->ReplyStream().ReadI32(), server_->Port());

  boss->BeginRequest(REQUEST_STOP_RVSYSTEM);
  boss->SendReceive();
  ASSERT_EQ(boss->GetResultCode(), RESULT_OK);

  std::atomic<bool> answered{false};
  std::atomic<int> refusals{0};
  clerk->OnRetry = [&](TRVBaseClientPort&, int, int result, const std::string&, int number, bool&) {
    if (number > 0 && result == ERROR_SYSTEM_SUSPENDED) ++refusals;
  };
  int clerkResult = 0;
  std::thread waiting([&] {
    clerk->BeginRequest(REQUEST_GETAVAILABLEDBS);
    clerk->SendReceive();
    clerkResult = clerk->GetResultCode();
    answered = true;
  });
  // The stopped server has refused the request twice: the port holds it.
  EXPECT_TRUE(test::WaitUntil([&] { return refusals >= 2; }));
  EXPECT_FALSE(answered.load()) << "the request was answered while the server was stopped";

  boss->BeginRequest(REQUEST_START_RVSYSTEM);
  boss->SendReceive();
  EXPECT_EQ(boss->GetResultCode(), RESULT_OK);
  waiting.join();
  EXPECT_EQ(clerkResult, RESULT_OK);
  // The engine kept the users over the stop: nobody had to log on again.
  EXPECT_EQ(logonsAgain, 0);
  EXPECT_EQ(server_->Stop(), 0);
}

}  // namespace
}  // namespace rv
