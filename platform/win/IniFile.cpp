/*
 * Parses INI text into ordered sections and entries, edits them and writes them back. The vectors
 * hold the file order and the hash maps point into them by position, so whatever removes an
 * element must rebuild its map. Changes reach the disk through ModifyIniFile, which locks, reads,
 * edits and replaces the file. TIniFile loads the file for each read and runs that cycle for a
 * write; TMemIniFile answers from a copy guarded by a mutex and queues its changes until
 * UpdateFile replays them on what is then on disk.
 */
#include "platform/win/IniFile.h"

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/stream/SystemError.h"
#include "platform/text/NumberText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void CheckSection(std::string_view section) {
  // Readers end a section name at its first "]", so one holding it would
  // read back as another section.
  if (Trim(section).empty() || HasLineBreak(section) || section.find(']') != std::string_view::npos)
    throw EIniFileError("Invalid INI section name \"" + std::string(section) + "\"");
}

void CheckKey(std::string_view key) {
  const std::string_view k = Trim(key);
  // The emptiness test must come first, since k[0] needs a character. Parse splits at the first
  // "=", so key "a=b" with value "1" would read back as key "a" with value "b=1".
  if (k.empty() || HasLineBreak(key) || key.find('=') != std::string_view::npos || k[0] == '[' || k[0] == ';')
    throw EIniFileError("Invalid INI key name \"" + std::string(key) + "\"");
}

void CheckValue(std::string_view key, std::string_view value) {
  // An "=" may stay in a value: "a=b=c" reads back as key "a" with value "b=c".
  if (HasLineBreak(value))
    throw EIniFileError("The INI value of \"" + std::string(key) + "\" holds a line break");
}

}  // namespace

// ---- TIniData ----------------------------------------------------------------

void TIniData::TSection::Reindex() {
  index.clear();
  // Raw entries stay out of the index, so no lookup can find or change a comment.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].raw) index.emplace(entries[i].key, i);  // the first of equal keys wins
}

void TIniData::Reindex() {
  index_.clear();
  // AddSection hands back the present section for a repeated name, so names are unique here and
  // each emplace takes effect.
  for (std::size_t i = 0; i < sections_.size(); ++i) index_.emplace(sections_[i].name, i);
}

TIniData TIniData::Parse(std::string_view bytes) {
  TIniData data;
  // Points into sections_, which AddSection may reallocate. It is set again from each AddSection
  // call and nothing else here grows the vector, so it does not go stale.
  TSection* current = nullptr;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view full = bytes.substr(pos, end - pos);
    const std::string_view line = Trim(full);
    pos = end;
    // At most one CR and then one LF are skipped, so CR LF, a lone CR and a lone LF each end one
    // line.
    if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
    if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    // Blank lines are dropped, as Serialize puts in its own; otherwise they would pile up with
    // each rewrite.
    if (line.empty()) continue;

    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A repeated section continues the first one, so nothing in it is lost.
      current = &data.AddSection(Trim(line.substr(1, line.size() - 2)));
      continue;
    }
    const auto eq = line.find('=');
    // The ";" counts before the "=", so "; a=1" stays a comment and does not become a key.
    const bool raw = line[0] == ';' || eq == std::string_view::npos;
    // Without a section there is nowhere to index a key, so even "a=1" up here is only carried
    // along as text and Find does not see it.
    if (!current) {
      data.preamble_.emplace_back(line);
      continue;
    }
    TEntry e;
    e.raw = raw;
    if (raw) {
      e.key = std::string(line);
    } else {
      e.key = std::string(Trim(line.substr(0, eq)));
      e.value = std::string(Trim(line.substr(eq + 1)));
      // The untrimmed line: " a = 1" gives key "a" and value "1", yet is written back with its
      // blanks.
      e.line = std::string(full);
      // The size before push_back is the position this entry is about to take. A repeated key
      // leaves the index on the first one, but its entry is still stored and written back.
      current->index.emplace(e.key, current->entries.size());
    }
    current->entries.push_back(std::move(e));
  }
  return data;
}

