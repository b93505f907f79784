/*
 * Checks a proposed database name for length, characters and duplicates, and finds the name that a
 * saved archive carries. An archive's entry names are tried in order until one yields a name, and
 * then the archive is closed. A name found this way is returned unchecked, so the caller must put
 * it through the name check before using it.
 */
#include "client/DatabaseNames.h"

#include "core/base/TextTrim.h"
#include "core/codec/RVCompression.h"
#include "platform/text/AsciiCase.h"

namespace rv {

bool IsDatabaseNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '(' ||
         c == ')' || c == '_';
}

int FindDatabaseName(std::string_view name, const std::vector<std::string>& listed) {
  const std::string trimmed = Trim(name);
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (SameText(listed[i], trimmed)) return static_cast<int>(i);
  return -1;
}

TDatabaseNameCheck CheckDatabaseName(std::string_view name, const std::vector<std::string>& listed) {
  const std::string trimmed = TrimRight(name);
  // TrimRight leaves leading blanks in place, so " Main" is refused here and reported as Empty.
  if (trimmed.empty() || trimmed.front() == ' ') return TDatabaseNameCheck::Empty;
  if (trimmed.size() > static_cast<std::size_t>(kDatabaseNameMaxLength)) return TDatabaseNameCheck::TooLong;
  for (char c : trimmed)
    if (!IsDatabaseNameChar(c)) return TDatabaseNameCheck::BadChar;
  if (FindDatabaseName(trimmed, listed) >= 0) return TDatabaseNameCheck::Taken;
  return TDatabaseNameCheck::Ok;
}

TArchiveDatabase DatabaseFromEntryName(std::string_view entryName, bool enciphered) {
  // The search runs on an upper-cased copy but the name is cut from the original, which keeps its
  // case: "Data\Main.rv5\x" gives "Main".
  const std::string upper = UpperCase(entryName);
  const std::size_t at = upper.find(".RV5");
  if (at == std::string::npos) return {};
  std::string name(entryName.substr(0, at));
  // A stored folder may carry parent folders: the database is the last one.
  if (const std::size_t slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
  return {.Found = true, .Name = name, .Enciphered = enciphered};
}

TArchiveDatabase ReadArchiveDatabase(const std::string& fileName) {
  TRVCompression archive;
  archive.OpenFile(fileName, kArchiveRead);
  TArchiveDatabase found;
  for (int i = 0; i < archive.FileCount() && !found.Found; ++i) {
    const TRVCompressionFileHeader& entry = archive.GetFileHeader(i);
    found = DatabaseFromEntryName(entry.FileName, entry.Encrypted != 0);
  }
  archive.CloseFile();
  return found;
}

}  // namespace rv
