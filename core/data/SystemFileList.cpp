/*
 * Builds the versioned name list of the System folder and turns a list entry back into a local or
 * server path. For the listing, a folder walk yields full paths, Matching cuts them to one mask,
 * FileListEntries renames and sorts them, and the result is appended behind an optional folder
 * prefix. Sheets come in another way: their names and versions are taken from the header list, not
 * from a walk. The path functions go by the entry's form: a backslash means it carries its folder,
 * otherwise its extension chooses Forms or bin.
 */
#include "core/data/SystemFileList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/PathText.h"
#include "core/data/FileList.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/Wildcard.h"
#include "platform/text/WinPath.h"
#include "platform/win/ProgramNames.h"

namespace rv {
namespace {

bool IsOneOf(const std::string& ext, std::initializer_list<const char*> exts) {
  return std::any_of(exts.begin(), exts.end(), [&](const char* e) { return SameText(ext, e); });
}

// The folder's name below the System folder with a "\" ("Forms\").
std::string FolderPrefix(const std::string& folder, const std::string& systemFolder) {
  // systemFolder must end in its separator, or the rest would begin with one. "/rv/System/Forms/"
  // below "/rv/System/" leaves "Forms/", which becomes "Forms\"; a folder outside System gives
  // only its own last name.
  std::string relative = folder.compare(0, systemFolder.size(), systemFolder) == 0 ? folder.substr(systemFolder.size())
                                                                                    : Norv_ExtractFileName(ExcludeTrailingSeparators(folder));
  relative = ExcludeTrailingSeparators(relative);
  std::replace(relative.begin(), relative.end(), '/', '\\');
  return relative + "\\";
}

double Milliseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::string Timed(const char* format, double ms) {
  char text[96];
  std::snprintf(text, sizeof text, format, ms);
  return text;
}

bool IsSheetEntry(const std::string& ext) { return IsOneOf(ext, {".rvx", ".rvt", ".rtx", ".rvr"}); }
bool IsProgramEntry(const std::string& ext) { return IsOneOf(ext, {".so", ".rtp", ".chm", ".pdf"}); }

}  // namespace

namespace {

// The list entries of files (full paths found below folder), as
// CreateFileListFromDisk describes them.
void FileListEntries(const std::string& folder, const std::vector<std::string>& files, std::vector<std::string>& list,
                     const std::function<std::string(const std::string&)>& nameOf) {
  list.clear();
  for (const std::string& file : files) {
    // Cutting by length relies on each path starting with folder. For "/rv/System/Forms/" the file
    // "/rv/System/Forms/Old/a.rvt" leaves "Old/a.rvt", so the entry is "Old/" plus the name nameOf
    // gives.
    const std::string below = file.substr(folder.size());
    const std::size_t last = below.rfind('/');
    std::string entry = (last == std::string::npos ? std::string() : below.substr(0, last + 1)) + nameOf(file);
    // A backslash in an entry marks a folder prefix for LocalSystemPath and RemoteSystemPath, so
    // none may remain here, not even one that nameOf produced.
    std::replace(entry.begin(), entry.end(), '\\', '/');
    list.push_back(std::move(entry));
  }
  // Names that differ only in case compare equal; the stable sort leaves those in the order of the
  // walk.
  std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
}

// The full paths of every file below folder ("...Forms/"), each sub-folder's
// where it stands, as a recursive search of one mask orders them; a mask's
// own search is this listing cut to the names it matches.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  Norv_FindFiles(folder + "*", files, ffFullPaths | ffRecursive);
  return files;
}

std::vector<std::string> Matching(const std::vector<std::string>& files, const std::string& mask) {
  std::vector<std::string> matches;
  // The mask is tried on the file name alone. A path without "/" is matched whole, because npos +
  // 1 wraps to 0.
  for (const std::string& file : files)
    if (MatchesMask(std::string_view(file).substr(file.rfind('/') + 1), mask, TMaskSyntax::FileSystem))
      matches.push_back(file);
  return matches;
}

}  // namespace

void CreateFileListFromDisk(const std::string& mask, std::vector<std::string>& list,
                            const std::function<std::string(const std::string&)>& nameOf) {
  // Checked before the disk is searched, so a missing callback leaves list as the caller passed
  // it.
  if (!nameOf) throw std::runtime_error("TvknAutoUpdater.CreateFileListFromDisk OnCreateUpdateName is not Assigned");
  const std::size_t slash = mask.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : mask.substr(0, slash + 1);
  std::vector<std::string> files;
  Norv_FindFiles(mask, files, ffFullPaths | ffRecursive);
  FileListEntries(folder, files, list, nameOf);
}

