// The library's own start-up and end, around the engine's exports RVCommand
// and RVCallsInSystem (engine/system): nothing runs while the library loads,
// the host starts the engine with RVInit and ends it with RVShutdown before
// it unloads the library.
#include <unistd.h>

#include <mutex>
#include <string>

#include "core/base/DebugTrace.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/protocol/EngineExports.h"
#include "engine/system/EntryPoints.h"
#include "engine/users/HostLogonToken.h"
#include "engine_library/SavedStateFile.h"
#include "engine_library/ServerHandOver.h"
#include "platform/win/TraceSink.h"

namespace {

// Held by RVInit and RVShutdown for their whole run, so a start and an end never overlap; gStarted
// is read and written only under it.
std::mutex gStartMutex;
bool gStarted = false;

std::string RunningProgram() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating zero, so the string is built from the returned count. On failure
  // the empty name makes HandOverToBootStrap skip its version comparison.
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Undoes a start at whatever point it ended; the caller holds gStartMutex. The trace sink goes
// after the engine and the preferences, so it is still in place while they shut down.
void Stop() {
  rv::SetHostLogonToken({});
  rv::ShutdownRVSystem(true);
  rv::FreeRVPrefs();
  rv::SetTraceSink({});
  gStarted = false;
}

}  // namespace

extern "C" int32_t RVInit(const char* rootFolder, int32_t hostKind, RVTraceCallback trace, void* traceContext) {
  using namespace rv;
  std::lock_guard guard(gStartMutex);
  // A repeated call succeeds at once, and its root, host kind and call-back are ignored.
  if (gStarted) return RV_INIT_READY;
  try {
    // Without a call-back the host wants no trace: lines go nowhere.
    if (trace)
      SetTraceSink([trace, traceContext](std::string_view line) {
        // The length goes along because a string_view need not end in a zero. traceContext is kept
        // as a bare pointer, so it must stay valid until Stop replaces the sink.
        trace(traceContext, line.data(), static_cast<int32_t>(line.size()));
      });
    else
      DiscardTrace();
    Norv_DebugStr("Starting RVSystem.dll");
    if (const std::string error = InitRVPrefsAt({}, rootFolder ? rootFolder : ""); !error.empty()) {
      Stop();
      return RV_INIT_FAILED;
    }
    const TRVPrefs* prefs = RVPrefs();
    if (!prefs) {
      Norv_DebugStr("RVSystem has no install root: none was given and none is registered");
      Stop();
      return RV_INIT_FAILED;
    }
    const bool server = hostKind == RV_HOST_SERVER;
    // Decided before the engine is installed, since a server that hands over needs none. A
    // bootstrap that could not be started answers hoNone, and the start goes on below.
    if (server && HandOverToBootStrap(prefs->Dirs, RunningProgram()) == TRVHandOver::hoStarted) {
      Stop();
      return RV_INIT_HAND_OVER;
    }
    InstallRVEngine();
    InitRVSystem();
    // Set before the reload: if ReloadSavedState throws, the handlers below lead to Stop, which
    // clears it again.
    gStarted = true;
    if (server)
      if (const auto manager = CurrentSystemManager()) ReloadSavedState(prefs->Dirs, *manager);
    return RV_INIT_READY;
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string("RVSystem could not start: ") + e.what());
  } catch (...) {
    Norv_DebugStr("RVSystem could not start");
  }
  Stop();
  return RV_INIT_FAILED;
}

extern "C" int32_t RVCheckCaller(const RVCallerRecord* caller, int32_t right) {
  using namespace rv;
  if (!caller || right < 0 || right > static_cast<int32_t>(TRVRequestRight::rrCustomSheets))
    return ERROR_INVALID_PARAMS;
  try {
    const auto manager = CurrentSystemManager();
    if (!manager) return ERROR_DLL_UNINITIALIZED;
    return manager->CheckCaller(FromCallerRecord(*caller), static_cast<TRVRequestRight>(right));
  } catch (...) {
    return ERROR_GENERICERROR;
  }
}

extern "C" void RVShutdown(void) {
  std::lock_guard guard(gStartMutex);
  try {
    rv::Norv_DebugStr("Unloading RVSystem.dll");
    Stop();
  } catch (...) {
    // Nothing may leave through the C boundary.
  }
}

extern "C" void RVSetHostToken(const char* token, int32_t length) {
  try {
    // A null token or a length of zero or less clears the host token, as Stop does.
    rv::SetHostLogonToken(token && length > 0 ? std::string_view(token, static_cast<std::size_t>(length))
                                              : std::string_view());
  } catch (...) {
    // Nothing may leave through the C boundary.
  }
}
