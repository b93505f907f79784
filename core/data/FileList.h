// System files compared by version: the version text of a file by its kind
// (sheet header, program version stamp, rate or report list, picture size,
// obsolete-list line, else its time), versioned names "name(version).ext"
// and their parsing, file lists with times and versions, and the comparison
// of a local and a remote list of versioned names.
//
// File list stream form (little-endian): int32 count, then per file the
// packed FileName, the 8-byte FileTime and the packed Version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/FileTime.h"
#include "platform/stream/Stream.h"

namespace rv {

class TRVQuoteInfo;

// A sheet's version as sheets are compared: the template's version kept in
// the header when the header names a template, else the sheet's own.
std::uint64_t SheetHeaderVersion(const TRVQuoteInfo& header);
// That version of a sheet file's header; 0 when the file does not exist
// (or holds no sheet header).  A header cut short raises ERVQuoteInfoError.
std::uint64_t GetQuoteFileVersion(const std::string& fileName);
// That version as its version text: 4 hex digits of the major word, then 4
// of the minor word.
std::string SheetVersionText(std::uint64_t version);

// Raises on a file that cannot be read (callers decide what a failure
// means).  Program files are the program-name table's "*.so" and "*.rtp".
std::string GetFileVersionText(const std::string& fileName);
// The name without folder and extension + "(" + version + ")" + extension;
// the version empty when it cannot be read.
std::string VersionedName(const std::string& fileName);

struct TVersionedName {
  std::string Name;  // without the version, with the extension
  std::uint64_t Version = 0;
};
// Parses a versioned name: the text before the first "(" + the extension
// (the one before ".apz" for a packed file); the version between "(" and
// the first ")" as a hexadecimal number, 0 when blank or not a number.
TVersionedName SplitVersionedName(const std::string& text);

struct TRVFile {
  std::string FileName;  // full path
  TFileTime FileTime;    // the wire file time
  std::string Version;   // "Unknown" when it cannot be read

  // Raises ENorvError "TRVFILE ERROR " CR LF + name + " does not exist."
  static TRVFile FromFile(const std::string& fileName);
};

class TRVFileList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  void Add(TRVFile file) { items_.push_back(std::move(file)); }
  // Appends the file: its index, or -1 when it does not exist.
  int AddFile(const std::string& fileName);
  // Every file matching mask (a folder and a Windows mask), recursively
  // when asked; 0.
  int AddFiles(const std::string& mask, bool recurse);
  // Raises EListError outside the list.
  const TRVFile& GetItem(int index) const;
  TRVFile& GetItem(int index);
  // The first file whose name without folder equals name ignoring case, -1.
  int IndexOfName(const std::string& name) const;

  void SaveToStream(TStream& stream) const;
  // Empties the list first; the count is checked against the bytes left,
  // and a damaged stream raises and leaves the list empty.
  void LoadFromStream(TStream& stream);

private:
  std::vector<TRVFile> items_;
};

// Keeps what follows the second "/" from the end when there are two; then
// a name beginning with the six letters "master" (exact case) gets "forms"
// in their place.
std::string NormalizeUpdatePath(const std::string& name);

// Compares two lists of versioned names.  Newer receives remote entries to
// fetch, Older local entries the remote side lacks or has older, Changes
// "Disk\" + local entry (remote newer) or "Site\" + remote entry (local
// newer).  Local loses every entry found remotely.  Any output may be null.
void CompareFileLists(std::vector<std::string>& local, const std::vector<std::string>& remote,
                      std::vector<std::string>* newer, bool keepRemotePaths, std::vector<std::string>* changes,
                      std::vector<std::string>* older);

}  // namespace rv
