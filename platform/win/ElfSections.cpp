#include "platform/win/ElfSections.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace rv {

namespace {

// True when [offset, offset + size) lies inside a file of fileSize bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

// The file read at the places asked for, nothing more: a running program
// reads its own version on requests, so no buffer is filled beyond them.
class TElfFile {
public:
  explicit TElfFile(const std::string& fileName) : fd_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~TElfFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TElfFile(const TElfFile&) = delete;
  TElfFile& operator=(const TElfFile&) = delete;

  std::uint64_t Size() const { return size_; }
  // count bytes at offset, all of them inside the file, or false.
  bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (fd_ < 0 || !Inside(offset, count, size_)) return false;
    auto* p = static_cast<char*>(buffer);
    while (count > 0) {
      const ssize_t n = ::pread(fd_, p, count, static_cast<off_t>(offset));
      if (n <= 0) return false;
      p += n;
      offset += static_cast<std::uint64_t>(n);
      count -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool ReadAt(std::uint64_t offset, std::string& bytes, std::uint64_t count) const {
    if (!Inside(offset, count, size_)) return false;
    bytes.assign(static_cast<std::size_t>(count), '\0');
    return ReadAt(offset, bytes.data(), bytes.size());
  }

private:
  int fd_;
  std::uint64_t size_ = 0;
};

}  // namespace

std::optional<std::string> ReadElfSection(const std::string& fileName,
                                          const std::string& sectionName) {
  const TElfFile file(fileName);
  Elf64_Ehdr header{};
  if (!file.ReadAt(0, &header, sizeof header)) return std::nullopt;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
    return std::nullopt;
  const std::uint64_t count = header.e_shnum;
  if (count == 0 || header.e_shstrndx >= count) return std::nullopt;
  // The whole section table in one read.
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
