// Decodes bytes a test wrote with record_streams.py, the independent Python
// reader of the data model's record kinds, and returns its JSON line.
#pragma once

#include <string>

#include "core/data/tests/PythonReader.h"

namespace rv {

inline std::string DecodeRecordWithPython(const std::string& kind, const std::string& bytes) {
  return RunPythonReader("record_streams.py", kind, bytes);
}

}  // namespace rv
