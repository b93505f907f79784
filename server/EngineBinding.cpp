/*
 * Loads the engine library, passes requests into it and unloads it when it is idle. InitRVSystem
 * first takes over a newer signed copy, then loads the file, looks up its exports and starts the
 * engine; library_ is set last and marks the binding as usable. Calls hold libraryLock_ shared
 * while they are inside, whereas loading and unloading hold it exclusively. Client calls also
 * raise gate_, which ShutdownRVSystem reads together with the engine's own count before it frees
 * the library.
 */
#include "server/EngineBinding.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "core/base/FileCopy.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/LocalTransport.h"
#include "core/codes/RequestCodes.h"
#include "platform/text/WinPath.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/SignedFileList.h"

namespace rv {
namespace {

constexpr auto kWaitStep = std::chrono::milliseconds(250);
constexpr int kStepsBetweenWaitLines = 40;  // 10 seconds

std::string Hex16(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

// The context is the address of the binding's trace_ member, as handed over at the engine's start.
// The text is taken by its length, so it needs no terminating zero.
void ForwardTrace(void* context, const char* line, int32_t length) {
  const auto& trace = *static_cast<const TRVEngineBinding::TTrace*>(context);
  if (trace && line && length >= 0) trace(std::string(line, static_cast<std::size_t>(length)));
}

// Copies source over target through a temporary file beside it, so that a
// running mapping of the old file keeps its bytes and a failed copy leaves it
// whole.
bool ReplaceFile(const std::string& source, const std::string& target) {
  try {
    return Norv_CopyFile(source, target, true);
  } catch (const std::exception&) {
    // A failed copy becomes a plain false, so the start goes on with the library that is already
    // there.
    return false;
  }
}

}  // namespace

// The second initializer reads the member trace_, not the moved-from parameter, so trace_ has to
// stay declared before engineTrace_.
TRVEngineBinding::TRVEngineBinding(TTrace trace, bool engineTrace)
    : trace_(std::move(trace)), engineTrace_(engineTrace && trace_) {}

TRVEngineBinding::~TRVEngineBinding() { ShutdownRVSystem(true); }

std::string TRVEngineBinding::LibraryFileName(const std::string& folder) {
  return IncludeTrailingSeparator(folder) + LinuxProgramName("RVSystem.dll");
}

std::string TRVEngineBinding::LoadedFile() const {
  std::shared_lock guard(libraryLock_);
  return loadedFile_;
}

bool TRVEngineBinding::Bound() const {
  std::shared_lock guard(libraryLock_);
  return library_ != nullptr;
}

// Runs under the exclusive lock and before the library is opened, so the file is replaced while
// this binding has nothing loaded. The signature is checked only for a higher version; an equal or
// older staged copy is passed over without one.
void TRVEngineBinding::TakeStagedLibrary(const TRVBindingFolders& folders) {
  const std::string existing = LibraryFileName(folders.ProgramFolder);
  const std::string update = LibraryFileName(folders.StagingFolder);
  const std::uint64_t existingVersion = Norv_GetFileVersion(existing);
  const std::uint64_t updateVersion = Norv_GetFileVersion(update);
  if (trace_) trace_("RVSystem.dll Existing: " + Hex16(existingVersion) + " Update: " + Hex16(updateVersion));
  std::string why;
  if (updateVersion > existingVersion &&
      IsSignedStagedFile(folders.StagingFolder, std::filesystem::path(update).filename().string(),
                         UpdatePublicKeyFile(), why)) {
    if (trace_) trace_("Using Updated RVSystem.dll");
    const bool copied = ReplaceFile(update, existing);
    if (trace_) trace_(copied ? "Copied" : "The staged RVSystem.dll could not be copied");
    return;
  }
  if (updateVersion > existingVersion && trace_) trace_("Ignoring the staged RVSystem.dll: " + why);
  if (trace_) trace_("Using Existing RVSystem.dll");
}

TRVBindResult TRVEngineBinding::InitRVSystem(const TRVBindingFolders& folders) {
  if (trace_) trace_("InitRVSystem");
  std::unique_lock guard(libraryLock_);
  if (library_) return TRVBindResult::brBound;
  TakeStagedLibrary(folders);
  const std::string file = LibraryFileName(folders.ProgramFolder);
  // RTLD_NOW resolves the library's functions at once, so a missing one fails here and not in the
  // middle of a request. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    if (trace_) trace_("The engine library cannot be loaded: " + std::string(why ? why : file));
    return TRVBindResult::brUnbound;
  }
  // An export that is not found comes back as null. Init, command and the call count are required
  // below; the caller check, shutdown and host token are optional and tested before use.
  const auto init = reinterpret_cast<RVInitFunc>(::dlsym(library, RV_EXPORT_INIT));
  command_ = reinterpret_cast<RVCommandFunc>(::dlsym(library, RV_EXPORT_COMMAND));
  callsInSystem_ = reinterpret_cast<RVCallsInSystemFunc>(::dlsym(library, RV_EXPORT_CALLS_IN_SYSTEM));
  checkCaller_ = reinterpret_cast<RVCheckCallerFunc>(::dlsym(library, RV_EXPORT_CHECK_CALLER));
  shutdown_ = reinterpret_cast<RVShutdownFunc>(::dlsym(library, RV_EXPORT_SHUTDOWN));
  const RVTraceCallback engineTrace = engineTrace_ ? &ForwardTrace : nullptr;
  const int started = init ? init(folders.RootFolder.c_str(), RV_HOST_SERVER, engineTrace, &trace_) : RV_INIT_FAILED;
  if (started != RV_INIT_READY || !command_ || !callsInSystem_) {
    if (trace_ && started == RV_INIT_READY) trace_("The engine library lacks an export; it is not used");
    // Only an engine that reported ready is shut down; after any other answer the library is just
    // closed. The pointers are cleared as well, since they would lead into unmapped code.
    if (started == RV_INIT_READY && shutdown_) shutdown_();
    command_ = nullptr;
    callsInSystem_ = nullptr;
    checkCaller_ = nullptr;
    shutdown_ = nullptr;
    ::dlclose(library);
    return started == RV_INIT_HAND_OVER ? TRVBindResult::brHandOver : TRVBindResult::brUnbound;
  }
  if (const auto setToken = reinterpret_cast<RVSetHostTokenFunc>(::dlsym(library, RV_EXPORT_SET_HOST_TOKEN)))
    setToken(hostToken_.data(), static_cast<int32_t>(hostToken_.size()));
  library_ = library;
  loadedFile_ = file;
  return TRVBindResult::brBound;
}

// The count is read under the lock but traced after it is released, so a slow trace routine does
// not hold up a load or unload.
int TRVEngineBinding::GetCallsInSystem() {
  int answer = ERROR_DLL_UNINITIALIZED;
  {
    std::shared_lock guard(libraryLock_);
    if (library_) answer = callsInSystem_();
  }
  if (trace_) trace_("GetCallsInSystem returned " + RequestCodeToStr(static_cast<std::uint16_t>(answer)));
  return answer;
}

void TRVEngineBinding::ShutdownRVSystem(bool force) {
  // Takes the lock only for the moment of the check, so requests can finish between two steps. An
  // unbound library is never busy, which ends the wait at once.
  auto busy = [this] {
    std::shared_lock guard(libraryLock_);
    return library_ && (gate_.load() > 0 || callsInSystem_() > 0);
  };
  if (!force)
    for (int step = 1; busy(); ++step) {
      clock_->SleepFor(kWaitStep);
      if (step % kStepsBetweenWaitLines != 0) continue;
      // A client request inside the engine can be in both counts, so the larger one is reported
      // and not the sum: 2 at the gate and 2 in the engine are 2 requests, not 4.
      const int inside = std::max(gate_.load(), GetCallsInSystem());
      if (OnWaiting) OnWaiting(inside);
      else if (trace_) trace_("Waiting for " + std::to_string(inside) + " requests to leave the engine");
    }
  // The lock is not taken until the wait is over: busy() locks it shared itself and would block on
  // an exclusive lock held here.
  std::unique_lock guard(libraryLock_, std::defer_lock);
  if (force) {
    // A request still inside keeps its library: the process is ending anyway.
    if (!guard.try_lock_for(std::chrono::milliseconds(0))) return;
  } else {
    guard.lock();
  }
  // Looked at again under the lock, because another shutdown may have unloaded the library since
  // the last check.
  if (!library_) return;
  if (force && callsInSystem_() > 0) return;
  Unload();
}

// The caller must hold libraryLock_ exclusively. The engine's shutdown comes first, while its code
// is still mapped. loadedFile_ is kept, so LoadedFile still names the last library.
void TRVEngineBinding::Unload() {
  if (shutdown_) shutdown_();
  ::dlclose(library_);
  library_ = nullptr;
  command_ = nullptr;
  callsInSystem_ = nullptr;
  checkCaller_ = nullptr;
  shutdown_ = nullptr;
}

int TRVEngineBinding::Call(const TRVUserID& user, int code, TMemoryStream& request, TMemoryStream& reply) {
  // Held for the whole engine call, so the library cannot be unloaded under it, while other
  // requests may run beside it.
  std::shared_lock guard(libraryLock_);
  int result = ERROR_DLL_UNINITIALIZED;
  // Unbound, the reply keeps what it holds (a second stop keeps the state
  // that the first one saved).
  if (library_) result = CallRVCommand(command_, user, code, request, reply);
  reply.SetPosition(0);
  return result;
}

// Skips the gate and the suspension check, so the host can still save its state while clients are
// turned away.
int TRVEngineBinding::RVSystemCommand(const TRVUserID& user, int code, TMemoryStream& request, TMemoryStream& reply) {
  return Call(user, code, request, reply);
}

int TRVEngineBinding::ClientCommand(const TRVUserID& user, int code, TMemoryStream& request, TMemoryStream& reply,
                                    const std::atomic<bool>& suspended) {
  // The destructor lowers the gate on both ways out, the early return included. As the gate goes
  // up before suspended is read, a stop that sets suspended first either sees this request in the
  // count or has it turned away here.
  struct TGate {
    std::atomic<int>& count;
    explicit TGate(std::atomic<int>& c) : count(c) { ++count; }
    ~TGate() { --count; }
  } gate(gate_);
  if (suspended.load()) {
    reply.Clear();
    return ERROR_SYSTEM_SUSPENDED;
  }
  return Call(user, code, request, reply);
}

int TRVEngineBinding::CheckCaller(const TRVUserID& user, TRVRequestRight right) {
  std::shared_lock guard(libraryLock_);
  if (!library_ || !checkCaller_) return ERROR_DLL_UNINITIALIZED;
  // The record lives on this stack frame, and the engine gets its address for the length of the
  // call.
  const RVCallerRecord record = ToCallerRecord(user);
  return checkCaller_(&record, static_cast<int32_t>(right));
}

}  // namespace rv
