// The error the general helpers raise for a failure the caller must see
// (a missing file, a value that cannot be encoded).  Stream faults raise
// EStreamError (platform/stream) instead.
#pragma once

#include <stdexcept>

namespace rv {

class ENorvError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace rv
