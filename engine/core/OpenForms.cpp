/*
 * Keeps one shared entry per sheet that is open on the engine and reads a sheet's file again when
 * its version on disk no longer matches the entry. AddOpenForm finds an entry by base name,
 * compares versions and leaves the building of a new entry to CreateEntry, where the constructor
 * runs the installed content loader. The lock from Sync() guards the entries and SheetList
 * together, and methods call each other while holding it, so it has to allow nested locking on one
 * thread.
 */
#include "engine/core/OpenForms.h"

#include <filesystem>
#include <mutex>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

namespace rv {
namespace {

std::mutex gLoaderMutex;
TRVSheetContentLoader gLoader;

// Returns a copy, so gLoaderMutex is free again before the loader starts reading.
TRVSheetContentLoader ContentLoader() {
  std::lock_guard guard(gLoaderMutex);
  return gLoader ? gLoader : TRVSheetContentLoader(LoadSheetContent);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The existing add-on sheets of the master sheet, from the last named to
// the first, in the master's folder.
std::vector<std::string> MasterAddOns(const std::string& folder) {
  std::vector<std::string> names, files;
  std::string rest = Trim(RVVersionInfo().MasterSheetAddOns);
  // "a;b" gives a, then b; an empty part, as in "a;;b", is dropped below by the check of the base
  // name.
  for (std::size_t at; !rest.empty(); rest = at == std::string::npos ? "" : rest.substr(at + 1)) {
    at = rest.find(';');
    names.push_back(rest.substr(0, at));
  }
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string base = SheetBaseName(Trim(*it));
    if (base.empty()) continue;
    const std::string file = folder + base + ".rvx";
    if (std::filesystem::exists(file)) files.push_back(file);
  }
  return files;
}

}  // namespace

void InstallSheetContentLoader(TRVSheetContentLoader loader) {
  std::lock_guard guard(gLoaderMutex);
  gLoader = std::move(loader);
}

TRVOpenFormData::TRVOpenFormData(const std::string& fileName) {
  const std::string path = Trim(fileName);
  // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so the whole text becomes the file
  // name.
  FileName = path.substr(path.rfind('/') + 1);
  const TRVSheetContentLoader loader = ContentLoader();
  Header.LoadFromFile(path);
  const bool master = SameText(SheetBaseName(path), RVVersionInfo().MasterSheetName);
  loader(path, master ? MasterAddOns(FolderOf(path)) : std::vector<std::string>{}, *this);
}

// The path of SheetList is built from FormsFolder, which therefore has to stay declared before it.
TRVOpenFormDataList::TRVOpenFormDataList(const std::string& formsFolder)
    : FormsFolder(IncludeTrailingSeparator(Trim(formsFolder))), SheetList(FormsFolder + "FormsList.xml") {}

// The sheet list has no lock of its own: it is read and changed under the
// open sheets' lock.
void TRVOpenFormDataList::UpdateSheetList(bool force) {
  TWriteLock lock(Sync());
  SheetList.EnumSheets(FormsFolder, force);
}

void TRVOpenFormDataList::RefreshSheet(const std::string& fileName, bool force) {
  TWriteLock lock(Sync());
  const std::string name = Trim(fileName);
  // A folder in fileName is dropped; the file is looked up in FormsFolder.
  SheetList.RefreshFile(FormsFolder + name.substr(name.rfind('/') + 1), force);
}

int TRVOpenFormDataList::IndexOfForm(const std::string& name) const {
  const std::string wanted = SheetBaseName(Trim(name));
  TReadLock lock(Sync());
  const auto& items = Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    if (SameText(SheetBaseName(items[i]->FileName), wanted)) return static_cast<int>(i);
  return -1;
}

std::string TRVOpenFormDataList::OpenFormPath(const std::string& name) const {
  // One lock spans the search and the access, so the index still fits the list when it is used.
  TReadLock lock(Sync());
  const int index = IndexOfForm(name);
  return index < 0 ? std::string() : FormsFolder + Items()[static_cast<std::size_t>(index)]->FileName;
}

void TRVOpenFormDataList::RemoveOpenForm(const std::string& name) {
  TWriteLock lock(Sync());
  const int index = IndexOfForm(name);
  if (index >= 0) Delete(index);
}

std::shared_ptr<TRVOpenFormData> TRVOpenFormDataList::GetMasterData() const {
  TReadLock lock(Sync());
  return Items().empty() ? nullptr : Items().front();
}

// Compares with the extension and without trimming, unlike IndexOfForm, which reduces both names
// to their base names.
bool TRVOpenFormDataList::IsOpen(const std::string& fileName) const {
  return static_cast<bool>(Find([&](const TRVOpenFormData& d) { return SameText(d.FileName, fileName); }));
}

std::uint64_t TRVOpenFormDataList::GetSheetVersion(const std::string& name) const {
  TReadLock lock(Sync());
  const int index = SheetList.IndexOfFileName(name);
  return index < 0 ? 0 : SheetList.GetItem(index).FileVersion;
}

int TRVOpenFormDataList::CreateEntry(const std::string& fileName, std::shared_ptr<TRVOpenFormData>& data,
                                     const std::string& what) {
  try {
    // The entry is complete before Add sees it, so a file that cannot be read leaves the list as
    // it was.
    auto entry = std::make_shared<TRVOpenFormData>(fileName);
    data = entry;
    return Add(std::move(entry));
  } catch (const std::exception& e) {
    data.reset();
    Norv_DebugStr(what + e.what());
    return kOpenFormFailed;
  }
}

int TRVOpenFormDataList::AddOpenForm(const std::string& fileName, std::shared_ptr<TRVOpenFormData>& data) {
  data.reset();
  const std::string file = Trim(fileName);
  if (file.empty()) return kOpenFormBlankName;
  TWriteLock lock(Sync());
  const int index = IndexOfForm(file);
  if (index < 0) return CreateEntry(file, data, "AddOpenForm Exception: ");
  data = Get(index);
  TRVQuoteInfo onDisk;
  try {
    onDisk.LoadFromFile(FormsFolder + SheetBaseName(file) + ".rvx");
  } catch (const std::exception& e) {
    // A file that cannot be read now keeps the entry that was read before.
    Norv_DebugStr(std::string("AddOpenForm: ") + e.what());
    return -index;
  }
  if (CompareFileVersions(onDisk.FileVersion, data->Header.FileVersion) == 0) return -index;
  // The old entry leaves the list first, so OnFormChanged, called under the write lock, no longer
  // finds the sheet there. If the new reading then fails, the sheet stays off the list.
  RemoveOpenForm(file);
  SheetList.EnumSheets(FormsFolder, false);
  if (OnFormChanged) OnFormChanged(file);
  return CreateEntry(file, data, "AddOpenForm Exception (" + file + "): ");
}

}  // namespace rv
