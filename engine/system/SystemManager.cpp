/*
 * Serves requests by running them through one sequence in ExecuteRequest: version check, lock,
 * Dispatch to the handler, unlock. Handlers, hooks and the engine are installed before the first
 * request and then read without a lock, while the call count, the staged version and the running
 * exclusive code are atomics. LockRequest is called in pairs, enter then leave, and a refused
 * enter has no leave. A std::exception from a handler becomes an error reply, while any other
 * exception passes on to the caller once the lock is released.
 */
#include "engine/system/SystemManager.h"

#include "platform/check/Invariant.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

std::string Hex16(std::int64_t value) {
  // Sixteen digits and the closing zero.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIX64, static_cast<std::uint64_t>(value));
  return text;
}

// Throws away whatever the handler had written, so the reply holds this text alone.
void ReplyText(TStream& reply, const std::string& text) {
  reply.SetSize(0);
  reply.SetPosition(0);
  Norv_WritePackedStr(text, reply);
}

// The error a caller without the right gets when no engine says more.
int DefaultRefusal(TRVRequestRight right) {
  return right == TRVRequestRight::rrAdministrator ? ERROR_NOADMINRIGHTS : ERROR_USER_NOTLOGGEDON;
}

}  // namespace

int TRVSystemManager::CheckCaller(const TRVUserID& user, TRVRequestRight right) const {
  return accessCheck_ ? accessCheck_(user, 0, right) : DefaultRefusal(right);
}

TRVSystemManager::TRVSystemManager() {
  Norv_DebugStr("Creating RVEngine");
  Norv_DebugStr("Creating RWSync");
  Norv_DebugStr("Created RWSync");
}

void TRVSystemManager::AttachEngine(std::unique_ptr<TRVSystemEngine> engine) {
  RV_ASSERT(callCount_.load() == 0);
  engine_ = std::move(engine);
}

void TRVSystemManager::SetHandler(std::uint16_t code, THandler handler) {
  // The handler table is read without a lock: it is filled before the
  // manager serves its first request.
  RV_ASSERT(callCount_.load() == 0);
  // Code 5098 (0x13EA) shares the slot of 1002 (0x03EA), which is why Dispatch refuses codes with
  // a bit set above the low 12.
  handlers_[code & 0x0FFF] = std::move(handler);
}

TRVSystemManager::THolder TRVSystemManager::Exclusive() const {
  std::lock_guard guard(holderMutex_);
  return exclusive_;
}

int TRVSystemManager::LockRequest(const std::string& holder, int code, bool enter) {
  switch (RequestInfo(static_cast<std::uint16_t>(code)).Lock) {
    case TRVLockClass::lcExclusive:
      if (enter) {
        // Recording comes after the lock is won, so the name is that of the request running, not
        // of one still waiting.
        lock_.BeginWrite();
        std::lock_guard guard(holderMutex_);
        exclusive_ = THolder{holder, code};
        exclusiveCode_.store(code);
      } else {
        // Only the request that took the write lock gives it back.
        RV_ASSERT(lock_.IsWriter());
        {
          // Cleared before the lock is given back; afterwards the next exclusive request may
          // already have recorded itself, and this would erase it.
          std::lock_guard guard(holderMutex_);
          exclusive_ = THolder{};
          exclusiveCode_.store(-1);
        }
        lock_.EndWrite();
      }
      return RESULT_OK;
    case TRVLockClass::lcFree:
      return RESULT_OK;
    case TRVLockClass::lcShared:
      break;
  }
  if (!enter) {
    RV_ASSERT(lock_.ReadDepth() > 0);
    lock_.EndRead();
    return RESULT_OK;
  }
  // A shared request that arrives while an exclusive one waits for its
  // write lock is not refused: it queues on the lock.
  if (exclusiveCode_.load() != -1) {
    Norv_DebugStr(holder + " USER_LOCKED");
    return ERROR_USER_LOCKED;
  }
  // An exclusive request can still begin after the check above; this one then waits here until it
  // is done.
  lock_.BeginRead();
  return RESULT_OK;
}

int TRVSystemManager::CheckClientVersion(const TRVUserID& user, std::uint16_t code) {
  const std::int64_t version = user.ClientExeVersion;
  // Callers that give no version, such as -1, are not compared.
  if (version <= 0) return RESULT_OK;
  const auto refuse = [&](int result) {
    Norv_DebugStr("E " + user.UserName + " (" + user.Address + ") " + RequestCodeToStr(code) + "  " +
                  RequestCodeToStr(static_cast<std::uint16_t>(result)));
    return result;
  };
  const std::int64_t known = clientExe_.load();
  // With no client program staged there is nothing to update to.
  if (known <= 0) return RESULT_OK;
  if (known > version) {
    // Staged 5 against a caller's 4 stops just these three codes, so the old client can still log
    // on and fetch files.
    if (code != REQUEST_CHANGEDATABASE && code != REQUEST_RETRIEVEPRODUCTS && code != REQUEST_RETRIEVE_RETAIL_PRODUCTS)
      return RESULT_OK;
    Norv_DebugStr("UserExeVersion: " + Hex16(version) + " ServerExeVersion: " + Hex16(known));
    return refuse(ERROR_OLD_CLIENTEXE);
  }
  // Staged 5 against a caller's 6 refuses every code, log-on included.
  if (known < version) return refuse(ERROR_NEWER_CLIENTEXE);
  return RESULT_OK;
}

