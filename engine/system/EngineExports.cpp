/*
 * Carries a request across a C boundary into the current manager and hands back its result code
 * and reply bytes. The request is copied into one stream, the answer is gathered in another, and
 * the sink sees nothing until the manager has returned. LinkedEngine wraps the same two exported
 * functions in a transport for a program that links the engine in.
 */
#include "engine/protocol/EngineExports.h"

#include "engine/protocol/LocalTransport.h"

#include "core/data/RVConstants.h"
#include "engine/system/EntryPoints.h"

namespace {

// A stream that hands what the engine writes to the host's sink, whole, once
// the request has ended (a failed request rewrites its reply).
void Deliver(rv::TMemoryStream& reply, RVReplySink* sink) {
  if (!sink || !sink->Write) return;
  const std::string& bytes = reply.Bytes();
  for (std::size_t sent = 0; sent < bytes.size();) {
    // The sink takes a 32-bit size, so 3,000,000,000 bytes go as 2,147,483,647 and then
    // 852,516,353.
    const auto piece = static_cast<int32_t>(std::min<std::size_t>(bytes.size() - sent, INT32_MAX));
    if (sink->Write(sink->Context, bytes.data() + sent, piece) != 0) return;
    sent += static_cast<std::size_t>(piece);
  }
}

}  // namespace

extern "C" int32_t RVCommand(const RVCallerRecord* caller, int32_t code, const void* request, int64_t requestSize,
                             RVReplySink* reply, void* progressObject, RVProgressCallback progress) {
  using namespace rv;
  const auto manager = CurrentSystemManager();
  if (!manager) return ERROR_DLL_UNINITIALIZED;
  // The range check comes before the cast to 16 bits, where 66538 would turn into 1002.
  if (!caller || requestSize < 0 || (requestSize > 0 && !request) || code < 0 || code > 0xFFFF)
    return ERROR_INVALID_PARAMS;
  try {
    const TRVUserID user = FromCallerRecord(*caller);
    TMemoryStream input(requestSize > 0 ? std::string(static_cast<const char*>(request), requestSize) : std::string());
    TMemoryStream output;
    const int result = manager->ExecuteRequest(user, static_cast<std::uint16_t>(code), &input, output, progressObject,
                                               reinterpret_cast<TRVProgressProc>(progress));
    // A sink that stops early does not change the result.
    Deliver(output, reply);
    return result;
  } catch (...) {
    // Nothing may leave through the C boundary.
    return ERROR_GENERICERROR;
  }
}

std::unique_ptr<rv::TRVTransport> rv::LinkedEngine() {
  InitRVSystem();
  return std::make_unique<TRVLocalTransport>(&RVCommand, &RVCallsInSystem, [] { ShutdownRVSystem(true); });
}

extern "C" int32_t RVCallsInSystem(void) {
  const auto manager = rv::CurrentSystemManager();
  return manager ? manager->CallCount() : 0;
}
