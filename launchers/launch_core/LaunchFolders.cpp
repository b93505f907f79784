/*
 * Works out where a launcher finds its install: the root, given or registered, the Programs folder
 * below it, the staging folder and two launch options. FindLaunchFolders loads the preferences for
 * that root before it reads the settings folder, and throws runtime_error when it gets no root or
 * no preferences.
 */
#include "launchers/launch_core/LaunchFolders.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/settings/FolderRegistry.h"
#include "core/settings/Prefs.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

namespace rv {
namespace {

// The value is read as an integer whose low byte counts; a Boolean stored
// as text counts by its name.
bool ReadLowByteFlag(const TNorvRegFolder& reg, std::string_view name) {
  if (!reg.ValueExists(name)) return false;
  const std::string text = reg.ReadText(name);
  if (SameText(text, "True")) return true;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  // Text that does not start with a number is false, and only the low byte decides: "256" leaves 0
  // and is false, "257" leaves 1 and is true, "-1" leaves 255 and is true.
  return end != text.c_str() && (value & 0xFF) != 0;
}

}  // namespace

std::string RunningLauncherFile() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

TLaunchFolders FindLaunchFolders(const std::string& launcherFile, const std::string& root) {
  const std::string registered = root.empty() ? FindInstallRoot(kProductRegistryKey, launcherFile) : root;
  if (registered.empty()) throw std::runtime_error("No install root is registered.");
  TLaunchFolders folders;
  folders.Root = IncludeTrailingSeparator(FromWindowsPath(registered));
  folders.Programs = folders.Root + "Programs/";
  const std::string error = InitRVPrefsAt({}, folders.Root);
  if (!error.empty()) throw std::runtime_error(error);
  TRVPrefs* prefs = RVPrefs();
  if (!prefs) throw std::runtime_error("No preferences in " + folders.Root);

  TNorvRegFolder reg;
  reg.SetRootFolder(folders.Root + "Admin/Settings/");
  // The key is only tested for presence; the path comes from the preferences. Without the key the
  // launcher's own folder serves: "/opt/x/launcher" gives "/opt/x/".
  if (reg.OpenKey("Directories", false))
    folders.Staging = IncludeTrailingSeparator(prefs->Dirs.GetBinDir());
  else
    folders.Staging = IncludeTrailingSeparator(std::filesystem::path(launcherFile).parent_path().string());
  reg.CloseKey();
  if (reg.OpenKey("ClientPrefs", false)) folders.ShowAppIfLaunchedTwice = ReadLowByteFlag(reg, "ShowAppIfLaunchedTwice");
  folders.AllowMultipleInstances = prefs->ClientPrefs.AllowMultipleInstances;
  return folders;
}

}  // namespace rv
