/*
 * Answers questions about running processes, loaded modules, elapsed time and module resources
 * with Linux means: the /proc folder, the dynamic linker's module list, the monotonic clock and
 * ELF sections. Listing processes gathers the ids first, then drops ended ones and looks up a name
 * for each that remains.
 */
#include "core/base/ProcessUtils.h"

#include <dirent.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/text/AsciiCase.h"
#include "platform/win/ElfSections.h"

namespace rv {

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A process that has ended but whose parent has not taken its end yet
// (a zombie) still has its entry; it runs no program any more.
bool HasEnded(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  std::getline(stat, line);
  // "pid (name) state ...": the name may hold blanks and brackets itself.
  const std::size_t close = line.rfind(')');
  // An entry that cannot be read counts as not ended; if the process is gone, its name comes out
  // empty and the list leaves it out.
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  // The last bracket closes the name, and the state stands one blank after it: in "12 (a) b) Z 1"
  // that is Z.
  const char state = line[close + 2];
  return state == 'Z' || state == 'X';
}

std::string ProcessName(const std::string& pid) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/" + pid + "/exe", ec);
  if (!ec && !exe.empty()) {
    std::string name = BaseName(exe.string());
    // The kernel adds this to the link's target when the program's file has been removed while it
    // runs, for instance by an update.
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() && name.ends_with(deleted)) name.resize(name.size() - deleted.size());
    return name;
  }
  // Reached when the link cannot be read, as for kernel threads or processes of other users.
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// Called by dl_iterate_phdr once per module, with the list in data. Returning 0 keeps the
// iteration going; any other value would end it.
int AddModule(dl_phdr_info* info, std::size_t, void* data) {
  auto* list = static_cast<std::vector<std::string>*>(data);
  const std::string name = info->dlpi_name ? info->dlpi_name : "";
  if (name.empty()) {
    // The program itself has no name here.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Only the first entry can be the program, so a later module without a name adds nothing.
    if (!ec && list->empty()) list->push_back(self.string());
    return 0;
  }
  if (name.find('/') != std::string::npos) list->push_back(name);  // not the kernel's vDSO
  return 0;
}

}  // namespace

void Norv_ListProcesses(std::vector<std::string>& list) {
  std::vector<long> pids;
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* e = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      // Keeps only entries that are a number to the last character, which leaves out names such as
      // "self" or "meminfo".
      if (end && *end == '\0' && pid > 0) pids.push_back(pid);
    }
    ::closedir(proc);
  }
  // The folder is read in no promised order; sorting as numbers puts 9 before 10.
  std::sort(pids.begin(), pids.end());
  for (long pid : pids) {
    const std::string id = std::to_string(pid);
    if (HasEnded(id)) continue;
    const std::string name = ProcessName(id);
    if (!name.empty()) list.push_back(name);
  }
}

int Norv_ListModules(std::vector<std::string>& list) {
  // A separate list, because AddModule adds the program only to an empty one; strings already in
  // the caller's list would otherwise suppress it.
  std::vector<std::string> found;
  ::dl_iterate_phdr(AddModule, &found);
  list.insert(list.end(), found.begin(), found.end());
  return 0;
}

std::int64_t Norv_PerfCounter() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t Norv_PerfFrequency() { return 1000000000; }

double Norv_PerfElapsedMs(std::int64_t start, std::int64_t stop) {
  if (stop == 0) stop = Norv_PerfCounter();
  // From 1000000 to 3500000 is 2500000 ns, which gives 2.5 ms.
  return static_cast<double>(stop - start) / static_cast<double>(Norv_PerfFrequency()) * 1000.0;
}

int Norv_LoadResourceToStream(const std::string& module, const std::string& resourceName,
                              const std::string& resourceType, TMemoryStream& stream) {
  if (::access(module.c_str(), R_OK) != 0) return -3;
  // Type "csvd" and name "gpc" look for the section "rvres.CSVD.GPC".
  const auto bytes =
      ReadElfSection(module, "rvres." + UpperCase(resourceType) + "." + UpperCase(resourceName));
  if (!bytes) return -2;
  // Both failures return before this point, so the stream then keeps its old content.
  const std::int64_t pos = stream.Position();
  stream.Bytes() = *bytes;
  stream.SetPosition(pos);
  return 0;
}

TNorvLinkInfo Norv_ReadShortcut(const std::string& shortcutFile) {
  TNorvLinkInfo info;
  info.FileName = shortcutFile;
  return info;
}

}  // namespace rv
