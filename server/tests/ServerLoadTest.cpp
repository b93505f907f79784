// The server program under load: many logged-on clients reading their own
// databases side by side while others change theirs, every answer right;
// and its resident memory over many requests on connections that come and
// go, which must not grow with the requests once the first ones have
// warmed it up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/data/Products.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/Socket.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

constexpr int kUsers = 16;

class ServerLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp_ / "root/Admin");
    TRVUserDefList users;
    users.AddUser("boss", "pw");
    users.FindName("boss")->Administrator = true;
    for (int i = 0; i < kUsers; ++i) users.AddUser(UserName(i), "pw");
    users.SaveToFile(temp_ / "root/Admin/RVUsers.bin");
    server_ = std::make_unique<test::TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
  }

  static std::string UserName(int i) { return "user" + std::to_string(i); }

  std::unique_ptr<TRVClientPort> Port(const std::string& user) {
    auto port = std::make_unique<TRVClientPort>();
    port->Port = server_->Port();
    port->SetUserName(user);
    port->InstanceID = user + "-instance";
    bool administrator = false;
    EXPECT_EQ(port->Logon("pw", administrator), RESULT_OK) << user;
    return port;
  }

  // The server's resident memory in kB, from the kernel's status of it.
  long ResidentKB() const {
    std::ifstream status("/proc/" + std::to_string(server_->Pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    ADD_FAILURE() << "no VmRSS for the server";
    return 0;
  }

  test::TempFolder temp_{"rv_serverload_"};
  std::unique_ptr<test::TServerProcess> server_;
};

// One request on a raw connection; its result.
int Ask(TRVSocket& socket, std::uint16_t code, const std::string& body) {
  TRequestHeader header;
  header.Code = code;
  SendRequest(socket, header, {}, body);
  TMemoryStream reply;
  return ReadReply(socket, 30000, {}, reply).Result;
}

// The version (1002), which anyone may ask.
int AskVersion(TRVSocket& socket) { return Ask(socket, REQUEST_GETVERSION, std::string("\x01\0\0\0", 4)); }

// The product list (1014) without a session: refused by the rights check.
int AskProductList(TRVSocket& socket) { return Ask(socket, REQUEST_RETRIEVE_PRODUCTLIST, std::string(9, '\0')); }

TEST_F(ServerLoadTest, ClientsReadTheirOwnDatabasesSideBySideWhileOthersWrite) {
  auto boss = Port("boss");
  for (int i = 0; i < kUsers / 2; ++i) ASSERT_EQ(boss->CreateDatabase("Db" + std::to_string(i)), RESULT_OK);
  const int rounds = kUnderThreadSanitizer ? 20 : 200;
  std::atomic<int> wrong{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kUsers; ++i)
    clients.emplace_back([&, i] {
      try {
        auto port = Port(UserName(i));
        const std::string mine = "Db" + std::to_string(i / 2);
        if (port->ChangeDatabase(mine) != RESULT_OK) ++wrong;
        for (int r = 0; r < rounds; ++r) {
          TRVProductList list;
          if (!IsResultCode(port->RetrieveProductList(true, list))) ++wrong;
          port->BeginRequest(REQUEST_GETAVAILABLEDBS);
          port->SendReceive();
          if (port->GetResultCode() != RESULT_OK) ++wrong;
          // Every fourth client leaves its database and comes back now and
          // then: writes among the readers.
          if (i % 4 == 0 && r % 10 == 0 &&
              (port->ChangeDatabase("") != RESULT_OK || port->ChangeDatabase(mine) != RESULT_OK))
            ++wrong;
        }
        if (port->Logoff() != RESULT_OK) ++wrong;
      } catch (const std::exception& e) {
        ADD_FAILURE() << UserName(i) << ": " << e.what();
      }
    });
  // Connections without a session beside them, opened and closed.
  std::atomic<bool> done{false};
  std::thread anonymous([&] {
    try {
      while (!done) {
        TRVSocket socket;
        socket.Connect({}, "127.0.0.1", server_->Port(), {}, 30000);
        for (int n = 0; n < 20; ++n)
          if (AskVersion(socket) != RESULT_OK) ++wrong;
      }
    } catch (const std::exception& e) {
      ADD_FAILURE() << "a connection without a session: " << e.what();
    }
  });
  for (auto& c : clients) c.join();
  done = true;
  anonymous.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(ServerLoadTest, MemoryDoesNotGrowWithRequests) {
  if (kUnderThreadSanitizer) GTEST_SKIP() << "the sanitizer's own memory hides the server's";
  // Rounds of clients that connect, ask and go, all at once.
  const auto round = [&](int clients, int requests) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&] {
        try {
          TRVSocket socket;
          socket.Connect({}, "127.0.0.1", server_->Port(), {}, 30000);
          for (int n = 0; n < requests; n += 2)
            if (AskVersion(socket) != RESULT_OK || AskProductList(socket) != ERROR_USER_NOTLOGGEDON) ++wrong;
        } catch (const std::exception& e) {
          ++wrong;
        }
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
  };
  constexpr int kClients = 32, kPerClient = 250;  // 8,000 requests a round
  for (int r = 0; r < 5; ++r) round(kClients, kPerClient);
  const long warm = ResidentKB();
  for (int r = 0; r < 25; ++r) round(kClients, kPerClient);  // 200,000 more
  const long after = ResidentKB();
  // Anything kept per request or per connection shows here: 200,000
  // requests on 800 connections (keeping 10 bytes a request would cross
  // the bound, which leaves the allocator room).
  EXPECT_LT(after - warm, 2048) << "resident memory went from " << warm << " kB to " << after << " kB";
}

}  // namespace
}  // namespace rv
