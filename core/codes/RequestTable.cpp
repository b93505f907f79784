/*
 * Expands the request definitions into a constant table sorted by code and answers each lookup by
 * binary search. The result refers to static storage, so callers may keep the reference.
 */
#include "core/codes/RequestTable.h"

#include <algorithm>
#include <iterator>

#include "core/codes/RequestCodes.h"

namespace rv {
namespace {

struct TRow {
  std::uint16_t Code;
  TRVRequestInfo Info;
};

// Every row of the request table, in code order.
constexpr TRow kRows[] = {
#define RV_REQUEST(Code, Name, Lock, Right, Host, Reads, Handler) \
  {Code, {TRVLockClass::lc##Lock, TRVRequestRight::rr##Right, Host != 0, Reads != 0, TRVRequestHandler::rh##Handler}},
#include "core/codes/RequestCodes.def"
};

// lower_bound in RequestInfo relies on this order; a row out of place fails the build.
static_assert(std::is_sorted(std::begin(kRows), std::end(kRows),
                             [](const TRow& a, const TRow& b) { return a.Code < b.Code; }),
              "the request table lists its rows by code");

}  // namespace

const TRVRequestInfo& RequestInfo(std::uint16_t code) {
  static constexpr TRVRequestInfo other{};
  // No bits are masked off here, so 0xF3E9 does not find a row for 1001 and gets the default
  // rules.
  auto it = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                             [](const TRow& row, std::uint16_t c) { return row.Code < c; });
  return it != std::end(kRows) && it->Code == code ? it->Info : other;
}

std::string_view LockClassName(TRVLockClass lock) {
  switch (lock) {
    case TRVLockClass::lcExclusive: return "exclusive";
    case TRVLockClass::lcFree: return "free";
    case TRVLockClass::lcShared: break;
  }
  // Reached for lcShared and for a value outside the enumeration.
  return "shared";
}

}  // namespace rv
