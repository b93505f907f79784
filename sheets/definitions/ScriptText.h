// Lines of script text: the program, the blocks and the reports all keep
// their lines ended by CR LF, as the sheet files and the trace files do.
#pragma once

#include "core/base/TextLines.h"