std::string TIniData::Serialize() const {
  std::string out;
  for (const auto& line : preamble_) out += line + "\r\n";
  if (!preamble_.empty()) out += "\r\n";
  for (const auto& s : sections_) {
    out += "[" + s.name + "]\r\n";
    for (const auto& e : s.entries) {
      // Three sources: a raw entry has its text in key, an untouched entry still has its line, and
      // a set or new one is built afresh. So "a = 1" goes back as it was, and after Set to 2 it
      // becomes "a=2".
      out += e.raw ? e.key : !e.line.empty() ? e.line : e.key + "=" + e.value;
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

TIniData::TSection* TIniData::FindSection(std::string_view name) {
  // Searching by string_view works without building a string because the map's hash and equality
  // accept one.
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &sections_[it->second];
}

const TIniData::TSection* TIniData::FindSection(std::string_view name) const {
  const auto it = index_.find(name);
  return it == index_.end() ? nullptr : &sections_[it->second];
}

// The reference holds only until sections_ next grows or loses an element. An existing section
// keeps its first spelling.
TIniData::TSection& TIniData::AddSection(std::string_view name) {
  if (TSection* s = FindSection(name)) return *s;
  sections_.push_back(TSection{std::string(name), {}, {}});
  index_.emplace(sections_.back().name, sections_.size() - 1);
  return sections_.back();
}

// The result points into this object, so callers copy the string before the content changes or
// goes away.
const std::string* TIniData::Find(std::string_view section, std::string_view key) const {
  const TSection* s = FindSection(section);
  if (!s) return nullptr;
  const auto it = s->index.find(key);
  return it == s->index.end() ? nullptr : &s->entries[it->second].value;
}

void TIniData::Set(std::string_view section, std::string_view key, std::string_view value) {
  // All three checks run before AddSection, so a refused key or value leaves no empty section
  // behind.
  CheckSection(section);
  CheckKey(key);
  CheckValue(key, value);
  TSection& s = AddSection(section);
  const auto it = s.index.find(key);
  if (it != s.index.end()) {
    s.entries[it->second].value = std::string(value);
    // Serialize prefers the stored line, so without this the old text would be written and the new
    // value lost.
    s.entries[it->second].line.clear();
    return;
  }
  s.entries.push_back(TEntry{std::string(key), std::string(value), false, {}});
  s.index.emplace(s.entries.back().key, s.entries.size() - 1);
}

bool TIniData::DeleteKey(std::string_view section, std::string_view key) {
  TSection* s = FindSection(section);
  if (!s) return false;
  const auto it = s->index.find(key);
  if (it == s->index.end()) return false;
  // Later entries move down by one, which leaves their indexed positions wrong until Reindex has
  // run.
  s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(it->second));
  s->Reindex();
  return true;
}

bool TIniData::EraseSection(std::string_view section) {
  const auto it = index_.find(section);
  if (it == index_.end()) return false;
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex();
  return true;
}

bool TIniData::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> TIniData::SectionNames() const {
  std::vector<std::string> names;
  for (const auto& s : sections_) names.push_back(s.name);
  return names;
}

std::vector<std::string> TIniData::KeyNames(std::string_view section) const {
  std::vector<std::string> keys;
  if (const TSection* s = FindSection(section))
    for (const auto& e : s->entries)
      if (!e.raw) keys.push_back(e.key);
  return keys;
}

std::vector<std::string> TIniData::SectionValues(std::string_view section) const {
  std::vector<std::string> lines;
  if (const TSection* s = FindSection(section))
    for (const auto& e : s->entries)
      if (!e.raw) lines.push_back(e.key + "=" + e.value);
  return lines;
}

// ---- The locked write cycle ----------------------------------------------------

namespace {

// Reads errno itself, so nothing that may change it can run between the failed call and this one.
[[noreturn]] void ThrowErrno(const char* what, const std::string& fileName) {
  throw EIniFileError(SystemErrorText(what, fileName, errno));
}

// An exclusive flock of the file that is currently at fileName.  Writers
// replace the file by renaming a new one over it, so after waiting for the
// lock the holder checks that its descriptor still names the file at the
// path, and tries again when it does not.  flock locks belong to the open
// descriptor, so they also keep two threads of one process apart.
class TIniFileLock {
public:
  explicit TIniFileLock(const std::string& fileName) {
    for (;;) {
      // O_CREAT gives the first writer a file to lock. Read access is enough, as the new content
      // arrives by rename and not through this descriptor. O_CLOEXEC keeps a program started
      // meanwhile from inheriting the descriptor, and the lock with it.
      fd_ = ::open(fileName.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd_ < 0) ThrowErrno("Cannot open the INI file", fileName);
      while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
          // The destructor does not run when the constructor throws, so the descriptor is closed
          // here, and close may overwrite the errno to be reported.
          const int err = errno;
          ::close(fd_);
          errno = err;
          ThrowErrno("Cannot lock the INI file", fileName);
        }
      }
      struct stat held {}, current {};
      // An inode number is unique only within its device, so both are compared. If we waited on
      // inode 11 and the holder renamed inode 12 over the path, our lock on 11 would not keep out
      // a writer that locks 12.
      if (::fstat(fd_, &held) == 0 && ::stat(fileName.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
          held.st_ino == current.st_ino)
        return;
      ::close(fd_);  // replaced (or removed) while we waited
    }
  }
  // Closing the descriptor also releases the lock.
  ~TIniFileLock() { ::close(fd_); }
  TIniFileLock(const TIniFileLock&) = delete;
  TIniFileLock& operator=(const TIniFileLock&) = delete;

  std::string ReadAll(const std::string& fileName) const {
    std::string bytes;
    char buf[65536];
    for (;;) {
      // The bytes gathered so far are the offset of the next read, so short reads simply continue;
      // 0 means the end of the file.
      const ssize_t n = ::pread(fd_, buf, sizeof buf, static_cast<off_t>(bytes.size()));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ThrowErrno("Cannot read the INI file", fileName);
      if (n == 0) return bytes;
      bytes.append(buf, static_cast<std::size_t>(n));
    }
  }

private:
  int fd_ = -1;
};

// The file's content, or an empty one when it does not exist.
TIniData LoadIfPresent(const std::string& fileName) {
  struct stat st {};
  // Only ENOENT counts as missing. Other failures go on to the read, so a file that cannot be
  // reached is not quietly taken for an empty one.
  if (::stat(fileName.c_str(), &st) != 0 && errno == ENOENT) return {};
  return TIniData::Parse(ReadWholeFile(fileName));
}

}  // namespace

void ModifyIniFile(const std::string& fileName, const std::function<void(TIniData&)>& change, unsigned mode) {
  // Held until the function returns, so the rename in WriteFileAtomic happens under the lock. If
  // change throws, the old content stays.
  const TIniFileLock lock(fileName);
  TIniData data = TIniData::Parse(lock.ReadAll(fileName));
  change(data);
  WriteFileAtomic(fileName, data.Serialize(), mode);
}

// ---- TCustomIniFile ------------------------------------------------------------

std::int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t def) {
  // A missing key and text that is no integer both end in def.
  return StrToIntDef(ReadString(section, key, ""), def);
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool def) {
  // The default travels as 1 or 0; any stored integer but 0 reads as true, "-1" included.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool TCustomIniFile::SectionExists(std::string_view section) {
  // Uses the virtual ReadSections, so TMemIniFile answers with its unsaved changes and TIniFile
  // with the file's present state.
  for (const auto& s : ReadSections())
    if (SameText(s, section)) return true;
  return false;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) {
  for (const auto& k : ReadSection(section))
    if (SameText(k, key)) return true;
  return false;
}

