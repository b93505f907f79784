/*
 * Keeps a per-thread count of the bytes held by script strings and arrays and refuses a charge
 * that breaks a running limit. Charges are checked before they are counted, so a refused one
 * leaves the count unchanged. A scope sets the limits and marks the current count as its base; its
 * destructor puts the outer ones back, so scopes must nest.
 */
#include "platform/script/ValueMemory.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace rv::script {
namespace {

struct Meter {
  std::int64_t live = 0;      // bytes the values made on this thread hold
  std::int64_t maxValue = 0;  // the running limits; 0: none
  std::int64_t maxRun = 0;
  std::int64_t base = 0;      // live when the run began
};

thread_local Meter meter;

[[noreturn]] void ValueTooLarge(std::size_t bytes) {
  throw MemoryLimitFault("Script stopped: a value of " + std::to_string(bytes) + " bytes exceeds the limit of " +
                         std::to_string(meter.maxValue) + " bytes for one value");
}

[[noreturn]] void BudgetSpent() {
  throw MemoryLimitFault("Script stopped: its values would need more than its memory budget of " +
                         std::to_string(meter.maxRun) + " bytes");
}

void Check(std::size_t valueBytes, std::size_t moreBytes) {
  // Sizes beyond int64 are refused by either limit alike.
  const auto more = static_cast<std::int64_t>(std::min<std::size_t>(moreBytes, INT64_MAX / 2));
  if (meter.maxValue > 0 && valueBytes > static_cast<std::uint64_t>(meter.maxValue)) ValueTooLarge(valueBytes);
  // Subtracting from the limit avoids an overflow in the sum. With a limit of 1000 and 300 held
  // since base, 700 more passes and 701 is refused.
  if (meter.maxRun > 0 && meter.live - meter.base > meter.maxRun - more) BudgetSpent();
}

}  // namespace

void ChargeValueMemory(std::size_t valueBytes, std::size_t moreBytes) {
  Check(valueBytes, moreBytes);
  meter.live += static_cast<std::int64_t>(moreBytes);
}

void CheckValueMemory(std::size_t valueBytes) { Check(valueBytes, valueBytes); }

void AdjustValueMemory(std::int64_t bytes) noexcept { meter.live += bytes; }

void ReleaseValueMemory(std::size_t bytes) noexcept { meter.live -= static_cast<std::int64_t>(bytes); }

ValueMemoryScope::ValueMemoryScope(std::int64_t maxValueBytes, std::int64_t maxRunBytes)
    : savedMaxValue_(meter.maxValue), savedMaxRun_(meter.maxRun), savedBase_(meter.base) {
  meter.maxValue = maxValueBytes;
  meter.maxRun = maxRunBytes;
  meter.base = meter.live;
}

ValueMemoryScope::~ValueMemoryScope() {
  // live is not put back: what an inner run leaves behind counts towards the outer one.
  meter.maxValue = savedMaxValue_;
  meter.maxRun = savedMaxRun_;
  meter.base = savedBase_;
}

}  // namespace rv::script
