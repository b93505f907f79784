/* The engine library's exports, shared by the library and the program that
   loads it: plain C, so that the two sides need not agree on anything but
   these declarations.

     RVCommand        runs one request and answers its result code; a result
                      with RV_REBOOT_AFTER_REPLY asks the host to restart the
                      engine once the reply has gone
     RVCallsInSystem  the number of requests currently inside the engine
     RVInit           starts the engine on a root folder, once, after the
                      host has loaded the library (nothing runs at load time)
     RVCheckCaller    whether a caller holds a right, by the engine's rules
     RVShutdown       ends the engine before the host unloads the library
     RVSetHostToken   the server's per-run log-on token of its built-in
                      account, accepted from its own process's connections

   Texts are Windows-1252 bytes with their length (no terminator needed).
   The reply body reaches the host through its sink, in one or more pieces,
   so each side allocates only its own memory. */
#ifndef RV_ENGINE_EXPORTS_H
#define RV_ENGINE_EXPORTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct RVText {
  const char* Data;
  int32_t Length;
} RVText;

typedef struct RVCallerRecord {
  RVText UserName;
  RVText Address;    /* the peer's address as the host sees the connection */
  RVText InstanceID;
  RVText SheetName;
  int64_t SheetVersion;
  int64_t MasterVersion;
  int64_t ClientExeVersion; /* -1 or 0: not given */
  uint8_t ProgressRefinement;
  /* 1 only on the host's own calls (state save and load, update users); a
     request from a client connection carries 0. */
  uint8_t HostCall;
  /* The host's number of the connection the request arrived on (0 for the
     host's own calls and in process): a session belongs to its connection. */
  uint64_t ConnectionID;
  /* 1 when the connection's peer is a socket of the host's own process. */
  uint8_t FromHostProcess;
} RVCallerRecord;

typedef struct RVReplySink {
  void* Context;
  /* Appends length bytes to the reply; answers 0 on success. */
  int32_t (*Write)(void* context, const void* data, int32_t length);
} RVReplySink;

typedef void (*RVProgressCallback)(void* progressObject, int32_t percent);

typedef int32_t (*RVCommandFunc)(const RVCallerRecord* caller, int32_t code, const void* request,
                                 int64_t requestSize, RVReplySink* reply, void* progressObject,
                                 RVProgressCallback progress);
typedef int32_t (*RVCallsInSystemFunc)(void);

/* Receives one trace line of the engine (Windows-1252 bytes, no line end);
   a host that passes none to RVInit gets no trace. */
typedef void (*RVTraceCallback)(void* context, const char* line, int32_t length);

/* RVCommand's answer: the result code in the low 16 bits, and the bit that
   asks the host to restart the engine after it has sent the reply. */
#define RV_RESULT_CODE_MASK 0xFFFF
#define RV_REBOOT_AFTER_REPLY 0x10000

/* Who loads the library: only a server gets the hand-over to the bootstrap
   and the reload of the saved state. */
#define RV_HOST_SERVER 0
#define RV_HOST_CLIENT 1

/* RVInit's answers. */
#define RV_INIT_READY 0     /* the engine runs */
#define RV_INIT_HAND_OVER 1 /* a newer server is staged and its bootstrap runs: the host ends */
#define RV_INIT_FAILED 2    /* no engine; the reason went to the trace */

typedef int32_t (*RVInitFunc)(const char* rootFolder, int32_t hostKind, RVTraceCallback trace, void* traceContext);
/* right: a TRVRequestRight; answers 2000, 3011 not logged on, 3012 no
   administration rights, 3007 without an engine. */
typedef int32_t (*RVCheckCallerFunc)(const RVCallerRecord* caller, int32_t right);
typedef void (*RVShutdownFunc)(void);
/* Kept in memory only; an empty token accepts nothing.  Optional: a host
   that finds no such export passes no token. */
typedef void (*RVSetHostTokenFunc)(const char* token, int32_t length);

#define RV_EXPORT_COMMAND "RVCommand"
#define RV_EXPORT_CALLS_IN_SYSTEM "RVCallsInSystem"
#define RV_EXPORT_INIT "RVInit"
#define RV_EXPORT_CHECK_CALLER "RVCheckCaller"
#define RV_EXPORT_SHUTDOWN "RVShutdown"
#define RV_EXPORT_SET_HOST_TOKEN "RVSetHostToken"

__attribute__((visibility("default"))) int32_t RVCommand(const RVCallerRecord* caller, int32_t code,
                                                         const void* request, int64_t requestSize,
                                                         RVReplySink* reply, void* progressObject,
                                                         RVProgressCallback progress);
__attribute__((visibility("default"))) int32_t RVCallsInSystem(void);
__attribute__((visibility("default"))) int32_t RVInit(const char* rootFolder, int32_t hostKind,
                                                      RVTraceCallback trace, void* traceContext);
__attribute__((visibility("default"))) int32_t RVCheckCaller(const RVCallerRecord* caller, int32_t right);
__attribute__((visibility("default"))) void RVShutdown(void);
__attribute__((visibility("default"))) void RVSetHostToken(const char* token, int32_t length);

#ifdef __cplusplus
}  /* extern "C" */

#include <string>

#include "engine/protocol/UserID.h"

namespace rv {

// The C record over user's texts (valid while user lives).
inline RVCallerRecord ToCallerRecord(const TRVUserID& user) {
  auto text = [](const std::string& s) { return RVText{s.data(), static_cast<int32_t>(s.size())}; };
  return RVCallerRecord{text(user.UserName),    text(user.Address),      text(user.InstanceID),
                        text(user.SheetName),   user.SheetVersion,       user.MasterVersion,
                        user.ClientExeVersion,  user.ProgressRefinement, static_cast<uint8_t>(user.HostCall ? 1 : 0),
                        user.ConnectionID,      static_cast<uint8_t>(user.FromHostProcess ? 1 : 0)};
}

inline TRVUserID FromCallerRecord(const RVCallerRecord& c) {
  auto text = [](const RVText& t) { return t.Data && t.Length > 0 ? std::string(t.Data, t.Length) : std::string(); };
  TRVUserID user;
  user.UserName = text(c.UserName);
  user.Address = text(c.Address);
  user.InstanceID = text(c.InstanceID);
  user.SheetName = text(c.SheetName);
  user.SheetVersion = c.SheetVersion;
  user.MasterVersion = c.MasterVersion;
  user.ClientExeVersion = c.ClientExeVersion;
  user.ProgressRefinement = c.ProgressRefinement;
  user.HostCall = c.HostCall != 0;
  user.ConnectionID = c.ConnectionID;
  user.FromHostProcess = c.FromHostProcess != 0;
  return user;
}

}  // namespace rv
#endif /* __cplusplus */

#endif /* RV_ENGINE_EXPORTS_H */
