// Peers that stall on a real loopback connection: a request begun and never
// finished, one trickled a byte at a time, and a client that never reads its
// replies.  Each must free the server's thread within the bounds set.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "engine/protocol/Framing.h"
#include "engine/protocol/Socket.h"

namespace rv {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string RequestBytes(const std::string& body) {
  struct TRecorder : TRVConnection {
    std::string out;
    long ReadSome(void*, std::size_t, int) override { return 0; }
    std::size_t WriteSome(const void* b, std::size_t n, bool) override {
      out.append(static_cast<const char*>(b), n);
      return n;
    }
    bool Connected() const override { return true; }
    void Close() override {}
  } recorder;
  TRequestHeader h;
  h.Code = 1015;
  SendRequest(recorder, h, {}, body);
  return recorder.out;
}

// A listening socket on the loopback and one client connected to it.
struct TLoopbackPair {
  TRVListenSocket listener;
  TRVSocket client;
  std::unique_ptr<TRVSocket> server;

  explicit TLoopbackPair(int sendTimeoutMs = kDefaultSendTimeoutMs) {
    listener.Listen("127.0.0.1", 0);
    listener.SetSendTimeout(sendTimeoutMs);
    client.Connect("", "127.0.0.1", listener.Port(), "", 2000);
    server = listener.Accept();
  }
};

TEST(SocketDeadline, StalledRequestsAreRefusedWithinTheTotalTime) {
  const std::string request = RequestBytes(std::string(40, 'b'));
  struct TCase {
    const char* what;
    std::size_t sent;    // bytes sent before the stall, one at a time
    int pauseMs;         // between two bytes
  } cases[] = {
      {"ten header bytes, then nothing", 10, 0},
      {"a byte every 60 ms", request.size(), 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoopbackPair pair;
    TRVFrameLimits limits;
    limits.MaxRequestMs = 400;
    std::promise<void> read;
    auto writer = std::async(std::launch::async, [&, done = read.get_future()] {
      for (std::size_t i = 0; i < c.sent; ++i) {
        if (done.wait_for(std::chrono::milliseconds(c.pauseMs)) == std::future_status::ready) return;
        if (pair.client.WriteSome(request.data() + i, 1, false) != 1) return;
      }
      // A reader without a total bound would wait for ever: end it here.
      if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) pair.client.Close();
    });
    TRVIncomingRequest in;
    const auto start = Clock::now();
    // Each wait alone would allow 250 ms, and the idle wait 5 s.
    EXPECT_EQ(ReadRequest(*pair.server, in, limits, 5000, 250), TRVRequestRead::rrRefused);
    EXPECT_LT(MsSince(start), 1500);
    EXPECT_NE(in.Refusal.find("not complete within 400 ms"), std::string::npos) << in.Refusal;
    read.set_value();
    writer.wait();
  }

  // A request that comes whole in time is read as always.
  TLoopbackPair pair;
  TRVFrameLimits limits;
  limits.MaxRequestMs = 400;
  ASSERT_EQ(pair.client.WriteSome(request.data(), request.size(), false), request.size());
  TRVIncomingRequest in;
  EXPECT_EQ(ReadRequest(*pair.server, in, limits, 5000, 250), TRVRequestRead::rrRequest);
  EXPECT_EQ(in.Data.Bytes(), std::string(40, 'b'));
}

TEST(SocketDeadline, AReplyToAClientThatNeverReadsGivesUp) {
  TLoopbackPair pair(200);
  std::promise<void> sent;
  // A writer without a bound would wait for ever: the watchdog ends it.
  auto watchdog = std::async(std::launch::async, [&, done = sent.get_future()] {
    if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) pair.client.Close();
  });
  const auto start = Clock::now();
  // Far more than the socket buffers of both ends hold.
  EXPECT_FALSE(SendReply(*pair.server, 2000, std::string(std::size_t{64} << 20, 'r')));
  EXPECT_LT(MsSince(start), 4000);
  sent.set_value();
  watchdog.wait();
}

}  // namespace
}  // namespace rv
