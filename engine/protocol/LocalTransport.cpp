/*
 * Passes a request to an engine in the same process as one C function call and collects the answer
 * through callbacks. LoadEngineLibrary opens the shared library, binds and starts it, then gives
 * the transport a release function that its destructor runs. Exchange hands over the body by
 * pointer and length, and the engine writes its reply through a sink into the caller's stream.
 * CallRVCommand makes a single such call with a function pointer it is given.
 */
#include "engine/protocol/LocalTransport.h"

#include <dlfcn.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/base/DebugTrace.h"

namespace rv {

namespace {

// The engine library's trace lines join this program's trace.
void TraceEngineLine(void*, const char* line, int32_t length) {
  if (line && length >= 0) Norv_DebugStr(std::string(line, static_cast<std::size_t>(length)));
}

void ForwardProgress(void* hook, int32_t percent) {
  // The engine hands back the untyped pointer that Exchange gave it, the address of the caller's
  // Progress function; an empty one is skipped, since calling it would throw.
  const auto& progress = *static_cast<const std::function<void(int)>*>(hook);
  if (progress) progress(percent);
}

}  // namespace

TRVLocalTransport::TRVLocalTransport(RVCommandFunc command, RVCallsInSystemFunc callsInSystem,
                                     std::function<void()> release)
    : command_(command), callsInSystem_(callsInSystem), release_(std::move(release)) {}

TRVLocalTransport::~TRVLocalTransport() {
  if (release_) release_();
}

TReplyHeader TRVLocalTransport::Exchange(const TRVUserID& caller, std::uint16_t code, std::string_view body,
                                         TMemoryStream& reply, const TRVExchangeHooks& hooks) {
  const RVCallerRecord record = ToCallerRecord(caller);
  reply.Clear();
  // A lambda without captures converts to a plain C function pointer, so the stream has to travel
  // beside it as the context.
  RVReplySink sink{&reply, [](void* context, const void* data, int32_t length) -> int32_t {
                     static_cast<TMemoryStream*>(context)->WriteBuffer(data, static_cast<std::size_t>(length));
                     return 0;
                   }};
  if (hooks.Sent) hooks.Sent(static_cast<std::int64_t>(body.size()));
  const int32_t result = command_(&record, code, body.data(), static_cast<int64_t>(body.size()), &sink,
                                  const_cast<std::function<void(int)>*>(&hooks.Progress), &ForwardProgress);
  // Writing leaves the position at the end; the caller reads from the start.
  reply.SetPosition(0);
  TReplyHeader header;
  header.Result = static_cast<std::uint16_t>(result);
  // A reply body of 10 bytes gives a Total of 16, as if a header had come with it.
  header.Total = static_cast<std::int32_t>(reply.Size() + static_cast<std::int64_t>(kReplyHeaderSize));
  return header;
}

int32_t CallRVCommand(RVCommandFunc command, const TRVUserID& user, int32_t code, TMemoryStream& request,
                      TMemoryStream& reply) {
  // With no release function, the end of this temporary transport leaves the engine running.
  TRVLocalTransport transport(command, nullptr);
  return transport.Exchange(user, static_cast<std::uint16_t>(code), request.Bytes(), reply, {}).Result;
}

std::unique_ptr<TRVLocalTransport> LoadEngineLibrary(const std::string& fileName) {
  // RTLD_NOW makes an unresolved symbol fail here and not in the middle of a request.
  void* library = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    throw ERVConnectionError("Cannot load the engine library " + fileName + ": " + (why ? why : "unknown error"));
  }
  auto command = reinterpret_cast<RVCommandFunc>(::dlsym(library, RV_EXPORT_COMMAND));
  auto calls = reinterpret_cast<RVCallsInSystemFunc>(::dlsym(library, RV_EXPORT_CALLS_IN_SYSTEM));
  if (!command || !calls) {
    ::dlclose(library);
    throw ERVConnectionError("The engine library " + fileName + " lacks " RV_EXPORT_COMMAND " or " RV_EXPORT_CALLS_IN_SYSTEM);
  }
  // A library with a start-up of its own runs nothing until it is started,
  // here as a client's engine on the registered root (no hand-over to a
  // bootstrap, no saved server state), and is ended before it goes.
  const auto init = reinterpret_cast<RVInitFunc>(::dlsym(library, RV_EXPORT_INIT));
  const auto shutdown = reinterpret_cast<RVShutdownFunc>(::dlsym(library, RV_EXPORT_SHUTDOWN));
  if (init && init("", RV_HOST_CLIENT, &TraceEngineLine, nullptr) != RV_INIT_READY) {
    ::dlclose(library);
    throw ERVConnectionError("The engine library " + fileName + " could not start its engine");
  }
  // The release function outlives this call, so it captures the handle and pointers by value.
  return std::make_unique<TRVLocalTransport>(command, calls, [library, calls, shutdown] {
    // The library's code may not go while a request still runs in it.
    while (calls() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    if (shutdown) shutdown();
    ::dlclose(library);
  });
}

}  // namespace rv
