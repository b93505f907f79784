/*
 * Keeps a list of sheet headers in step with a folder of .rvx files, and saves it as XML, as a
 * short binary summary or to a stream. EnumSheets drops headers whose files are gone and passes
 * each file to RefreshAt, which decides whether it must be read again; AddOrUpdateAt then loads
 * the header and calls the handlers. The XML form doubles as the cache that the constructor loads,
 * so a later scan can skip unchanged sheets. Headers are held by unique pointers, so sorting does
 * not move them in memory and the searcher can index their addresses.
 */
#include "core/data/SheetList.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/ListError.h"
#include "core/base/TextTrim.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/FileBytes.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"
#include "platform/text/NumberText.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would never end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size())
    text.replace(pos, from.size(), to);
  return text;
}

// Parsed as 64 bits because half of a file time can exceed the signed 32-bit range, for example
// 4294967295. A missing or unreadable attribute gives 0.
std::uint32_t AttrU32(const TNorvXMLNode& node, std::string_view name) {
  std::int64_t v = 0;
  if (!TryStrToInt64(Trim(node.GetAttribute(name)), v)) return 0;
  return static_cast<std::uint32_t>(v);
}

std::uint16_t AttrU16(const TNorvXMLNode& node, std::string_view name) {
  return static_cast<std::uint16_t>(AttrU32(node, name));
}

// The length prefix has 16 bits, so a text over 65535 bytes raises instead of being written with a
// wrapped length.
void WriteShortText(TStream& stream, const std::string& text) {
  if (text.size() > 0xFFFF) throw EStreamError("Text too long for the sheet summary: " + text.substr(0, 40));
  stream.WriteU16(static_cast<std::uint16_t>(text.size()));
  stream.WriteBytes(text);
}

bool FileNameLess(const std::unique_ptr<TRVQuoteInfo>& a, const std::unique_ptr<TRVQuoteInfo>& b) {
  return CompareText(a->FileName, b->FileName) < 0;
}

bool CompanyLess(const std::unique_ptr<TRVQuoteInfo>& a, const std::unique_ptr<TRVQuoteInfo>& b) {
  int c = CompareText(a->Company, b->Company);
  return c != 0 ? c < 0 : CompareText(a->Name, b->Name) < 0;
}

// Newest first, hence the reversed comparisons; equal versions fall back to company and name.
bool VersionLess(const std::unique_ptr<TRVQuoteInfo>& a, const std::unique_ptr<TRVQuoteInfo>& b) {
  if (a->GetVersionMajor() != b->GetVersionMajor()) return a->GetVersionMajor() > b->GetVersionMajor();
  if (a->GetVersionMinor() != b->GetVersionMinor()) return a->GetVersionMinor() > b->GetVersionMinor();
  return CompanyLess(a, b);
}

