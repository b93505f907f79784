/*
 * Finds the install root, loads the preferences stored under it and keeps them as one object for
 * the whole process. InitRVPrefsAt takes a root from its caller or asks FindInstallRoot, points a
 * new TRVPrefs at the "Admin/" folder there and loads it; RVPrefs then hands out that object until
 * FreeRVPrefs destroys it. The StaticClassInfo tables publish the fields of each record by name.
 * Folders left blank in TRVDirs are derived from its root on every read. The helpers at the end
 * read single registry values and expand "RVSYSTEM" paths against the loaded root, so the short
 * form of ExpandRVSystemPath needs initialised preferences to do its work.
 */
#include "core/settings/Prefs.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/base/TextTrim.h"
#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// Folder values: trimmed, native separators, one trailing "/".
std::string FolderValue(std::string_view value) {
  // Blank input must stay "" and not become "/": the TRVDirs getters take an empty member as "not
  // set" and derive the folder from the root.
  const std::string t = Trim(FromWindowsPath(value));
  return t.empty() ? t : IncludeTrailingSeparator(t);
}

std::string RunningProgram() {
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives "", which FolderHolds matches to no folder.
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// Whether folder (ignoring case) holds file: whole path components only, so
// the root "/srv/R" does not claim "/srv/R2/Programs/x".
bool FolderHolds(const std::string& folder, const std::string& file) {
  // The added separator makes the comparison end at a component: "/srv/R" becomes "/srv/R/", which
  // "/srv/R2/Programs/x" does not start with. The strict size test means the folder itself does
  // not count as held.
  const std::string f = IncludeTrailingSeparator(FromWindowsPath(folder));
  return !f.empty() && file.size() > f.size() && SameText(std::string_view(file).substr(0, f.size()), f);
}

std::unique_ptr<TRVPrefs>& GlobalPrefs() {
  // Returned by reference so that InitRVPrefsAt can fill the pointer and FreeRVPrefs can reset it.
  // It is null until then, and being a local static it is made on first use.
  static std::unique_ptr<TRVPrefs> prefs;
  return prefs;
}

}  // namespace

std::string DefaultRootFolder() {
  // A variable that is set but empty counts as missing. With only HOME=/home/u the result is
  // "/home/u/.local/share/ravlen/RavlenServer/".
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
  else base = "/tmp";
  // The final "/" is needed: HasInstall and other users append names such as "Admin/Settings"
  // straight to the root.
  return base + "/ravlen/RavlenServer/";
}

// ---- TRVDirs ------------------------------------------------------------------

void TRVDirs::SetRootDir(std::string_view value) { rootDir_ = FolderValue(value); }
void TRVDirs::SetSystemDir(std::string_view value) { systemDir_ = FolderValue(value); }
void TRVDirs::SetPictureDir(std::string_view value) { pictureDir_ = FolderValue(value); }
void TRVDirs::SetDatabaseDir(std::string_view value) { databaseDir_ = FolderValue(value); }

// The fallback is worked out at each call and not stored, so a later SetRootDir also moves every
// folder that was not set itself. Root "/srv/R/" with no system folder gives "/srv/R/System/".
std::string TRVDirs::SystemDir() const { return systemDir_.empty() ? rootDir_ + "System/" : systemDir_; }
std::string TRVDirs::PictureDir() const { return pictureDir_.empty() ? rootDir_ + "Pictures/" : pictureDir_; }
std::string TRVDirs::DatabaseDir() const { return databaseDir_.empty() ? rootDir_ + "Databases/" : databaseDir_; }

const TClassInfo& TRVDirs::StaticClassInfo() {
  using D = TRVDirs;
  // Access goes through the getters and setters, not the members: reading by name yields the
  // derived folder when none is set, and writing by name normalises the text through FolderValue.
  static const TClassInfo info =
      TClassBuilder<D>("TRVDirs", &TAutoRegRecord::StaticClassInfo())
          .StringAccess("RootDir", [](const D& d) { return d.RootDir(); }, [](D& d, std::string v) { d.SetRootDir(v); })
          .StringAccess("SystemDir", [](const D& d) { return d.SystemDir(); }, [](D& d, std::string v) { d.SetSystemDir(v); })
          .StringAccess("PictureDir", [](const D& d) { return d.PictureDir(); }, [](D& d, std::string v) { d.SetPictureDir(v); })
          .StringAccess("DatabaseDir", [](const D& d) { return d.DatabaseDir(); }, [](D& d, std::string v) { d.SetDatabaseDir(v); })
          .Build();
  return info;
}

// ---- TRVClientPrefs -------------------------------------------------------------

