// TRVBaseClientPort: the road by which a program sends requests to the
// engine, either over TCP to the server (remote mode) or straight into the
// engine in this process (local mode).  Both go through one transport
// interface (engine/protocol/Transport.h): the socket transport, and the
// local transport over the engine library's C interface, which the port
// loads with dlopen unless its program gives it another (LocalEngine).
//
// Every operation: SendRequest(body) (BeginRequest, the body written after
// its description, SendReceive), CheckResult(), read ReplyStream().
//
// In remote mode SendReceive retries while the server is suspended (3035) or
// locked (3039), logs on again when the server has forgotten the caller
// (3011, through OnNotLoggedOn) and reopens a broken connection once.  A
// request whose bytes all reached the server before the connection broke is
// sent again only when it only reads: the server may have carried out one
// that changes something.
//
// A port serves one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/protocol/BodyFields.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/RequestHeader.h"
#include "engine/protocol/SocketTransport.h"
#include "engine/protocol/Transport.h"
#include "engine/protocol/UserID.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateTime.h"
#include "platform/win/WaitClock.h"

namespace rv {

class TRVBaseClientPort {
public:
  using TTraceEvent = std::function<void(const std::string& traceMessage)>;
  using TTraceSizeEvent = std::function<void(int msg, std::int64_t size)>;
  // sender is nullptr on the call that ends every request.
  using TProgressEvent = std::function<void(TRVBaseClientPort* sender, int pctDone)>;
  // retryNumber -1: retrying is over.
  using TRetryEvent = std::function<void(TRVBaseClientPort& sender, int requestCode, int resultCode,
                                         const std::string& retryInfo, int retryNumber, bool& retryAgain)>;
  using TNotLoggedOnEvent = std::function<void(TRVBaseClientPort& sender, std::string& password)>;
  // Starts the engine for local mode; empty: the engine library
  // (DefaultEngineLibrary) loaded with dlopen.
  using TLocalEngine = std::function<std::unique_ptr<TRVTransport>()>;

  TRVBaseClientPort();
  virtual ~TRVBaseClientPort();
  TRVBaseClientPort(const TRVBaseClientPort&) = delete;
  TRVBaseClientPort& operator=(const TRVBaseClientPort&) = delete;

  // ---- Settings ----
  bool IsRemote() const { return isRemote_; }
  // Switching to local mode starts the engine (LocalEngine) and raises
  // ERVServerError 3007 when it cannot; the port then stays remote.
  virtual void SetIsRemote(bool value);
  TLocalEngine LocalEngine;
  bool IsLAN = true;       // kept; nothing reads it
  int TimeOut = 60;        // seconds: bounds each wait for data and each write
  std::string Host;        // server host name
  std::string Address = "127.0.0.1";  // used when Host is empty
  int Port = 11000;
  std::string Service;     // service name, used in place of Port when set
  std::string Server;      // kept; nothing reads it
  const std::string& UserName() const { return userName_; }
  void SetUserName(std::string_view name);  // trimmed
  const std::string& Password() const { return password_; }
  bool Connected() const { return socket_.Connected(); }
  void SetConnected(bool value);
  bool Tracing = false;
  int ReconnectTries = 1;
  std::uint8_t ProgressRefinement() const { return progressRefinement_; }
  void SetProgressRefinement(int value);  // clamped to 0-50
  std::int64_t ClientEXEVersion = -1;     // -1: not given, no version check
  bool CompressData = false;              // kept; nothing reads it
  std::string InstanceID;
  bool ShowCursor = true;                 // the busy cursor belongs to the program's window
  unsigned RetryDelay = 1000;             // milliseconds before a retry
  TWaitClock* RetryClock = &TWaitClock::System();  // what the retries sleep on
  unsigned RetryCount = 10;               // retries without an OnRetry handler
  TRVFrameLimits Limits;                  // the largest reply accepted