int TRVSystemManager::Dispatch(const TRVUserID& user, std::uint16_t code, TStream& request, TStream& reply) {
  const THandler& handler = handlers_[code & 0x0FFF];
  const TRVRequestInfo& info = RequestInfo(code);
  if (!handler || (code & 0xF000) != 0) return ERROR_INVALIDREQUEST;
  // The refusal reads the same as for a code without a handler.
  if (info.HostOnly && !user.HostCall) {
    Norv_DebugStr("Refused host request from (" + user.Address + ") " + user.UserName + " " + RequestCodeToStr(code));
    return ERROR_INVALIDREQUEST;
  }
  // The host's own calls skip the right check; for others, having no access check installed means
  // refusal.
  if (info.Right != TRVRequestRight::rrNone && !user.HostCall) {
    const int allowed = accessCheck_ ? accessCheck_(user, code, info.Right) : DefaultRefusal(info.Right);
    if (allowed != RESULT_OK) {
      Norv_DebugStr("Refused (" + user.Address + ") " + user.UserName + " " + RequestCodeToStr(code) + "  " +
                    RequestCodeToStr(static_cast<std::uint16_t>(allowed)));
      return allowed;
    }
  }
  request.SetPosition(0);
  return handler(user, request, reply);
}

int TRVSystemManager::ExecuteRequest(const TRVUserID& userID, std::uint16_t code, TStream* request, TStream& reply,
                                     void* /*progressObject*/, TRVProgressProc /*progressProc*/) {
  // Copied so that the closing trace names the caller as it came in, even if the handler changes
  // the object behind userID.
  const TRVUserID user = userID;
  ++callCount_;
  // Counts down on every way out, exceptions included; an unforced ShutdownRVSystem would
  // otherwise poll for ever.
  struct TCountGuard {
    std::atomic<int>& count;
    ~TCountGuard() { --count; }
  } countGuard{callCount_};

  // Lines that go nowhere are not made: most requests are short, and
  // their text would cost more than the work.
  const bool tracing = TraceWanted();
  if (tracing)
    Norv_DebugStr("S (" + user.Address + ") " + user.UserName + " " + RequestCodeToStr(code) + " (" +
                  user.SheetName + ")" + " Size: " + std::to_string(request ? request->Size() : 0));

  if (const int refused = CheckClientVersion(user, code); refused != RESULT_OK) {
    reply.SetSize(0);
    return refused;
  }
  if (userTouch_) userTouch_(user);

  const auto started = std::chrono::steady_clock::now();
  int result = ERROR_GENERICERROR;
  const std::string holder = user.UserName + " (" + user.Address + ")";
  TMemoryStream emptyRequest;
  TStream& input = request ? *request : emptyRequest;
  try {
    if (LockRequest(holder, code, true) == ERROR_USER_LOCKED) {
      result = ERROR_USER_LOCKED;
      Norv_DebugStr("USER LOCKED");
      const THolder running = Exclusive();
      ReplyText(reply, "System locked by " + running.User + " : " +
                           RequestCodeToStr(static_cast<std::uint16_t>(running.Code)));
    } else {
      try {
        result = Dispatch(user, code, input, reply);
      } catch (...) {
        // The lock must be left before the exception goes on, or the requests after this one would
        // be locked out.
        LockRequest(holder, code, false);
        throw;
      }
      LockRequest(holder, code, false);
      // A value IsResultCode does not accept has the handler's reply replaced by an empty packed
      // string.
      if (!IsResultCode(result)) ReplyText(reply, "");
    }
  } catch (const std::exception& e) {
    result = ERROR_GENERICERROR;
    ReplyText(reply, RequestCodeToStr(code) + " " + e.what());
    Norv_DebugStr("Exception: (" + user.Address + ") " + user.UserName + " " + RequestCodeToStr(code) + " " + e.what());
  }

  if (!tracing) return result;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.3f", seconds);
  Norv_DebugStr("E (" + user.Address + ") " + user.UserName + " " + RequestCodeToStr(code) + "  " +
                RequestCodeToStr(static_cast<std::uint16_t>(result)) + " Time: " + elapsed +
                " ReplySize: " + std::to_string(reply.Size()));
  return result;
}

}  // namespace rv