namespace {
const TEnumInfo& CommunicationModeInfo() {
  static const TEnumInfo info{"TRVCommunicationMode", {"cmStandAlone", "cmRemote", "cmBoth"}};
  return info;
}
const TEnumInfo& ResizePicOptionInfo() {
  static const TEnumInfo info{"TRVResizePicOption", {"rsAskResize", "rsNeverResize", "rsAlwaysResize"}};
  return info;
}
const TEnumInfo& ReportExportOptionInfo() {
  static const TEnumInfo info{"TRVReportExportOption", {"rePreview", "reExcel", "rePDF"}};
  return info;
}
}  // namespace

TRVClientPrefs::TRVClientPrefs(std::string name, TAutoRegRecord* parent, std::string_view edition)
    : TAutoRegRecord(std::move(name), parent) {
  // Runs after the members have their initial values, so it replaces the default width; a width
  // set later still wins. The edition is compared with exact case.
  if (edition == "Brenwick") SideBarWidth = 400;
}

double TRVClientPrefs::GetExcelVersionNumber() const {
  // Text that is blank or not a number gives 0, so callers can compare versions without handling
  // an error; "16" gives 16.
  double v = 0;
  return TryStrToFloat(Trim(ExcelVersion), v) ? v : 0;
}

const TClassInfo& TRVClientPrefs::StaticClassInfo() {
  using C = TRVClientPrefs;
  // Most entries bind directly to a member. BackupCount is written through SetBackupCount, so
  // whatever that setter does to a value also applies when it is set by name.
  static const TClassInfo info =
      TClassBuilder<C>("TRVClientPrefs", &TAutoRegRecord::StaticClassInfo())
          .String("HostName", &C::HostName)
          .Integer("HostPort", &C::HostPort)
          .Enum("CommunicationMode", &C::CommunicationMode, CommunicationModeInfo())
          .String("UserName", &C::UserName)
          .Boolean("DebugFlag", &C::DebugFlag)
          .String("LastDatabase", &C::LastDatabase)
          .Boolean("ConfirmConnectionMode", &C::ConfirmConnectionMode)
          .Boolean("CachePictures", &C::CachePictures)
          .Enum("ResizePictures", &C::ResizePictures, ResizePicOptionInfo())
          .Integer("MaximumPictureResolution", &C::MaximumPictureResolution)
          .Integer("MaxRowsPerChunk", &C::MaxRowsPerChunk)
          .Boolean("UseRegionalDateSettings", &C::UseRegionalDateSettings)
          .Boolean("AllowMultipleInstances", &C::AllowMultipleInstances)
          .String("VersionYearInfo", &C::VersionYearInfo)
          .Float("UpdateReminder", &C::UpdateReminder)
          .Integer("UpdateReminderInterval", &C::UpdateReminderInterval)
          .Float("LastUpdate", &C::LastUpdate)
          .Boolean("TraceConnection", &C::TraceConnection)
          .String("UpdateHostName", &C::UpdateHostName)
          .Integer("UpdateHostPort", &C::UpdateHostPort)
          .Boolean("BackupEnabled", &C::BackupEnabled)
          .String("BackupPath", &C::BackupPath)
          .Boolean("BackupPics", &C::BackupPics)
          .OrdinalAccess("BackupCount", TPropKind::pkInteger, [](const C& c) { return c.BackupCount; },
                         [](C& c, std::int64_t v) { c.SetBackupCount(v); })
          .Enum("ReportExport", &C::ReportExport, ReportExportOptionInfo())
          .Boolean("ShowExportErrors", &C::ShowExportErrors)
          .Boolean("WindowMaximized", &C::WindowMaximized)
          .String("ExcelVersion", &C::ExcelVersion)
          .Integer("ExcelLCID", &C::ExcelLCID)
          .Integer("WindowX", &C::WindowX)
          .Integer("WindowY", &C::WindowY)
          .Integer("WindowWidth", &C::WindowWidth)
          .Integer("WindowHeight", &C::WindowHeight)
          .String("ExternalPictures", &C::ExternalPictures)
          .Boolean("OpenRetailDlgSortMostRecent", &C::OpenRetailDlgSortMostRecent)
          .Boolean("PinSideBarOpen", &C::PinSideBarOpen)
          .Integer("SideBarWidth", &C::SideBarWidth)
          .String("ChangeReportLastQuery", &C::ChangeReportLastQuery)
          .Boolean("SyncForms", &C::SyncForms)
          .String("SupportEmail", &C::SupportEmail)
          .Integer("SupportMailBodyLimit", &C::SupportMailBodyLimit)
          .Build();
  return info;
}

// ---- TRVServerPrefs -----------------------------------------------------------

