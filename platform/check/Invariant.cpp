/*
 * Reports a broken invariant to stderr, flushes it, then ends the process with abort.
 */
#include "platform/check/Invariant.h"

#include <cstdio>
#include <cstdlib>

namespace rv {

void InvariantFailed(const char* file, int line, const char* text) noexcept {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, text);
  std::fflush(stderr);
  std::abort();
}

}  // namespace rv
