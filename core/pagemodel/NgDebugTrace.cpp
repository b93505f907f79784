/*
 * Hands each text to Norv_DebugStr, flagged by level against threshold.
 */
#include "core/pagemodel/NgDebugTrace.h"

#include "core/base/DebugTrace.h"

namespace rv {

void DebugTrace(const std::string& text, int level, int threshold) {
  Norv_DebugStr(text, level >= threshold);
}

}  // namespace rv
