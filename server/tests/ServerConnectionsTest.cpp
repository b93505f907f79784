// The server's connections over real sockets with short settings: peers
// that stall (a part of a header, a body declared and never sent, a header
// trickled in, silence) are closed within their wait while a slow sender
// inside it is served; the memory that bodies being received take is
// bounded and given back; a client that never reads its replies is closed
// within the send time-out.  Every wait here is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/Framing.h"
#include "server/ServerModule.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The bytes of a request whose header declares total bytes (0: its own).
std::string RequestBytes(const std::string& body, std::int32_t total = 0) {
  TRequestHeader header;
  header.Code = REQUEST_GETVERSION;
  header.Total = total ? total : static_cast<std::int32_t>(kRequestHeaderSize + body.size());
  return header.Encode() + body;
}

// The stand-in engine's request: sleep ms, answer replyBytes bytes.
std::string EngineBody(std::int32_t ms, std::int32_t replyBytes = 0) {
  TMemoryStream body;
  body.WriteI32(ms);
  body.WriteI32(replyBytes);
  return body.Bytes();
}

bool WriteAll(TRVSocket& socket, std::string_view bytes) {
  try {
    while (!bytes.empty()) {
      const std::size_t n = socket.WriteSome(bytes.data(), bytes.size(), false);
      if (n == 0) return false;
      bytes.remove_prefix(n);
    }
    return true;
  } catch (const ERVConnectionError&) {
    return false;
  }
}

// Whether the server closes the connection within ms (the peer sends
// nothing more meanwhile); bytes that arrive are read and dropped.
bool ClosedWithin(TRVSocket& socket, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  char buffer[4096];
  try {
    for (long left = ms; left > 0; left = static_cast<long>(-MsSince(until))) {
      const long n = socket.ReadSome(buffer, sizeof buffer, static_cast<int>(left));
      if (n == 0) return true;
    }
  } catch (const ERVConnectionError&) {
    return true;  // reset
  }
  return false;
}

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

class ServerConnectionsTest : public ::testing::Test {
protected:
  void Start(TRVServerOptions options) {
    std::filesystem::create_directories(temp_ / "programs");
    std::filesystem::copy_file(RV_SLEEPY_ENGINE, temp_ / "programs/libRVSystem.so",
                               std::filesystem::copy_options::overwrite_existing);
    prefs_.Dirs.SetRootDir(temp_ / "root");
    options.BindAddress = "127.0.0.1";
    options.Port = 0;
    options.ProgramFolder = temp_ / "programs";
    module_ = std::make_unique<TdmSockets>(prefs_.Dirs, loop_, options, [this](const std::string& line) {
      std::lock_guard guard(traceMutex_);
      trace_.push_back(line);
    });
    module_->Create();
    module_->Listen();
  }
  void TearDown() override {
    if (module_) module_->Shutdown(std::chrono::seconds(10));
  }

  std::unique_ptr<TRVSocket> Connect() {
    auto socket = std::make_unique<TRVSocket>();
    socket->Connect("", "127.0.0.1", module_->Port(), "", 5000);
    return socket;
  }
  // The result of one whole request on the socket (the reply's body in body).
  int Ask(TRVSocket& socket, const std::string& body, TMemoryStream* reply = nullptr) {
    if (!WriteAll(socket, RequestBytes(body))) return -1;
    TMemoryStream answer;
    try {
      const int result = ReadReply(socket, 10000, {}, reply ? *reply : answer).Result;
      return result;
    } catch (const ERVConnectionError&) {
      return -1;
    }
  }
  int OpenConnections() {
    std::vector<std::string> lines;
    module_->ListConnections(lines);
    return static_cast<int>(lines.size());
  }

  test::TempFolder temp_{"rv_connections_"};
  TRVPrefs prefs_;
  TRVMainLoop loop_;
  std::unique_ptr<TdmSockets> module_;
  std::mutex traceMutex_;
  std::vector<std::string> trace_;
};