// ---- TMemIniFile ---------------------------------------------------------------

TMemIniFile::TMemIniFile(std::string fileName)
    : TCustomIniFile(std::move(fileName)), data_(LoadIfPresent(FileName())) {}

// Serves both the copy in memory and the replay on disk, so a change has the same meaning in both.
// Deleting what is absent does nothing, so a replay copes with another writer having removed it
// first.
void TMemIniFile::Apply(TIniData& data, const TChange& change) {
  switch (change.kind) {
    case TChange::Kind::Set: data.Set(change.section, change.key, change.value); break;
    case TChange::Kind::DeleteKey: data.DeleteKey(change.section, change.key); break;
    case TChange::Kind::EraseSection: data.EraseSection(change.section); break;
  }
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
  const std::lock_guard<std::mutex> guard(mutex_);
  const std::string* v = data_.Find(section, key);
  // Copied while the guard is held, since another thread's write may move or free the string v
  // points to.
  return v ? *v : std::string(def);
}

void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::lock_guard<std::mutex> guard(mutex_);
  TChange c{TChange::Kind::Set, std::string(section), std::string(key), std::string(value)};
  Apply(data_, c);  // refuses bad names before anything is recorded
  pending_.push_back(std::move(c));
}

std::vector<std::string> TMemIniFile::ReadSection(std::string_view section) {
  const std::lock_guard<std::mutex> guard(mutex_);
  return data_.KeyNames(section);
}

