/*
 * Derives names, addresses and numeric stamps from a list entry's text fields, and keeps the
 * entries in a vector with a map from (Name, Ext) to position. Add fills both containers together
 * and Clear empties both, so a position in the map is valid as long as entries are only appended.
 */
#include "plugins/update/engine/UpdateFile.h"

#include <stdexcept>

#include "core/base/DebugTrace.h"
#include "platform/text/WinPath.h"

namespace rv {
namespace {

constexpr std::string_view kPackedExt = ".apz";

// Only text is folded to lower case, so tail must be given in lower case.
bool EndsWithIgnoringCase(const std::string& text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const char a = text[text.size() - tail.size() + i];
    const char b = tail[i];
    if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != b) return false;
  }
  return true;
}

}  // namespace

bool TRVUpdateFile::IsPacked() const { return EndsWithIgnoringCase(Ext, kPackedExt); }

std::string TRVUpdateFile::LocalExt() const {
  return IsPacked() ? Ext.substr(0, Ext.size() - kPackedExt.size()) : Ext;
}

std::string TRVUpdateFile::DownloadAddress() const {
  std::string address = IncludeTrailingSeparator(URL) + IncludeTrailingSeparator(Path) + VersionedName();
  // Folders may arrive with either separator, but an address takes '/' only.
  for (char& c : address)
    if (c == '\\') c = '/';
  return address;
}

std::int64_t TRVUpdateFile::VersionNumber() const {
  if (Version.empty()) return 0;
  std::string_view digits = Version;
  if (digits.front() == '$') digits.remove_prefix(1);
  // Sixteen digits fill 64 bits; a seventeenth would push the first one out of the value
  // unnoticed.
  if (digits.empty() || digits.size() > 16) throw std::invalid_argument("'" + Version + "' is not a valid integer value");
  std::uint64_t value = 0;
  for (const char c : digits) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else throw std::invalid_argument("'" + Version + "' is not a valid integer value");
    // "7F" goes 7, then 7 * 16 + 15 = 127.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return static_cast<std::int64_t>(value);  // sixteen digits wrap to negative, as a signed stamp does
}

int TRVUpdateFileList::Add(const TRVUpdateFile& file) {
  const std::size_t position = files_.size();
  files_.push_back(file);
  // The map stores positions, not pointers, because push_back may move the entries. For the same
  // reason a pointer from Find must not be kept across an Add.
  auto [it, inserted] = index_.emplace(std::make_pair(file.Name, file.Ext), position);
  if (!inserted) {
    const TRVUpdateFile& first = files_[it->second];
    Norv_DebugStr("DUPE " + file.Path + " " + file.Name + " " + file.Version);
    Norv_DebugStr("     " + first.Path + " " + first.Name + " " + first.Version);
  }
  return static_cast<int>(position);
}

TRVUpdateFile* TRVUpdateFileList::Find(const std::string& name, const std::string& ext) {
  const auto it = index_.find(std::make_pair(name, ext));
  return it == index_.end() ? nullptr : &files_[it->second];
}

void TRVUpdateFileList::Clear() {
  files_.clear();
  index_.clear();
}

void TRVUpdateFileList::Assign(const TRVUpdateFileList& other) {
  // Without this, Clear would empty the source before it is copied.
  if (&other == this) return;
  Clear();
  for (const TRVUpdateFile& file : other.files_) Add(file);
}

}  // namespace rv