TEST_F(ServerConnectionsTest, StallsAreClosedWithinTheirWaitAndSlowSendersServed) {
  TRVServerOptions options;
  options.ReadTimeoutMs = 400;
  options.Limits.MaxRequestMs = 20000;  // far beyond every wait here
  Start(options);
  const std::string request = RequestBytes(EngineBody(0));
  struct TCase {
    const char* what;
    std::string sent;  // before the stall; one byte every pauseMs when pauseMs > 0
    int pauseMs;
  } cases[] = {
      {"silence from the start", "", 0},
      {"40 of the 81 header bytes", request.substr(0, 40), 0},
      {"a header that declares 64 MiB, and no body", RequestBytes("", 64 << 20), 0},
      {"the body cut short", request.substr(0, request.size() - 3), 0},
      {"a header trickled in, each byte within the wait", request.substr(0, 81), 50},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto socket = Connect();
    const auto start = Clock::now();
    if (c.pauseMs == 0) {
      ASSERT_TRUE(WriteAll(*socket, c.sent));
    } else {
      // The header is not whole within the wait: the server gives up on it
      // while the bytes still come.
      std::size_t i = 0;
      for (; i < c.sent.size() && WriteAll(*socket, c.sent.substr(i, 1)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
      EXPECT_LT(i, c.sent.size());
    }
    EXPECT_TRUE(ClosedWithin(*socket, 3000));
    EXPECT_LT(MsSince(start), 2500);
  }

  // Within the wait nothing is given up: a header in pieces, a body in
  // chunks with pauses shorter than the wait, longer than it in all.
  auto slow = Connect();
  const std::string body = EngineBody(0) + std::string(20000, 'b');
  const std::string bytes = RequestBytes(body);
  ASSERT_TRUE(WriteAll(*slow, bytes.substr(0, 30)));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ASSERT_TRUE(WriteAll(*slow, bytes.substr(30, 60)));
  const auto start = Clock::now();
  for (std::size_t at = 90; at < bytes.size(); at += 2000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(WriteAll(*slow, bytes.substr(at, 2000)));
  }
  EXPECT_GT(MsSince(start), 1000);
  TMemoryStream reply;
  EXPECT_EQ(ReadReply(*slow, 5000, {}, reply).Result, RESULT_OK);
  EXPECT_EQ(Ask(*slow, EngineBody(0)), RESULT_OK);
}

TEST_F(ServerConnectionsTest, BodiesBeingReceivedStayWithinTheBudgetAndTheirMemoryGoesBack) {
  constexpr std::int64_t kBudget = std::int64_t{32} << 20;
  constexpr std::size_t kSent = std::size_t{16} << 20;
  constexpr int kClients = 16;
  TRVServerOptions options;
  options.ReadTimeoutMs = 10000;
  options.MaxReceiveBytes = kBudget;
  options.ReceiveWaitMs = 300;
  Start(options);
  const std::string part = RequestBytes(EngineBody(0), static_cast<std::int32_t>(2 * kSent)) +
                           std::string(kSent - 8, 'b');
  const long before = ResidentKiB();

  // Each client sends half of a declared 32 MiB body and then waits: those
  // that find no room have the rest of theirs read and dropped.
  std::atomic<long> peak{before};
  std::atomic<bool> sampling{true};
  std::thread sampler([&] {
    while (sampling) {
      peak = std::max(peak.load(), ResidentKiB());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::vector<std::unique_ptr<TRVSocket>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(Connect());
  const auto start = Clock::now();
  std::vector<std::future<bool>> sent;
  for (auto& c : clients) sent.push_back(std::async(std::launch::async, [&, s = c.get()] { return WriteAll(*s, part); }));
  for (auto& f : sent) {
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(f.get());
  }
  // The server reads what is left in the sockets: until the peak has not
  // grown for a while.
  for (long seen = -1; seen != peak.load() && MsSince(start) < 20000;) {
    seen = peak.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  sampling = false;
  sampler.join();
  EXPECT_LT(peak - before, (kBudget >> 10) + (48 << 10)) << "KiB more at the peak";

  // Once the stalled requests end, their memory goes back to the system
  // and a large request has room again.
  clients.clear();
  long after = ResidentKiB();
  for (const auto until = Clock::now() + std::chrono::seconds(10);
       after - before > (24 << 10) && Clock::now() < until; after = ResidentKiB())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LT(after - before, 24 << 10) << "KiB kept";
  auto other = Connect();
  EXPECT_EQ(Ask(*other, EngineBody(0) + std::string(std::size_t{12} << 20, 'c')), RESULT_OK);
}

TEST_F(ServerConnectionsTest, ARequestWithoutRoomIsRefusedSayingWhyAndItsConnectionGoesOn) {
  TRVServerOptions options;
  options.ReadTimeoutMs = 10000;
  options.MaxReceiveBytes = 6 << 20;
  options.ReceiveWaitMs = 200;
  Start(options);
  // Three of a declared 8 MiB hold 4 MiB of the budget, and growing a
  // buffer holds the old one beside the new: three more find no room.
  auto staller = Connect();
  ASSERT_TRUE(WriteAll(*staller, RequestBytes(EngineBody(0), 8 << 20) + std::string((3 << 20) - 8, 's')));
  auto other = Connect();
  const std::string large = EngineBody(0) + std::string(std::size_t{3} << 20, 'c');
  std::string refusal;
  for (const auto until = Clock::now() + std::chrono::seconds(10); refusal.empty() && Clock::now() < until;) {
    TMemoryStream reply;
    const int result = Ask(*other, large, &reply);
    ASSERT_TRUE(result == RESULT_OK || result == ERROR_GENERICERROR) << result;
    if (result == ERROR_GENERICERROR) refusal = Norv_ReadPackedStr(reply);
  }
  EXPECT_NE(refusal.find("more request data than it holds at once (6291456 bytes)"), std::string::npos) << refusal;
  // Small requests still pass, and the large one once there is room.
  EXPECT_EQ(Ask(*other, EngineBody(0)), RESULT_OK);
  staller.reset();
  int result = 0;
  for (const auto until = Clock::now() + std::chrono::seconds(10); result != RESULT_OK && Clock::now() < until;)
    result = Ask(*other, large);
  EXPECT_EQ(result, RESULT_OK);
}

TEST_F(ServerConnectionsTest, AClientThatNeverReadsIsClosedWithinTheSendTimeout) {
  TRVServerOptions options;
  options.SendTimeoutMs = 300;
  Start(options);
  auto client = Connect();
  ASSERT_EQ(Ask(*client, EngineBody(0)), RESULT_OK);
  ASSERT_EQ(OpenConnections(), 1);
  // Pipelined reads of 8 MiB each, far more than the socket buffers of
  // both ends hold, and not a byte of them read.
  std::string pipelined;
  for (int i = 0; i < 8; ++i) pipelined += RequestBytes(EngineBody(0, 8 << 20));
  const auto start = Clock::now();
  ASSERT_TRUE(WriteAll(*client, pipelined));
  while (OpenConnections() > 0 && MsSince(start) < 10000) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(OpenConnections(), 0);
  EXPECT_LT(MsSince(start), 5000);
}

}  // namespace
}  // namespace rv
