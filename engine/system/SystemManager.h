// TRVSystemManager: the single entry of the engine.  Every request, from the
// server's connections or from an in-process client, goes through
// ExecuteRequest, which counts it, traces it, checks the caller's program
// version, sorts it into the lock classes of the request table, checks the
// caller's right, runs its handler and turns failures into error replies.
//
// Handlers are registered by the engine as it is built; a code with no
// handler answers 3004 like an unknown code.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/base/ReadWriteLock.h"
#include "engine/protocol/UserID.h"
#include "core/codes/RequestTable.h"
#include "platform/stream/Stream.h"

namespace rv {

// Progress call-back of a request; the engine accepts it and sends no
// progress.
using TRVProgressProc = void (*)(void* progressObject, int percent);

// What the manager serves requests with: the engine that registered its
// handlers on it.  The manager owns it, so a request still inside keeps
// both alive, and both go together.
class TRVSystemEngine {
public:
  virtual ~TRVSystemEngine() = default;
};

class TRVSystemManager {
public:
  // Reads its arguments from request (positioned at 0), writes the reply
  // body into reply and answers the result code.
  using THandler = std::function<int(const TRVUserID& user, TStream& request, TStream& reply)>;
  // Answers RESULT_OK when the caller has the right, else the error code to
  // answer (3011 not logged on, 3012 not an administrator, ...).
  using TAccessCheck = std::function<int(const TRVUserID& user, std::uint16_t code, TRVRequestRight right)>;
  // Notes that a logged-on caller has just sent a request.
  using TUserTouch = std::function<void(const TRVUserID& user)>;

  TRVSystemManager();
  TRVSystemManager(const TRVSystemManager&) = delete;
  TRVSystemManager& operator=(const TRVSystemManager&) = delete;

  int ExecuteRequest(const TRVUserID& user, std::uint16_t code, TStream* request, TStream& reply,
                     void* progressObject = nullptr, TRVProgressProc progressProc = nullptr);

  // Enters (enter true) or leaves the lock of code's class: RESULT_OK, or
  // ERROR_USER_LOCKED for a shared code while an exclusive request runs.
  int LockRequest(const std::string& holder, int code, bool enter);

  // Whether the caller holds right by the engine's rules, outside any
  // request (the host's own checks): RESULT_OK or the error to answer.
  int CheckCaller(const TRVUserID& user, TRVRequestRight right) const;

  // Registration, before requests arrive (not guarded against running ones).
  void SetHandler(std::uint16_t code, THandler handler);
  void SetAccessCheck(TAccessCheck check) { accessCheck_ = std::move(check); }
  void SetUserTouch(TUserTouch touch) { userTouch_ = std::move(touch); }
  // The version of the client program staged for updates, which callers'
  // versions are compared with; -1 (the default) when none is staged, and
  // then every version is served.  The engine sets it as it starts.
  void SetClientExeVersion(std::int64_t version) { clientExe_.store(version); }
  std::int64_t ClientExeVersion() const { return clientExe_.load(); }

  // Takes the engine built on this manager (before requests arrive).
  void AttachEngine(std::unique_ptr<TRVSystemEngine> engine);
  TRVSystemEngine* Engine() const { return engine_.get(); }

  // Requests currently inside ExecuteRequest.
  int CallCount() const { return callCount_.load(); }
  // Whether an exclusive request waits for the shared ones running.
  bool ExclusiveWaiting() const { return lock_.WriterWaiting(); }

private:
  struct THolder {
    std::string User;
    int Code = -1;
  };

  int CheckClientVersion(const TRVUserID& user, std::uint16_t code);
  int Dispatch(const TRVUserID& user, std::uint16_t code, TStream& request, TStream& reply);
  THolder Exclusive() const;

  std::atomic<int> callCount_{0};
  TRVReadWriteLock lock_;
  std::atomic<std::int64_t> clientExe_{-1};
  mutable std::mutex holderMutex_;  // guards exclusive_
  THolder exclusive_;
  // exclusive_.Code, read by every shared request without the mutex.
  std::atomic<int> exclusiveCode_{-1};
  std::array<THandler, 4096> handlers_;  // by the code's low 12 bits
  TAccessCheck accessCheck_;
  TUserTouch userTouch_;
  // Last member: freed first, before the handlers that point into it.
  std::unique_ptr<TRVSystemEngine> engine_;
};

}  // namespace rv
