// A small server on a loopback port for the client port's tests and
// benchmark: one thread per connection, requests read and replies written
// exactly as the server program frames them, every request handed to the
// engine through RVCommand in process.  Its switches script the failures
// a client must live through.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/data/RVConstants.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/Socket.h"
#include "engine/protocol/LocalTransport.h"

namespace rv::test {

class TLoopbackServer {
public:
  explicit TLoopbackServer(TRVFrameLimits limits = {}) : limits_(limits) {
    listener_.Listen("127.0.0.1", 0);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
  }
  ~TLoopbackServer() { Stop(); }

  int Port() const { return listener_.Port(); }

  // Engine requests answer 3035 while set.
  std::atomic<bool> Suspended{false};
  // The next this many requests are read and then their connection is
  // closed without a reply (after the engine ran them).
  std::atomic<int> DropBeforeReply{0};
  // The connection is closed after the next this many replies.
  std::atomic<int> CloseAfterReply{0};
  std::atomic<int> Requests{0};     // requests read whole
  std::atomic<int> Connections{0};  // connections accepted
  std::atomic<int> ClosedAfterReply{0};  // connections closed, once idle, by CloseAfterReply
  std::atomic<int> Refused{0};      // requests refused by the framing

  void Stop() {
    stopping_ = true;
    listener_.Close();
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> workers;
    {
      std::lock_guard guard(mutex_);
      workers.swap(workers_);
    }
    for (auto& w : workers) w.join();
  }

private:
  static constexpr int kPollMs = 50;

  void AcceptLoop() {
    while (auto socket = listener_.Accept()) {
      ++Connections;
      std::lock_guard guard(mutex_);
      workers_.emplace_back([this, s = std::shared_ptr<TRVSocket>(std::move(socket))] { Serve(*s); });
    }
  }

  void Serve(TRVSocket& socket) {
    TRVIncomingRequest request;
    TMemoryStream reply;
    request.UserID.Address = socket.PeerAddress();
    bool closeWhenIdle = false;
    while (!stopping_) {
      const TRVRequestRead read = ReadRequest(socket, request, limits_, kPollMs, kPollMs);
      if (read == TRVRequestRead::rrIdle) {
        // As a real server does, the connection is closed once it is idle,
        // so no byte of the client's is left unread (which would reset it).
        if (closeWhenIdle) {
          socket.Close();
          ++ClosedAfterReply;
          return;
        }
        continue;
      }
      if (read == TRVRequestRead::rrRefused) ++Refused;
      if (read != TRVRequestRead::rrRequest) return;
      ++Requests;
      int result = ERROR_SYSTEM_SUSPENDED;
      reply.Clear();
      if (!Suspended) result = CallRVCommand(&RVCommand, request.UserID, request.Code, request.Data, reply);
      if (TakeOne(DropBeforeReply)) return;
      if (!SendReply(socket, static_cast<std::uint16_t>(result & 0xFFFF), reply.Bytes())) return;
      if (TakeOne(CloseAfterReply)) closeWhenIdle = true;
    }
  }

  static bool TakeOne(std::atomic<int>& counter) {
    int n = counter.load();
    while (n > 0)
      if (counter.compare_exchange_weak(n, n - 1)) return true;
    return false;
  }

  TRVFrameLimits limits_;
  TRVListenSocket listener_;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace rv::test
