/*
 * Carries one request at a time from a program to the engine and keeps the session around it. A
 * request is built in request_, goes through SendReceive to Exchange, and leaves its answer in
 * reply_ and resultCode_, which CheckResult turns into an exception when it is a failure. Remote
 * mode wraps Exchange in a loop that waits, logs on again or reconnects; local mode calls it once.
 * The flag unanswered_ links the two layers: Exchange records whether the server may already hold
 * the whole request, and the loop uses it to decide on a second send. The flag inRequest_ keeps
 * event handlers from starting a request inside another.
 */
#include "engine/clientport/BaseClientPort.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/codes/RequestTable.h"
#include "engine/protocol/LocalTransport.h"
#include "engine/protocol/ServerError.h"
#include "engine/protocol/SessionBodies.h"
#include "platform/check/Invariant.h"
#include "platform/text/DateText.h"
#include "platform/win/ProgramNames.h"

namespace rv {
namespace {

using TClock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot distort a duration; fractions are
// cut, 1.9 ms counts as 1.
long long MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
}

}  // namespace

std::string DefaultEngineLibrary() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  // The program's own folder is used so that the working directory does not matter; only when the
  // link cannot be read does the path fall back to the current folder.
  const std::string folder = error ? std::string(".") : program.parent_path().string();
  return folder + "/" + LinuxProgramName("RVSystem.dll");
}

TRVBaseClientPort::TRVBaseClientPort() = default;

TRVBaseClientPort::~TRVBaseClientPort() {
  local_.reset();  // the engine of local mode shuts down at once
  Disconnect();
}

void TRVBaseClientPort::SetUserName(std::string_view name) { userName_ = Trim(name); }

void TRVBaseClientPort::SetProgressRefinement(int value) {
  // Clamped before the narrowing cast: 300 becomes 50, where the cast alone would wrap it to 44.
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
    local_.reset();
    return;
  }
  try {
    // The engine is started while isRemote_ is still true, so a failure leaves the port in remote
    // mode. The socket is given up only after the switch has succeeded.
    local_ = LocalEngine ? LocalEngine() : LoadEngineLibrary(DefaultEngineLibrary());
  } catch (const std::exception& e) {
    local_.reset();
    RaiseServerError(ERROR_DLL_UNINITIALIZED, e.what());
  }
  if (!local_) RaiseServerError(ERROR_DLL_UNINITIALIZED, "No engine was given for local mode");
  isRemote_ = false;
  Disconnect();
}

// Built afresh for each exchange, so a new sheet, version or user name takes effect with the next
// send, including a retry.
TRVUserID TRVBaseClientPort::Caller() const {
  TRVUserID caller;
  caller.UserName = userName_;
  caller.Address = "127.0.0.1";  // what the engine sees in process; a server takes its own
  caller.InstanceID = InstanceID;
  caller.SheetName = sheetName_;
  caller.SheetVersion = sheetVersion_;
  caller.MasterVersion = masterVersion_;
  caller.ClientExeVersion = ClientEXEVersion;
  caller.ProgressRefinement = progressRefinement_;
  return caller;
}

// Only stores the values, sending nothing; they reach the engine inside Caller(). The 0 is not a
// result code of the 2000 range.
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
  // TimeOut is in seconds and the transport takes milliseconds: 60 becomes 60000.
  socket_.Connect(Host, Address, Port, Service, TimeOut * 1000);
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

