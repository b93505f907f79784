// The preferences of every program and the folder layout of an install.
//
// The registry store tells only where an install's root folder is (HKLM
// "Software\Norvane\Ravlen Enterprise\" value RootDir, or several roots with
// MultipleInstalls).  The preferences themselves live in the folder registry
// under root + "Admin/Settings/": the folder layout (TRVDirs), the client's
// settings (TRVClientPrefs) and the server's (TRVServerPrefs).  Every other
// unit reaches folders through TRVDirs.
//
// Folder names keep their stored spelling ("Admin", "Server Logs", ...), end
// in "/", and take "\" from stored values as "/".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/settings/AutoReg.h"
#include "core/base/CommunicationMode.h"
#include "platform/text/DateTime.h"

namespace rv {

inline constexpr std::string_view kProductKeyName = "Ravlen Enterprise";
inline constexpr std::string_view kProductRegistryKey = "Software\\Norvane\\Ravlen Enterprise\\";

// The per-user root folder of an install on this machine when none is
// given: "ravlen/RavlenServer/" under $XDG_DATA_HOME (or ~/.local/share).
std::string DefaultRootFolder();

class TRVDirs : public TAutoRegRecord {
public:
  using TAutoRegRecord::TAutoRegRecord;

  // Setters trim the value, take "\" as "/" and add the trailing "/".
  void SetRootDir(std::string_view value);
  void SetSystemDir(std::string_view value);
  void SetPictureDir(std::string_view value);
  void SetDatabaseDir(std::string_view value);
  const std::string& RootDir() const { return rootDir_; }
  // The stored folder, or the one below RootDir when none is stored.
  std::string SystemDir() const;
  std::string PictureDir() const;
  std::string DatabaseDir() const;

  std::string GetAdminDir() const { return rootDir_ + "Admin/"; }
  std::string GetSettingsDir() const { return GetAdminDir() + "Settings/"; }
  std::string GetPluginsDir() const { return GetSettingsDir() + "Plugins/"; }
  std::string GetBackupsDir() const { return GetAdminDir() + "Backups/"; }
  std::string GetUserReportsDir() const { return GetAdminDir() + "UserReports/"; }
  std::string GetUserEventLogsDir() const { return GetAdminDir() + "UserEventLogs/"; }
  std::string GetPreferencesDir() const { return SystemDir() + "Preferences/"; }
  std::string GetNewsDir() const { return SystemDir() + "News/"; }
  std::string GetFormsDir() const { return SystemDir() + "Forms/"; }
  std::string GetBinDir() const { return SystemDir() + "bin/"; }
  std::string GetProgramsDir() const { return rootDir_ + "Programs/"; }
  std::string GetTempDir() const { return rootDir_ + "Temp/"; }

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();

private:
  std::string rootDir_ = DefaultRootFolder();
  std::string systemDir_, pictureDir_, databaseDir_;
};

enum TRVResizePicOption { rsAskResize, rsNeverResize, rsAlwaysResize };
enum TRVReportExportOption { rePreview, reExcel, rePDF };

class TRVClientPrefs : public TAutoRegRecord {
public:
  // edition: the edition string of the build's edition record; the side bar
  // of the "Brenwick" edition is wider.
  TRVClientPrefs(std::string name, TAutoRegRecord* parent, std::string_view edition = {});

  std::string HostName;
  int HostPort = 0;
  TRVCommunicationMode CommunicationMode = cmStandAlone;
  std::string UserName;
  bool DebugFlag = false;
  std::string LastDatabase;
  bool ConfirmConnectionMode = false;
  bool CachePictures = true;
  TRVResizePicOption ResizePictures = rsAskResize;
  int MaximumPictureResolution = 1200;
  int MaxRowsPerChunk = 500;
  bool UseRegionalDateSettings = false;
  bool AllowMultipleInstances = false;
  std::string VersionYearInfo;
  TDateTime UpdateReminder = 0;
  int UpdateReminderInterval = 7;
  TDateTime LastUpdate = 0;
  bool TraceConnection = false;
  std::string UpdateHostName;
  int UpdateHostPort = 0;
  bool BackupEnabled = true;
  std::string BackupPath;
  bool BackupPics = false;
  // Clamped to 3 ... 100.
  void SetBackupCount(std::int64_t value) { BackupCount = value < 3 ? 3 : value > 100 ? 100 : static_cast<int>(value); }
  int BackupCount = 3;
  TRVReportExportOption ReportExport = rePreview;
  bool ShowExportErrors = true;
  bool WindowMaximized = true;
  std::string ExcelVersion;
  int ExcelLCID = -1;
  int WindowX = 0;
  int WindowY = 0;
  int WindowWidth = 800;
  int WindowHeight = 600;
  std::string ExternalPictures;
  bool OpenRetailDlgSortMostRecent = false;
  bool PinSideBarOpen = false;
  int SideBarWidth = 290;
  std::string ChangeReportLastQuery;
  bool SyncForms = false;
  // Where export error reports are mailed; set by the install.
  std::string SupportEmail;
  // The most characters of an error report's text put into the mail link,
  // so that the link stays within what the desktop's opener takes (the
  // clipboard holds the whole text).
  int SupportMailBodyLimit = 1500;

