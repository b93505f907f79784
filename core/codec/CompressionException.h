// The error of the archive container and the quick-compressed block.
// Faults of the platform (files, streams, zlib) and of the run-length
// packer pass through as their own exception types.
#pragma once

#include <stdexcept>

namespace rv {

class ERVCompressionException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace rv
