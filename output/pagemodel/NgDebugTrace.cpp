#include "output/pagemodel/NgDebugTrace.h"

#include <cstdio>

namespace rv {

void DebugTrace(const std::string& text, int level, int threshold) {
  if (level < threshold) return;
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace rv
