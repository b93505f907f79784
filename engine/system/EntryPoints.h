// The process-wide entry points around the one system manager, for a client
// that runs the engine in process (stand-alone and briefcase work).  The
// engine library exports RVCommand and RVCallsInSystem (EngineExports.h)
// over the same manager.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/protocol/Transport.h"
#include "engine/protocol/UserID.h"
#include "engine/system/SystemManager.h"
#include "platform/stream/Stream.h"

namespace rv {

// Creates the manager; a second call while one exists shares it (each call
// is matched by one ShutdownRVSystem).  Answers RESULT_OK.
int InitRVSystem();
// Requests currently inside the manager (0 without one).
int GetCallsInSystem();
// Gives up one InitRVSystem.  The last one first waits, unless force, in
// steps of 250 ms until no request is inside, then releases the manager.
// A request still running keeps the manager alive until it returns.
int ShutdownRVSystem(bool force);

// Runs one request on the manager and rewinds reply.  Answers
// ERROR_DLL_UNINITIALIZED when there is no manager.
int RVSystemCommand(const TRVUserID& user, std::uint16_t code, TStream& request, TStream& reply,
                    void* progressObject = nullptr, TRVProgressProc progressProc = nullptr);

// The local transport into the engine linked into this program (the
// client's in-process engine, and tests): starts the system (InitRVSystem)
// and shuts it down forced when the transport goes.
std::unique_ptr<TRVTransport> LinkedEngine();

// The current manager (empty without one), for the engine to register its
// handlers and for tests.
std::shared_ptr<TRVSystemManager> CurrentSystemManager();

}  // namespace rv