const TClassInfo& TRVServerPrefs::StaticClassInfo() {
  using S = TRVServerPrefs;
  static const TClassInfo info = TClassBuilder<S>("TRVServerPrefs", &TAutoRegRecord::StaticClassInfo())
                                     .Boolean("ServerEnabled", &S::ServerEnabled)
                                     .Integer("ServerPort", &S::ServerPort)
                                     .Integer("MaxRequestSize", &S::MaxRequestSize)
                                     .Integer("MaxConnections", &S::MaxConnections)
                                     .Integer("RequestTimeLimit", &S::RequestTimeLimit)
                                     .Integer("ReadTimeout", &S::ReadTimeout)
                                     .Integer("SendTimeout", &S::SendTimeout)
                                     .Integer("AddressConnectionShare", &S::AddressConnectionShare)
                                     .Integer("MaxReceivingSize", &S::MaxReceivingSize)
                                     .Boolean("IncludeDebugInfoInLogs", &S::IncludeDebugInfoInLogs)
                                     .Boolean("UseCommonDefaults", &S::UseCommonDefaults)
                                     .Boolean("TrackHistory", &S::TrackHistory)
                                     .Build();
  return info;
}

// ---- TRVPrefs ---------------------------------------------------------------------

TRVPrefs::TRVPrefs(std::string_view edition) : TRVPrefs({}, nullptr, edition) {
  // The delegated constructor got an empty name and so built a key with no product part, ending in
  // two backslashes. The real key has to be set afterwards, here.
  RegistryKey = std::string(kProductRegistryKey);
}

TRVPrefs::TRVPrefs(std::string name, TAutoRegRecord* parent, std::string_view edition)
    : TAutoRegRecord(name, parent), ClientPrefs{"ClientPrefs", this, edition} {
  RootKey = TRegRoot::HKEY_LOCAL_MACHINE;
  // The name is still needed at this point, which is why the base class was given a copy and the
  // parameter was not moved from. "X" gives "Software\Norvane\X\".
  RegistryKey = "Software\\Norvane\\" + name + "\\";
  FolderKey = "Settings\\";
  CanCreate = true;
}

const TClassInfo& TRVPrefs::StaticClassInfo() {
  using P = TRVPrefs;
  // The three sections are part of the TRVPrefs object, so the pointers handed out are borrowed
  // and end with it. The const_cast is there because the accessor receives a const record but must
  // return a section that can be changed.
  static const TClassInfo info =
      TClassBuilder<P>("TRVPrefs", &TAutoRegRecord::StaticClassInfo())
          .Object("Dirs", "TRVDirs", [](const P& p) { return const_cast<TRVDirs*>(&p.Dirs); })
          .Object("ClientPrefs", "TRVClientPrefs", [](const P& p) { return const_cast<TRVClientPrefs*>(&p.ClientPrefs); })
          .Object("ServerPrefs", "TRVServerPrefs", [](const P& p) { return const_cast<TRVServerPrefs*>(&p.ServerPrefs); })
          .Build();
  return info;
}

// ---- the process's preferences -------------------------------------------------

TRVPrefs* RVPrefs() { return GlobalPrefs().get(); }

std::string InitRVPrefs(std::string_view edition) { return InitRVPrefsAt(edition, {}); }

std::string InitRVPrefsAt(std::string_view edition, std::string root) {
  auto& prefs = GlobalPrefs();
  // A second call does nothing and ignores its arguments. To load another root or edition, call
  // FreeRVPrefs first.
  if (prefs) return {};
  try {
    auto made = std::make_unique<TRVPrefs>(edition);
    // Must be noted before the next line fills an empty root from the registry, or the two cases
    // could no longer be told apart below.
    const bool explicitRoot = !root.empty();
    if (root.empty()) root = FindInstallRoot(kProductRegistryKey);
    // Having no install is not an error: the result is "" but RVPrefs() stays null, so callers
    // must test the pointer as well as the text.
    if (root.empty()) return {};
    // A root of "/srv/R" gives "/srv/R/Admin/". This and the switch away from the registry must
    // come before Load, which reads from the place chosen here.
    made->SetFolderRoot(IncludeTrailingSeparator(FromWindowsPath(root)) + "Admin/");
    made->SetUseRegistry(false);
    prefs = std::move(made);
    prefs->Load();
    // A root named by the caller is where the install is, wherever it was
    // made: its folders follow it.
    if (explicitRoot) prefs->Dirs.SetRootDir(root);
    // The install's folders must never be emptied by a folder clean-up.
    Norv_ProtectFolder(FromWindowsPath(root));
    // The root found in the registry and the RootDir read from the preferences can be different
    // folders, so both are protected. With an explicit root they name the same one.
    Norv_ProtectFolder(prefs->Dirs.RootDir());
  } catch (const std::exception& e) {
    const std::string text = std::string("RVReg.initialization Error: ") + e.what();
    Norv_DebugStr(text);
    return text;
  }
  return {};
}

