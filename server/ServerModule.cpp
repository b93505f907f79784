#include "server/ServerModule.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "core/base/LocalTime.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/TaskBodies.h"
#include "engine/users/UserDefs.h"
#include "platform/text/DateText.h"
#include "server/ServerThread.h"

namespace rv {
namespace {

TRVUserID ServerCaller(bool forSave) {
  TRVUserID user;
  if (forSave) {
    user.UserName = "RVServer";
    user.Address = "127.0.0.1";
  }
  user.ClientExeVersion = -1;
  user.HostCall = true;
  return user;
}


// 32 random bytes as 64 hexadecimal digits.
std::string NewAccountToken() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("No random bytes for the task account's token");
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  OPENSSL_cleanse(bytes, sizeof bytes);
  return text;
}

// Blocks of a megabyte and more (request bodies, replies) are mapped on
// their own and unmapped when freed.  Left to itself, glibc raises that
// threshold as large blocks are freed, up to 32 MiB, and keeps what the
// connection threads free in their arenas: after a burst of large requests
// the server would keep its peak for good.
void KeepLargeBlocksApart() {
  static const bool set = [] { return mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1; }();
  (void)set;
}

}  // namespace

TdmSockets::TdmSockets(const TRVDirs& dirs, TRVMainLoop& loop, TRVServerOptions options, TTrace trace)
    : folders_{dirs.RootDir(), dirs.GetAdminDir(), dirs.GetBinDir(), dirs.GetProgramsDir()},
      loop_(loop),
      options_(std::move(options)),
      receiveBudget_(options_.MaxReceiveBytes, std::chrono::milliseconds(options_.ReceiveWaitMs)),
      trace_(std::move(trace)),
      binding_(trace_, options_.EngineTrace) {
  options_.Limits.MaxSilenceMs = options_.ReadTimeoutMs;
  options_.Limits.Budget = &receiveBudget_;
  KeepLargeBlocksApart();
  binding_.OnWaiting = [this](int requests) {
    ServerMessage("Waiting for " + std::to_string(requests) + " requests to leave the engine");
  };
  // The built-in account's log-on for this run's task plug-ins: made new at
  // each start, held only in memory, handed to the engine and to the tasks.
  const std::string token = NewAccountToken();
  binding_.SetHostToken(token);
  TRVServerTasksHost host;
  host.AccountToken = token;
  host.ListenPort = [this] { return Port(); };
  host.ProgramsDir = options_.ProgramFolder.empty() ? folders_.Programs : options_.ProgramFolder;
  host.BinDir = folders_.Bin;
  host.PluginsDir = dirs.GetPluginsDir();
  host.ServerLogsDir = folders_.Admin + "Server Logs/";
  host.PublicKeyFile = UpdatePublicKeyFile();
  host.Message = [this](const std::string& msg) { ServerMessage(msg); };
  host.Trace = [this](const std::string& line) { Trace(line); };
  host.UpdateUsers = [this](TMemoryStream& reply) {
    TRVUserID caller;
    caller.ClientExeVersion = -1;
    TMemoryStream none;
    return binding_.RVSystemCommand(caller, REQUEST_GET_UPDATEUSERS, none, reply) == RESULT_OK;
  };
  host.RebootWhenIdle = [this] { rebootWhenIdle_ = true; };
  // The log lives as long as the module; it is written from Create on.
  serverLog_ = std::make_unique<TRVServerLog>(folders_.Admin + "Server Logs/Server.log");
  host.ServerLog = serverLog_.get();
  tasks_ = std::make_unique<TRVServerTasks>(loop_, std::move(host));
  loop_.EnableTimer(loop_.AddTimer(std::chrono::seconds(1),
                                   [this] {
                                     if (!rebootWhenIdle_ || tasks_->TaskRunning()) return;
                                     rebootWhenIdle_ = false;
                                     RebootSystem();
                                   }),
                    true);
}

// Every connection thread uses the module: it goes only once they have all ended.
TdmSockets::~TdmSockets() { Shutdown(std::chrono::hours(24)); }

