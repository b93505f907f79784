// An update site for the tests of the update engine and the Update task: a
// folder of published files (plain or packed) with a signed file list,
// served over loopback by python3's http.server.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Digest.h"
#include "plugins/update/engine/AutoUpdater.h"
#include "testsupport/LocalWebServer.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

namespace fs = std::filesystem;

inline std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& name, const std::string& bytes) {
  fs::create_directories(fs::path(name).parent_path());
  std::ofstream(name, std::ios::binary) << bytes;
}

inline void Shell(const std::string& command) {
  const test::TCommandResult r = test::RunCommand(command);
  ASSERT_EQ(r.exitCode, 0) << command << "\n" << r.output;
}

struct TSiteFile {
  std::string name, ext, version, path, content;
  bool packed = false;       // published as a 4-byte length and a zlib stream
  std::string sha256 = "*";  // "*": the published bytes' own
};

// An update site on disk, served over loopback: the published files under
// 2024/ and _lists/App/files.zip with a signed files.xml.
class UpdateSite : public ::testing::Test {
protected:
  void SetUp() override {
    Shell("openssl genpkey -algorithm ed25519 -out " + Key() + " 2>&1");
    Shell("openssl pkey -in " + Key() + " -pubout -out " + PublicKey() + " 2>&1");
    server_ = std::make_unique<test::LocalWebServer>(dir_ / "www", dir_ / "server.log");
  }

  std::string Key() const { return dir_ / "key.pem"; }
  std::string PublicKey() const { return dir_ / "key.pub"; }
  std::string Root() const { return dir_ / "System/"; }
  std::string Temp() const { return dir_ / "Temp/"; }

  // Publishes files and the list (signed with signingKey, the site's own by default).
  // The list lies in lists below the site's folder www/.
  void Publish(const std::vector<TSiteFile>& files, std::string signingKey = {},
               const std::string& listsFolder = "_lists/App/") {
    std::string xml = "<?xml version=\"1.0\"?>\n<Filelist>\n<Paths>";
    for (const auto& f : files) xml += "<Path value=\"" + f.path + "\"/>";
    xml += "</Paths>\n<URLs><URL value=\"" + server_->Url("2024") + "\"/></URLs>\n<Extensions>";
    for (const auto& f : files) xml += "<Extension value=\"" + f.ext + "\"/>";
    xml += "</Extensions>\n<Files>\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      const TSiteFile& f = files[i];
      const std::string published = dir_ / ("www/2024/" + f.path + f.name + "(" + f.version + ")" + f.ext);
      WriteAll(published + ".plain", f.content);
      if (f.packed)
        Shell("python3 -c \"import struct,zlib,sys; d=open(sys.argv[1],'rb').read(); "
            "open(sys.argv[2],'wb').write(struct.pack('<i',len(d))+zlib.compress(d))\" " +
            test::ShellQuote(published + ".plain") + " " + test::ShellQuote(published));
      else
        fs::copy_file(published + ".plain", published, fs::copy_options::overwrite_existing);
      fs::remove(published + ".plain");
      const std::string hash = f.sha256 == "*" ? FileSha256Hex(published) : f.sha256;
      xml += "<File name=\"" + f.name + "\" version=\"" + f.version + "\" path=\"" + std::to_string(i) +
             "\" url=\"0\" ext=\"" + std::to_string(i) + "\" sha256=\"" + hash + "\"/>\n";
    }
    xml += "</Files>\n</Filelist>\n";
    const std::string lists = dir_ / ("www/" + listsFolder);
    WriteAll(lists + "files.xml", xml);
    Shell("openssl pkeyutl -sign -rawin -inkey " + (signingKey.empty() ? Key() : signingKey) + " -in " + lists +
        "files.xml -out " + lists + "files.xml.sig 2>&1");
    Shell("cd " + lists + " && rm -f files.zip && python3 -m zipfile -c files.zip files.xml files.xml.sig");
  }

  std::unique_ptr<TvknAutoHTTPUpdater> MakeUpdater() {
    auto u = std::make_unique<TvknAutoHTTPUpdater>();
    u->UpdateSite = server_->Url();
    u->AppType = "App";
    u->SetDiskRootDir(Root());
    u->SetDiskUpdateDir(Temp());
    u->ForceDirs = true;
    u->PublicKeyFile = PublicKey();
    u->OnProgress = [this](int, int, const std::string& msg, int kind) {
      if (kind != kProgressDebug) messages_.push_back(std::to_string(kind) + " " + msg);
    };
    return u;
  }

  bool Said(const std::string& message) const {
    return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
  }

  test::TempFolder dir_{"rv_update_"};
  std::unique_ptr<test::LocalWebServer> server_;
  std::vector<std::string> messages_;
};

}  // namespace rv::test