  // ---- Events ----
  TTraceEvent OnTrace;
  TTraceSizeEvent OnTraceCall;
  TTraceSizeEvent OnTraceResponse;
  TProgressEvent OnProgress;
  TRetryEvent OnRetry;
  TNotLoggedOnEvent OnNotLoggedOn;

  // ---- Requests ----
  void BeginRequest(std::uint16_t code);
  void SendReceive();
  // Sends body as the request of its code: BeginRequest, the body's fields
  // (engine/protocol/BodyFields.h), SendReceive.
  template <class TBody>
  void SendRequest(TBody&& body) {
    BeginRequest(std::remove_cvref_t<TBody>::Code);
    WriteBody(request_, body);
    SendReceive();
  }
  // Raises ERVServerError with the reply's error text when the last result
  // is not a success (2000-2999).
  void CheckResult();
  [[noreturn]] void RaiseServerError(int resultCode, const std::string& text);
  std::uint16_t GetRequestCode() const;
  std::uint16_t GetResultCode() const { return resultCode_; }
  std::int32_t LastTotal() const { return lastTotal_; }
  TMemoryStream& RequestStream() { return request_; }
  TMemoryStream& ReplyStream() { return reply_; }

  // ---- Connection and session ----
  void Connect();
  void Reconnect();
  void EnsureConnected();
  void Disconnect();
  virtual int SetSheet(const std::string& sheetName, std::int64_t version);
  void SetMasterVersion(std::int64_t version) { masterVersion_ = version; }
  const std::string& SheetName() const { return sheetName_; }
  std::int64_t SheetVersion() const { return sheetVersion_; }
  std::int64_t MasterVersion() const { return masterVersion_; }
  bool LoggedOn() const { return loggedOn_; }
  TDateTime LastSendTime() const { return lastSendTime_; }

  // Request 1003; databases (when given) receives the caller's databases.
  // Answers RESULT_OK or RESULT_USER_LOGGEDON.
  int Logon(const std::string& password, bool& isAdministrator, std::vector<std::string>* databases = nullptr);
  // Request 1004; disconnects afterwards.
  int Logoff();

  // The caller's identity that every request carries, built here only.
  TRVUserID Caller() const;

  // ---- Trace ----
  void TraceLog(const std::string& text);  // debug output, when Tracing
  void DoTrace(const std::string& text);   // OnTrace; its exceptions are swallowed
  void DoProgress(int percent);

private:
  void OpenSocket(const char* tracePrefix);
  void SendReceiveRemote();
  // Raises ERVServerError while a request is inside SendReceive.
  void RefuseWhileBusy() const;
  // One exchange through the transport of the mode; false when the reply's
  // result asks to send again.
  bool ExchangeOnce(std::string& retryInfo);
  void Exchange();
  void TraceSent(const TRVTransport& road, std::int64_t total, long long msecs);
  void TraceReceived(const TRVTransport& road, long long msecs);
  bool LogonAgain();
  void Trace(const std::string& text);  // DoTrace when Tracing

  bool isRemote_ = true;
  bool inRequest_ = false;
  std::string userName_;
  std::string password_;
  std::uint8_t progressRefinement_ = 0;
  TRVSocketTransport socket_;
  std::unique_ptr<TRVTransport> local_;  // the engine of local mode

  std::uint16_t requestCode_ = 0;
  TMemoryStream request_;
  TMemoryStream reply_;
  std::uint16_t resultCode_ = 0;
  std::int32_t lastTotal_ = 0;
  // All of the request went out and no reply has come: the server may be
  // carrying it out.
  bool unanswered_ = false;

  bool loggedOn_ = false;
  std::string sheetName_;
  std::int64_t sheetVersion_ = 0;
  std::int64_t masterVersion_ = 0;
  TDateTime lastSendTime_ = 0;
};

// The engine library a port loads for local mode: libRVSystem.so in the
// folder of the running program.
std::string DefaultEngineLibrary();

}  // namespace rv