// Tries without a pause between attempts. With ReconnectTries 3 the first two failures are
// swallowed and the third raises; with 0 the loop does not run and the check after it raises.
void TRVBaseClientPort::Reconnect() {
  Disconnect();
  for (int attempt = 1; attempt <= ReconnectTries && !Connected(); ++attempt) {
    try {
      OpenSocket("Re-connection to ");
    } catch (const std::exception& e) {
      socket_.Disconnect();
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

void TRVBaseClientPort::Disconnect() { socket_.Disconnect(); }

// ---- Requests ---------------------------------------------------------------

// A request made while another is inside the port (from one of its
// progress or retry events, or a window's event loop that they run) would
// overwrite the request being sent and read the other's reply.
void TRVBaseClientPort::RefuseWhileBusy() const {
  if (!inRequest_) return;
  // The code reported is that of the request still running, since the refused one has not been
  // stored yet.
  throw ERVServerError(ERROR_GENERICERROR, requestCode_, Host, Address, userName_,
                       "The port is busy with another request");
}

void TRVBaseClientPort::BeginRequest(std::uint16_t code) {
  RefuseWhileBusy();
  // Remote requests always travel with the extended header, which the
  // socket transport builds from the code and the caller.
  requestCode_ = code;
  request_.Clear();
}

std::uint16_t TRVBaseClientPort::GetRequestCode() const { return requestCode_; }

void TRVBaseClientPort::RaiseServerError(int resultCode, const std::string& text) {
  const auto result = static_cast<std::uint16_t>(resultCode);
  Norv_DebugStr("RAISE ERROR: " + RequestCodeToStr(result) + " Request: " + RequestCodeToStr(GetRequestCode()) + ")");
  throw ERVServerError(result, GetRequestCode(), Host, Address, userName_, text);
}

void TRVBaseClientPort::CheckResult() {
  if (IsResultCode(resultCode_)) return;
  std::string text;
  // A failed reply carries its error text as a packed string at the start; an empty reply gives an
  // empty text.
  reply_.SetPosition(0);
  if (reply_.Size() > 0) text = Norv_ReadPackedStr(reply_);
  RaiseServerError(resultCode_, text);
}

void TRVBaseClientPort::SendReceive() {
  RefuseWhileBusy();
  inRequest_ = true;
  // Runs on return and on exception alike, so a failed request does not leave the port busy. The
  // request is cleared here and not after each exchange, because retries send the same bytes
  // again.
  struct TEnd {
    TRVBaseClientPort& port;
    ~TEnd() {
      port.inRequest_ = false;
      port.request_.Clear();
      if (port.OnProgress) port.OnProgress(nullptr, 0);
    }
  } end{*this};
  if (isRemote_) {
    SendReceiveRemote();
  } else {
    RV_ASSERT(local_ != nullptr);
    Exchange();
  }
}

void TRVBaseClientPort::SendReceiveRemote() {
  EnsureConnected();
  // Outside the loop, so one SendReceive gets at most one reconnection, however many retries it
  // makes.
  bool reconnected = false;
  int retries = 0;
  bool retryAgain = true;
  for (;;) {
    std::string retryInfo;
    try {
      const bool retry = ExchangeOnce(retryInfo);
      // Clearing retryAgain still lets one more exchange run. If that one also asks for a retry,
      // its result stands and CheckResult raises it.
      if (retry && retryAgain) {
        RetryClock->SleepFor(std::chrono::milliseconds(RetryDelay));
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

// True asks the loop to send the same request again; false leaves the result, good or bad, to the
// caller.
bool TRVBaseClientPort::ExchangeOnce(std::string& retryInfo) {
  Exchange();
  switch (resultCode_) {
    case ERROR_USER_NOTLOGGEDON:
      // After a successful log-on the request is still undone, so true makes the loop repeat it.
      return LogonAgain();
    case ERROR_SYSTEM_SUSPENDED:
      retryInfo = "Server has been stopped by System Administrator.";
      Norv_DebugStr("BaseClientPort.SendReceive ERROR_SYSTEM_SUSPENDED");
      return true;
    case ERROR_USER_LOCKED:
      reply_.SetPosition(0);
      retryInfo = reply_.Size() > 0 ? Norv_ReadPackedStr(reply_) : std::string();
      // Rewound after the text was taken, so that a final locked reply can be read from its start.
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
  // An empty password means the handler gave up; the 3011 result then stays for CheckResult to
  // raise.
  if (password.empty()) return false;
  // What the log-on must not disturb: the interrupted request as it stands.
  const std::uint16_t savedCode = requestCode_;
  const std::string savedBody = request_.Bytes();
  // The log-on is the port's own request inside the interrupted one.
  inRequest_ = false;
  auto restore = [&] {
    inRequest_ = true;
    requestCode_ = savedCode;
    request_.Bytes() = savedBody;
    request_.SetPosition(0);
    // A log-on that broke off may have set this flag; left set, it would be judged against the
    // interrupted request's code and could forbid repeating it.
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

void TRVBaseClientPort::Exchange() {
  TRVTransport& road = isRemote_ ? static_cast<TRVTransport&>(socket_) : *local_;
  const auto started = TClock::now();
  reply_.Clear();
  request_.SetPosition(0);
  unanswered_ = false;
  TRVExchangeHooks hooks;
  hooks.TimeoutMs = TimeOut * 1000;
  hooks.Limits = Limits;
  hooks.Progress = [this](int percent) { DoProgress(percent); };
  if (Tracing) hooks.Trace = [this](const std::string& line) { TraceLog(line); };
  // Over the network the reply's time counts from the send.  The hook
  // holds one reference, so that it needs no memory of its own.
  struct TSendMark {
    TRVBaseClientPort& port;
    TRVTransport& road;
    // receiving begins as the start time and moves only when a remote send completes, so in
    // process the reply's time covers the whole call.
    TClock::time_point started, receiving;
  } mark{*this, road, started, started};
  hooks.Sent = [&mark](std::int64_t total) {
    // Set as soon as the bytes are out, so an exception other than ERVTransportError, such as one
    // from a progress handler, also counts as unanswered.
    mark.port.unanswered_ = mark.road.Remote();
    mark.port.TraceSent(mark.road, total, MillisecondsSince(mark.started));
    if (mark.road.Remote()) mark.receiving = TClock::now();
  };
  if (road.Remote())
    TraceLog(RequestCodeToStr(GetRequestCode()) + " (" + sheetName_ + ") Size: " + std::to_string(request_.Size()));
  lastSendTime_ = Now();
  TReplyHeader header;
  try {
    header = road.Exchange(Caller(), GetRequestCode(), request_.Bytes(), reply_, hooks);
  } catch (const ERVTransportError& e) {
    // Drops the connection, so that the rest of a broken reply cannot be taken for the answer to
    // the next request.
    Disconnect();
    unanswered_ = e.RequestSent();
    if (!e.RequestSent()) RaiseServerError(ERROR_REMOTECOMMLOST, e.what());
    Norv_DebugStr(std::string("Socket Receive Error: ") + e.what());
    RaiseServerError(ERROR_REMOTECOMMLOST, "");
  }
  unanswered_ = false;
  resultCode_ = header.Result;
  lastTotal_ = header.Total;
  TraceReceived(road, MillisecondsSince(mark.receiving));
}

void TRVBaseClientPort::TraceSent(const TRVTransport& road, std::int64_t total, long long msecs) {
  if (road.Remote()) TraceLog("Send Procedure Complete");
  if (!Tracing) return;
  std::string line = "Send request - Code: " + RequestCodeToStr(GetRequestCode()) + " Size: " + std::to_string(total);
  if (road.Remote()) line += " Total Time: " + std::to_string(msecs) + " msecs";
  DoTrace(line);
  // The size events are raised only while Tracing is on, even when a handler is set.
  if (OnTraceCall) OnTraceCall(GetRequestCode(), total);
}

void TRVBaseClientPort::TraceReceived(const TRVTransport& road, long long msecs) {
  if (road.Remote()) TraceLog("Socket Receive Procedure Complete");
  if (!Tracing) return;
  // In process the reply's own size is shown, over the network its Total.
  const std::int64_t size = road.Remote() ? lastTotal_ : reply_.Size();
  DoTrace("Receive reply - Code: " + RequestCodeToStr(resultCode_) + " Size: " + std::to_string(size) +
          " Total Time: " + std::to_string(msecs) + " msecs");
  if (OnTraceResponse) OnTraceResponse(resultCode_, size);
}

// ---- Session ----------------------------------------------------------------

int TRVBaseClientPort::Logon(const std::string& password, bool& isAdministrator, std::vector<std::string>* databases) {
  SendRequest(TLogonRequest{.Password = password});
  CheckResult();
  reply_.SetPosition(0);
  // The reader must know whether a database list is expected, just as the caller's null pointer
  // says it is not wanted.
  TLogonReply reply{.WithDatabases = databases != nullptr};
  ReadBody(reply_, reply);
  isAdministrator = reply.IsAdministrator;
  if (databases) databases->insert(databases->end(), reply.Databases.begin(), reply.Databases.end());
  // Session state changes only after the check and the whole reply, so a refused log-on keeps the
  // earlier password.
  loggedOn_ = true;
  password_ = password;
  return resultCode_;
}

int TRVBaseClientPort::Logoff() {
  SendRequest(TLogoffRequest{});
  CheckResult();
  // Reached only when the server accepted the log-off; a refusal raises above and leaves the
  // session and connection as they were.
  sheetName_.clear();
  loggedOn_ = false;
  password_.clear();
  Disconnect();
  return resultCode_;
}

}  // namespace rv
