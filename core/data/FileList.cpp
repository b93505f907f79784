/*
 * Turns a file's version into text by its extension, packs that text into names of the form
 * name(version).ext and parses it back into a number, so that two lists can be compared without
 * opening the files. GetFileVersionText raises on failure and its callers choose the substitute:
 * VersionedName leaves the brackets empty, TRVFile stores "Unknown". CompareFileLists works on the
 * names alone, matching them without regard to case before it compares the parsed numbers.
 */
#include "core/data/FileList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "core/base/FileCopy.h"
#include "core/base/FolderUtils.h"
#include "core/base/ListError.h"
#include "core/base/NorvError.h"
#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RateListVersion.h"
#include "core/data/ReportListVersion.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// Pads with zeros up to digits but does not cut a longer value, so callers mask what must stay
// short. 0x2A with 4 digits gives "002A".
std::string Hex(std::uint64_t value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
  return text;
}

bool IsOneOf(const std::string& ext, std::initializer_list<const char*> exts) {
  return std::any_of(exts.begin(), exts.end(), [&](const char* e) { return SameText(ext, e); });
}

// Raises for a file that cannot be read.
std::uint64_t SheetFileVersion(const std::string& fileName) {
  TRVQuoteInfo header;
  header.LoadFromFile(fileName);
  return SheetHeaderVersion(header);
}

std::string SheetFileVersionText(const std::string& fileName) { return SheetVersionText(SheetFileVersion(fileName)); }

std::string DateVersionText(const std::string& fileName) {
  // Four decimals of the time value count and the rest is cut off: 45000.5 becomes 450005000,
  // written "1AD28808".
  return Hex(static_cast<std::uint64_t>(std::trunc(Norv_GetFileDateTime(fileName) * 10000)), 8);
}

// "#Version=<text>" on the first line of an obsolete or deleted list.
std::string ListVersionText(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw ENorvError("Cannot open " + fileName);
  std::string line;
  std::getline(in, line);
  // The binary stream keeps the CR of a CR LF line end, which would otherwise become part of the
  // version text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::size_t eq = line.find('=');
  if (line.size() >= 8 && SameText(line.substr(0, 8), "#Version") && eq != std::string::npos)
    return line.substr(eq + 1);
  return DateVersionText(fileName);
}

