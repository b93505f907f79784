/*
 * Starts the engine and connects it to the system manager. The constructor loads sheets, databases
 * and users through Init, and only then registers the access check and the request handlers, so
 * requests meet loaded data. Init's steps build on each other: the database list feeds the users'
 * rights, and the obsolete and deleted sheet lists are copied into those rights. InstallRVEngine
 * supplies the factory through which the manager builds the engine.
 */
#include "engine/core/Engine.h"
#include "engine/core/EngineHandlers.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "core/base/FolderUtils.h"
#include "core/base/TextTrim.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/system/EntryPoints.h"
#include "engine/users/AccessCheck.h"
#include "platform/check/Invariant.h"
#include "engine/users/PasswordHash.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/ProgramNames.h"
#include "platform/win/Registry.h"

namespace rv {
namespace {

// The built-in account's password when the registry store has none.
constexpr const char* kServerAccountDefault = "ZIRK_4158";

// Timing starts when the object is constructed. The steady clock keeps a change of the system time
// out of the result.
class TStopwatch {
public:
  std::string Seconds() const {
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
  }

private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Replaces only the first "%s" and returns a text without one unchanged. "Collapsing Users %s"
// with "0.012" becomes "Collapsing Users 0.012".
std::string WithSteps(const std::string& format, const std::string& seconds) {
  std::string text = format;
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, seconds);
  return text;
}

// The stored hash of the built-in account's password: written with the
// default when missing; a clear value found there is replaced by its hash.
std::string ServerAccountHash() {
  TRegistry reg(TRegRoot::HKEY_LOCAL_MACHINE);
  try {
    if (reg.OpenKey("\\" + std::string(kProductRegistryKey), true) && reg.ValueExists(kServerAccountValue)) {
      const std::string stored = reg.ReadString(kServerAccountValue);
      if (IsPasswordHash(stored)) return stored;
      const std::string hash = HashPassword(stored.empty() ? kServerAccountDefault : stored);
      reg.WriteString(kServerAccountValue, hash);
      return hash;
    }
    const std::string hash = HashPassword(kServerAccountDefault);
    reg.WriteString(kServerAccountValue, hash);
    return hash;
  } catch (const std::exception& e) {
    // The account still works for this run; the store is tried again at
    // the next start.
    Norv_DebugStr(std::string("TRVEngine.Init: ServerAccountPassword: ") + e.what());
    return HashPassword(kServerAccountDefault);
  }
}

// Every line of every file matching mask in the folders, reduced to sheet
// names: comments and blank lines dropped, sorted, one per name ignoring
// case.
std::vector<std::string> SheetNameList(const std::vector<std::string>& folders, const std::string& mask) {
  std::vector<std::string> lines;
  for (const std::string& folder : folders) {
    std::vector<std::string> files;
    // The mask is appended directly, so each folder must end in "/".
    Norv_FindFiles(folder + mask, files, ffFullPaths);
    // A fixed file order matters because SortSheetNames keeps the first spelling it meets of a
    // name.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      // A file that cannot be opened adds no lines and raises nothing.
      std::ifstream in(file, std::ios::binary);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
  }
  return SortSheetNames(lines);
}

}  // namespace

std::vector<std::string> SortSheetNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  for (const std::string& line : lines) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] == '#') continue;
    // Trimmed a second time, because taking the extension off can leave a blank at the end: "ABC
    // .rvx" leaves "ABC ".
    const std::string name = Trim(SheetBaseName(text));
    if (!name.empty()) names.push_back(name);
  }
  // unique removes only neighbours, so names that differ in case must first be sorted together.
  // The stable sort keeps their input order: "b", "A", "B" sorts to "A", "b", "B" and ends as "A",
  // "b".
  std::stable_sort(names.begin(), names.end(), TextLess());
  names.erase(std::unique(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                return SameText(a, b);
              }),
              names.end());
  return names;
}


