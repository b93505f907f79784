#include "server/ServerThread.h"

#include <stdexcept>

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"
#include "server/ServerModule.h"

namespace rv {
namespace {

// Result bit of an engine reply that asks the server to restart its engine.
constexpr int kRebootBit = 0x10000;

// Kept in UTC, which is read without the C library's time-zone lock that
// every connection would otherwise take per request; shown in local time.
double UtcNow() { return Norv_NowUTC(); }

bool IsServerHandled(std::uint16_t code) {
  switch (code) {
    case REQUEST_STOP_RVSYSTEM:
    case REQUEST_START_RVSYSTEM:
    case REQUEST_SYSTEM_REBOOT:
    case REQUEST_CHANGE_SERVERPORT:
    case REQUEST_GET_SERVERPORT:
      return true;
    default:
      return code >= REQUEST_TASKS_GETAVAILABLE && code <= REQUEST_TASKS_CANCEL;
  }
}

bool IsObsolete(std::uint16_t code) {
  switch (code) {
    case 1069: case 1070: case 1081: case 1082: case 1083: case 1084: case 1085: case 1086: case 1087:
      return true;
    default:
      return false;
  }
}

const char* const kObsoleteText =
    "This network communication message has been replaced.  Please check\r\n"
    "the \"System\\bin\" folder for a newer program or contact Norvane Software Inc.\r\n"
    "for technical support.";

}  // namespace

TRVServerThread::TRVServerThread(TdmSockets& module, std::unique_ptr<TRVSocket> socket, std::uint64_t connectionID)
    : module_(module), socket_(std::move(socket)), connectionID_(connectionID), lastAccessed_(UtcNow()) {
  address_ = socket_->PeerAddress();
}

bool TRVServerThread::FromThisProcess() {
  // Only a log-on asks, and finding the peer's socket reads the kernel's
  // table of every socket: it is looked up once, on the connection's own
  // thread, when the first log-on arrives.
  if (!fromThisProcess_) fromThisProcess_ = socket_->PeerInThisProcess();
  return *fromThisProcess_;
}

TRVServerThread::~TRVServerThread() {
  Close();
  Join();
}

void TRVServerThread::Start() {
  thread_ = std::thread([this] { ClientExecute(); });
}

void TRVServerThread::Close() { socket_->Shutdown(); }

void TRVServerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TRVServerThread::ClientExecute() {
  const TRVFrameLimits limits = module_.Limits();
  for (;;) {
    request_.UserID.Address = address_;
    const TRVRequestRead read = ReadRequest(*socket_, request_, limits, kConnectionTimeoutMs, kConnectionTimeoutMs);
    if (read != TRVRequestRead::rrRequest) {
      if (read == TRVRequestRead::rrRefused)
        module_.Trace("Closing the connection from " + address_ + ": " + request_.Refusal);
      break;
    }
    request_.UserID.Address = address_;
    request_.UserID.ConnectionID = connectionID_;
    request_.UserID.FromHostProcess =
        request_.Code == REQUEST_LOGON ? FromThisProcess() : fromThisProcess_.value_or(false);
    busy_ = true;
    int result = 0;
    try {
      result = ProcessRequest(request_.Code);
    } catch (...) {
      busy_ = false;
      break;  // not an exception object: the connection ends
    }
    busy_ = false;
    if (!SendReply(*socket_, static_cast<std::uint16_t>(result), reply_.Bytes())) break;
    reply_.Clear();
    request_.Data.Clear();
  }
  module_.Trace("CloseConnection");
  socket_->Shutdown();
  finished_ = true;
}

int TRVServerThread::ProcessRequest(std::uint16_t code) {
  reply_.Clear();
  lastAccessed_ = UtcNow();
  try {
    return Dispatch(code);
  } catch (const std::exception& e) {
    reply_.Clear();
    Norv_WritePackedStr(RequestCodeToStr(code) + " " + e.what(), reply_);
    reply_.SetPosition(0);
    return ERROR_GENERICERROR;
  }
}

bool TRVServerThread::AdministratorAllowed(int& refusal) {
  const int check = module_.Binding().CheckCaller(request_.UserID, TRVRequestRight::rrAdministrator);
  if (check == RESULT_OK) {
    administratorSeen_ = true;
    return true;
  }
  // A stopped system has no engine to ask: the connection that stopped it
  // (or any that passed the check before) may start it again.
  if (check == ERROR_DLL_UNINITIALIZED && module_.Stopped() && administratorSeen_) return true;
  refusal = check;
  return false;
}

int TRVServerThread::Dispatch(std::uint16_t code) {
  if (IsServerHandled(code)) {
    if (int refusal = 0; !AdministratorAllowed(refusal)) return refusal;
    int result = ERROR_GENERICERROR;
    module_.Loop().Synchronize([&] { result = module_.HandleServerRequest(code, *this); });
    reply_.SetPosition(0);
    return result;
  }
  if (IsObsolete(code)) {
    Norv_WritePackedStr(kObsoleteText, reply_);
    reply_.SetPosition(0);
    return ERROR_OLD_CALL;
  }
  const int result = module_.Binding().ClientCommand(request_.UserID, code, request_.Data, reply_,
                                                     module_.SuspendedFlag());
  if (result & kRebootBit) {
    module_.Trace("Synchronized Reboot");
    module_.Loop().Synchronize([&] { module_.RebootSystem(); });
  }
  return result & 0xFFFF;
}

}  // namespace rv
