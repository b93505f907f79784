/*
 * Opens, saves and exchanges a user's option, sheet-choice and default files. LocalFile decides
 * whether a name may be used at all; Open builds on it, fetching the server's copy before reading,
 * and a refused name leaves a null file that the later calls skip. Saving changes the INI object
 * in memory, writes it with UpdateFile and then uploads the file from disk, in that order. Server
 * calls run through Guarded, so local work goes on when one fails.
 */
#include "client/OptionFiles.h"

#include <filesystem>

#include "client/ClientLogEvents.h"
#include "client/SheetDefaults.h"
#include "client/UserFileName.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "platform/check/Invariant.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/PathGuard.h"
#include "platform/win/IniFile.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// Runs one exchange with the server; a failure is traced and ignored.
template <class F>
void Guarded(const char* what, F f) {
  try {
    f();
  } catch (const std::exception& e) {
    TraceWrite(std::string(what) + " failed: " + e.what());
  }
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

TClientOptionFiles::TClientOptionFiles() = default;
TClientOptionFiles::~TClientOptionFiles() = default;

std::string TClientOptionFiles::LocalFile(const std::string& user, const std::string& ending) const {
  // Dirs must be set before any file is named; unlike Port and Log it may not be null.
  RV_ASSERT(Dirs);
  std::string why;
  if (!IsUserFileName(user)) {
    why = "The user name \"" + user + "\" cannot name the file " + ending + "; it is not used.";
  } else {
    try {
      return ResolveInside(Dirs->GetPreferencesDir(), user + ending);
    } catch (const std::exception& e) {
      why = std::string("The option file ") + ending + " is not used: " + e.what();
    }
  }
  if (Log) Log->Add(why, lkError);
  TraceWrite(why);
  return {};
}

void TClientOptionFiles::Fetch(const std::string& user, const std::string& ending) {
  if (!Port || LocalFile(user, ending).empty()) return;
  Guarded("Fetching the option file", [&] { Port->RetrieveUserPrefs(user + ending); });
}

void TClientOptionFiles::Upload(const TMemIniFile& file) {
  if (!Port) return;
  // The server gets the bare name under its own folder: a local path ending in ann_Options.ini
  // goes to RVSystem\System\Preferences\ann_Options.ini.
  Guarded("Sending the option file",
          [&] { Port->SendFile(file.FileName(), kServerPreferencesFolder + FileNameOf(file.FileName())); });
}

std::unique_ptr<TMemIniFile> TClientOptionFiles::Open(const std::string& user, const std::string& ending) {
  const std::string file = LocalFile(user, ending);
  if (file.empty()) return nullptr;
  Fetch(user, ending);
  return std::make_unique<TMemIniFile>(file);
}

bool TClientOptionFiles::UsesCommonDefaults() {
  // Without a port, or when the question fails, the answer stays false and the user's private file
  // is used.
  bool use = false;
  if (Port) Guarded("Asking for common defaults", [&] { use = Port->UseCommonDefaults(); });
  return use;
}

std::string TClientOptionFiles::CurrentDatabase() const { return Port ? Port->CurrentDatabase : std::string(); }

void TClientOptionFiles::OpenDefaultsFile() {
  std::filesystem::create_directories(Dirs->GetPreferencesDir());
  defaults_.reset();
  defaults_ = Open(DefaultsUser(), kDefaultsEnding);
}

TClientOptions TClientOptionFiles::LoadUserOptions() {
  // This goes first because it creates the Preferences folder the other two files live in.
  OpenDefaultsFile();
  sheets_ = Open(UserName, kSheetsEnding);
  options_ = Open(UserName, kOptionsEnding);
  return options_ ? ReadClientOptions(*options_) : TClientOptions{};
}

void TClientOptionFiles::SaveUserOptions(const TClientOptions& options,
                                         const std::vector<TSheetDefaultsTarget>& sheets) {
  if (options_ && !options_->FileName().empty()) {
    const std::string file = options_->FileName();
    const std::string backup = LocalFile(UserName, kOptionsBackupEnding);
    // Copied before UpdateFile overwrites the file, so the backup holds the previous save. A first
    // save has no file to copy.
    if (!backup.empty() && std::filesystem::exists(file)) WriteFileAtomic(backup, ReadWholeFile(file));
    WriteClientOptions(*options_, options);
    IncreaseVersionNumber(*options_);
    options_->UpdateFile();
    Upload(*options_);
  }
  SaveDefaultsFile(sheets);
  if (sheets_ && !sheets_->FileName().empty()) {
    sheets_->UpdateFile();
    Upload(*sheets_);
  }
}

void TClientOptionFiles::SaveDefaultsFile(const std::vector<TSheetDefaultsTarget>& sheets) {
  const bool common = UsesCommonDefaults();
  // The defaults of another user are never written back.
  if (!defaults_ || defaults_->FileName().empty() || !AlternateDefaultsUser.empty()) return;
  for (const TSheetDefaultsTarget& sheet : sheets) StoreSheetDefaults(sheet);
  // StoreSheetDefaults has written the file for each sheet that changed it; it is sent once, after
  // all of them.
  if (!common) Upload(*defaults_);
}

void TClientOptionFiles::LoadSheetDefaults(const TSheetDefaultsTarget& sheet) {
  if (!defaults_ || !sheet.Links) return;
  const std::string section = SheetDefaultsSection(CurrentDatabase(), sheet.FileName);
  if (UsesCommonDefaults()) {
    // In memory only: the local file stays as the last private save left it.
    for (const std::string& name : defaults_->ReadSections()) defaults_->EraseSection(name);
    std::vector<std::string> lines;
    // Port needs no check here: UsesCommonDefaults answers true only with one.
    Guarded("Fetching the common defaults", [&] { Port->GetCommonDefaults(CurrentDatabase(), sheet.FileName, lines); });
    for (const std::string& line : lines) {
      // Only the first "=" divides: "Color=Red=Dark" gives the key Color and the value Red=Dark. A
      // line without one, or with an empty key, is passed over.
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      Guarded("Taking a common default",
              [&] { defaults_->WriteString(section, line.substr(0, equals), line.substr(equals + 1)); });
    }
  }
  ApplyStoredDefaults(*defaults_, section, *sheet.Links);
}

void TClientOptionFiles::StoreSheetDefaults(const TSheetDefaultsTarget& sheet) {
  if (!sheet.AllowSetDefaults || !defaults_ || !sheet.Links) return;
  const bool common = UsesCommonDefaults();
  const std::string section = SheetDefaultsSection(CurrentDatabase(), sheet.FileName);
  std::vector<TStoredDefault> stored;
  // Taken before StoreDefaults changes the section, so the comparison below can tell whether
  // anything did change.
  const std::vector<std::string> before = defaults_->ReadSectionValues(section);
  // If storing fails, stored stays empty and no entry is sent to the server.
  Guarded("Storing the sheet's defaults", [&] { stored = StoreDefaults(*defaults_, section, *sheet.Links); });
  if (common) {
    for (const TStoredDefault& entry : stored)
      Guarded("Sending a common default",
              [&] { Port->SetCommonDefault(CurrentDatabase(), sheet.FileName, entry.Key, entry.Value); });
  }
  // Switching sheets stores their defaults each time: a file that already
  // holds them keeps its version and is not written.
  if (defaults_->ReadSectionValues(section) == before) return;
  IncreaseVersionNumber(*defaults_);
  // With common defaults the new values and version stay in memory; the entries themselves went to
  // the server above.
  if (!common) defaults_->UpdateFile();
}

}  // namespace rv
