// The heart of the server (TdmSockets): the listener and its connection
// threads, the server log, the engine binding, the engine state kept across
// a stop, and the requests the server answers itself.  Everything but the
// connection threads' reading and writing runs on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/Prefs.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/ReceiveBudget.h"
#include "engine/protocol/Socket.h"
#include "server/EngineBinding.h"
#include "server/base/MainLoop.h"
#include "server/base/ServerLog.h"
#include "server/ServerThread.h"
#include "server/tasks/ServerTasks.h"

namespace rv {

struct TRVServerOptions {
  std::string BindAddress;  // "" for every address
  int Port = 11000;         // 0: a free one
  std::string ProgramFolder;
  // Its MaxSilenceMs and Budget are the server's, from the settings below.
  TRVFrameLimits Limits;
  int MaxConnections = 512;
  // The share of MaxConnections that the connections from one address may
  // hold, in percent, so that one peer cannot lock every other one out.
  int MaxAddressSharePercent = 50;
  // How long a connection may stay silent before a request (it is then
  // closed) and between two bytes of one; a request's headers must be whole
  // within it too.
  int ReadTimeoutMs = kConnectionTimeoutMs;
  // How long a reply's chunk may wait for the peer to take it.
  int SendTimeoutMs = kDefaultSendTimeoutMs;
  // What the bodies being received may take at once, and how long a
  // request waits for room before it is refused.
  std::int64_t MaxReceiveBytes = std::int64_t{512} << 20;
  int ReceiveWaitMs = 30000;
  bool EngineTrace = false;  // the engine's trace lines go to the trace too
};

class TdmSockets {
public:
  using TTrace = std::function<void(const std::string& line)>;

  TdmSockets(const TRVDirs& dirs, TRVMainLoop& loop, TRVServerOptions options, TTrace trace = {});
  ~TdmSockets();
  TdmSockets(const TdmSockets&) = delete;
  TdmSockets& operator=(const TdmSockets&) = delete;

  // The creation sequence: the server log, "-----Boot-----", the engine bound.
  void Create();
  // Opens the listener and starts accepting.  Raises ERVConnectionError.
  void Listen();
  int Port() const { return listener_.Port(); }
  // Closes the listener, waits (bounded, saying so) for the requests in
  // progress, closes every connection and unbinds the engine.  Answers how
  // many requests were still inside the engine: their threads still run,
  // so the process must then end without running its destructors.
  int Shutdown(std::chrono::milliseconds wait);

  // Every line the server reports: OnMessage, the trace and the server log.
  void ServerMessage(const std::string& msg);
  std::function<void(const std::string&)> OnMessage;
  // Address + "  Last Accessed: " + the time, per connection.
  void ListConnections(std::vector<std::string>& lines);

  void SetSuspended(bool value);
  void StopSystem();
  void StartSystem();
  void RebootSystem();
  bool Stopped() const { return stopped_.load(); }
  // While the system is stopped there is no engine to check a log-on: the
  // users file says whether the name and password are an enabled
  // administrator's.  Any failure to read the file answers false.
  bool AdministratorLogsOn(const std::string& userName, const std::string& password) const;
  bool Suspended() const { return suspended_.load(); }
  // Set when a start found a newer server staged and its bootstrap running:
  // the process is to end.
  bool HandOver() const { return handOver_.load(); }

  // For the connection threads.
  TRVMainLoop& Loop() { return loop_; }
  TRVEngineBinding& Binding() { return binding_; }
  const std::atomic<bool>& SuspendedFlag() const { return suspended_; }
  const TRVFrameLimits& Limits() const { return options_.Limits; }
  int ReadTimeoutMs() const { return options_.ReadTimeoutMs; }
  void Trace(const std::string& line) const {
    if (trace_) trace_(line);
  }
  // A server-handled request on the main thread: the result code.
  int HandleServerRequest(std::uint16_t code, TRVServerThread& connection);
  TRVServerLog& ServerLog() { return *serverLog_; }
  // The task objects (tasks exist while the system runs).
  TRVServerTasks& Tasks() { return *tasks_; }

private:
  void AcceptLoop();
  // Whether a new connection is refused, and why (traced).
  bool RefuseConnection(TRVSocket& socket);
  void Bind();
  void ReapFinished();

  // The install's folders, taken from its TRVDirs.
  struct TFolders {
    std::string Root, Admin, Bin, Programs;
  } folders_;
  TRVMainLoop& loop_;
  TRVServerOptions options_;
  TRVReceiveBudget receiveBudget_;
  TTrace trace_;
  TRVEngineBinding binding_;
  std::unique_ptr<TRVServerLog> serverLog_;
  bool created_ = false;  // the server log is written from Create on
  TMemoryStream savedState_;
  std::atomic<bool> suspended_{false}, stopped_{true}, handOver_{false};
  std::atomic<bool> closing_{false};

  std::unique_ptr<TRVServerTasks> tasks_;
  // Set when a task replaced program files: the engine restarts once no
  // task runs.
  bool rebootWhenIdle_ = false;

  TRVListenSocket listener_;
  std::thread acceptThread_;
  std::mutex connectionsMutex_;
  std::vector<std::unique_ptr<TRVServerThread>> connections_;
  std::uint64_t nextConnectionID_ = 1;
};

}  // namespace rv
