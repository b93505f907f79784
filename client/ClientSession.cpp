/*
 * Sets the session up to work through the linked engine or a server. The constructor wires the
 * port and the event log to the preferences; Open then builds the query service and chooses the
 * road from the communication mode. With cmBoth the server is tried first and the linked engine
 * takes over when connecting fails, so road_ holds the road in use and not cmBoth.
 */
#include "client/ClientSession.h"

#include <filesystem>

#include "core/settings/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/system/EntryPoints.h"
#include "engine/system/SystemManager.h"
#include "output/export/ExportQueries.h"
#include "platform/win/TraceSink.h"

namespace rv {

void ReleaseLinkedDatabase(const std::string& folder) {
  const std::shared_ptr<TRVSystemManager> manager = CurrentSystemManager();
  if (!manager) return;
  auto* engine = dynamic_cast<TRVEngine*>(manager->Engine());
  if (!engine) return;
  std::filesystem::path path(folder);
  // A folder ending in a separator has no filename; parent_path drops the separator so that stem
  // finds the folder's own name.
  if (!path.has_filename()) path = path.parent_path();
  engine->Databases().CloseDatabase(path.stem().string());
}

// DebugFlag is copied once, so a later change of the preference does not reach the log by itself.
TClientSession::TClientSession(TRVPrefs& prefs) : Prefs(prefs) {
  Port.Prefs = &Prefs;
  EventLog.Dirs = &Prefs.Dirs;
  EventLog.Port = &Port;
  EventLog.DebugFlag = Prefs.ClientPrefs.DebugFlag;
}

void TClientSession::UseLinkedEngine() {
  InstallRVEngine();
  Port.LocalEngine = LinkedEngine;
  Port.OnReleaseBriefcase = ReleaseLinkedDatabase;
  Port.SetIsRemote(false);
  road_ = cmStandAlone;
}

void TClientSession::UseServer() {
  const TRVClientPrefs& client = Prefs.ClientPrefs;
  // An empty host name, or a port number not above 0, leaves the port's present value in place.
  if (!client.HostName.empty()) Port.Host = client.HostName;
  if (client.HostPort > 0) Port.Port = client.HostPort;
  Port.SetIsRemote(true);
  road_ = cmRemote;
}

void TClientSession::Open(std::function<void(bool busy)> busy) {
  QueryService = ClientPortQueryService(Port, std::move(busy));
  switch (Prefs.ClientPrefs.CommunicationMode) {
    case cmStandAlone:
      UseLinkedEngine();
      break;
    case cmRemote:
      UseServer();
      break;
    case cmBoth:
      UseServer();
      try {
        Port.Connect();
        // A briefcase session on the server hands its copies back through
        // the port; the local engine may still hold one open.
        Port.OnReleaseBriefcase = ReleaseLinkedDatabase;
      } catch (const std::exception& e) {
        TraceWrite(std::string("The server does not answer; working on the briefcase: ") + e.what());
        // This also takes back the remote setting that UseServer made before the attempt.
        UseLinkedEngine();
      }
      break;
  }
}

}  // namespace rv
