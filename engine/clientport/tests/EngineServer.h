// A server root with the real engine in this process behind the loopback
// test server: the users clerk/pw1 and boss/pw2 (administrator), a database
// Alpha, and System folders for sheets, programs and news.  Also the
// client's own install root (System and Temp folders) for a port to work in.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "LoopbackServer.h"
#include "core/data/QuoteInfo.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/core/Engine.h"
#include "engine/system/EntryPoints.h"
#include "engine/users/UserDefs.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

// A header-only sheet file of that version.
inline void WriteSheetFile(const std::string& file, std::uint64_t version) {
  TRVQuoteInfo header;
  header.Name = std::filesystem::path(file).stem().string();
  header.MainTable = "Master_General";
  header.FileVersion = version;
  TMemoryStream record;
  header.WriteToStream(record);
  TMemoryStream bytes;
  bytes.WriteBytes("RVFMRVFM");
  bytes.WriteBytes(std::string(12, '\0'));
  bytes.WriteI32(static_cast<std::int32_t>(record.Size()));
  bytes.WriteBytes(record.Bytes());
  WriteFileAtomic(file, bytes.Bytes());
}

inline void WriteFileIn(const std::string& file, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  WriteFileAtomic(file, bytes);
}

class TEngineServer {
public:
  // beforeStart runs once the server's folders, users and header-only
  // master sheet are in place and before the engine starts (to place a
  // sheet of its own, say); it gets the server's System folder.
  explicit TEngineServer(const std::function<void(const std::string& serverSystem)>& beforeStart = {}) {
    ::setenv("RAVLEN_REGISTRY", (temp_.path() + "/registry.ini").c_str(), 1);
    serverPrefs_.Dirs.SetRootDir(ServerRoot());
    for (const std::string& folder : {ServerSystem() + "Forms", ServerSystem() + "bin", ServerSystem() + "News",
                                      ServerRoot() + "Admin", ServerRoot() + "Databases/Alpha.RV5"})
      std::filesystem::create_directories(folder);
    TRVUserDefList defs;
    defs.AddUser("clerk", "pw1");
    defs.AddUser("boss", "pw2");
    defs.FindName("boss")->Administrator = true;
    defs.SaveToFile(ServerRoot() + "Admin/RVUsers.bin");
    WriteSheetFile(ServerSystem() + "Forms/RVMaster.rvx", 0x0001000500000000ull);

    ClientPrefs.Dirs.SetRootDir(ClientRoot());
    for (const std::string& folder : {ClientSystem() + "Forms", ClientSystem() + "bin", ClientSystem() + "News"})
      std::filesystem::create_directories(folder);
    if (beforeStart) beforeStart(ServerSystem());

    InitRVSystem();
    manager_ = CurrentSystemManager();
    engine_ = std::make_unique<TRVEngine>(serverPrefs_.Dirs, manager_.get());
    server_ = std::make_unique<TLoopbackServer>();
  }
  ~TEngineServer() {
    server_.reset();
    engine_.reset();
    manager_.reset();
    ShutdownRVSystem(true);
    ::unsetenv("RAVLEN_REGISTRY");
  }
  TEngineServer(const TEngineServer&) = delete;
  TEngineServer& operator=(const TEngineServer&) = delete;

  std::string ServerRoot() const { return temp_.path() + "/server/"; }
  std::string ServerSystem() const { return ServerRoot() + "System/"; }
  std::string ClientRoot() const { return temp_.path() + "/client/"; }
  std::string ClientSystem() const { return ClientRoot() + "System/"; }

  // A remote port of the client's install, logged on.
  std::unique_ptr<TRVClientPort> LoggedOnPort(const std::string& user, const std::string& password) {
    auto port = std::make_unique<TRVClientPort>();
    port->Prefs = &ClientPrefs;
    port->Port = server_->Port();
    port->SetUserName(user);
    port->InstanceID = "port-" + user;
    bool admin = false;
    port->Logon(password, admin);
    return port;
  }

  TRVPrefs ClientPrefs;

private:
  TempFolder temp_{"rvsync"};
  TRVPrefs serverPrefs_;
  std::shared_ptr<TRVSystemManager> manager_;
  std::unique_ptr<TRVEngine> engine_;
  std::unique_ptr<TLoopbackServer> server_;
};

}  // namespace rv::test