std::uint64_t HexValue(const std::string& text) {
  std::uint64_t value = 0;
  // Sixteen digits fill the 64 bits exactly, so the length limit is what keeps the loop below from
  // overflowing.
  if (text.empty() || text.size() > 16) return 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return 0;
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace

std::uint64_t SheetHeaderVersion(const TRVQuoteInfo& header) {
  return Trim(header.Template).empty() ? header.FileVersion : header.TemplateVersion;
}

std::uint64_t GetQuoteFileVersion(const std::string& fileName) {
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined answers 0 like a missing file
  // instead of raising.
  if (!std::filesystem::is_regular_file(fileName, ec)) return 0;
  return SheetFileVersion(fileName);
}

// Bits 32 to 47 come first, then bits 48 to 63, and the low 32 bits are left out.
// 0x0002000100000000 gives "00010002", so the text parsed as one number compares the major word
// first. The mask is needed because Hex would print the upper word too.
std::string SheetVersionText(std::uint64_t version) { return Hex((version >> 32) & 0xFFFF, 4) + Hex(version >> 48, 4); }

std::string GetFileVersionText(const std::string& fileName) {
  const std::string ext = Norv_ExtractFileExt(fileName);
  if (IsOneOf(ext, {".rvx", ".rvt", ".suf"})) return SheetFileVersionText(fileName);
  if (IsOneOf(ext, {".so", ".rtp"})) return Hex(Norv_GetFileVersion(fileName), 16);
  if (IsOneOf(ext, {".rtx"})) return ReadRateListFileVersion(fileName);
  if (IsOneOf(ext, {".rvr"})) return ReadReportListFileVersion(fileName);
  // Size in steps of 128 bytes, in decimal: 12800 bytes give "100". The parser later reads these
  // digits as hexadecimal, which changes the number but keeps the order, as 0x100 is still above
  // 0x99.
  if (IsOneOf(ext, {".jpg"})) return std::to_string(std::filesystem::file_size(fileName) / 128);
  if (IsOneOf(ext, {".obs", ".del"})) return ListVersionText(fileName);
  return DateVersionText(fileName);
}

std::string VersionedName(const std::string& fileName) {
  std::string version;
  try {
    version = GetFileVersionText(fileName);
  } catch (const std::exception&) {
    // Empty brackets parse back as version 0, so such a file counts as older than one with a
    // version above 0.
    version.clear();
  }
  const std::string name = Norv_ExtractFileName(fileName), ext = Norv_ExtractFileExt(fileName);
  return name.substr(0, name.size() - ext.size()) + "(" + version + ")" + ext;
}

TVersionedName SplitVersionedName(const std::string& text) {
  std::string plain = text;
  // The packing extension goes first so that the inner one is found below: "a(1F).rvx.apz" gives
  // the name "a.rvx" and version 31.
  if (plain.size() > 4 && SameText(Norv_ExtractFileExt(plain), ".apz")) plain.resize(plain.size() - 4);
  TVersionedName result;
  const std::size_t open = plain.find('(');
  if (open == std::string::npos) {
    result.Name = plain;
    return result;
  }
  result.Name = plain.substr(0, open) + Norv_ExtractFileExt(plain);
  const std::size_t close = plain.find(')', open);
  // Without a closing bracket the rest of the text is taken. For "a(12.rvx" that is "12.rvx",
  // which is no hexadecimal number and so gives 0.
  const std::string version = plain.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  std::string trimmed = version;
  trimmed.erase(std::remove(trimmed.begin(), trimmed.end(), ' '), trimmed.end());
  result.Version = HexValue(trimmed);
  return result;
}

TRVFile TRVFile::FromFile(const std::string& fileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error))
    throw ENorvError("TRVFILE ERROR \r\n" + fileName + " does not exist.");
  TRVFile file;
  file.FileName = fileName;
  file.FileTime = Norv_GetFileTime(fileName);
  try {
    file.Version = GetFileVersionText(fileName);
  } catch (const std::exception&) {
    file.Version = "Unknown";
  }
  return file;
}

int TRVFileList::AddFile(const std::string& fileName) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(fileName, error)) return -1;
  items_.push_back(TRVFile::FromFile(fileName));
  return Count() - 1;
}

int TRVFileList::AddFiles(const std::string& mask, bool recurse) {
  std::vector<std::string> names;
  Norv_FindFiles(mask, names, ffFullPaths | (recurse ? ffRecursive : 0));
  // AddFile passes over a name that is no longer a regular file, so the list can grow by less than
  // the search found.
  for (const std::string& name : names) AddFile(name);
  return 0;
}

const TRVFile& TRVFileList::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<std::size_t>(index)];
}

TRVFile& TRVFileList::GetItem(int index) {
  // The cast takes back only the const added on this line, and both forms share one range check.
  return const_cast<TRVFile&>(static_cast<const TRVFileList&>(*this).GetItem(index));
}

int TRVFileList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Norv_ExtractFileName(items_[static_cast<std::size_t>(i)].FileName), name)) return i;
  return -1;
}

void TRVFileList::SaveToStream(TStream& stream) const {
  stream.WriteI32(Count());
  for (const TRVFile& file : items_) {
    Norv_WritePackedStr(file.FileName, stream);
    stream.WriteU64(file.FileTime.Value());
    Norv_WritePackedStr(file.Version, stream);
  }
}

