#include "server/ServerThread.h"

#include <stdexcept>

#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "core/codes/RequestTable.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/EngineExports.h"
#include "engine/protocol/SessionBodies.h"
#include "server/ServerModule.h"

namespace rv {
namespace {

// Kept in UTC, which is read without the C library's time-zone lock that
// every connection would otherwise take per request; shown in local time.
double UtcNow() { return Norv_NowUTC(); }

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
  const int readTimeoutMs = module_.ReadTimeoutMs();
  for (;;) {
    request_.UserID.Address = address_;
    const TRVRequestRead read = ReadRequest(*socket_, request_, limits, readTimeoutMs, readTimeoutMs);
    int result = 0;
    if (read == TRVRequestRead::rrRequest) {
      request_.UserID.Address = address_;
      request_.UserID.ConnectionID = connectionID_;
      request_.UserID.FromHostProcess =
          request_.Code == REQUEST_LOGON ? FromThisProcess() : fromThisProcess_.value_or(false);
      busy_ = true;
      try {
        result = ProcessRequest(request_.Code);
      } catch (...) {
        busy_ = false;
        break;  // not an exception object: the connection ends
      }
      busy_ = false;
    } else if (read == TRVRequestRead::rrNoRoom) {
      module_.Trace("Refusing a request from " + address_ + ": " + request_.Refusal);
      result = RefuseForNoRoom();
    } else {
      if (read == TRVRequestRead::rrRefused)
        module_.Trace("Closing the connection from " + address_ + ": " + request_.Refusal);
      else if (read == TRVRequestRead::rrIdle)
        module_.Trace("Closing the connection from " + address_ + ": silent for " + std::to_string(readTimeoutMs) +
                      " ms");
      break;
    }
    // The request's memory goes back before the reply is written: a peer
    // slow to read it holds no body.
    request_.ReleaseBody();
    const bool sent = SendReply(*socket_, static_cast<std::uint16_t>(result), reply_.Bytes());
    ReturnFreedMemory(reply_.ClearKeeping(kKeptMessageBuffer));
    if (!sent) {
      module_.Trace("Closing the connection from " + address_ + ": the reply could not be sent");
      break;
    }
  }
  request_.ReleaseBody();
  reply_.ClearKeeping(0);
  module_.Trace("CloseConnection");
  socket_->Shutdown();
  finished_ = true;
}

int TRVServerThread::RefuseForNoRoom() {
  reply_.Clear();
  Norv_WritePackedStr(RequestCodeToStr(request_.Code) + " " + request_.Refusal, reply_);
  reply_.SetPosition(0);
  return ERROR_GENERICERROR;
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

int TRVServerThread::LogonWhileStopped() {
  TLogonRequest body;
  request_.Data.SetPosition(0);
  ReadBody(request_.Data, body);
  if (module_.AdministratorLogsOn(request_.UserID.UserName, body.Password)) administratorSeen_ = true;
  reply_.Clear();
  return ERROR_SYSTEM_SUSPENDED;
}

int TRVServerThread::Dispatch(std::uint16_t code) {
  const TRVRequestHandler handler = RequestInfo(code).Handler;
  if (handler == TRVRequestHandler::rhServer) {
    if (int refusal = 0; !AdministratorAllowed(refusal)) return refusal;
    int result = ERROR_GENERICERROR;
    module_.Loop().Synchronize([&] { result = module_.HandleServerRequest(code, *this); });
    reply_.SetPosition(0);
    return result;
  }
  if (handler == TRVRequestHandler::rhObsolete) {
    Norv_WritePackedStr(kObsoleteText, reply_);
    reply_.SetPosition(0);
    return ERROR_OLD_CALL;
  }
  if (code == REQUEST_LOGON && module_.Stopped()) return LogonWhileStopped();
  const int result = module_.Binding().ClientCommand(request_.UserID, code, request_.Data, reply_,
                                                     module_.SuspendedFlag());
  if (result & RV_REBOOT_AFTER_REPLY) {
    module_.Trace("Synchronized Reboot");
    module_.Loop().Synchronize([&] { module_.RebootSystem(); });
  }
  return result & RV_RESULT_CODE_MASK;
}

}  // namespace rv
