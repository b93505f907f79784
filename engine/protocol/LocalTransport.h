// The transport into an engine in this process, through the engine
// library's C interface (EngineExports.h): RVCommand and RVCallsInSystem,
// bound from libRVSystem.so by LoadEngineLibrary, or linked in (the engine
// offers that binding itself, for the programs and tests that link it).
// No bytes are framed and no header is built.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/protocol/EngineExports.h"
#include "engine/protocol/Transport.h"

namespace rv {

class TRVLocalTransport : public TRVTransport {
public:
  // release runs when the transport goes (it unloads the library or shuts
  // the linked engine down); no request runs through it then.
  TRVLocalTransport(RVCommandFunc command, RVCallsInSystemFunc callsInSystem, std::function<void()> release = {});
  ~TRVLocalTransport() override;
  TRVLocalTransport(const TRVLocalTransport&) = delete;
  TRVLocalTransport& operator=(const TRVLocalTransport&) = delete;

  bool Remote() const override { return false; }
  // The reply's Total is its body's size plus the 6 bytes a reply header
  // would take.
  TReplyHeader Exchange(const TRVUserID& caller, std::uint16_t code, std::string_view body, TMemoryStream& reply,
                        const TRVExchangeHooks& hooks) override;
  // Requests currently inside the engine.
  int CallsInSystem() const { return callsInSystem_ ? callsInSystem_() : 0; }

private:
  RVCommandFunc command_;
  RVCallsInSystemFunc callsInSystem_;
  std::function<void()> release_;
};

// Loads the engine library and binds its two exports; the library is
// unloaded with the transport, once no request is inside it.  Raises
// ERVConnectionError with the loader's message when the file cannot be
// loaded or lacks an export.
std::unique_ptr<TRVLocalTransport> LoadEngineLibrary(const std::string& fileName);

// One call of an RVCommand (linked or bound from the library) with memory
// streams: the request's whole content goes in, the reply's content is
// replaced and positioned at 0; answers the result code.
int32_t CallRVCommand(RVCommandFunc command, const TRVUserID& user, int32_t code, TMemoryStream& request,
                      TMemoryStream& reply);

}  // namespace rv
