// The shared fixture of the client's journeys: the real server on a
// temporary root made from the demo install, with the code lists in its
// System/bin and the users given ("name:password[:admin]", written by
// rv_fixture_users), and a client install of its own beside it made from the
// same demo with the same users.  The registry store and the XDG folders lie
// inside the temporary folder.  withoutDatabases gives both installs no
// database, as a fresh install has.
//
// A test program that includes it defines RV_SERVER_PROGRAM, RV_FIXTURE_USERS
// and RV_SYSTEM_BIN_DIR (the build's code lists).
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings/InstallRoot.h"
#include "testsupport/ServerProcess.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

class TClientJourney {
public:
  explicit TClientJourney(const std::vector<std::string>& users, bool withoutDatabases = false) {
    PrepareRoot(ServerRoot(), users, withoutDatabases);
    if (withoutDatabases) EmptyFolder(ServerRoot() + "Databases");
    server_ = std::make_unique<TServerProcess>(RV_SERVER_PROGRAM, temp_.path());
    // The server made its install around the users and code lists.
    PrepareRoot(ClientRoot(), users, true);
    if (withoutDatabases) EmptyFolder(ClientRoot() + "Databases");
  }

  const std::string& Folder() const { return temp_.path(); }
  std::string ServerRoot() const { return temp_ / "root/"; }
  std::string ClientRoot() const { return temp_ / "client/"; }
  int Port() const { return server_->Port(); }
  TServerProcess& Server() { return *server_; }

private:
  static void EmptyFolder(const std::string& folder) {
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  }
  void PrepareRoot(const std::string& root, const std::vector<std::string>& users, bool makeInstall) {
    if (makeInstall) OpenInstallRoot(root, RV_SERVER_PROGRAM, [](const std::string&) {});
    std::filesystem::create_directories(root + "Admin");
    std::filesystem::create_directories(root + "System/bin");
    for (const char* list : {"GPC.csv", "ISO3166.csv"})
      std::filesystem::copy_file(std::string(RV_SYSTEM_BIN_DIR) + "/" + list, root + "System/bin/" + list,
                                 std::filesystem::copy_options::overwrite_existing);
    std::string command = ShellQuote(RV_FIXTURE_USERS) + " " + ShellQuote(root + "Admin/RVUsers.bin");
    for (const std::string& user : users) command += " " + ShellQuote(user);
    if (RunCommand(command + " 2>&1").exitCode != 0) throw std::runtime_error("cannot write the users of " + root);
  }

  TempFolder temp_{"rv_clientjourney_"};
  std::unique_ptr<TServerProcess> server_;
};

}  // namespace rv::test