// The members are built in the order of their declaration, not of this list. commonDefaults_ takes
// its path from adminDir_ in its own initializer, so adminDir_ must stay declared before it.
TRVEngine::TRVEngine(const TRVDirs& dirs, TRVSystemManager* manager)
    : openForms_(dirs.GetFormsDir()),
      databases_(dirs.DatabaseDir(), dirs.GetTempDir()),
      rootDir_(dirs.RootDir()),
      adminDir_(dirs.GetAdminDir()),
      databaseDir_(dirs.DatabaseDir()),
      binDir_(dirs.GetBinDir()),
      tempDir_(dirs.GetTempDir()),
      systemDir_(dirs.SystemDir()),
      pictureDir_(dirs.PictureDir()) {
  users_.DataFactory = {};
  // A sheet with a new file version is closed for every user who had it.
  openForms_.OnFormChanged = [this](const std::string& fileName) { users_.CloseSheetForAll(fileName); };
  {
    std::lock_guard section(userControlSection_);
    userControls_.SetFolder(adminDir_ + "Custom/Controls");
  }
  initResult_ = Init();
  if (manager) {
    // The callbacks and handlers set here refer to this engine and its members, so it must live as
    // long as the manager can call them.
    manager->SetAccessCheck(MakeAccessCheck(users_, userDefs_));
    manager->SetUserTouch([this](const TRVUserID& id) {
      // A caller without a logged-on entry is passed over.
      if (const TRVUserPtr user = users_.FindUser(id, id.Origin())) user->LastAccess = users_.Clock();
    });
    RegisterEngineHandlers(*this, *manager);
    // Must follow Init, which finds the version.
    manager->SetClientExeVersion(clientExeVersion_);
  }
}

TRVEngine::~TRVEngine() = default;

// The version is held twice, here and in the manager, and both copies have to change together.
void TRVEngine::StageClientExeVersion(std::int64_t version, TRVSystemManager* manager) {
  clientExeVersion_ = version;
  if (manager) manager->SetClientExeVersion(version);
}

void TRVEngine::ReadUserControls(const std::function<void(const TRVUserControlManager&)>& look) {
  std::lock_guard section(userControlSection_);
  // look runs with the lock held, so it should be brief and must not keep the reference
  // afterwards. The mutex is recursive, so look may call back into code that takes it again.
  look(userControls_);
}

void TRVEngine::AddServerAccount() {
  userDefs_.AddUserWithHash(kServerAccountName, ServerAccountHash);
  userDefs_.HiddenUserName = kServerAccountName;
  const TRVUserDefPtr account = userDefs_.FindName(kServerAccountName);
  RV_ASSERT(account != nullptr);
  // Rights from the users file are dropped here; Init then grants every available database.
  account->Rights.Clear();
  account->Administrator = true;
}

void TRVEngine::BringRightsInLine() {
  const std::vector<std::string> names = databases_.Available();
  for (const TRVUserDefPtr& def : userDefs_.Snapshot()) def->CompareAgainstList(names);
}

