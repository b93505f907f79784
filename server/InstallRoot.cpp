/*
 * Settles which folder holds the install and fills a root from an archive carried in the program
 * file. A given path wins over the registered one; the default comes last and is then registered.
 * Subfolders are appended to the root as plain text, so it must end in a separator.
 */
#include "server/InstallRoot.h"

#include <filesystem>
#include <stdexcept>

#include "core/base/ProcessUtils.h"
#include "core/codec/RVCompression.h"
#include "core/settings/Prefs.h"
#include "platform/stream/SystemError.h"
#include "platform/text/WinPath.h"
#include "platform/win/Registry.h"

namespace rv {
namespace {

void RegisterRoot(const std::string& root) {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  if (reg.OpenKey("\\" + std::string(kProductRegistryKey), true)) reg.WriteString("RootDir", root);
}

}  // namespace

std::string ResolveRootFolder(const std::string& given) {
  // With /srv as the current folder, "data/../rv" becomes "/srv/rv/"; the registry is left alone.
  if (!given.empty()) return IncludeTrailingSeparator(std::filesystem::absolute(given).lexically_normal().string());
  if (const std::string registered = FindInstallRoot(kProductRegistryKey); !registered.empty())
    return IncludeTrailingSeparator(FromWindowsPath(registered));
  const std::string root = DefaultRootFolder();
  RegisterRoot(root);
  return root;
}

bool HasInstall(const std::string& root) {
  std::error_code ec;
  // The error code overload makes a missing folder answer false instead of throwing.
  return std::filesystem::is_directory(root + "Admin/Settings", ec);
}

void MakeDefaultRoot(const std::string& root, const std::string& programFile) {
  TMemoryStream image;
  // Loaded before any folder is made, so a failure here leaves the disk untouched.
  const int loaded = Norv_LoadResourceToStream(programFile, kDefaultRootResource, kDefaultRootResourceType, image);
  if (loaded != 0)
    throw std::runtime_error("the program " + programFile + " carries no default root (" + std::to_string(loaded) +
                             ")");
  std::error_code ec;
  // An existing folder sets no error, so it is filled too.
  std::filesystem::create_directories(root, ec);
  if (ec) throw std::runtime_error(SystemErrorText("Cannot make the folder", root, ec));
  TRVCompression archive;
  archive.OpenFile({}, image.Bytes().data(), image.Bytes().size(), kArchiveRead);
  for (int i = 0; i < archive.FileCount(); ++i)
    archive.DecompressFile(archive.GetFileHeader(i), root, kExtractSubFolders | kExtractCreateFolders, {});
  archive.CloseFile();
  // The folders an install keeps even when the default has nothing in them.
  for (const char* folder : {"Admin/Settings", "Admin/Server Logs", "Programs", "System/bin", "System/Forms",
                             "Databases", "Pictures", "Temp"})
    std::filesystem::create_directories(root + folder, ec);
  // The loop above leaves its error codes unread; this check reports a missing Admin/Settings.
  if (!HasInstall(root)) throw std::runtime_error("the folder " + root + " cannot hold an install");
}

}  // namespace rv
