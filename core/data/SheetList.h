// TRVQuoteInfoList: the sheet headers of one forms folder.  Reading a header
// means opening its sheet, so the list keeps an XML cache file
// (conventionally "FormsList.xml" in the forms folder) and a rescan rereads
// only sheets that are new, whose time stamp changed, whose header lacks a
// version or main table, or whose template changed.
//
// Cache file: <RVQuoteInfoList> with one <RVQuoteFileInfo> per header
// (FileName, Company, Name, Description with CR LF as "|", MainTable,
// OldTable, DateTime for information, FileTime high/low, Visible, Version
// major/minor, and Template name/major/minor when the sheet has one).
// Binary summary ("RVQuoteSheets.bin"): int32 count, then per header in
// file-name order FileName, Company, Name, Description (uint16 length and
// bytes each), the 8-byte file time and Visible.
// List stream: int32 count, then each header's binary record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/QuoteInfo.h"
#include "platform/text/AsciiCase.h"

namespace rv {

enum TRVQuoteSortOrder : std::uint8_t {
  qsoNone = 0,
  qsoCompany = 1,   // company, then name
  qsoFileName = 2,
  qsoVersion = 3,   // newest first, then company and name
};

// EnumSheets' answers.
inline constexpr int kEnumSheetsDone = 0;
inline constexpr int kEnumSheetsNoFolder = -1;

class TRVQuoteInfoList {
public:
  using THeaderEvent = std::function<void(TRVQuoteInfo& header)>;

  // Loads the cache file when the name is not empty and the file exists.
  explicit TRVQuoteInfoList(const std::string& cacheFileName = {});
  TRVQuoteInfoList(const TRVQuoteInfoList&) = delete;
  TRVQuoteInfoList& operator=(const TRVQuoteInfoList&) = delete;

  THeaderEvent OnAdd;
  THeaderEvent OnUpdate;
  TRVQuoteSortOrder SortOrder = qsoNone;
  std::string CacheFileName;

  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  // Raises EListError outside the list.
  TRVQuoteInfo& GetItem(int index) const;
  void Delete(int index);

  // Rescans a forms folder: drops headers of sheets that are gone, rereads
  // what changed, restores a company order, saves the cache file.  Answers
  // kEnumSheetsDone, or kEnumSheetsNoFolder (nothing changed) when the
  // folder does not exist.  Errors reading a sheet pass out; the cache file
  // is then not written.
  int EnumSheets(const std::string& folder, bool force);
  // Rereads one sheet unless it is up to date; true when it reread.
  bool RefreshFile(const std::string& path, bool force);
  // 0, or -1 when the listed header is newer than the file.
  int AddOrUpdateFile(const std::string& path, bool force);

  int IndexOfFileName(const std::string& name) const;
  int IndexOfMainTable(const std::string& name) const;
  // Appends a copy made with TRVQuoteInfo::Assign; answers its index.
  int AddCopy(const TRVQuoteInfo& header);
  void Assign(const TRVQuoteInfoList& other);

  void SortByFileName();
  void SortByCompany();
  void SortByVersion();

  void SaveToXMLFile(const std::string& path) const;
  // Raises ERVQuoteInfoError "<name> is not a QuoteInfoList file." for a
  // file with another root element.
  void LoadFromXMLFile(const std::string& path);
  // Sorts by file name, then writes the binary summary.
  void SaveToBinFile(const std::string& path);
  void SaveToStream(TStream& stream) const;
  // Empties the list first; a damaged stream raises and leaves it empty.
  void LoadFromStream(TStream& stream);

private:
  // The cache file's bytes.
  std::string XMLText() const;
  // RefreshFile and AddOrUpdateFile for the header at index (-1: none).
  bool RefreshAt(int index, const std::string& path, bool force);
  int AddOrUpdateAt(int index, const std::string& path, bool force);

  std::vector<std::unique_ptr<TRVQuoteInfo>> items_;
};

// A search index over the headers of one list (which keeps owning them),
// keyed by FileName (mode 0) or MainTable (mode 1), ignoring case.  Rebuild
// it after the list changes.
class TRVQuoteInfoListSearcher {
public:
  TRVQuoteInfoListSearcher(int mode, const TRVQuoteInfoList& list) : mode_(mode) { Rebuild(list); }
  // The first header of a key stays; later ones with the same key are
  // ignored.
  void Rebuild(const TRVQuoteInfoList& list);
  // nullptr when none has that key.
  TRVQuoteInfo* Find(const std::string& text) const;

private:
  int mode_;
  std::map<std::string, TRVQuoteInfo*, TextLess> index_;
};

}  // namespace rv
