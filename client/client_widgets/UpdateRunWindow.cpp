/*
 * Runs the update task, with a progress window around it when the run asks for one.
 */
#include "client/client_widgets/UpdateRunWindow.h"

#include <memory>

#include "core/data/VersionInfo.h"
#include "plugins/update/widgets/UpdateDlg.h"

namespace rv {

std::int32_t RunUpdateInWindow(const TUpdatePluginPlace& place, TUpdateRun run, std::vector<std::string>& logLines,
                               QWidget* parent, TdlgUpdate* window) {
  if (!run.ShowProgress) return RunUpdatePlugin(place, run, logLines);
  // Owns a window made here until the return; one passed in stays the caller's.
  std::unique_ptr<TdlgUpdate> own;
  if (!window) {
    own = std::make_unique<TdlgUpdate>(parent);
    window = own.get();
  }
  window->ShowWindow(true, RVVersionInfo().ProductTitle + " Update");
  // The callbacks find their window through UserData. The run is a copy, so the caller's own is
  // unchanged.
  run.LogProc = &TdlgUpdate::LogProc;
  run.ContinueProc = &TdlgUpdate::ContinueProc;
  run.UserData = window;
  const std::int32_t result = RunUpdatePlugin(place, run, logLines);
  window->ShowWindow(false, {});
  return result;
}

}  // namespace rv
