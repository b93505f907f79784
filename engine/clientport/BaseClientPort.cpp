#include "engine/clientport/BaseClientPort.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/base/DebugTrace.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/ServerError.h"
#include "engine/system/EntryPoints.h"
#include "engine/system/RequestTable.h"
#include "platform/text/DateText.h"

namespace rv {
namespace {

using TClock = std::chrono::steady_clock;

long long MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
}

void LocalProgress(void* port, int percent) { static_cast<TRVBaseClientPort*>(port)->DoProgress(percent); }

}  // namespace

// What a re-log-on must not disturb: the interrupted request as it stands.
struct TRVBaseClientPort::TSavedRequest {
  std::uint16_t HeaderCode;
  TRequestHeaderEx Extended;
  std::string Body;
};

TRVBaseClientPort::TRVBaseClientPort() = default;

TRVBaseClientPort::~TRVBaseClientPort() {
  if (localSystem_)
    ShutdownRVSystem(true);
  else
    Disconnect();
}

void TRVBaseClientPort::SetUserName(std::string_view name) { userName_ = Trim(name); }

void TRVBaseClientPort::SetProgressRefinement(int value) {
  progressRefinement_ = static_cast<std::uint8_t>(std::clamp(value, 0, 50));
}

void TRVBaseClientPort::SetConnected(bool value) {
  if (value)
    Connect();
  else
    Disconnect();
}

void TRVBaseClientPort::SetIsRemote(bool value) {
  if (value == isRemote_) return;
  if (value) {
    if (Connected()) return;
    isRemote_ = true;
    if (localSystem_) {
      localSystem_ = false;
      ShutdownRVSystem(true);
    }
  } else {
    InitRVSystem();
    localSystem_ = true;
    isRemote_ = false;
    Disconnect();
  }
}

int TRVBaseClientPort::SetSheet(const std::string& sheetName, std::int64_t version) {
  sheetName_ = sheetName;
  sheetVersion_ = version;
  return 0;
}

// ---- Trace ------------------------------------------------------------------

void TRVBaseClientPort::TraceLog(const std::string& text) { Norv_DebugStr(text, Tracing); }

void TRVBaseClientPort::DoTrace(const std::string& text) {
  if (!OnTrace) return;
  try {
    OnTrace(text);
  } catch (...) {
    // A trace handler must never break a request.
  }
}

void TRVBaseClientPort::Trace(const std::string& text) {
  if (Tracing) DoTrace(text);
}

void TRVBaseClientPort::DoProgress(int percent) {
  if (OnProgress) OnProgress(this, percent);
}

// ---- Connection -------------------------------------------------------------

void TRVBaseClientPort::OpenSocket(const char* tracePrefix) {
  const auto started = TClock::now();
  auto socket = std::make_unique<TRVSocket>();
  socket->Connect(Host, Address, Port, Service, TimeOut * 1000);
  socket_ = std::move(socket);
  if (!Tracing) return;
  const std::string where = Service.empty() ? "port " + std::to_string(Port) : "service " + Service;
  DoTrace(std::string(tracePrefix) + where + " at host " + (Host.empty() ? Address : Host) + " completed in " +
          std::to_string(MillisecondsSince(started)) + " msecs");
}

void TRVBaseClientPort::Connect() {
  if (Connected()) return;
  try {
    OpenSocket("Connection to ");
  } catch (const std::exception& e) {
    Disconnect();
    RaiseServerError(ERROR_REMOTECONNECT, e.what());
  }
}

void TRVBaseClientPort::Reconnect() {
  Disconnect();
  for (int attempt = 1; attempt <= ReconnectTries && !Connected(); ++attempt) {
    try {
      OpenSocket("Re-connection to ");
    } catch (const std::exception& e) {
      socket_.reset();
      if (attempt >= ReconnectTries) {
        Disconnect();
        RaiseServerError(ERROR_REMOTECONNECT, e.what());
      }
    }
  }
  if (!Connected()) RaiseServerError(ERROR_REMOTECONNECT, "No connection attempt was allowed");
}

void TRVBaseClientPort::EnsureConnected() {
  if (!Connected()) Reconnect();
}

void TRVBaseClientPort::Disconnect() { socket_.reset(); }

// ---- Requests ---------------------------------------------------------------

void TRVBaseClientPort::BeginRequest(std::uint16_t code) {
  extended_.Clear();
  if (isRemote_) {
    headerCode_ = kExtendedCodeMark;
    extended_.Request = code;
  } else {
    headerCode_ = code;
  }
  request_.Clear();
}

std::uint16_t TRVBaseClientPort::GetRequestCode() const {
  return IsExtendedRequest(headerCode_) ? extended_.Request : headerCode_;
}

