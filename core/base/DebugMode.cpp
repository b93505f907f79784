/*
 * Keeps one process-wide flag; relaxed access makes it atomic without ordering other memory.
 */
#include "core/base/DebugMode.h"

#include <atomic>

namespace rv {
namespace {
std::atomic<bool> debugMode{false};
}

bool RVDebugMode() { return debugMode.load(std::memory_order_relaxed); }
void SetRVDebugMode(bool on) { debugMode.store(on, std::memory_order_relaxed); }

}  // namespace rv
