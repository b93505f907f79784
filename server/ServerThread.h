// One client connection, served on a thread of its own: it reads a request,
// has it handled (by the server on its main thread, refused as obsolete, or
// by the engine), and writes the reply, strictly one request after another.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/protocol/Framing.h"
#include "engine/protocol/Socket.h"
#include "platform/stream/Stream.h"

namespace rv {

class TdmSockets;

// How long a connection may stay silent, and the bound of each wait within
// a request, unless the settings say otherwise.
inline constexpr int kConnectionTimeoutMs = 120000;

class TRVServerThread {
public:
  TRVServerThread(TdmSockets& module, std::unique_ptr<TRVSocket> socket, std::uint64_t connectionID);
  ~TRVServerThread();
  TRVServerThread(const TRVServerThread&) = delete;
  TRVServerThread& operator=(const TRVServerThread&) = delete;

  void Start();
  // Wakes the thread out of any wait; it ends with its connection.
  void Close();
  void Join();
  bool Finished() const { return finished_.load(); }
  // Whether a request is being handled now.
  bool Busy() const { return busy_.load(); }

  const std::string& Address() const { return address_; }
  std::uint64_t ConnectionID() const { return connectionID_; }
  // When the connection last sent a request (UTC date-time).
  double LastAccessed() const { return lastAccessed_.load(); }

  // The current request's data and reply, for the handlers of the main thread.
  TMemoryStream& RequestData() { return request_.Data; }
  TMemoryStream& ReplyData() { return reply_; }
  const TRVUserID& UserID() const { return request_.UserID; }

private:
  void ClientExecute();
  // The error reply to a request whose body found no room: the result code.
  int RefuseForNoRoom();
  // The result code of the request just read; ReplyData holds its data.
  int ProcessRequest(std::uint16_t code);
  int Dispatch(std::uint16_t code);
  bool AdministratorAllowed(int& refusal);
  // A log-on while the system is stopped: still refused as suspended
  // (3035), but an administrator's marks the connection as one that may
  // start the system.
  int LogonWhileStopped();

  TdmSockets& module_;
  std::unique_ptr<TRVSocket> socket_;
  std::uint64_t connectionID_;
  std::string address_;
  // The peer is a socket of this process (a task plug-in): only such a
  // connection may log the built-in account on with the per-run token.
  bool FromThisProcess();
  std::optional<bool> fromThisProcess_;
  std::atomic<double> lastAccessed_;
  std::atomic<bool> finished_{false}, busy_{false};
  // Set once this connection's caller passed the administrator check, so
  // that it can start a stopped system (no engine is there to ask then).
  bool administratorSeen_ = false;
  TRVIncomingRequest request_;
  TMemoryStream reply_;
  std::thread thread_;
};

}  // namespace rv
