#include "engine/system/RequestTable.h"

#include <array>
#include <initializer_list>

#include "core/data/RVConstants.h"

namespace rv {
namespace {

constexpr std::uint16_t kFirstCode = REQUEST_BASE;
constexpr std::uint16_t kLastCode = 1130;

// Exclusive requests change the system's structure (databases, sheets,
// users, the engine's state) and so run alone.
constexpr std::initializer_list<std::uint16_t> kExclusive = {
    1005, 1006, 1007, 1008, 1009, 1040, 1041, 1053, 1054, 1055, 1057,
    1060, 1062, 1063, 1064, 1071, 1072, 1073};

// Free requests take no lock: log-on and log-off, time, files, status and
// lists that must answer even while the system is locked.
constexpr std::initializer_list<std::uint16_t> kFree = {
    1002, 1003, 1004, 1010, 1011, 1012, 1015, 1018, 1019, 1021, 1023, 1024, 1033, 1042, 1043,
    1045, 1066, 1068, 1069, 1070, 1074, 1088, 1103, 1104, 1115, 1119};

// The engine's state save and load and the update users list are the host
// program's own calls.
constexpr std::initializer_list<std::uint16_t> kHostOnly = {
    REQUEST_SYSTEM_SAVE, REQUEST_SYSTEM_LOAD, REQUEST_GET_UPDATEUSERS};

// Requests that answer without changing anything.
constexpr std::initializer_list<std::uint16_t> kReadOnly = {
    1002, 1010, 1011, 1014, 1015, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1028,
    1033, 1042, 1043, 1044, 1045, 1047, 1049, 1061, 1065, 1066, 1068, 1069, 1075, 1076, 1080,
    1082, 1085, 1087, 1088, 1089, 1090, 1091, 1094, 1097, 1098, 1100, 1102, 1106, 1115, 1116,
    1117, 1123, 1125, 1127};

// Required rights.  Every request not named here needs a logged-on caller;
// the issue that adds a request's handler sets its row when the request
// needs more (a database right, an administrator) or less.
struct TRightRow {
  std::uint16_t Code;
  TRVRequestRight Right;
};
constexpr TRightRow kRights[] = {
    {REQUEST_GETVERSION, TRVRequestRight::rrNone},
    {REQUEST_LOGON, TRVRequestRight::rrNone},
    {REQUEST_LOGOFF, TRVRequestRight::rrNone},
    {REQUEST_GETSERVERTIME, TRVRequestRight::rrNone},
};

using TTable = std::array<TRVRequestInfo, kLastCode - kFirstCode + 1>;

TTable BuildTable() {
  TTable table{};
  auto row = [&](std::uint16_t code) -> TRVRequestInfo& { return table[code - kFirstCode]; };
  for (auto code : kExclusive) row(code).Lock = TRVLockClass::lcExclusive;
  for (auto code : kFree) row(code).Lock = TRVLockClass::lcFree;
  for (auto code : kHostOnly) row(code).HostOnly = true;
  for (auto code : kReadOnly) row(code).ReadOnly = true;
  for (const auto& r : kRights) row(r.Code).Right = r.Right;
  return table;
}

}  // namespace

const TRVRequestInfo& RequestInfo(std::uint16_t code) {
  static const TTable table = BuildTable();
  static const TRVRequestInfo other{};
  if (code < kFirstCode || code > kLastCode) return other;
  return table[code - kFirstCode];
}

std::string_view LockClassName(TRVLockClass lock) {
  switch (lock) {
    case TRVLockClass::lcExclusive: return "exclusive";
    case TRVLockClass::lcFree: return "free";
    case TRVLockClass::lcShared: break;
  }
  return "shared";
}

}  // namespace rv