std::vector<std::string> TMemIniFile::ReadSections() {
  const std::lock_guard<std::mutex> guard(mutex_);
  return data_.SectionNames();
}

std::vector<std::string> TMemIniFile::ReadSectionValues(std::string_view section) {
  const std::lock_guard<std::mutex> guard(mutex_);
  return data_.SectionValues(section);
}

void TMemIniFile::EraseSection(std::string_view section) {
  const std::lock_guard<std::mutex> guard(mutex_);
  TChange c{TChange::Kind::EraseSection, std::string(section), {}, {}};
  Apply(data_, c);
  // Recorded even if the copy had no such section, because another writer may have added it to the
  // file since.
  pending_.push_back(std::move(c));
}

void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  const std::lock_guard<std::mutex> guard(mutex_);
  TChange c{TChange::Kind::DeleteKey, std::string(section), std::string(key), {}};
  Apply(data_, c);
  pending_.push_back(std::move(c));
}

void TMemIniFile::UpdateFile() {
  const std::lock_guard<std::mutex> guard(mutex_);
  TIniData merged;
  // Changes replay in the order they were made. With a=1 loaded, a pending a=3 and b=2 added on
  // disk by another writer, the result holds a=3 and b=2.
  ModifyIniFile(FileName(), [&](TIniData& disk) {
    for (const auto& c : pending_) Apply(disk, c);
    merged = disk;
  });
  // Reached only once the file is written. If the cycle throws, data_ and pending_ are untouched
  // and a later call can try again.
  data_ = std::move(merged);
  pending_.clear();
}

// ---- TIniFile ------------------------------------------------------------------

TIniData TIniFile::Load() const { return LoadIfPresent(FileName()); }

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) {
  const TIniData data = Load();
  const std::string* v = data.Find(section, key);
  return v ? *v : std::string(def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  // Check first, so a refused value does not even create the file.
  TIniData probe;
  probe.Set(section, key, value);
  ModifyIniFile(FileName(), [&](TIniData& d) { d.Set(section, key, value); });
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) { return Load().KeyNames(section); }

std::vector<std::string> TIniFile::ReadSections() { return Load().SectionNames(); }

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) {
  return Load().SectionValues(section);
}

void TIniFile::EraseSection(std::string_view section) {
  if (!Load().HasSection(section)) return;  // nothing to change, no file to make
  // The test above ran without the lock, so the section may be gone by now; EraseSection then just
  // returns false.
  ModifyIniFile(FileName(), [&](TIniData& d) { d.EraseSection(section); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  // The pointer is only compared with null, as the loaded data it leads into is gone after this
  // condition.
  if (!Load().Find(section, key)) return;
  ModifyIniFile(FileName(), [&](TIniData& d) { d.DeleteKey(section, key); });
}

}  // namespace rv
