#include "engine_library/SavedStateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/base/DebugTrace.h"
#include "core/data/RVConstants.h"
#include "core/codes/RequestCodes.h"

namespace rv {
namespace {

// Reads the file through one descriptor, checked as opened: a link or a file
// of another user is refused without being read.  "" or why it is refused.
std::string ReadOwnFile(const std::string& fileName, std::string& bytes) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "it cannot be opened";
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) why = "it is not a regular file";
  else if (st.st_uid != ::geteuid()) why = "it belongs to another user";
  else if ((st.st_mode & 077) != 0) why = "others may read or write it";
  else {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got != bytes.size()) why = "it cannot be read";
  }
  ::close(fd);
  return why;
}

}  // namespace

void ReloadSavedState(const TRVDirs& dirs, TRVSystemManager& manager) {
  const std::string fileName = dirs.GetProgramsDir() + kSaveStateFileName;
  struct stat st {};
  if (::lstat(fileName.c_str(), &st) != 0) return;
  Norv_DebugStr("Load State from DLL init");
  std::string bytes;
  if (const std::string why = ReadOwnFile(fileName, bytes); !why.empty()) {
    Norv_DebugStr("Ignoring " + fileName + ": " + why);
  } else {
    TRVUserID host;
    host.ClientExeVersion = -1;
    host.HostCall = true;
    TMemoryStream request(std::move(bytes)), reply;
    const int result = manager.ExecuteRequest(host, REQUEST_SYSTEM_LOAD, &request, reply);
    if (result != RESULT_OK)
      Norv_DebugStr("The saved state could not be loaded (" + RequestCodeToStr(static_cast<std::uint16_t>(result)) +
                    "); the engine starts without logged-on users");
  }
  // Consumed or refused, the file never counts twice (removing a name needs
  // no right on the file itself, so a read-only one goes too).
  std::remove(fileName.c_str());
}

}  // namespace rv
