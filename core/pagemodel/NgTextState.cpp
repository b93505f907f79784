/*
 * One process-wide hint, and two lists whose first-use construction the language makes
 * thread-safe.
 */
#include "core/pagemodel/NgTextState.h"

namespace rv {

std::atomic<int> DefaultTextRenderingHint{5};

TKerningList& KerningList() {
  static TKerningList list;
  return list;
}

TCharWidthList& CharWidthList() {
  static TCharWidthList list;
  return list;
}

}  // namespace rv
