#include "core/settings/InstallRoot.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/base/ProcessUtils.h"
#include "core/codec/RVCompression.h"
#include "core/settings/Prefs.h"
#include "platform/check/Invariant.h"
#include "platform/stream/SystemError.h"
#include "platform/text/WinPath.h"
#include "platform/win/Registry.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The folders an install keeps even when the default has nothing in them.
constexpr const char* kInstallFolders[] = {"Admin/Settings", "Admin/Server Logs", "Programs", "System/bin",
                                           "System/Forms",   "Databases",         "Pictures", "Temp"};
// What the top of an install holds: a folder with only these in it may be
// a start made by hand (a users file in Admin/) and is filled in.
constexpr const char* kInstallTop[] = {"Admin", "Databases", "Pictures", "Programs", "System", "Temp"};

void RegisterRoot(const std::string& root) {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  if (reg.OpenKey("\\" + std::string(kProductRegistryKey), true)) reg.WriteString("RootDir", root);
}

[[noreturn]] void Refuse(const std::string& root, const std::string& why) {
  throw std::runtime_error(root + " " + why);
}

bool IsInstallTop(const fs::directory_entry& entry) {
  std::error_code ec;
  const std::string name = entry.path().filename().string();
  return entry.is_directory(ec) &&
         std::any_of(std::begin(kInstallTop), std::end(kInstallTop), [&](const char* top) { return name == top; });
}

// A new install's folder and what making it adds: on failure, Undo removes
// exactly that, so the folder is as it was and folders made on the way to
// it are gone.
class TNewRootFolder {
public:
  // Refuses a folder that cannot take a new install: anything but a
  // folder, or one that holds more than the start of an install.
  explicit TNewRootFolder(const std::string& root) : root_(root) {
    fs::path folder = fs::path(root).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (status.type() == fs::file_type::not_found) {
      // The outermost folder that does not exist yet: what Undo removes.
      created_ = folder;
      while (created_.has_relative_path() && fs::status(created_.parent_path(), ec).type() == fs::file_type::not_found)
        created_ = created_.parent_path();
      return;
    }
    if (ec) throw std::runtime_error(SystemErrorText("Cannot read the folder", root, ec));
    if (!fs::is_directory(status)) Refuse(root, "is not a folder");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (!IsInstallTop(*it))
        Refuse(root, "holds no install but other files (" + it->path().filename().string() +
                         "): a new install is made only in a new or empty folder");
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      kept_.insert(it->path());
    if (ec) throw std::runtime_error(SystemErrorText("Cannot read the folder", root, ec));
    existing_ = folder;
  }

  // Makes the folder and the install's own folders in it; a failure names
  // the folder that could not be made.
  void Create() const {
    std::error_code ec;
    for (const std::string& folder : Folders())
      if (fs::create_directories(folder, ec); ec)
        throw std::runtime_error(SystemErrorText("Cannot make the folder", folder, ec));
  }

  void Undo() const {
    std::error_code ec;
    if (!created_.empty()) {
      fs::remove_all(created_, ec);
      return;
    }
    RV_ASSERT(!existing_.empty());
    std::vector<fs::path> added;
    for (fs::recursive_directory_iterator it(existing_, ec), end; !ec && it != end; it.increment(ec))
      if (!kept_.count(it->path())) {
        added.push_back(it->path());
        it.disable_recursion_pending();
      }
    for (const fs::path& path : added) fs::remove_all(path, ec);
  }

private:
  // The root first, then the install's own folders in it.
  std::vector<std::string> Folders() const {
    std::vector<std::string> folders{root_};
    for (const char* sub : kInstallFolders) folders.push_back(root_ + sub);
    return folders;
  }

  std::string root_;
  fs::path created_;           // the outermost folder made for the root, when it was missing
  fs::path existing_;          // the root itself, when it was there
  std::set<fs::path> kept_;    // what the root held before
};

void Unpack(const std::string& root, TMemoryStream& image) {
  TRVCompression archive;
  archive.OpenFile({}, image.Bytes().data(), image.Bytes().size(), kArchiveRead);
  for (int i = 0; i < archive.FileCount(); ++i)
    archive.DecompressFile(archive.GetFileHeader(i), root, kExtractSubFolders | kExtractCreateFolders, {});
  archive.CloseFile();
}

// Fills root from the default root inside programFile; see OpenInstallRoot.
void MakeDefaultRoot(const std::string& root, const std::string& programFile,
                     const std::function<void(const std::string& root)>& making) {
  TMemoryStream image;
  const int loaded = Norv_LoadResourceToStream(programFile, kDefaultRootResource, kDefaultRootResourceType, image);
  if (loaded != 0)
    throw std::runtime_error("the program " + programFile + " carries no default root (" + std::to_string(loaded) +
                             ")");
  const TNewRootFolder folder(root);
  try {
    folder.Create();
    making(root);
    try {
      Unpack(root, image);
    } catch (const std::exception& e) {
      Refuse(root, std::string("cannot take the default root: ") + e.what());
    }
    if (!HasInstall(root)) Refuse(root, "cannot hold an install");
  } catch (...) {
    folder.Undo();
    throw;
  }
}

}  // namespace

std::string OpenInstallRoot(const std::string& given, const std::string& programFile,
                            const std::function<void(const std::string& root)>& making) {
  std::string root;
  bool unregistered = false;
  if (!given.empty()) {
    root = IncludeTrailingSeparator(fs::absolute(given).lexically_normal().string());
  } else if (const std::string registered = FindInstallRoot(kProductRegistryKey); !registered.empty()) {
    root = IncludeTrailingSeparator(FromWindowsPath(registered));
  } else {
    root = DefaultRootFolder();
    unregistered = true;
  }
  if (!HasInstall(root)) MakeDefaultRoot(root, programFile, making);
  if (unregistered) RegisterRoot(root);
  return root;
}

bool HasInstall(const std::string& root) {
  std::error_code ec;
  return fs::is_directory(root + "Admin/Settings", ec);
}

}  // namespace rv
