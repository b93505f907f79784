// TRVClientPort's requests on the system as a whole: its report, stopping,
// starting and restarting the engine, and the user list in the form older
// servers answer.
#include "engine/clientport/ClientPort.h"

#include "core/codes/RequestCodes.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/users/UserBodies.h"
#include "engine/users/UserDefs.h"

namespace rv {
namespace {

// The uncompressed user list request of servers older than 1115; this
// engine has no row for it and answers 3004.
constexpr std::uint16_t kRetrieveUserDefListUncompressed = 1109;

}  // namespace

int TRVClientPort::GetSystemInfo(std::vector<std::string>& list, std::uint8_t kind) {
  SendRequest(TGetSystemInfoRequest{.What = kind});
  CheckResult();
  TLinesReply reply;
  ReadReplyBody(reply);
  list.insert(list.end(), reply.Lines.begin(), reply.Lines.end());
  return GetResultCode();
}

int TRVClientPort::StopSystem() { return Send(TEmptyRequest<REQUEST_STOP_RVSYSTEM>{}); }

int TRVClientPort::StartSystem() { return Send(TEmptyRequest<REQUEST_START_RVSYSTEM>{}); }

int TRVClientPort::RebootSystem() { return Send(TEmptyRequest<REQUEST_SYSTEM_REBOOT>{}); }

int TRVClientPort::RetrieveUserDefList(TRVUserDefList& list, bool useOldRequest) {
  if (!useOldRequest) return RetrieveUserDefList(list);
  TUserDefsRequest<kRetrieveUserDefListUncompressed> request;
  SendRequest(request);
  CheckResult();
  if (GetResultCode() == RESULT_OK) {
    TUserDefListReply reply{.Version = request.Version(), .Compressed = false, .List = list};
    ReadReplyBody(reply);  // the list is replaced only when whole
  }
  return GetResultCode();
}

}  // namespace rv
