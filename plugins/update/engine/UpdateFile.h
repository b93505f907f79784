// One file of an update list (the site's or the disk's) and the list that
// owns them, with an index over (Name, Ext).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rv {

struct TRVUpdateFile {
  std::string Name;     // file name without extension
  std::string Version;  // stamp as hexadecimal text, may be empty
  std::string Ext;      // extension with its dot; ".apz" at the end marks a packed copy
  std::string URL;      // base address for downloading
  std::string Path;     // site: folder on the site ending in '/'; disk: folder ending in '/'
  std::string Sha256;   // site lists: SHA-256 of the published bytes (64 hex digits)
  bool Matched = false;

  bool IsPacked() const;             // Ext ends in ".apz" (any case)
  std::string LocalExt() const;      // Ext without a trailing ".apz"
  std::string LocalName() const { return Name + LocalExt(); }
  std::string RemoteName() const { return Name + Ext; }
  std::string VersionedName() const { return Name + "(" + Version + ")" + Ext; }
  std::string DownloadAddress() const;
  // Version read as a signed 64-bit hexadecimal number, 0 when empty;
  // raises std::invalid_argument when it is not a hexadecimal number.
  std::int64_t VersionNumber() const;
};

class TRVUpdateFileList {
public:
  // Stores a copy and answers its position.  A key already indexed keeps
  // its first entry; the copy stays in the list and a "DUPE" pair goes to
  // the debug trace.
  int Add(const TRVUpdateFile& file);
  // The indexed entry of (name, ext), or nullptr.  Names and extensions
  // are compared byte for byte, letter case counting: a site file whose
  // name differs only in case from the disk's is another file.
  TRVUpdateFile* Find(const std::string& name, const std::string& ext);
  int Count() const { return static_cast<int>(files_.size()); }
  TRVUpdateFile& Items(int index) { return files_.at(static_cast<std::size_t>(index)); }
  const TRVUpdateFile& Items(int index) const { return files_.at(static_cast<std::size_t>(index)); }
  void Clear();
  void Assign(const TRVUpdateFileList& other);

private:
  std::vector<TRVUpdateFile> files_;
  std::map<std::pair<std::string, std::string>, std::size_t> index_;
};

}  // namespace rv