void TRVFileList::LoadFromStream(TStream& stream) {
  items_.clear();
  try {
    const std::int32_t count = stream.ReadI32();
    // Each entry takes at least two empty packed strings and the time.
    if (count < 0 || count > stream.Remaining() / 10)
      throw EStreamError("File list count " + std::to_string(count) + " exceeds the data.");
    items_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
      TRVFile file;
      file.FileName = Norv_ReadPackedStr(stream);
      file.FileTime = TFileTime::FromValue(stream.ReadU64());
      file.Version = Norv_ReadPackedStr(stream);
      items_.push_back(std::move(file));
    }
  } catch (...) {
    // Entries read before the failure are dropped too, so callers do not see a partly filled list.
    items_.clear();
    throw;
  }
}

std::string NormalizeUpdatePath(const std::string& name) {
  std::string result = name;
  const std::size_t last = result.rfind('/');
  // The test for last above 0 keeps last - 1 from wrapping around. "x/master/a.rvt" is cut to
  // "master/a.rvt" and then becomes "forms/a.rvt".
  if (last != std::string::npos && last > 0) {
    const std::size_t second = result.rfind('/', last - 1);
    if (second != std::string::npos) result = result.substr(second + 1);
  }
  if (result.compare(0, 6, "master") == 0) result.replace(0, 6, "forms");
  return result;
}

void CompareFileLists(std::vector<std::string>& local, const std::vector<std::string>& remote,
                      std::vector<std::string>* newer, bool keepRemotePaths, std::vector<std::string>* changes,
                      std::vector<std::string>* older) {
  if (newer) {
    newer->clear();
    if (local.empty() && !remote.empty()) {
      *newer = remote;
      return;
    }
  }
  if (older) {
    older->clear();
    if (remote.empty() && !local.empty()) {
      *older = local;
      return;
    }
  }
  // The local names by their lower-case form, each with its entries in
  // list order, so that every remote name is found in constant time (the
  // first local entry of that name not yet matched wins).
  std::vector<TVersionedName> split;
  split.reserve(local.size());
  std::unordered_map<std::string, std::deque<std::size_t>> byName;
  for (std::size_t l = 0; l < local.size(); ++l) {
    split.push_back(SplitVersionedName(local[l]));
    byName[LowerCase(split.back().Name)].push_back(l);
  }
  std::vector<bool> matched(local.size(), false);
  const auto add = [](std::vector<std::string>* list, const std::string& text) {
    if (list) list->push_back(text);
  };
  // Runs from the last remote entry to the first, so newer and changes are filled in that reverse
  // order.
  for (std::size_t r = remote.size(); r-- > 0;) {
    // Only the remote name is normalized, so local names must already have the shortened form. The
    // outputs receive remote[r] as it came, with its full path.
    const TVersionedName theirs = SplitVersionedName(keepRemotePaths ? remote[r] : NormalizeUpdatePath(remote[r]));
    const auto found = byName.find(LowerCase(theirs.Name));
    if (found == byName.end() || found->second.empty()) {
      add(newer, remote[r]);
      continue;
    }
    const std::size_t l = found->second.front();
    found->second.pop_front();
    // Marked before the versions are compared, so an entry of equal version also leaves local
    // although no output mentions it.
    matched[l] = true;
    if (split[l].Version < theirs.Version) {
      add(newer, remote[r]);
      add(changes, "Disk\\" + local[l]);
    } else if (split[l].Version > theirs.Version) {
      add(older, local[l]);
      add(changes, "Site\\" + remote[r]);
    }
  }
  // Closes the gaps in place and in order: with entry 1 of four matched, entries 2 and 3 move to 1
  // and 2 and the size becomes 3. The test against l avoids moving a string onto itself.
  std::size_t kept = 0;
  for (std::size_t l = 0; l < local.size(); ++l)
    if (!matched[l]) {
      if (kept != l) local[kept] = std::move(local[l]);
      ++kept;
    }
  local.resize(kept);
  // What is left in local has no remote partner, and it follows the outdated matches already
  // added.
  if (older) older->insert(older->end(), local.begin(), local.end());
}

}  // namespace rv
