// The caller record that goes with every request into the engine: who sent
// it, from where, from which program instance and with which sheet open.
#pragma once

#include <cstdint>
#include <string>

namespace rv {

// Who is asking, as the engine's sessions tell callers apart: the
// connection a request arrived on (0 for the host's own calls) and whether
// it is the engine itself.
struct TRVCallerOrigin {
  std::uint64_t ConnectionID = 0;
  bool Internal = false;
};

// The caller's identity: built in one place on the client (the client
// port), carried by the request header and extended header (CallerIdentity.h)
// or by the engine library's C caller record (EngineExports.h), and read
// back into this one value on the engine's side.
struct TRVUserID {
  std::string UserName;    // as sent (extended header, else the header field)
  std::string Address;     // the peer address the server sees; "127.0.0.1" in process
  std::string InstanceID;  // empty for a request without an extended header
  std::string SheetName;
  std::int64_t SheetVersion = 0;
  std::int64_t MasterVersion = 0;
  std::int64_t ClientExeVersion = 0;  // -1 or 0: not given, no version check
  std::uint8_t ProgressRefinement = 0;
  // True only for the host program's own calls into the engine (state save
  // and load, the update users list).  Nothing read from a connection ever
  // sets it: the wire has no such field, and the request readers leave it
  // false, so those requests cannot be sent by a client.
  bool HostCall = false;
  // The connection the request arrived on, set by the server from its own
  // connection (0 for calls in process).  Like HostCall it is never read
  // from the wire: a logged-on session belongs to the connection that
  // logged it on.
  std::uint64_t ConnectionID = 0;
  // True only for the engine's own internal sessions; never read from the
  // wire or from the C record.
  bool Internal = false;
  // Set by the server, never read from the wire: the connection's peer is a
  // socket of the server's own process (a task plug-in).
  bool FromHostProcess = false;

  TRVCallerOrigin Origin() const { return {ConnectionID, Internal}; }

  friend bool operator==(const TRVUserID&, const TRVUserID&) = default;
};

}  // namespace rv
