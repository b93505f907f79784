#include "platform/win/ElfSections.h"

#include <elf.h>

#include <cstring>

#include "platform/stream/Stream.h"

namespace rv {

namespace {

// True when [offset, offset + size) lies inside a file of fileSize bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

template <typename T>
T ReadAt(TStream& file, std::uint64_t offset) {
  T value{};
  file.SetPosition(static_cast<std::int64_t>(offset));
  file.ReadBuffer(&value, sizeof value);
  return value;
}

}  // namespace

std::optional<std::string> ReadElfSection(const std::string& fileName,
                                          const std::string& sectionName) {
  try {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    const auto fileSize = static_cast<std::uint64_t>(file.Size());
    if (fileSize < sizeof(Elf64_Ehdr)) return std::nullopt;
    const auto header = ReadAt<Elf64_Ehdr>(file, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr))
      return std::nullopt;
    const std::uint64_t count = header.e_shnum;
    if (count == 0 || header.e_shstrndx >= count ||
        !Inside(header.e_shoff, count * sizeof(Elf64_Shdr), fileSize))
      return std::nullopt;

    const auto names = ReadAt<Elf64_Shdr>(file, header.e_shoff + header.e_shstrndx * sizeof(Elf64_Shdr));
    if (!Inside(names.sh_offset, names.sh_size, fileSize)) return std::nullopt;
    file.SetPosition(static_cast<std::int64_t>(names.sh_offset));
    const std::string nameTable = file.ReadBytes(static_cast<std::int64_t>(names.sh_size));

    // The whole table in one read: the version of a running program is read
    // on requests, and a seek per header would refill the stream's buffer.
    file.SetPosition(static_cast<std::int64_t>(header.e_shoff));
    const std::string table = file.ReadBytes(static_cast<std::int64_t>(count * sizeof(Elf64_Shdr)));
    for (std::uint64_t i = 0; i < count; ++i) {
      Elf64_Shdr section{};
      std::memcpy(&section, table.data() + i * sizeof(Elf64_Shdr), sizeof section);
      if (section.sh_name >= nameTable.size()) continue;
      const char* name = nameTable.c_str() + section.sh_name;
      if (sectionName != name) continue;
      if (section.sh_type == SHT_NOBITS || !Inside(section.sh_offset, section.sh_size, fileSize))
        return std::nullopt;
      file.SetPosition(static_cast<std::int64_t>(section.sh_offset));
      return file.ReadBytes(static_cast<std::int64_t>(section.sh_size));
    }
  } catch (const EStreamError&) {
    // A file that cannot be opened or ends early has no such section.
  }
  return std::nullopt;
}

}  // namespace rv
