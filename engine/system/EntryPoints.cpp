#include "engine/system/EntryPoints.h"

#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "core/base/DebugTrace.h"
#include "core/data/RVConstants.h"

namespace rv {
namespace {

// Every request reads gManager; only the start and the end change it.
std::shared_mutex gMutex;
std::shared_ptr<TRVSystemManager> gManager;
int gUsers = 0;
TRVEngineFactory gFactory;

}  // namespace

std::shared_ptr<TRVSystemManager> CurrentSystemManager() {
  std::shared_lock guard(gMutex);
  return gManager;
}

void InstallEngineFactory(TRVEngineFactory factory) {
  std::lock_guard guard(gMutex);
  gFactory = std::move(factory);
}

int InitRVSystem() {
  Norv_DebugStr("InitRVSystem");
  std::lock_guard guard(gMutex);
  if (!gManager) {
    auto manager = std::make_shared<TRVSystemManager>();
    // An engine that cannot be built leaves no manager behind.
    if (gFactory) manager->AttachEngine(gFactory(*manager));
    gManager = std::move(manager);
  }
  ++gUsers;
  return RESULT_OK;
}

int GetCallsInSystem() {
  const auto manager = CurrentSystemManager();
  const int count = manager ? manager->CallCount() : 0;
  Norv_DebugStr("GetCallsInSystem returned " + std::to_string(count));
  return count;
}

int ShutdownRVSystem(bool force) {
  {
    std::lock_guard guard(gMutex);
    if (!gManager) return RESULT_OK;
    if (gUsers > 1) {
      --gUsers;
      return RESULT_OK;
    }
  }
  if (!force)
    while (GetCallsInSystem() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  std::shared_ptr<TRVSystemManager> last;
  {
    std::lock_guard guard(gMutex);
    last = std::move(gManager);
    gUsers = 0;
  }
  // A request still inside holds its own reference: the manager goes when
  // that request returns, never under it.
  return RESULT_OK;
}

int RVSystemCommand(const TRVUserID& user, std::uint16_t code, TStream& request, TStream& reply,
                    void* progressObject, TRVProgressProc progressProc) {
  const auto manager = CurrentSystemManager();
  if (!manager) return ERROR_DLL_UNINITIALIZED;
  const int result = manager->ExecuteRequest(user, code, &request, reply, progressObject, progressProc);
  reply.SetPosition(0);
  return result;
}

}  // namespace rv
