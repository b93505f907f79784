#include "platform/win/ElfSections.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace rv {

namespace {

// Reads up to this many bytes go straight to the file: a short read shows
// that they are not all there.  A longer read is first checked against the
// file's size, so a damaged size field never makes a wild allocation.
constexpr std::uint64_t kSmallRead = 64 * 1024;
// The section table is read with this much of the file before it, where
// the section names and small added sections (the version stamp) lie.
constexpr std::uint64_t kTableSlack = 4096;

// True when [offset, offset + size) lies inside a file of fileSize bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// The file read at the places asked for, nothing more: a running program
// reads its own version on requests, and a launcher reads the stamps of
// every staged and installed library on each start, so the reads are few
// system calls.  O_NONBLOCK keeps a FIFO from blocking the open; reading it
// then fails, as reading a folder does.
class TElfFile {
public:
  TElfFile(int folderFd, const std::string& fileName)
      : fd_(::openat(folderFd, fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~TElfFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TElfFile(const TElfFile&) = delete;
  TElfFile& operator=(const TElfFile&) = delete;

  // Reads [offset, offset + count) once, as far as the file goes; later
  // reads inside it need no system call.
  void Prefetch(std::uint64_t offset, std::uint64_t count) {
    if (count > kSmallRead) return;
    window_.assign(static_cast<std::size_t>(count), '\0');
    const std::size_t got = Pread(offset, window_.data(), window_.size());
    window_.resize(got);
    windowOffset_ = offset;
  }

  // count bytes at offset, all of them inside the file, or false.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (offset >= windowOffset_ && Inside(offset - windowOffset_, count, window_.size())) {
      std::memcpy(buffer, window_.data() + (offset - windowOffset_), count);
      return true;
    }
    if (count > kSmallRead && !Inside(offset, count, Size())) return false;
    return Pread(offset, buffer, count) == count;
  }
  bool ReadAt(std::uint64_t offset, std::string& bytes, std::uint64_t count) {
    if (count > kSmallRead && !Inside(offset, count, Size())) return false;
    bytes.assign(static_cast<std::size_t>(count), '\0');
    return ReadAt(offset, bytes.data(), bytes.size());
  }

private:
  // The file's size, 0 for anything but a regular file; asked once.
  std::uint64_t Size() {
    if (!sizeKnown_) {
      struct stat st {};
      if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
      sizeKnown_ = true;
    }
    return size_;
  }

  // The bytes read, fewer at the end of the file or on an error.
  std::size_t Pread(std::uint64_t offset, char* p, std::size_t count) const {
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
    std::size_t done = 0;
    while (done < count) {
      const ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }
  std::size_t Pread(std::uint64_t offset, void* p, std::size_t count) const {
    return Pread(offset, static_cast<char*>(p), count);
  }

  int fd_;
  std::uint64_t size_ = 0;
  bool sizeKnown_ = false;
  std::string window_;
  std::uint64_t windowOffset_ = 0;
};

}  // namespace

std::optional<std::string> ReadElfSection(const std::string& fileName,
                                          const std::string& sectionName) {
  return ReadElfSectionAt(AT_FDCWD, fileName, sectionName);
}

std::optional<std::string> ReadElfSectionAt(int folderFd, const std::string& fileName,
                                            const std::string& sectionName) {
  TElfFile file(folderFd, fileName);
  Elf64_Ehdr header{};
  if (!file.ReadAt(0, &header, sizeof header)) return std::nullopt;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
    return std::nullopt;
  const std::uint64_t count = header.e_shnum;
  if (count == 0 || header.e_shstrndx >= count) return std::nullopt;
  // The whole section table in one read, with the bytes before it.
  const std::uint64_t tableBytes = count * sizeof(Elf64_Shdr);
  const std::uint64_t slack = std::min<std::uint64_t>(header.e_shoff, kTableSlack);
  file.Prefetch(header.e_shoff - slack, slack + tableBytes);
  std::string table;
  if (!file.ReadAt(header.e_shoff, table, count * sizeof(Elf64_Shdr))) return std::nullopt;
  const auto sectionAt = [&](std::uint64_t i) {
    Elf64_Shdr section{};
    std::memcpy(&section, table.data() + i * sizeof(Elf64_Shdr), sizeof section);
    return section;
  };
  const Elf64_Shdr names = sectionAt(header.e_shstrndx);
  std::string nameTable;
  if (!file.ReadAt(names.sh_offset, nameTable, names.sh_size)) return std::nullopt;

  for (std::uint64_t i = 0; i < count; ++i) {
    const Elf64_Shdr section = sectionAt(i);
    if (section.sh_name >= nameTable.size()) continue;
    if (sectionName != nameTable.c_str() + section.sh_name) continue;
    std::string bytes;
    if (section.sh_type == SHT_NOBITS || !file.ReadAt(section.sh_offset, bytes, section.sh_size)) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

}  // namespace rv
