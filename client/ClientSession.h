// TClientSession: what one run of the client works through.  The client
// port on the road of its communication mode, the user's event log and the
// one query service that text exports, reports and product queries send
// their statements through.
//
// The three modes (TRVClientPrefs::CommunicationMode):
//   cmStandAlone  the engine linked into the program, on the local root of
//                 the preferences;
//   cmRemote      the socket to the server at HostName and HostPort;
//   cmBoth        the socket when the server answers, else the linked
//                 engine on the local (briefcase) copies of the databases.
// With a local engine the port's briefcase hand-over closes the database in
// that engine first, so its archive is a consistent copy.
#pragma once

#include <functional>

#include "client/ClientLogEvents.h"
#include "core/base/CommunicationMode.h"
#include "engine/clientport/ClientPort.h"
#include "output/export/TextFileExport.h"

namespace rv {

class TRVPrefs;

class TClientSession {
public:
  explicit TClientSession(TRVPrefs& prefs);
  TClientSession(const TClientSession&) = delete;
  TClientSession& operator=(const TClientSession&) = delete;

  // Puts the port on the road of the preferences' mode; busy is the
  // window's hourglass, shown around each query.  Raises the port's error
  // when the linked engine cannot start (stand-alone, or briefcase without
  // the server).
  void Open(std::function<void(bool busy)> busy = {});

  // The road taken: cmStandAlone for the linked engine (also a briefcase
  // session without its server), cmRemote for the socket.
  TRVCommunicationMode Road() const { return road_; }

  // The port on one road: the engine linked into this program, or the
  // server of the preferences.
  void UseLinkedEngine();
  void UseServer();

  TRVPrefs& Prefs;
  TRVClientPort Port;
  TClientLogEvents EventLog;
  TRVRunQueryEvent QueryService;

private:

  TRVCommunicationMode road_ = cmRemote;
};

// Closes the database whose data folder is given in the engine linked into
// this program; nothing without one.
void ReleaseLinkedDatabase(const std::string& folder);

}  // namespace rv
