/*
 * Places a downloaded file in the disk tree. InstallUpdateFile checks the name, works out the
 * target, reads or unpacks the whole download into memory, writes the target and only then deletes
 * the download. A failure before the write therefore leaves an existing target's content as it
 * was, with the download still in its folder.
 */
#include "plugins/update/engine/UpdateInstall.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/base/DebugTrace.h"
#include "core/base/Zlib.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/PathGuard.h"

namespace rv {
namespace {

constexpr std::int64_t kUnpackBlock = 4096;

}  // namespace

// A list's name and extension are one path component each: a separator or
// ".." in them would reach outside the target folder.
void CheckPlainUpdateName(const TRVUpdateFile& file) {
  const std::string name = file.RemoteName();
  // Name is compared with ".." by itself, since ".." with ".txt" joins to "...txt", which would
  // pass as a file name. An embedded NUL is refused because system calls would end the path there.
  if (file.Name.empty() || name.find_first_of("/\\") != std::string::npos || file.Name == ".." ||
      name.find('\0') != std::string::npos)
    throw EPathRefused("The update file name \"" + name + "\" is not a plain file name");
}

namespace {

std::string ReadDownload(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot Decompress.  File Not Found.");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string InstallRelativePath(const TRVUpdateFile& file, bool keepDirStructure) {
  std::string relative;
  if (keepDirStructure) {
    relative = file.Path;
    if (!relative.empty() && relative.back() != '/' && relative.back() != '\\') relative += '/';
    relative += file.LocalName();
  } else {
    const std::size_t last = file.Path.rfind('/');
    // In "x/2024/bin/" the last '/' is at 10 and the one before it at 6, so "bin/" is kept. In
    // "bin/" there is no earlier one, and the file lands in the root itself.
    const std::size_t second = last == std::string::npos || last == 0 ? std::string::npos : file.Path.rfind('/', last - 1);
    relative = (second == std::string::npos ? std::string() : file.Path.substr(second + 1)) + file.LocalName();
    // The comparison heeds letter case: "masterA/" turns into "forms/", while "Master/" stays.
    if (relative.rfind("master", 0) == 0) relative = "forms/" + file.LocalName();
  }
  for (char& c : relative)
    if (c == '\\') c = '/';
  return relative;
}

std::string UnpackApzFile(const std::string& fileName, const TBlockProgress& progress) {
  const std::string bytes = ReadDownload(fileName);
  if (bytes.size() < 4) throw EStreamError("Cannot Decompress.  " + fileName + " is too short");
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // The bytes 10 27 00 00 (hexadecimal) give 10000. A set top bit makes the length negative, which
  // the next check refuses.
  const std::int32_t length = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                                        std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
  // This must come before the reserve below, which would otherwise allocate whatever the file
  // announces.
  if (length < 0 || length > kMaxUnpackedBytes)
    throw EStreamError("Cannot Decompress.  " + fileName + " announces a length out of range");
  // 10000 bytes count as 10000 / 4096 + 1 = 3 blocks. The loop reports 0 and 1 as full blocks
  // arrive, and the call after inflating reports 2 of 3, so a caller sees a last block even for an
  // empty file.
  const std::int64_t blocks = length / kUnpackBlock + 1;
  std::string content;
  content.reserve(static_cast<std::size_t>(length));
  std::int64_t reported = 0;
  ZlibInflateExactTo(std::string_view(bytes).substr(4), length, [&](std::string& piece) {
    content += piece;
    for (; progress && reported < static_cast<std::int64_t>(content.size()) / kUnpackBlock; ++reported)
      progress(reported, blocks);
  });
  if (progress) progress(blocks - 1, blocks);
  return content;
}

std::string InstallUpdateFile(const TRVUpdateFile& file, const std::string& diskRootDir,
                              const std::string& diskUpdateDir, bool keepDirStructure, bool testing,
                              const TBlockProgress& progress) {
  CheckPlainUpdateName(file);
  Norv_DebugStr("Decompressing " + file.Name);
  // A testing run creates no folder and touches no file.
  if (!testing) std::filesystem::create_directories(diskRootDir);
  const std::string target = ResolveInside(diskRootDir, InstallRelativePath(file, keepDirStructure));
  Norv_DebugStr("saving to... " + target);
  if (testing) return target;
  const std::string download = ResolveInside(diskUpdateDir, file.RemoteName());
  std::filesystem::create_directories(std::filesystem::path(target).parent_path());
  if (std::filesystem::exists(target))  // a read-only target is replaced like any other
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  // The content is complete before the target is opened for writing, so a damaged packed file
  // throws with the old target still in place.
  const std::string content = file.IsPacked() ? UnpackApzFile(download, progress) : ReadDownload(download);
  WriteFileAtomic(target, content);
  std::filesystem::remove(download);
  return target;
}

}  // namespace rv
