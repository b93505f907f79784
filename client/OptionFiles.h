// TClientOptionFiles: the three per-user INI files of the client, kept in
// the local Preferences folder and mirrored on the server:
//   "<user>_Options.ini"   the product list's order and the user's options
//   "<user>_Sheets.ini"    the retailer sheets the user chose to see
//   "<user>_Defaults.ini"  every field default per database and sheet, of
//                          AlternateDefaultsUser when that is set
// Before a file is opened the server's copy is fetched when it is newer;
// after it is written the local copy is sent back.  Every fetch and upload
// is guarded on its own: a failure is ignored and the local copy counts.
//
// While the server uses common defaults, the local defaults file is only
// a cache of the server's values: emptied and refilled on every load, never
// written or uploaded, and each stored default goes to the server at once.
//
// A user name (typed at log-on, or AlternateDefaultsUser from the server)
// names files only when IsUserFileName accepts it and the file stays in the
// Preferences folder; otherwise that file is not used and the event log
// says why.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/ClientOptions.h"

namespace rv {

class TClientLogEvents;
class TMemIniFile;
class TRVClientPort;
class TRVControlLinkList;
class TRVDirs;

// A sheet whose defaults are loaded and stored.
struct TSheetDefaultsTarget {
  TRVControlLinkList* Links = nullptr;
  std::string FileName;         // the sheet's file name (its quote info)
  bool AllowSetDefaults = true; // off while alternate defaults are in use
};

inline constexpr char kOptionsEnding[] = "_Options.ini";
inline constexpr char kOptionsBackupEnding[] = "_Options.bak";
inline constexpr char kSheetsEnding[] = "_Sheets.ini";
inline constexpr char kDefaultsEnding[] = "_Defaults.ini";
// Where the server keeps the files, followed by the same name.
inline constexpr char kServerPreferencesFolder[] = "RVSystem\\System\\Preferences\\";

class TClientOptionFiles {
public:
  TRVClientPort* Port = nullptr;  // may be null: nothing is fetched or sent
  const TRVDirs* Dirs = nullptr;
  TClientLogEvents* Log = nullptr;  // may be null
  std::string UserName;
  std::string AlternateDefaultsUser;

  TClientOptionFiles();
  ~TClientOptionFiles();

  // Each file is null until opened, and when its user name is refused.
  TMemIniFile* OptionsFile() const { return options_.get(); }
  TMemIniFile* SheetsFile() const { return sheets_.get(); }
  TMemIniFile* DefaultsFile() const { return defaults_.get(); }

  // The local file of that user and ending; "" (and a line in the event
  // log) when the name cannot name a file there.
  std::string LocalFile(const std::string& user, const std::string& ending) const;

  void OpenDefaultsFile();
  // Opens all three files and answers the options file's values (the
  // defaults of a new user when there is none).
  TClientOptions LoadUserOptions();
  // Writes and uploads the options file (after copying it to the .bak
  // file), then SaveDefaultsFile, then writes and uploads the sheets file.
  void SaveUserOptions(const TClientOptions& options, const std::vector<TSheetDefaultsTarget>& sheets);
  void SaveDefaultsFile(const std::vector<TSheetDefaultsTarget>& sheets);
  void LoadSheetDefaults(const TSheetDefaultsTarget& sheet);
  void StoreSheetDefaults(const TSheetDefaultsTarget& sheet);

private:
  std::unique_ptr<TMemIniFile> Open(const std::string& user, const std::string& ending);
  void Fetch(const std::string& user, const std::string& ending);
  void Upload(const TMemIniFile& file);
  bool UsesCommonDefaults();
  std::string CurrentDatabase() const;
  std::string DefaultsUser() const { return AlternateDefaultsUser.empty() ? UserName : AlternateDefaultsUser; }

  std::unique_ptr<TMemIniFile> options_, sheets_, defaults_;
};

}  // namespace rv