// Pointers obtained from RVPrefs() dangle after this; a new InitRVPrefs call may then load again.
void FreeRVPrefs() { GlobalPrefs().reset(); }

std::string FindInstallRoot(std::string_view key, std::string programFile) {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly("\\" + std::string(key))) return {};
  // A MultipleInstalls value that is not an integer counts as switched off, and the lookup goes on
  // with the single root.
  if (reg.ValueExists("MultipleInstalls") && reg.GetDataType("MultipleInstalls") == TRegDataType::rdInteger &&
      reg.ReadBool("MultipleInstalls")) {
    if (programFile.empty()) programFile = RunningProgram();
    // The names tried are "RootDir", "RootDir2", "RootDir3" and so on. The first gap ends the
    // search, so the numbers must be consecutive, and the first root that holds the program wins.
    for (int n = 1;; ++n) {
      const std::string name = n == 1 ? "RootDir" : "RootDir" + std::to_string(n);
      if (!reg.ValueExists(name)) break;
      const std::string t = Trim(reg.ReadString(name));
      if (FolderHolds(t, programFile)) return t;
    }
    // The program lies in none of the listed roots, for example when it is run from elsewhere. The
    // first root is then used, but only if its folder exists.
    if (!reg.ValueExists("RootDir")) return {};
    const std::string first = Trim(reg.ReadString("RootDir"));
    std::error_code ec;
    return !first.empty() && std::filesystem::is_directory(FromWindowsPath(first), ec) ? first : std::string();
  }
  // Returned as stored, possibly in Windows form and without a check that the folder exists;
  // callers convert the separators.
  if (reg.ValueExists("RootDir")) return reg.ReadString("RootDir");
  // Older installs kept the root in the registry form of the preferences.
  TRegistry old(TRegRoot::HKEY_LOCAL_MACHINE);
  // The sub-key name is appended directly, so key has to end with its own backslash.
  if (!old.OpenKeyReadOnly("\\" + std::string(key) + "Directories") || !old.ValueExists("RootDir")) return {};
  const std::string root = old.ReadString("RootDir");
  Norv_DebugStr("Trying to convert Ravlen Keys.");
  try {
    TRegistry target(TRegRoot::HKEY_LOCAL_MACHINE);
    // The target key is not created when missing. The throw leads to the same handler as a failed
    // write: copying the root to the new place is optional, and the old root is returned either
    // way.
    if (!target.OpenKey("\\" + std::string(kProductRegistryKey), false)) throw ERegistryException("no key");
    target.WriteString("RootDir", root);
  } catch (const std::exception&) {
    Norv_DebugStr("Tried to convert Ravlen Keys to new format but failed.");
  }
  return root;
}

bool ReadPrefsRegBool(std::string_view name) {
  // A missing key, a missing value and a failed read all give false, so callers cannot tell them
  // from a stored false.
  try {
    TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly("\\" + std::string(kProductRegistryKey)) || !reg.ValueExists(name)) return false;
    return reg.ReadBool(name);
  } catch (const std::exception&) {
    return false;
  }
}

std::string ReadPrefsRegString(std::string_view name) {
  // As with the Boolean reader, absence and failure both come back as the empty result and nothing
  // is raised.
  try {
    TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly("\\" + std::string(kProductRegistryKey)) || !reg.ValueExists(name)) return {};
    return reg.ReadString(name);
  } catch (const std::exception&) {
    return {};
  }
}

std::string UpdatePublicKeyFile() { return Trim(ReadPrefsRegString(kUpdatePublicKeyValue)); }

bool IsRVSystemPath(std::string_view path) {
  // Eight letters and a separator make nine characters, and the size test must come first to keep
  // path[8] in range. "rvsystem/Pictures" passes; "RVSYSTEM" alone and "RVSYSTEMS/x" do not.
  return path.size() >= 9 && SameText(path.substr(0, 8), "RVSYSTEM") && (path[8] == '\\' || path[8] == '/');
}

std::string ExpandRVSystemPath(std::string_view path, const std::string& rootDir) {
  if (!IsRVSystemPath(path)) return std::string(path);
  // Position 9 skips the prefix and its separator, so "RVSYSTEM/Pictures/a.jpg" looks up
  // "Pictures/a.jpg" under the root, ignoring case. A path the guard refuses raises EPathRefused,
  // which is not caught here.
  return ResolveInside(ExcludeTrailingSeparators(rootDir), path.substr(9), TNameCase::IgnoreCase);
}

std::string ExpandRVSystemPath(std::string_view path) {
  const TRVPrefs* prefs = RVPrefs();
  // Without loaded preferences there is no root to expand against, so the path comes back with its
  // "RVSYSTEM" prefix still on it.
  if (!prefs) return std::string(path);
  return ExpandRVSystemPath(path, prefs->Dirs.RootDir());
}

}  // namespace rv
