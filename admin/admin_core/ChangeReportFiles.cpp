/*
 * Lists the change reports on the server, keeps local copies and unpacks them. The same name test
 * guards the list and the later fetch, so a name passed in from elsewhere is held to the list's
 * rules. Unpacking has two phases: ReadArchive checks and reads the whole archive into memory, and
 * after that the target folder is emptied and written. A refused archive thus leaves the earlier
 * contents in place. Problems found in an archive are raised through Refuse as
 * EChangeReportFileError.
 */
#include "admin/admin_core/ChangeReportFiles.h"

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <memory>

#include "core/base/DebugTrace.h"
#include "core/data/FileList.h"
#include "engine/clientport/AdminClientPort.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "core/codes/RequestCodes.h"

namespace rv {

namespace {

namespace fs = std::filesystem;

// zip_discard closes the archive without writing anything back, which suits one opened for
// reading.
struct TZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct TEntryCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct TUnpackedEntry {
  std::string Name;  // the archive's name, '/' separated
  bool Folder = false;
  std::string Bytes;
};

// Being noreturn, it lets the checks below go on without a return of their own. The message
// carries the archive's file name without its folder.
[[noreturn]] void Refuse(const std::string& zipFile, const std::string& why) {
  throw EChangeReportFileError("The change report " + fs::path(zipFile).filename().string() +
                               " cannot be unpacked: " + why);
}

bool IsLink(zip_t* z, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(z, index, 0, &system, &attributes) != 0) return false;
  // The Unix mode is the upper half of the attributes and has that meaning only for entries made
  // on Unix. Attributes 0xA1FF0000 give mode 0120777, a symbolic link.
  return system == ZIP_OPSYS_UNIX && S_ISLNK(static_cast<mode_t>(attributes >> 16));
}

// Exactly the announced bytes: an entry that gives more is refused.
std::string ReadAnnounced(zip_t* z, zip_uint64_t index, zip_uint64_t size, const std::string& zipFile,
                          const std::string& name) {
  std::unique_ptr<zip_file_t, TEntryCloser> file(zip_fopen_index(z, index, 0));
  if (!file) Refuse(zipFile, name + " cannot be read: " + zip_strerror(z));
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_uint64_t done = 0;
  // zip_fread may deliver less than asked for, so reading goes on until the announced size is
  // reached; 0 before that means the data ran out.
  while (done < size) {
    const zip_int64_t n = zip_fread(file.get(), bytes.data() + done, size - done);
    if (n < 0) Refuse(zipFile, name + " is damaged: " + zip_file_strerror(file.get()));
    if (n == 0) Refuse(zipFile, name + " ends early");
    done += static_cast<zip_uint64_t>(n);
  }
  char extra = 0;
  // One byte past the announced size must give 0, the end of the entry. A negative result, a read
  // error, is refused here too.
  const zip_int64_t more = zip_fread(file.get(), &extra, 1);
  if (more != 0) Refuse(zipFile, name + " is larger than its announced size");
  return bytes;
}

std::vector<TUnpackedEntry> ReadArchive(const std::string& zipFile, const std::string& folder,
                                        const TUnpackLimits& limits) {
  int error = 0;
  // ZIP_CHECKCONS makes libzip compare the archive's headers for consistency on opening. On
  // failure there is no archive to ask, so the reason comes through error.
  std::unique_ptr<zip_t, TZipCloser> z(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
  if (!z) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    // Copied into a string because the text belongs to why and goes with zip_error_fini.
    const std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    Refuse(zipFile, text);
  }
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  if (count < 0 || static_cast<zip_uint64_t>(count) > limits.MaxEntries) Refuse(zipFile, "too many entries");
  std::vector<TUnpackedEntry> entries;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    // The name and size fields mean something only when their bits in valid are set.
    if (zip_stat_index(z.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      Refuse(zipFile, "an entry has no name or size");
    std::string name = st.name;
    if (name.empty() || name.front() == '/' || name.front() == '\\') Refuse(zipFile, "absolute name " + name);
    try {
      // The resolved path is not kept: the call is made for its exception, and UnpackChangeReport
      // resolves the name again when it writes.
      ResolveInside(folder, name);
    } catch (const EPathRefused& e) {
      Refuse(zipFile, "refused name " + name + " (" + e.what() + ")");
    }
    if (IsLink(z.get(), index)) Refuse(zipFile, name + " is a link");
    TUnpackedEntry entry;
    // A closing separator is what marks a folder entry; it has no bytes to read.
    entry.Folder = name.back() == '/' || name.back() == '\\';
    if (!entry.Folder) {
      // Adds the announced size before the entry is read. With a limit of 100, entries of 60 and
      // 50 are refused at the second, before memory for its 50 is taken.
      total += st.size;
      if (total > limits.MaxTotalBytes) Refuse(zipFile, "the entries are too large");
      entry.Bytes = ReadAnnounced(z.get(), index, st.size, zipFile, name);
    }
    // Moved last, since the checks and the read above still use name.
    entry.Name = std::move(name);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void EmptyFolder(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

}  // namespace

// The length test asks for at least one character before the extension: ".zip" alone fails,
// "a.ZIP" can pass.
bool IsListableReportName(std::string_view name) {
  // What the path guard refuses in one component beyond IsOnePathComponent:
  // a drive letter's colon.
  return IsOnePathComponent(name) && name.find(':') == std::string_view::npos && name.size() > 4 &&
         SameText(name.substr(name.size() - 4), ".zip");
}

std::vector<std::string> ListableReportNames(const TRVFileList& files) {
  std::vector<std::string> names;
  for (int i = 0; i < files.Count(); ++i) {
    const std::string& name = files.GetItem(i).FileName;
    if (IsListableReportName(name)) names.push_back(name);
    else Norv_DebugStr("Change report left out of the list: " + name);
  }
  return names;
}

std::vector<std::string> FetchChangeReportNames(TRVAdminClientPort& port) {
  TRVFileList files;
  port.RetrieveFileList(kChangeReportsMask, false, files);
  return ListableReportNames(files);
}

std::string LocalChangeReport(TRVAdminClientPort& port, const std::string& adminFolder, const std::string& name) {
  if (!IsListableReportName(name)) throw EChangeReportFileError("Refused change report name: " + name);
  fs::create_directories(adminFolder + kChangeReportsTempFolder);
  const std::string local = ResolveInside(adminFolder + kChangeReportsFolder, name);
  // A copy fetched earlier is returned without asking the server, so a report replaced there under
  // the same name is not fetched again.
  if (fs::exists(local)) return local;
  // Both tests are needed, because a retrieval may report success without a file having arrived.
  if (port.RetrieveFile(local, kChangeReportsRemoteFolder + name, false) != RESULT_OK || !fs::exists(local))
    throw EChangeReportFileError("The server did not send the change report " + name);
  return local;
}

void UnpackChangeReport(const std::string& zipFile, const std::string& folder, const TUnpackLimits& limits) {
  fs::create_directories(folder);
  const std::vector<TUnpackedEntry> entries = ReadArchive(zipFile, folder, limits);
  // Must follow ReadArchive, which may still refuse. From here on the old contents are gone, and a
  // failed write leaves the folder partly filled.
  EmptyFolder(folder);
  for (const TUnpackedEntry& entry : entries) {
    const std::string target = ResolveInside(folder, entry.Name);
    if (entry.Folder) {
      fs::create_directories(target);
      continue;
    }
    // An archive may name a file without an entry for its folder, so the parent folders are made
    // here as well.
    fs::create_directories(fs::path(target).parent_path());
    WriteFileAtomic(target, entry.Bytes);
  }
}

}  // namespace rv