// Only '/' counts as a separator, so callers convert Windows paths first. A bare file name gives
// ".", and "/a.rvx" gives the empty text, to which the caller adds the slash again.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// True when the file holds exactly text (false when it cannot be read).
bool SameFileContent(const std::string& path, const std::string& text) {
  try {
    return ReadWholeFile(path) == text;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// An empty name or a missing file leaves the list empty. A file that exists but cannot be read as
// a list raises out of the constructor.
TRVQuoteInfoList::TRVQuoteInfoList(const std::string& cacheFileName) : CacheFileName(cacheFileName) {
  std::error_code ec;
  if (!cacheFileName.empty() && std::filesystem::is_regular_file(cacheFileName, ec)) LoadFromXMLFile(cacheFileName);
}

TRVQuoteInfo& TRVQuoteInfoList::GetItem(int index) const {
  CheckListIndex(index, items_.size());
  return *items_[static_cast<std::size_t>(index)];
}

// Destroys the header, so references from GetItem and pointers held by a searcher to it become
// invalid.
void TRVQuoteInfoList::Delete(int index) {
  CheckListIndex(index, items_.size());
  items_.erase(items_.begin() + index);
}

int TRVQuoteInfoList::EnumSheets(const std::string& folderIn, bool force) {
  const std::string folder = IncludeTrailingSeparator(FromWindowsPath(folderIn));
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return kEnumSheetsNoFolder;

  // Noted before SortByFileName overwrites SortOrder; it decides whether the list is sorted by
  // company again at the end.
  const bool byCompany = SortOrder == qsoCompany;
  SortByFileName();

  Norv_DebugStr("EnumSheets: BuildFileList");
  std::vector<std::string> files;
  Norv_FindFiles(folder + "*.rvx", files, ffFullPaths);
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });

  Norv_DebugFmt(true, "EnumSheets: Check for missing files. count=%d", Count());
  std::set<std::string, TextLess> present;
  for (const auto& f : files) present.insert(SheetBaseName(f));
  // Runs backwards so that a deletion does not shift the entries still to be checked.
  for (int i = Count() - 1; i >= 0; --i)
    if (!present.count(items_[static_cast<std::size_t>(i)]->FileName)) Delete(i);

  Norv_DebugFmt(true, "EnumSheets: Check for new/updated files. count=%d", static_cast<int>(files.size()));
  // Each file's header is found through one index of the list (the first
  // header of a name, as IndexOfFileName finds it): a search of the whole
  // list per file would make a folder of n sheets cost n * n comparisons.
  std::unordered_map<std::string, int> byName;
  byName.reserve(items_.size() + files.size());
  for (std::size_t i = 0; i < items_.size(); ++i) byName.emplace(LowerCase(items_[i]->FileName), static_cast<int>(i));
  for (const auto& f : files) {
    const auto found = byName.find(LowerCase(SheetBaseName(f)));
    const int before = Count();
    // The indexes in byName stay valid during this loop because RefreshAt replaces a header in
    // place or appends one at the end. Passing -1 makes it add the file.
    RefreshAt(found == byName.end() ? -1 : found->second, f, force);
    if (Count() > before) byName.emplace(LowerCase(items_.back()->FileName), Count() - 1);
  }

  if (byCompany) SortByCompany();

  if (!CacheFileName.empty()) {
    try {
      // A scan that changed nothing leaves the cache file alone: replacing a
      // file syncs it to the disk, which costs more than the whole scan.
      const std::string text = XMLText();
      if (!SameFileContent(CacheFileName, text)) WriteFileAtomic(CacheFileName, text);
      Norv_DebugFmt(true, "EnumSheets: cachefile saved %s.", CacheFileName.c_str());
    } catch (const std::exception&) {
      // The cache only saves time, so a failed write is traced and the scan still reports success
      // with the list complete in memory.
      Norv_DebugFmt(true, "EnumSheets: Error saving cachefile %s", CacheFileName.c_str());
    }
  }
  Norv_DebugFmt(true, "EnumSheets: Finished  %d sheets", Count());
  return kEnumSheetsDone;
}

bool TRVQuoteInfoList::RefreshFile(const std::string& path, bool force) {
  return RefreshAt(IndexOfFileName(SheetBaseName(path)), path, force);
}

// Returns true when the header was read again or added, false when the listed one still holds. A
// negative index skips all checks and adds the file.
bool TRVQuoteInfoList::RefreshAt(int index, const std::string& path, bool force) {
  if (index >= 0) {
    const TRVQuoteInfo& listed = GetItem(index);
    bool templateChanged = false;
    if (!Trim(listed.Template).empty()) {
      // The template's header as the sheet's own load would find it; a
      // missing template file raises (the scan stops, the cache stays).
      const std::string folder = FolderOf(FromWindowsPath(path));
      const std::string wanted = TemplateFileName(listed.Template);
      const auto found = FindNameInFolder(folder, wanted);
      TRVQuoteInfo templ;
      templ.LoadFromFile(folder + "/" + (found ? *found : wanted));
      // The template's version is compared with the sheet's own listed version, not with its
      // TemplateVersion.
      templateChanged = templ.GetVersionMajor() != listed.GetVersionMajor() ||
                        templ.GetVersionMinor() != listed.GetVersionMinor();
    }
    // Equal file times alone are not enough: a listed major number of 0 or a blank main table also
    // causes a new read, as does a template whose version differs.
    if (Norv_GetFileTime(path) == listed.FileTime && !force && listed.GetVersionMajor() != 0 &&
        !Trim(listed.MainTable).empty() && !templateChanged)
      return false;
  }
  // The decision is already made, so the time check in AddOrUpdateAt is overridden. Without the
  // force flag, a sheet replaced by an older copy would be refused there.
  AddOrUpdateAt(index, path, true);
  return true;
}

int TRVQuoteInfoList::AddOrUpdateFile(const std::string& path, bool force) {
  return AddOrUpdateAt(IndexOfFileName(SheetBaseName(path)), path, force);
}

// Returns 0 when the header was added, replaced or already had the same time, and -1 when the
// listed header is newer than the file and force is off.
int TRVQuoteInfoList::AddOrUpdateAt(int index, const std::string& path, bool force) {
  if (index < 0) {
    // Loaded before it joins the list, so a file that raises leaves no half-filled entry.
    auto header = std::make_unique<TRVQuoteInfo>();
    header->LoadFromFile(path);
    items_.push_back(std::move(header));
    if (OnAdd) OnAdd(*items_.back());
    return 0;
  }
  TRVQuoteInfo& listed = GetItem(index);
  const std::uint64_t listedTime = listed.FileTime.Value();
  const std::uint64_t fileTime = Norv_GetFileTime(path).Value();
  if (listedTime < fileTime || force) {
    // Loading into a separate object keeps the listed header intact if the file raises. Visible is
    // carried over first because clearing a header does not reset it, so a load that does not set
    // it keeps the listed value.
    TRVQuoteInfo fresh;
    fresh.Visible = listed.Visible;
    fresh.LoadFromFile(path);
    listed = std::move(fresh);
    if (OnUpdate) OnUpdate(listed);
    return 0;
  }
  return listedTime > fileTime ? -1 : 0;
}