bool TRVEngine::IsDatabaseListed(const std::string& name) const {
  const std::vector<std::string> names = databases_.Available();
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

void TRVEngine::RefreshDatabaseList(bool addOnly) {
  databases_.RefreshAvailable();
  // Without addOnly the rights are compared against the whole list. With it nothing is taken away:
  // rights on A and B with a list of B and C become A, B and C.
  if (!addOnly) return BringRightsInLine();
  const std::vector<std::string> names = databases_.Available();
  for (const TRVUserDefPtr& def : userDefs_.Snapshot())
    for (const std::string& n : names)
      if (def->Rights.IndexOfDatabase(n) < 0) def->Rights.AddDatabase(n);
}

int TRVEngine::Init() {
  // The line is logged before the step runs, so if a step throws, its line stands last in the
  // trace without a time.
  const auto timed = [](const std::string& line, const auto& step) {
    Norv_DebugStr(line);
    const TStopwatch watch;
    step();
    Norv_DebugStr(watch.Seconds());
  };
  timed("TRVEngine.Init: Updating Forms List", [&] { openForms_.UpdateSheetList(false); });
  timed("TRVEngine.Init: Updating Database List", [&] { databases_.RefreshAvailable(); });
  timed("TRVEngine.Init: Loading Users", [&] {
    const std::string usersFile = adminDir_ + "RVUsers.bin";
    // A missing file means an empty user list, while an exception from loading leaves Init and the
    // constructor.
    if (std::filesystem::exists(usersFile))
      userDefs_.LoadFromFile(usersFile);
    else
      userDefs_.Clear();
  });
  // Comes after the load, since Clear would remove the account again.
  AddServerAccount();
  {
    const TStopwatch watch;
    const TRVUserDefPtr account = userDefs_.FindName(kServerAccountName);
    for (const std::string& name : databases_.Available()) account->Rights.AddDatabase(name);
    Norv_DebugStr(WithSteps("TRVEngine.Init: Setting Database Rights %s", watch.Seconds()));
  }
  {
    const TStopwatch watch;
    userDefs_.Normalize();
    Norv_DebugStr(WithSteps("TRVEngine.Init: Collapsing Users %s", watch.Seconds()));
  }
  {
    const TStopwatch watch;
    // Needs the database list refreshed above; against an outdated list the rights would be
    // matched to the wrong names.
    BringRightsInLine();
    Norv_DebugStr(WithSteps("TRVEngine.Init: Comparing User Databases %s", watch.Seconds()));
  }
  std::shared_ptr<TRVOpenFormData> master;
  const int opened = openForms_.AddOpenForm(FormsFolder() + RVVersionInfo().MasterSheetName + ".rvx", master);
  // A master sheet that does not open changes only the result; the remaining steps still run.
  const int result = opened < 0 ? ERROR_CANNOT_INIT_SERVER : RESULT_OK;
  LoadObsoleteLists();
  const std::string client = binDir_ + LinuxProgramName("RVClient.exe");
  clientExeVersion_ = std::filesystem::exists(client) ? static_cast<std::int64_t>(Norv_GetFileVersion(client)) : -1;
  return result;
}

void TRVEngine::LoadObsoleteLists() {
  const std::vector<std::string> folders{FormsFolder(), adminDir_ + "Obsolete/"};
  obsoleteSheets_ = SheetNameList(folders, "*.obs");
  deletedSheets_ = SheetNameList(folders, "*.del");
  // Reaches only the rights items that exist now, which is why Init calls this after the rights
  // have been brought in line.
  for (const TRVUserDefPtr& def : userDefs_.Snapshot())
    for (int i = 0; i < def->Rights.Count(); ++i) {
      def->Rights.GetItem(i).ObsoleteSheets = obsoleteSheets_;
      def->Rights.GetItem(i).DeletedSheets = deletedSheets_;
    }
}

// Read once: the file of loaded code does not change under it (an update
// replaces the file before the library is loaded again), and reading it
// for every version request would queue all connections on the loader's
// lock and the file system.
std::uint64_t TRVEngine::GetEngineFileVersion() {
  static const std::uint64_t version = [] {
    Dl_info info{};
    // dladdr names the file that holds this function: the shared library when the engine was
    // loaded from one, otherwise the program.
    if (dladdr(reinterpret_cast<void*>(&TRVEngine::GetEngineFileVersion), &info) != 0 && info.dli_fname &&
        *info.dli_fname)
      return Norv_GetFileVersion(info.dli_fname);
    // Without a usable name from dladdr, the running program's own file is read.
    return Norv_GetFileVersion(std::filesystem::read_symlink("/proc/self/exe").string());
  }();
  return version;
}

std::string TRVEngine::GetEngineVersionText(std::uint64_t version) {
  // The number holds four 16-bit parts, and the third is not shown: 0x0005000600070008 gives
  // "RVEngine (5.6-8)".
  const auto major = static_cast<unsigned>(version >> 48), minor = static_cast<unsigned>((version >> 32) & 0xFFFF),
             build = static_cast<unsigned>(version & 0xFFFF);
  return "RVEngine (" + std::to_string(major) + "." + std::to_string(minor) + "-" + std::to_string(build) + ")";
}

void RegisterEngineHandlers(TRVEngine& engine, TRVSystemManager& manager) {
// Each unit listed in the .def file becomes one call, so a new unit needs an entry there and a
// function of the matching name.
#define RV_HANDLER_UNIT(Unit) Register##Unit##Handlers(engine, manager);
#include "engine/core/EngineHandlerUnits.def"
}

void InstallRVEngine() {
  InstallEngineFactory([](TRVSystemManager& manager) -> std::unique_ptr<TRVSystemEngine> {
    // The preferences are read when the manager builds the engine, not at installation, so they
    // may be set up in between.
    const TRVPrefs* prefs = RVPrefs();
    if (!prefs) throw std::runtime_error("The engine has no preferences: no install root is registered.");
    return std::make_unique<TRVEngine>(prefs->Dirs, &manager);
  });
}

}  // namespace rv
