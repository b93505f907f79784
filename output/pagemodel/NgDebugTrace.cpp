/*
 * Writes a trace text if its level reaches the threshold, equality included.
 */
#include "output/pagemodel/NgDebugTrace.h"

#include "platform/win/TraceSink.h"

namespace rv {

void DebugTrace(const std::string& text, int level, int threshold) {
  if (level >= threshold) TraceWrite(text);
}

}  // namespace rv
