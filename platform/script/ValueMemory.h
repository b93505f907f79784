// The memory that script values hold, and the limits a run puts on it.  The
// step budget bounds how long a run takes but not what it keeps: a string
// doubled forty times, or String(2000000000, "x"), would ask for gigabytes.
//
// Strings and arrays charge their buffers to the meter of the thread that
// makes them and give them back when freed (values belong to one thread at
// a time, Value.h).  While a run with limits is going on, a value larger
// than the value-size limit, or a charge that takes what the run's values
// hold past its memory budget, raises MemoryLimitFault before the memory
// is taken.  The budget counts what the run added since it began, so
// values made before it (the host's, earlier runs') do not count against
// it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/script/Value.h"

namespace rv::script {

// A limit of the run's memory was reached; the message names it.
class MemoryLimitFault : public ScriptFault {
public:
  using ScriptFault::ScriptFault;
};

// Checks a value of valueBytes that takes moreBytes of new memory against
// the running limits, then counts moreBytes.  Raises MemoryLimitFault.
void ChargeValueMemory(std::size_t valueBytes, std::size_t moreBytes);
// The check alone, before a value of valueBytes is built (it would take as
// much new memory).
void CheckValueMemory(std::size_t valueBytes);
// Corrects the count by what an estimate missed (either way).
void AdjustValueMemory(std::int64_t bytes) noexcept;
void ReleaseValueMemory(std::size_t bytes) noexcept;

// The limits of one run on this thread, from its start to its end (0: no
// limit); an inner run keeps its own and the outer one's apply again after.
class ValueMemoryScope {
public:
  ValueMemoryScope(std::int64_t maxValueBytes, std::int64_t maxRunBytes);
  ~ValueMemoryScope();
  ValueMemoryScope(const ValueMemoryScope&) = delete;
  ValueMemoryScope& operator=(const ValueMemoryScope&) = delete;

private:
  std::int64_t savedMaxValue_, savedMaxRun_, savedBase_;
};

}  // namespace rv::script
