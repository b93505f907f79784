// The server's binding of the engine library (libRVSystem.so): the library
// next to the running program is replaced by a newer staged copy that the
// update site's signed list vouches for, loaded, started on the install's
// root and bound; it is unloaded only once no request is inside it.
//
// Client requests pass a gate: it is raised before the suspension is read
// and lowered after the engine call, so a stop that has suspended the system
// and seen the gate and the engine's own count at 0 knows that no request
// can still enter the library it frees.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "engine/protocol/EngineExports.h"
#include "engine/protocol/UserID.h"
#include "core/codes/RequestTable.h"
#include "platform/stream/Stream.h"
#include "platform/win/WaitClock.h"

namespace rv {

struct TRVBindingFolders {
  std::string ProgramFolder;  // where the running program and its library are
  std::string StagingFolder;  // System/bin/ of the install
  std::string RootFolder;     // the install's root, for the library's start-up
};

enum class TRVBindResult {
  brBound,      // the engine runs
  brUnbound,    // no engine: every engine request answers 3007
  brHandOver,   // a newer server is staged and its bootstrap runs: the process ends
};

class TRVEngineBinding {
public:
  // Trace lines of the binding and of the library's engine.
  using TTrace = std::function<void(const std::string& line)>;

  // engineTrace: the engine's own trace lines go to trace too (they cost
  // time on every request).
  explicit TRVEngineBinding(TTrace trace = {}, bool engineTrace = true);
  ~TRVEngineBinding();
  TRVEngineBinding(const TRVEngineBinding&) = delete;
  TRVEngineBinding& operator=(const TRVEngineBinding&) = delete;

  // Takes a newer staged library, loads and starts it, and hands it the
  // host's log-on token.  Already bound: brBound.
  TRVBindResult InitRVSystem(const TRVBindingFolders& folders);
  // The per-run token of the built-in account, for every library bound
  // from now on (kept in memory only).
  void SetHostToken(std::string token) { hostToken_ = std::move(token); }
  bool Bound() const;
  // The library's count of requests inside, or 3007 while unbound.
  int GetCallsInSystem();
  // Told every 10 s of a stop's wait how many requests are still inside
  // (the server reports it in its log).
  std::function<void(int requests)> OnWaiting;
  // What a stop's wait sleeps on (the system's clock unless a test moves
  // one of its own); set before the binding is used.
  void SetWaitClock(TWaitClock& clock) { clock_ = &clock; }

  // Unless force, waits (in 250 ms steps, saying so every 10 s) until no
  // request is inside the gate or the engine; then ends the engine and
  // unloads the library.  Forced, it still never unloads under a request:
  // a library that is still busy is left loaded.
  void ShutdownRVSystem(bool force);

  // The host's own call (the state save and load); rewinds reply.
  int RVSystemCommand(const TRVUserID& user, int code, TMemoryStream& request, TMemoryStream& reply);
  // A client's request through the gate: 3035 while suspended is set, 3007
  // while unbound; rewinds reply.
  int ClientCommand(const TRVUserID& user, int code, TMemoryStream& request, TMemoryStream& reply,
                    const std::atomic<bool>& suspended);
  // The engine's rights check for a caller: 2000, 3011, 3012; 3007 unbound.
  int CheckCaller(const TRVUserID& user, TRVRequestRight right);

  // The library file the binding loads, and the one it last loaded.
  static std::string LibraryFileName(const std::string& folder);
  std::string LoadedFile() const;

private:
  int Call(const TRVUserID& user, int code, TMemoryStream& request, TMemoryStream& reply);
  void TakeStagedLibrary(const TRVBindingFolders& folders);
  void Unload();

  TTrace trace_;
  bool engineTrace_;
  // Held shared by every call into the library, exclusively while it is
  // loaded or unloaded.
  mutable std::shared_timed_mutex libraryLock_;
  void* library_ = nullptr;
  std::string loadedFile_;
  RVCommandFunc command_ = nullptr;
  RVCallsInSystemFunc callsInSystem_ = nullptr;
  RVCheckCallerFunc checkCaller_ = nullptr;
  RVShutdownFunc shutdown_ = nullptr;
  std::atomic<int> gate_{0};
  std::string hostToken_;
  TWaitClock* clock_ = &TWaitClock::System();
};

}  // namespace rv