void TRVBaseClientPort::RaiseServerError(int resultCode, const std::string& text) {
  const auto result = static_cast<std::uint16_t>(resultCode);
  Norv_DebugStr("RAISE ERROR: " + RequestCodeToStr(result) + " Request: " + RequestCodeToStr(GetRequestCode()) + ")");
  throw ERVServerError(result, GetRequestCode(), Host, Address, userName_, text);
}

void TRVBaseClientPort::CheckResult() {
  if (IsResultCode(resultCode_)) return;
  std::string text;
  reply_.SetPosition(0);
  if (reply_.Size() > 0) text = Norv_ReadPackedStr(reply_);
  RaiseServerError(resultCode_, text);
}

void TRVBaseClientPort::SendReceive() {
  struct TEnd {
    TRVBaseClientPort& port;
    ~TEnd() {
      port.request_.Clear();
      if (port.OnProgress) port.OnProgress(nullptr, 0);
    }
  } end{*this};
  if (isRemote_)
    SendReceiveRemote();
  else
    SendReceiveLocal();
}

void TRVBaseClientPort::SendReceiveLocal() {
  reply_.Clear();
  request_.SetPosition(0);
  const auto started = TClock::now();
  TRVUserID user;
  user.UserName = userName_;
  user.Address = "127.0.0.1";
  user.InstanceID = InstanceID;
  user.SheetName = sheetName_;
  user.SheetVersion = sheetVersion_;
  user.MasterVersion = masterVersion_;
  user.ClientExeVersion = ClientEXEVersion;
  user.ProgressRefinement = progressRefinement_;
  const std::uint16_t code = GetRequestCode();
  if (Tracing) {
    DoTrace("Send request - Code: " + RequestCodeToStr(code) + " Size: " + std::to_string(request_.Size()));
    if (OnTraceCall) OnTraceCall(code, request_.Size());
  }
  const int result = RVSystemCommand(user, code, request_, reply_, this, &LocalProgress);
  resultCode_ = static_cast<std::uint16_t>(result);
  lastTotal_ = static_cast<std::int32_t>(reply_.Size() + kReplyHeaderSize);
  if (Tracing) {
    DoTrace("Receive reply - Code: " + RequestCodeToStr(resultCode_) + " Size: " + std::to_string(reply_.Size()) +
            " Total Time: " + std::to_string(MillisecondsSince(started)) + " msecs");
    if (OnTraceResponse) OnTraceResponse(resultCode_, reply_.Size());
  }
}

void TRVBaseClientPort::SendReceiveRemote() {
  EnsureConnected();
  bool reconnected = false;
  int retries = 0;
  bool retryAgain = true;
  for (;;) {
    std::string retryInfo;
    try {
      const bool retry = ExchangeOnce(retryInfo);
      if (retry && retryAgain) {
        std::this_thread::sleep_for(std::chrono::milliseconds(RetryDelay));
        ++retries;
        Norv_DebugStr("BaseClientPort.SendReceive Retry = " + std::to_string(retries));
        if (OnRetry)
          OnRetry(*this, GetRequestCode(), resultCode_, retryInfo, retries, retryAgain);
        else if (static_cast<unsigned>(retries) > RetryCount)
          retryAgain = false;
        Norv_DebugStr("System Suspended Retry: " + std::to_string(retries));
        continue;
      }
      if (retries > 0 && OnRetry) {
        OnRetry(*this, GetRequestCode(), resultCode_, retryInfo, -1, retryAgain);
        Norv_DebugStr("USER_UNLOCKED");
      }
      return;
    } catch (const std::exception&) {
      // The server may have carried out a request that reached it whole;
      // only one that merely reads is safe to send again.
      const bool mayRepeat = !unanswered_ || RequestInfo(GetRequestCode()).ReadOnly;
      unanswered_ = false;
      if (reconnected || !mayRepeat) throw;
      Reconnect();
      reconnected = true;
    }
  }
}

bool TRVBaseClientPort::ExchangeOnce(std::string& retryInfo) {
  SendRequestRemote();
  ReadReplyRemote();
  switch (resultCode_) {
    case ERROR_USER_NOTLOGGEDON:
      return LogonAgain();
    case ERROR_SYSTEM_SUSPENDED:
      retryInfo = "Server has been stopped by System Administrator.";
      Norv_DebugStr("BaseClientPort.SendReceive ERROR_SYSTEM_SUSPENDED");
      return true;
    case ERROR_USER_LOCKED:
      reply_.SetPosition(0);
      retryInfo = reply_.Size() > 0 ? Norv_ReadPackedStr(reply_) : std::string();
      reply_.SetPosition(0);
      Norv_DebugStr("BaseClientPort.SendReceive ERROR_USER_LOCKED");
      return true;
    default:
      return false;
  }
}

