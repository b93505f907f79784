// How the engine's request handlers come onto the system manager: every
// unit of EngineHandlerUnits.def registers its own through one function of
// the same form, and RegisterEngineHandlers calls them all in the table's
// order.
#pragma once

namespace rv {

class TRVEngine;
class TRVSystemManager;

#define RV_HANDLER_UNIT(Unit) void Register##Unit##Handlers(TRVEngine& engine, TRVSystemManager& manager);
#include "engine/core/EngineHandlerUnits.def"

void RegisterEngineHandlers(TRVEngine& engine, TRVSystemManager& manager);

}  // namespace rv
