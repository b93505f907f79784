// An engine library for the transport test: the engine with the echo
// handlers, started when the library is loaded and reached only through its
// two C exports.  The manager goes with the library's static objects when
// it is unloaded (a destructor function would run after them).
#include "../EchoEngine.h"
#include "engine/protocol/EngineExports.h"
#include "engine/system/EntryPoints.h"

namespace {

// The exports live in the engine's static library; naming them here makes
// them part of this shared library.
[[maybe_unused]] __attribute__((used)) const void* const kExports[] = {reinterpret_cast<const void*>(&RVCommand),
                                                                      reinterpret_cast<const void*>(&RVCallsInSystem)};

__attribute__((constructor)) void StartEngine() {
  rv::InitRVSystem();
  rv::test::InstallEchoEngine(*rv::CurrentSystemManager());
}

}  // namespace