int GetLocalRVSystemFiles(std::vector<std::string>& list, std::uint64_t clientVersion, const std::string& systemFolder,
                          TRVQuoteInfoList* sheets) {
  // Each folder ends in a separator here, as FolderPrefix, FilesBelow and the length cut in
  // FileListEntries all need.
  const std::string system = IncludeTrailingSeparator(systemFolder), forms = system + "Forms/", bin = system + "bin/",
                    news = system + "News/";
  const auto append = [&](const std::vector<std::string>& group, const std::string& folder) {
    // The version serves only as a switch: 0 gives bare names, any other value gives entries such
    // as "Forms\a.rvt".
    const std::string prefix = clientVersion == 0 ? std::string() : FolderPrefix(folder, system);
    for (const std::string& entry : group) list.push_back(prefix + entry);
  };
  list.clear();
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<TRVQuoteInfoList> own;
  if (!sheets) {
    // The constructor loads the cache file, and EnumSheets then rereads only what is out of date.
    // The list is held outside this block because sheets points to it in the loop below.
    own = std::make_unique<TRVQuoteInfoList>(forms + "FormsList.xml");
    own->EnumSheets(forms, false);
    sheets = own.get();
  }
  std::vector<std::string> group;
  for (int i = 0; i < sheets->Count(); ++i) {
    const TRVQuoteInfo& header = sheets->GetItem(i);
    // A header for "Door.rvx" whose version text is "2.10" becomes "Door(2.10).rvx". Sheets keep
    // the order of the header list; they are not sorted as the other groups are.
    group.push_back(Norv_RemoveFileExt(Norv_ExtractFileName(header.FileName)) + "(" +
                    SheetVersionText(SheetHeaderVersion(header)) + ").rvx");
  }
  append(group, forms);
  Norv_DebugStr(Timed("GetLocalFiles (rvx): time=%.3f", Milliseconds(start)));
  start = std::chrono::steady_clock::now();
  const struct {
    const std::string& folder;
    std::vector<std::string> masks;
  } groups[] = {
      {forms, {"*.rvt", "*.RTX", "*.RVR"}},
      {bin, {LinuxProgramName("*.DLL"), "*.rtp", "*.CHM", "*.PDF", "*.UPG"}},
      {news, {"*.*"}},
  };
  // Each folder is walked once for all its masks: every walk stats each
  // entry, and the folders hold thousands.
  for (const auto& g : groups) {
    const std::vector<std::string> files = FilesBelow(g.folder);
    for (const std::string& mask : g.masks) {
      // FileListEntries clears group first, so one vector serves all masks. Entries are therefore
      // sorted within each mask, not across the whole list.
      FileListEntries(g.folder, Matching(files, mask), group, VersionedName);
      append(group, g.folder);
    }
  }
  Norv_DebugStr(Timed("GetLocalFiles: time=%.3f", Milliseconds(start)));
  return 2000;
}

std::string LocalSystemPath(const std::string& entry, const std::string& systemFolder) {
  const std::string system = ExcludeTrailingSeparators(systemFolder);
  // This test must come first: a prefixed entry already names its folder and is resolved from the
  // System folder, whatever its extension.
  if (entry.find('\\') != std::string::npos) return ResolveInside(system, entry);
  const std::string ext = Norv_ExtractFileExt(entry);
  if (IsSheetEntry(ext)) return ResolveInside(system + "/Forms", Norv_ExtractFileName(entry));
  if (IsProgramEntry(ext)) return ResolveInside(system + "/bin", Norv_ExtractFileName(entry));
  // An empty path means that neither a prefix nor a known extension gave the entry a place, so
  // callers must test for it.
  return {};
}

// Uses the same order of tests as LocalSystemPath, so that both pick the same folder for an entry,
// but only joins text and looks at no disk.
std::string RemoteSystemPath(const std::string& entry) {
  if (entry.find('\\') != std::string::npos) return "RVSYSTEM\\System\\" + entry;
  const std::string ext = Norv_ExtractFileExt(entry);
  if (IsSheetEntry(ext)) return "RVSYSTEM\\System\\Forms\\" + entry;
  if (IsProgramEntry(ext)) return "RVSYSTEM\\System\\bin\\" + entry;
  return {};
}

}  // namespace rv