bool TRVBaseClientPort::LogonAgain() {
  if (!OnNotLoggedOn) return false;
  std::string password;
  OnNotLoggedOn(*this, password);
  if (password.empty()) return false;
  TSavedRequest saved{headerCode_, extended_, request_.Bytes()};
  auto restore = [&] {
    headerCode_ = saved.HeaderCode;
    extended_ = saved.Extended;
    request_.Bytes() = saved.Body;
    request_.SetPosition(0);
    unanswered_ = false;  // the interrupted request was answered (3011)
  };
  int result = 0;
  try {
    bool isAdministrator = false;
    result = Logon(password, isAdministrator, nullptr);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result == RESULT_OK;
}

TRequestHeader TRVBaseClientPort::BuildHeader() const {
  TRequestHeader header;
  header.UserName = userName_;
  header.SheetName = sheetName_;
  header.SheetVersion = sheetVersion_;
  header.MasterVersion = masterVersion_;
  header.ClientExeVersion = ClientEXEVersion;
  header.ProgressRefinement = progressRefinement_;
  return header;
}

void TRVBaseClientPort::SendRequestRemote() {
  const auto started = TClock::now();
  unanswered_ = false;
  try {
    // A server closes connections that stayed idle: find that out before a
    // byte goes, so that the request is sent again on a new connection.
    if (!socket_ || socket_->PeerGone()) throw ERVConnectionError("Connection closed by the server");
    TRequestHeader header = BuildHeader();
    std::string extended;
    if (IsExtendedRequest(headerCode_)) {
      extended_.ID = InstanceID;
      extended_.UserName = userName_;
      extended_.SheetName = sheetName_;
      extended = EncodeExtendedHeader(extended_);
      header.Code = static_cast<std::uint16_t>(kExtendedCodeMark | extended.size());
    } else {
      header.Code = headerCode_;
    }
    const std::int64_t total = std::int64_t(kRequestHeaderSize + extended.size()) + request_.Size();
    TraceLog(RequestCodeToStr(GetRequestCode()) + " (" + sheetName_ + ") Size: " + std::to_string(total));
    lastSendTime_ = Now();
    TRVFrameTrace trace;
    if (Tracing) trace = [this](const std::string& line) { TraceLog(line); };
    SendRequest(*socket_, header, extended, request_.Bytes(), trace);
    unanswered_ = true;
    TraceLog("Send Procedure Complete");
    if (Tracing) {
      DoTrace("Send request - Code: " + RequestCodeToStr(GetRequestCode()) + " Size: " + std::to_string(total) +
              " Total Time: " + std::to_string(MillisecondsSince(started)) + " msecs");
      if (OnTraceCall) OnTraceCall(GetRequestCode(), total);
    }
  } catch (const ERVServerError&) {
    throw;
  } catch (const std::exception& e) {
    Disconnect();
    RaiseServerError(ERROR_REMOTECOMMLOST, e.what());
  }
}

void TRVBaseClientPort::ReadReplyRemote() {
  const auto started = TClock::now();
  try {
    TRVFrameTrace trace;
    if (Tracing) trace = [this](const std::string& line) { TraceLog(line); };
    const TReplyHeader header =
        ReadReply(*socket_, TimeOut * 1000, Limits, reply_, [this](int percent) { DoProgress(percent); }, trace);
    unanswered_ = false;
    resultCode_ = header.Result;
    lastTotal_ = header.Total;
    TraceLog("Socket Receive Procedure Complete");
  } catch (const std::exception& e) {
    Disconnect();
    Norv_DebugStr(std::string("Socket Receive Error: ") + e.what());
    RaiseServerError(ERROR_REMOTECOMMLOST, "");
  }
  if (Tracing) {
    DoTrace("Receive reply - Code: " + RequestCodeToStr(resultCode_) + " Size: " + std::to_string(lastTotal_) +
            " Total Time: " + std::to_string(MillisecondsSince(started)) + " msecs");
    if (OnTraceResponse) OnTraceResponse(resultCode_, lastTotal_);
  }
}

// ---- Session ----------------------------------------------------------------

int TRVBaseClientPort::Logon(const std::string& password, bool& isAdministrator, std::vector<std::string>* databases) {
  BeginRequest(REQUEST_LOGON);
  Norv_WritePackedStr(password, request_);
  SendReceive();
  CheckResult();
  reply_.SetPosition(0);
  isAdministrator = reply_.ReadBool();
  if (databases) {
    const std::size_t count = reply_.CheckCount(reply_.ReadI32());
    for (std::size_t i = 0; i < count; ++i) databases->push_back(Norv_ReadPackedStr(reply_));
  }
  loggedOn_ = true;
  password_ = password;
  return resultCode_;
}

int TRVBaseClientPort::Logoff() {
  BeginRequest(REQUEST_LOGOFF);
  SendReceive();
  CheckResult();
  sheetName_.clear();
  loggedOn_ = false;
  password_.clear();
  Disconnect();
  return resultCode_;
}

}  // namespace rv