  // ExcelVersion as a number; 0 when blank or no number.
  double GetExcelVersionNumber() const;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TRVServerPrefs : public TAutoRegRecord {
public:
  using TAutoRegRecord::TAutoRegRecord;
  bool ServerEnabled = false;
  int ServerPort = 11000;
  // The largest request a connection may send, in bytes (its header's Total).
  int MaxRequestSize = 256 << 20;
  // Connections served at once; further ones are closed as they arrive.
  int MaxConnections = 512;
  // The longest a request may take to arrive once begun, in milliseconds.
  int RequestTimeLimit = 10 * 60 * 1000;
  // How long a connection may stay silent, in milliseconds: before a
  // request (it is then closed), and between two bytes of one, whose
  // headers must be whole within it too.
  int ReadTimeout = 120 * 1000;
  // How long a piece of a reply may wait for the client to take it, in
  // milliseconds; a reply that cannot go ends its connection.
  int SendTimeout = 60 * 1000;
  // The share of MaxConnections, in percent, that one address may hold.
  int AddressConnectionShare = 50;
  // What the requests being received may hold in memory at once, in bytes
  // (at least one and a half times MaxRequestSize); a request that finds no
  // room within a while is refused.
  int MaxReceivingSize = 512 << 20;
  bool IncludeDebugInfoInLogs = false;
  bool UseCommonDefaults = false;
  bool TrackHistory = false;

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

class TRVPrefs : public TAutoRegRecord {
public:
  // A root record under the product key; with a name, under
  // "Software\Norvane\" + name + "\" instead.
  explicit TRVPrefs(std::string_view edition = {});
  TRVPrefs(std::string name, TAutoRegRecord* parent, std::string_view edition = {});

  TRVDirs Dirs{"Directories", this};
  TRVClientPrefs ClientPrefs;
  TRVServerPrefs ServerPrefs{"ServerPrefs", this};

  const TClassInfo& GetClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
};

// The process's preferences; nullptr when no root is registered.
TRVPrefs* RVPrefs();

// Once per process, from main: makes the preferences and loads them from
// the folder registry of the registered root.  With no registered root
// there are no preferences (RVPrefs() stays nullptr).  Answers "" or the
// error text "RVReg.initialization Error: ..." (also traced), which a
// program with a window shows.
std::string InitRVPrefs(std::string_view edition = {});
// The same on the install at root (the registered root when root is "").
std::string InitRVPrefsAt(std::string_view edition, std::string root);
void FreeRVPrefs();

// The root folder registered under the key (HKLM); "" when none.  With
// MultipleInstalls the root whose folder holds programFile (default: the
// running program) wins.
std::string FindInstallRoot(std::string_view key, std::string programFile = {});
// A Boolean under the product key; false when missing or unreadable.
bool ReadPrefsRegBool(std::string_view name);
// A text under the product key; "" when missing or unreadable.
std::string ReadPrefsRegString(std::string_view name);

// The value under the product key that names the PEM file of the update
// site's public key, which staged program files are checked with
// (platform/win/SignedFileList.h); without it no staged file is taken.
inline constexpr std::string_view kUpdatePublicKeyValue = "UpdatePublicKey";
std::string UpdatePublicKeyFile();

// "RVSYSTEM\Admin\x.txt" -> root + "Admin/x.txt", through the path guard:
// a path that would leave the root raises EPathRefused.  Any other path is
// returned unchanged; so is every path when there is no root.
std::string ExpandRVSystemPath(std::string_view path);
std::string ExpandRVSystemPath(std::string_view path, const std::string& rootDir);
// Whether the path has the "RVSYSTEM\" form.
bool IsRVSystemPath(std::string_view path);

}  // namespace rv
