// INI files with the original platform's semantics: sections and keys are
// found ignoring (ASCII) case, their order is kept, and values are kept
// byte for byte (Windows-1252, $B6 included) with no escaping; only the
// blanks around "=" are dropped.  Comment lines (";") and lines without "="
// stay where they are.  Files are written with CR LF and a blank line after
// each section, and read with any line end.
//
// Writes replace the file atomically (a temporary file renamed over it)
// under an exclusive lock of the file (flock), taken by every writer in this
// and other processes; each writer reads the file again under the lock and
// applies only its own changes, so two writers of different keys lose
// nothing.  Readers need no lock: they always see a whole file.
//
// A section, key or value that would change the file's structure (a line
// break anywhere, "]" in a section, "=" in a key, a key that starts with
// "[" or ";") is refused with EIniFileError instead of being written.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/text/AsciiCase.h"

namespace rv {

class EIniFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The content of one INI file.  Not synchronised; the file classes below
// guard it.
class TIniData {
public:
  static TIniData Parse(std::string_view bytes);
  std::string Serialize() const;

  // nullptr when the section or key does not exist.
  const std::string* Find(std::string_view section, std::string_view key) const;
  // Replaces the value of an existing key (keeping its spelling and place)
  // or appends the key, and the section when it is new.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

  bool HasSection(std::string_view section) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;
  // "key=value" for each key of the section, in order.
  std::vector<std::string> SectionValues(std::string_view section) const;

private:
  struct TEntry {
    std::string key;    // for a raw line: the whole line
    std::string value;
    bool raw = false;   // a comment or a line without "="
    // The line as it was read, written back unchanged until the value is
    // set: a write of one key never rewrites the others' values.
    std::string line;
  };
  struct TSection {
    std::string name;
    std::vector<TEntry> entries;
    std::unordered_map<std::string, std::size_t, TextHash, TextEqual> index;  // key -> entry
    void Reindex();
  };

  TSection* FindSection(std::string_view name);
  const TSection* FindSection(std::string_view name) const;
  TSection& AddSection(std::string_view name);
  void Reindex();

  std::vector<std::string> preamble_;  // raw lines before the first section
  std::vector<TSection> sections_;
  std::unordered_map<std::string, std::size_t, TextHash, TextEqual> index_;  // name -> section
};

// Reads and writes of one INI file.  ReadInteger accepts "$" and "0x"
// hexadecimal and answers the default for anything else that is no
// integer; ReadBool is ReadInteger <> 0 (so "TRUE" reads as the default),
// WriteBool writes "1" or "0".
class TCustomIniFile {
public:
  explicit TCustomIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return fileName_; }

  virtual std::string ReadString(std::string_view section, std::string_view key, std::string_view def) = 0;
  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
  // The section's key names in file order (empty when it does not exist).
  virtual std::vector<std::string> ReadSection(std::string_view section) = 0;
  virtual std::vector<std::string> ReadSections() = 0;
  virtual std::vector<std::string> ReadSectionValues(std::string_view section) = 0;
  virtual void EraseSection(std::string_view section) = 0;
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;

  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def);
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  bool ReadBool(std::string_view section, std::string_view key, bool def);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  bool SectionExists(std::string_view section);
  bool ValueExists(std::string_view section, std::string_view key);

private:
  std::string fileName_;
};

// The whole file held in memory: reads and writes work on the copy, and
// UpdateFile writes the changes made since the file was loaded (or last
// updated) into the file as it is on disk at that moment.  One object may
// be shared between threads.
class TMemIniFile : public TCustomIniFile {
public:
  // Loads the file; a missing file gives an empty one.  Raises EStreamError
  // when an existing file cannot be read.
  explicit TMemIniFile(std::string fileName);

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  std::vector<std::string> ReadSection(std::string_view section) override;
  std::vector<std::string> ReadSections() override;
  std::vector<std::string> ReadSectionValues(std::string_view section) override;
  void EraseSection(std::string_view section) override;
  void DeleteKey(std::string_view section, std::string_view key) override;

  // Writes the file (atomically, under the file lock) and takes in what
  // other writers changed meanwhile.
  void UpdateFile();

private:
  struct TChange {
    enum class Kind { Set, DeleteKey, EraseSection } kind;
    std::string section, key, value;
  };
  static void Apply(TIniData& data, const TChange& change);

  std::mutex mutex_;
  TIniData data_;
  std::vector<TChange> pending_;
};

// Every read looks at the file and every write goes to the file at once.
class TIniFile : public TCustomIniFile {
public:
  explicit TIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {}

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  std::vector<std::string> ReadSection(std::string_view section) override;
  std::vector<std::string> ReadSections() override;
  std::vector<std::string> ReadSectionValues(std::string_view section) override;
  void EraseSection(std::string_view section) override;
  void DeleteKey(std::string_view section, std::string_view key) override;

private:
  TIniData Load() const;
};

// The locked read-change-write cycle both classes write through: locks the
// file, reads it, lets change edit the content and replaces the file
// (mode as WriteFileAtomic takes it).
void ModifyIniFile(const std::string& fileName, const std::function<void(TIniData&)>& change, unsigned mode = 0);

}  // namespace rv
