// The process list, the modules of this process, the high-resolution counter,
// module resources and Windows shortcuts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream/Stream.h"

namespace rv {

// Adds the executable file name (without folder) of every running process,
// in process-id order.  Names that cannot be read in full (another user's
// processes) are the kernel's short name, at most 15 characters.
void Norv_ListProcesses(std::vector<std::string>& list);

// Adds the full path of every module (the program and each shared library)
// loaded in this process; returns 0.
int Norv_ListModules(std::vector<std::string>& list);

// A monotonic counter in nanoseconds, and its frequency.
std::int64_t Norv_PerfCounter();
std::int64_t Norv_PerfFrequency();
// (stop - start) / frequency * 1000; a stop count of 0 means now.
double Norv_PerfElapsedMs(std::int64_t start, std::int64_t stop);

// A resource of a module file: the bytes of its ELF section
// "rvres.<TYPE>.<NAME>" (type and name in upper case, as Windows resource
// names ignore case), added for instance with
//   objcopy --add-section rvres.CSVD.GPC=gpc.csv libGDSN.so
// The stream's content becomes the bytes, its position unchanged.  0 done,
// -2 no such resource, -3 the module cannot be read.
int Norv_LoadResourceToStream(const std::string& module, const std::string& resourceName,
                              const std::string& resourceType, TMemoryStream& stream);

struct TNorvLinkInfo {
  std::string FileName;  // the shortcut's own name
  std::string Arguments;
  std::string Description;
  int HotKey = 0;
  std::string IconLocation;
  int IconIndex = 0;
  std::string Path;  // the target
  int ShowCmd = 0;
  std::string WorkingDirectory;
};

// Windows shortcut files (.lnk) are not read on Linux: the answer holds only
// the shortcut's own name, every other field empty.
TNorvLinkInfo Norv_ReadShortcut(const std::string& shortcutFile);

}  // namespace rv