int TRVQuoteInfoList::IndexOfFileName(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i]->FileName, name)) return static_cast<int>(i);
  return -1;
}

int TRVQuoteInfoList::IndexOfMainTable(const std::string& name) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (SameText(items_[i]->MainTable, name)) return static_cast<int>(i);
  return -1;
}

int TRVQuoteInfoList::AddCopy(const TRVQuoteInfo& header) {
  auto copy = std::make_unique<TRVQuoteInfo>();
  copy->Assign(header);
  items_.push_back(std::move(copy));
  return Count() - 1;
}

void TRVQuoteInfoList::Assign(const TRVQuoteInfoList& other) {
  // Without this test, assigning a list to itself would clear the headers it is about to copy.
  // Only headers are copied; the sort order and cache name stay.
  if (&other == this) return;
  items_.clear();
  for (const auto& h : other.items_) AddCopy(*h);
}

void TRVQuoteInfoList::SortByFileName() {
  std::stable_sort(items_.begin(), items_.end(), FileNameLess);
  SortOrder = qsoFileName;
}

void TRVQuoteInfoList::SortByCompany() {
  std::stable_sort(items_.begin(), items_.end(), CompanyLess);
  SortOrder = qsoCompany;
}

void TRVQuoteInfoList::SortByVersion() {
  std::stable_sort(items_.begin(), items_.end(), VersionLess);
  SortOrder = qsoVersion;
}

void TRVQuoteInfoList::SaveToXMLFile(const std::string& path) const { WriteFileAtomic(path, XMLText()); }

// Line breaks in descriptions become "|", with CR LF replaced before LF so that a pair gives one
// bar and leaves no stray CR. The format sets, associated files and bytes 0-3 of the versions are
// not written, so headers loaded from this text have the defaults for them.
std::string TRVQuoteInfoList::XMLText() const {
  TNorvXMLWriter writer;
  writer.Indent = 0;
  writer.StartElement("RVQuoteInfoList");
  for (const auto& h : items_) {
    writer.StartElement("RVQuoteFileInfo");
    writer.WriteElement("FileName", h->FileName);
    writer.WriteElement("Company", h->Company);
    writer.WriteElement("Name", h->Name);
    // A header read from XML carries line breaks as LF alone.
    writer.WriteElement("Description", ReplaceAll(ReplaceAll(h->Description, "\r\n", "|"), "\n", "|"));
    writer.WriteElement("MainTable", h->MainTable);
    writer.WriteElement("OldTable", h->OldTable);
    // For readers of the file only: LoadFromXMLFile takes the time from the FileTime element.
    writer.WriteElement("DateTime", FormatDateTime("yyyy-mm-dd", h->GetFileDateTime()));
    writer.WriteElementAttrs("FileTime",
                             {XMLFormatAttribute("high", static_cast<std::int64_t>(h->FileTime.dwHighDateTime)),
                              XMLFormatAttribute("low", static_cast<std::int64_t>(h->FileTime.dwLowDateTime))},
                             "");
    writer.WriteElement("Visible", h->Visible ? "True" : "False");
    writer.WriteElementAttrs("Version",
                             {XMLFormatAttribute("major", static_cast<std::int64_t>(h->GetVersionMajor())),
                              XMLFormatAttribute("minor", static_cast<std::int64_t>(h->GetVersionMinor()))},
                             "");
    if (!Trim(h->Template).empty())
      writer.WriteElementAttrs(
          "Template",
          {XMLFormatAttribute("name", h->Template),
           XMLFormatAttribute("major", static_cast<std::int64_t>(h->GetTemplateVersionMajor())),
           XMLFormatAttribute("minor", static_cast<std::int64_t>(h->GetTemplateVersionMinor()))},
          "");
    writer.EndElement();
  }
  writer.EndAllElements();
  return writer.GetXMLText();
}

