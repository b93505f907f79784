// A stand-in engine library for the binding's tests: every request sleeps
// for as many milliseconds as its body's first int32 says, counted in
// RVCallsInSystem meanwhile, and answers 2000 with the body discarded and
// as many bytes 'r' as a second int32 asks for (none without one).
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/data/RVConstants.h"
#include "engine/protocol/EngineExports.h"

namespace {
std::atomic<int> gCalls{0};
}

extern "C" int32_t RVInit(const char*, int32_t, RVTraceCallback trace, void* context) {
  if (trace) trace(context, "Sleepy engine started", 21);
  return RV_INIT_READY;
}

extern "C" int32_t RVCommand(const RVCallerRecord*, int32_t, const void* request, int64_t requestSize,
                             RVReplySink* reply, void*, RVProgressCallback) {
  ++gCalls;
  int32_t ms = 0, replyBytes = 0;
  if (requestSize >= 4) std::memcpy(&ms, request, 4);
  if (requestSize >= 8) std::memcpy(&replyBytes, static_cast<const char*>(request) + 4, 4);
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (replyBytes > 0 && reply) {
    const std::string bytes(static_cast<std::size_t>(replyBytes), 'r');
    reply->Write(reply->Context, bytes.data(), replyBytes);
  }
  --gCalls;
  return rv::RESULT_OK;
}

extern "C" int32_t RVCallsInSystem(void) { return gCalls.load(); }

extern "C" int32_t RVCheckCaller(const RVCallerRecord*, int32_t) { return rv::RESULT_OK; }

extern "C" void RVShutdown(void) {}