void TdmSockets::Create() {
  stopped_ = true;
  created_ = true;
  ServerMessage("-----Boot-----");
  ServerMessage("Initializing RVSystem");
  try {
    Bind();
  } catch (...) {
    stopped_ = false;
    throw;
  }
  stopped_ = false;
  if (!handOver_) tasks_->InitTasks();
}

void TdmSockets::Bind() {
  const TRVBindResult bound =
      binding_.InitRVSystem({options_.ProgramFolder, folders_.Bin, folders_.Root});
  if (bound == TRVBindResult::brHandOver) {
    ServerMessage("Handing over to the bootstrap for a newer server");
    handOver_ = true;
    loop_.Quit();
  } else if (bound == TRVBindResult::brUnbound) {
    ServerMessage("The engine library could not be started: engine requests are refused");
  }
}

void TdmSockets::Listen() {
  listener_.SetSendTimeout(options_.SendTimeoutMs);
  listener_.Listen(options_.BindAddress, options_.Port);
  closing_ = false;
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void TdmSockets::AcceptLoop() {
  while (!closing_) {
    std::unique_ptr<TRVSocket> socket = listener_.Accept();
    if (!socket) {
      // Out of descriptors, or closed: try again shortly unless closing.
      if (!closing_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    ReapFinished();
    std::lock_guard guard(connectionsMutex_);
    if (RefuseConnection(*socket)) {
      socket->Close();
      continue;
    }
    connections_.push_back(std::make_unique<TRVServerThread>(*this, std::move(socket), nextConnectionID_++));
    connections_.back()->Start();
  }
}

bool TdmSockets::RefuseConnection(TRVSocket& socket) {
  const std::string address = socket.PeerAddress();
  if (static_cast<int>(connections_.size()) >= options_.MaxConnections) {
    Trace("Refusing a connection from " + address + ": " + std::to_string(connections_.size()) +
          " connections are open");
    return true;
  }
  const int share = std::max(1, static_cast<int>(std::int64_t{options_.MaxConnections} *
                                                 options_.MaxAddressSharePercent / 100));
  int fromAddress = 0;
  for (const auto& c : connections_) fromAddress += !c->Finished() && c->Address() == address ? 1 : 0;
  // The server's own task plug-ins connect from the loopback too: they are
  // never refused for the address's share.
  if (fromAddress < share || socket.PeerInThisProcess()) return false;
  Trace("Refusing a connection from " + address + ": it holds " + std::to_string(fromAddress) +
        " connections, its share of " + std::to_string(options_.MaxConnections));
  return true;
}

void TdmSockets::ReapFinished() {
  std::vector<std::unique_ptr<TRVServerThread>> done;
  {
    std::lock_guard guard(connectionsMutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if ((*it)->Finished()) {
        done.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined outside the lock (each has already left its loop).
}

int TdmSockets::Shutdown(std::chrono::milliseconds wait) {
  // A running task is asked to stop and waited for.
  if (tasks_ && loop_.OnMainThread()) tasks_->ShutDownTasks();
  closing_ = true;
  listener_.Close();
  if (acceptThread_.joinable()) acceptThread_.join();
  auto busy = [this] {
    std::lock_guard guard(connectionsMutex_);
    int n = 0;
    for (const auto& c : connections_) n += c->Busy() ? 1 : 0;
    return n;
  };
  const auto until = std::chrono::steady_clock::now() + wait;
  auto nextLine = std::chrono::steady_clock::now();
  for (int n = busy(); n > 0 && std::chrono::steady_clock::now() < until; n = busy()) {
    if (std::chrono::steady_clock::now() >= nextLine) {
      if (created_) ServerMessage("Waiting for " + std::to_string(n) + " requests in progress");
      nextLine += std::chrono::seconds(10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<std::unique_ptr<TRVServerThread>> all;
  {
    std::lock_guard guard(connectionsMutex_);
    all.swap(connections_);
  }
  int stillInside = 0;
  receiveBudget_.StopWaits();
  for (auto& c : all) c->Close();
  for (auto& c : all) {
    if (c->Busy()) {
      // Still inside the engine after the wait: its thread is left to the
      // end of the process, which follows at once (see Shutdown's caller).
      ++stillInside;
      c.release();
    } else {
      c->Join();
    }
  }
  binding_.ShutdownRVSystem(true);
  return stillInside;
}

void TdmSockets::ServerMessage(const std::string& msg) {
  if (OnMessage && !msg.empty()) OnMessage(msg);
  Trace("Server Report " + msg);
  if (created_) serverLog_->Append(msg);
}

void TdmSockets::ListConnections(std::vector<std::string>& lines) {
  lines.clear();
  try {
    std::lock_guard guard(connectionsMutex_);
    for (const auto& c : connections_)
      if (!c->Finished()) lines.push_back(c->Address() + "  Last Accessed: " + FormatDateTime("c", Norv_UTCToLocal(c->LastAccessed())));
  } catch (...) {
    // The list stays as far as it got.
  }
}

void TdmSockets::SetSuspended(bool value) {
  if (suspended_.load() == value) return;
  suspended_ = value;
  ServerMessage(value ? "System Communications Suspended" : "System Communications Resumed");
}

void TdmSockets::StopSystem() {
  Trace("Stopping System");
  tasks_->ShutDownTasks();
  SetSuspended(true);
  stopped_ = true;
  TMemoryStream none;
  if (const int saved = binding_.RVSystemCommand(ServerCaller(true), REQUEST_SYSTEM_SAVE, none, savedState_);
      saved != RESULT_OK && binding_.Bound())
    ServerMessage("The engine state could not be saved: " + RequestCodeToStr(static_cast<std::uint16_t>(saved)));
  binding_.ShutdownRVSystem(false);
  Trace("System Stopped");
  ServerMessage("System Stopped");
}

bool TdmSockets::AdministratorLogsOn(const std::string& userName, const std::string& password) const {
  try {
    TRVUserDefList users;
    users.LoadFromFile(folders_.Admin + "RVUsers.bin");
    return users.CheckLogOn(userName, password) && users.CheckAdministrator(userName) == RESULT_OK;
  } catch (const std::exception& e) {
    Trace(std::string("Log-on while stopped: ") + e.what());
    return false;
  }
}

void TdmSockets::StartSystem() {
  // Communication resumes however the start ends.
  const auto resume = [this] {
    stopped_ = false;
    SetSuspended(false);
  };
  try {
    Bind();
    if (!handOver_) {
      savedState_.SetPosition(0);
      TMemoryStream reply;
      if (const int loaded = binding_.RVSystemCommand(ServerCaller(false), REQUEST_SYSTEM_LOAD, savedState_, reply);
          loaded != RESULT_OK && binding_.Bound())
        ServerMessage("The engine state could not be loaded: " + RequestCodeToStr(static_cast<std::uint16_t>(loaded)));
      // The engine took the state: the next stop saves afresh.
      savedState_.Clear();
    }
  } catch (...) {
    resume();
    throw;
  }
  resume();
  if (handOver_) return;
  ServerMessage("System Started");
  tasks_->InitTasks();
}

void TdmSockets::RebootSystem() {
  if (stopped_) return;
  ServerMessage("Rebooting");
  StopSystem();
  StartSystem();
  std::remove((folders_.Programs + "SaveState.bin").c_str());
}

int TdmSockets::HandleServerRequest(std::uint16_t code, TRVServerThread& connection) {
  TMemoryStream& reply = connection.ReplyData();
  switch (code) {
    case REQUEST_STOP_RVSYSTEM:
      StopSystem();
      return RESULT_OK;
    case REQUEST_START_RVSYSTEM:
      // Starting a running system would bind it twice and log everyone off.
      if (stopped_) StartSystem();
      return RESULT_OK;
    case REQUEST_SYSTEM_REBOOT:
      RebootSystem();
      return RESULT_OK;
    case REQUEST_CHANGE_SERVERPORT:
      // The port is a setting read at start-up; nothing changes it while running.
      return ERROR_INVALIDREQUEST;
    case REQUEST_GET_SERVERPORT:
      WriteBody(reply, TGetServerPortReply{.Port = Port()});
      return RESULT_OK;
    default:
      return tasks_->HandleRequest(code, connection.RequestData(), reply);
  }
}

}  // namespace rv
