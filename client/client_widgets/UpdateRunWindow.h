// The Update task run from a window: with ShowProgress the task's progress
// window (TdlgUpdate) is shown for the run, gets its reports and can cancel
// it, and is closed when the run returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/UpdatePlugin.h"

class QWidget;

namespace rv {

class TdlgUpdate;

// window: the progress window to use (one is made when null).
std::int32_t RunUpdateInWindow(const TUpdatePluginPlace& place, TUpdateRun run, std::vector<std::string>& logLines,
                               QWidget* parent = nullptr, TdlgUpdate* window = nullptr);

}  // namespace rv
