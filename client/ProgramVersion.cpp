// Apart from the window's other texts: the version stamp's names and the
// option files' share a namespace and may not meet in one unit.
#include "client/FirstShowing.h"
#include "platform/win/VersionStamp.h"

namespace rv {

std::string ProgramVersionText() { return GetAppVersionText(); }

}  // namespace rv
