// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the owner goes away.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rv::test {

class TempFolder {
public:
  // The folder's name starts with prefix; mkdtemp makes the rest unique, so
  // tests running in parallel never share a folder.
  explicit TempFolder(const std::string& prefix = "rvtest") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    // Read-only files and folders a test made must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
  std::string path_;
};

}  // namespace rv::test