void TRVQuoteInfoList::LoadFromXMLFile(const std::string& path) {
  // The old headers go first, so a file that raises leaves the list empty.
  items_.clear();
  TNorvXMLReader reader;
  reader.BuildDom = true;
  // FileTime, Version and Template carry their data in attributes and have no text, so empty tags
  // must be kept in the tree.
  reader.DomOptions = roIncludeEmptyTags;
  reader.ParseFile(path);
  const TNorvXMLNode* root = reader.Dom().DocumentElement();
  // The name in the message is cut after the last slash; without one, npos + 1 wraps to 0 and the
  // whole path is used.
  if (!root || !root->IsNamed("RVQuoteInfoList"))
    throw ERVQuoteInfoError(path.substr(path.rfind('/') + 1) +
                            " is not a QuoteInfoList file.");
  for (int i = 0; i < root->ChildCount(); ++i) {
    const TNorvXMLNode* entry = root->GetChildNode(i);
    if (!entry || entry->NodeType != ntElement) continue;
    // Starts from the defaults, so an element that is absent leaves its field at the default and
    // unknown elements are ignored.
    auto h = std::make_unique<TRVQuoteInfo>();
    for (int j = 0; j < entry->ChildCount(); ++j) {
      const TNorvXMLNode* c = entry->GetChildNode(j);
      if (!c || c->NodeType != ntElement) continue;
      if (c->IsNamed("FileName")) h->FileName = Trim(c->GetText());
      else if (c->IsNamed("Company")) h->Company = Trim(c->GetText());
      else if (c->IsNamed("Name")) h->Name = Trim(c->GetText());
      else if (c->IsNamed("MainTable")) h->MainTable = Trim(c->GetText());
      else if (c->IsNamed("OldTable")) h->OldTable = Trim(c->GetText());
      else if (c->IsNamed("Description")) h->Description = ReplaceAll(Trim(c->GetText()), "|", "\r\n");
      else if (c->IsNamed("FileTime")) h->SetFileTime(AttrU32(*c, "low"), AttrU32(*c, "high"));
      else if (c->IsNamed("Version")) {
        h->SetVersionMajor(AttrU16(*c, "major"));
        h->SetVersionMinor(AttrU16(*c, "minor"));
      } else if (c->IsNamed("Template")) {
        h->Template = c->GetAttribute("name");
        h->SetTemplateVersionMajor(AttrU16(*c, "major"));
        h->SetTemplateVersionMinor(AttrU16(*c, "minor"));
      } else if (c->IsNamed("Visible")) {
        const std::string t = c->GetText();
        // An element that is present but empty hides the sheet, while a missing element leaves it
        // visible.
        h->Visible = !t.empty() && (t[0] == 'T' || t[0] == 't');
      }
    }
    items_.push_back(std::move(h));
  }
}

// Sorts the list itself, so callers find it in file name order afterwards. The bytes are gathered
// in memory first, which means a text that is too long raises before the file is touched.
void TRVQuoteInfoList::SaveToBinFile(const std::string& path) {
  SortByFileName();
  TMemoryStream stream;
  stream.WriteI32(Count());
  for (const auto& h : items_) {
    WriteShortText(stream, h->FileName);
    WriteShortText(stream, h->Company);
    WriteShortText(stream, h->Name);
    WriteShortText(stream, h->Description);
    stream.WriteU32(h->FileTime.dwLowDateTime);
    stream.WriteU32(h->FileTime.dwHighDateTime);
    stream.WriteBool(h->Visible);
  }
  // Every activation writes the summary and it seldom changes: the same
  // bytes are not replaced and synced again.
  if (!FileHoldsBytes(path, stream.Bytes())) stream.SaveToFile(path);
}

void TRVQuoteInfoList::SaveToStream(TStream& stream) const {
  stream.WriteI32(Count());
  for (const auto& h : items_) h->WriteToStream(stream);
}

void TRVQuoteInfoList::LoadFromStream(TStream& stream) {
  items_.clear();
  // Every record takes at least 38 bytes, which bounds the count.
  items_ = ReadCountedItems(stream, 38, [](TStream& s) {
    // The 38 bytes are those of an empty record: seven packed strings of one byte each, three
    // 8-byte values, three single bytes and the 4-byte count of associated files.
    auto h = std::make_unique<TRVQuoteInfo>();
    h->ReadFromStream(s);
    return h;
  });
}

// The index holds addresses of headers owned by the list. They survive sorting, but the index must
// be rebuilt after headers are added, deleted or loaded anew, or when the indexed name changes.
// Mode 1 indexes by main table, any other mode by file name.
void TRVQuoteInfoListSearcher::Rebuild(const TRVQuoteInfoList& list) {
  index_.clear();
  for (int i = 0; i < list.Count(); ++i) {
    TRVQuoteInfo& h = list.GetItem(i);
    index_.emplace(mode_ == 1 ? h.MainTable : h.FileName, &h);
  }
}

TRVQuoteInfo* TRVQuoteInfoListSearcher::Find(const std::string& text) const {
  auto it = index_.find(text);
  return it == index_.end() ? nullptr : it->second;
}

}  // namespace rv
