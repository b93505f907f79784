// Duplicate, rename, repair, backup, restore and sizes of whole databases.
// A database is one table file in its data folder plus the picture
// folder beside the others; copies of the table file are always taken as
// a snapshot through SQLite (never by copying the file of a live
// database), so they are consistent while other sessions write.
#include "engine/core/EngineMaintenance.h"
#include "engine/core/EngineHandlers.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/base/DebugTrace.h"
#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/codec/RVCompression.h"
#include "core/codes/RequestCodes.h"
#include "core/data/PictureInfo.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineFiles.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/storage/RVDBUtils.h"
#include "engine/storage/RVFolderTables.h"
#include "platform/db/Database.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// Turns maintenance requests into work on a database's data and picture folders. A handler reads
// the request body, trims the names and calls the matching operation, which answers a result code
// for a refused request and throws a text naming the step when file work fails. Operations on an
// existing database check it first, then hold its locked status through a scope object while they
// work. Duplicating, archiving and restoring also register the folders they make with a second
// scope object, so an early exit removes them. Restoring takes no lock, because its name must not
// be in use yet.
std::string ActingName(const TRVUserID& id) { return TRVEngine::IsServerAccount(id) ? "Server" : Trim(id.UserName); }

// The table file and its companions (write-ahead log, shared memory,
// journal): copied only as a snapshot.
bool IsTableFile(const std::string& fileName) {
  // Only the beginning is compared, because SQLite names the companions by adding an ending such
  // as -wal, -shm or -journal to the name of the table file. The length test comes first so that a
  // shorter name is never taken for a match.
  const std::string base = db::Database::kFileName;
  return fileName.size() >= base.size() && SameText(fileName.substr(0, base.size()), base);
}

// The last part of an entry name, whichever separator it was written with.
std::string EntryBaseName(const std::string& name) {
  // Both separators count, so "Shop\Master.dat" and "Shop/Master.dat" both give "Master.dat". A
  // name that ends in a separator gives an empty text, which RestoreDatabase turns away.
  const std::size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool StartsText(const std::string& text, const char* prefix) {
  const std::string p = prefix;
  return text.size() >= p.size() && SameText(text.substr(0, p.size()), p);
}

// Prefers the spelling FindNameInFolder reports from the disk, so an existing folder is used under
// its own name. When there is none, the answer is the path the folder would get, so callers must
// still test whether it exists.
std::string PictureFolderOf(const TRVEngine& engine, const std::string& name) {
  const std::string root = ExcludeTrailingSeparators(engine.PictureFolder());
  const std::string wanted = name + kPictureFolderExt;
  const auto onDisk = FindNameInFolder(root, wanted);
  return JoinPath(root, onDisk ? *onDisk : wanted);
}

// A missing folder counts as an empty one, which lets callers loop without testing first. The
// names come back without their path and sorted, because a directory iterator promises no order;
// copies and archive entries therefore follow name order.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return files;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Goes into sub-folders, unlike FilesIn, and counts the table file with its companions, so the
// result can be larger than what a duplicate or an archive takes from the same folder.
std::int64_t FolderSize(const std::string& folder) {
  std::int64_t total = 0;
  std::error_code error;
  if (!fs::is_directory(folder, error)) return 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied,
                                                             error))
    if (entry.is_regular_file(error)) total += static_cast<std::int64_t>(entry.file_size(error));
  return total;
}

// An empty detail closes the text with a full stop; otherwise the detail follows a colon, as in
// "Renaming A to B: the picture folder could not be moved: " and the system's message.
[[noreturn]] void Fail(const std::string& step, const std::string& detail) {
  throw std::runtime_error(step + (detail.empty() ? std::string(".") : ": " + detail));
}

// Copies the plain files of a folder (no sub-folders, no table file) into
// another, made when missing.
void CopyPlainFiles(const std::string& from, const std::string& to, const std::string& step) {
  std::error_code error;
  // A folder that already exists is no error here, which DuplicateDatabase relies on when the
  // target's picture folder is already there.
  fs::create_directories(to, error);
  if (error) Fail(step, error.message());
  for (const std::string& file : FilesIn(from)) {
    // DuplicateDatabase brings the table file over separately with SnapshotTableFile; a plain copy
    // could catch it in the middle of a write.
    if (IsTableFile(file)) continue;
    // A file of the same name in the target is replaced, and other files already there stay. The
    // first failure ends the copy, leaving earlier files for the caller's clean-up.
    fs::copy_file(JoinPath(from, file), JoinPath(to, file), fs::copy_options::overwrite_existing, error);
    if (error) Fail(step, file + ": " + error.message());
  }
}

// The database status for the length of one operation: locked with the
// operation's text on construction, unlocked under the name that holds
// the database when it ends, whichever way it ends.
class TMaintenanceLock {
public:
  TMaintenanceLock(TRVEngine& engine, const TRVUserID& id, std::string name, const char* what)
      : engine_(engine), name_(std::move(name)) {
    // The caller's own session takes part only when it is on this database.
    const TRVUserPtr user = engine.Users().FindUser(id, id.Origin());
    // Otherwise actor_ stays null, and both status changes are made without an acting session.
    // Holding the shared pointer keeps the session object alive until the unlock.
    if (user && SameText(user->GetDatabaseName(), name_)) actor_ = user;
    const std::string text = "Database momentarily locked by " + ActingName(id) + "- " + what + ".";
    // The result is kept instead of thrown, so every caller must test Locked() before it touches
    // any file. An example of the text is "Database momentarily locked by Server- Repairing."
    locked_ = engine.SetDatabaseStatus(name_, dbsLocked, text, actor_.get()) == RESULT_OK;
  }
  // Unlocks only what this object locked itself: when the lock was refused, the status belongs to
  // someone else and must stay as it is.
  ~TMaintenanceLock() {
    if (locked_) engine_.SetDatabaseStatus(name_, dbsEnabled, {}, actor_.get());
  }
  TMaintenanceLock(const TMaintenanceLock&) = delete;
  TMaintenanceLock& operator=(const TMaintenanceLock&) = delete;

  bool Locked() const { return locked_; }
  // Must be called as soon as the data folder has moved, since the destructor unlocks by name and
  // would otherwise address a database that no longer exists under it.
  void NowNamed(const std::string& name) { name_ = name; }

private:
  TRVEngine& engine_;
  std::string name_;
  TRVUserPtr actor_;
  bool locked_ = false;
};

// Answers 2000 when the caller is logged on and the name is a database of
// the list; 3011, 3025 or 3009 otherwise.
int CheckExisting(const TRVEngine& engine, const TRVUserID& id, const std::string& name) {
  // The order decides the answer: a caller without a session learns only that, before anything
  // about the name. Server accounts pass without a session.
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  if (!engine.ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  return engine.IsDatabaseListed(name) ? RESULT_OK : ERROR_INVALID_DATABASE;
}

// A fresh name for a working folder or file.
std::string UniqueName(const std::string& prefix) { return prefix + GUIDToHexDigits(CreateGUID()); }

// Every part has a fixed width and the year comes first, so the archives of one database sort by
// age when sorted by name. gmtime_r fills a local structure, so sessions on other threads cannot
// disturb it.
std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y_%m_%d_%H_%M_%S", &parts);
  return text;
}

// Errors are dropped on purpose: this runs in a destructor and while another exception is under
// way, where a second one would end the program or hide the first. A path that does not exist is
// no error.
void RemoveQuietly(const std::string& path) {
  std::error_code error;
  fs::remove_all(path, error);
}

// Removes what a failed operation made, unless it is asked to keep it.
struct TMadeFolders {
  std::vector<std::string> Paths;
  bool Keep = false;
  // Paths are registered before they are created, so a half-made folder is covered too.
  // DuplicateDatabase sets Keep once its copy is complete; backup and restore never set it,
  // because their folders are only working space.
  ~TMadeFolders() {
    if (!Keep)
      for (const std::string& p : Paths) RemoveQuietly(p);
  }
};

std::string BackupFolder(const TRVEngine& engine) {
  std::string folder;
  try {
    if (const TRVPrefs* prefs = RVPrefs()) folder = Trim(prefs->ReadFolderValue("Plugins.Backup.BackupDir"));
  } catch (const std::exception&) {
    // A setting that cannot be read is treated like a blank one, so the backup goes to the default
    // folder instead of failing.
    folder.clear();
  }
  if (folder.empty()) return engine.AdminFolder() + "Backups/";
  // The system path is expanded before the Windows form is converted, and the separator comes last
  // because BackupDatabase appends the file name directly.
  return IncludeTrailingSeparator(FromWindowsPath(ExpandRVSystemPath(folder)));
}

// Decides which folder an entry is restored to. "Front.JPG" goes to the pictures; any other
// ending, ".jpeg" included, goes to the data folder.
bool IsPictureEntry(const std::string& name) {
  return name.size() >= 4 && SameText(name.substr(name.size() - 4), ".jpg");
}

// Moves a restored staging folder into place: the whole folder when the
// target does not exist, else file by file.
void MoveInto(const std::string& staging, const std::string& target) {
  std::error_code error;
  // No staging folder means that the archive held no entry of this kind, for example a backup made
  // without pictures.
  if (!fs::exists(staging, error)) return;
  // A single rename puts the folder in place in one step. It works because RestoreDatabase stages
  // beside the target; a rename cannot cross file systems.
  if (!fs::exists(target, error)) {
    fs::rename(staging, target, error);
    if (error) Fail("Restoring into " + target, error.message());
    return;
  }
  // Reached when a picture folder of that name already exists: restored files replace those of the
  // same name and the others stay.
  for (const std::string& file : FilesIn(staging)) {
    fs::rename(JoinPath(staging, file), JoinPath(target, file), error);
    if (error) Fail("Restoring " + file + " into " + target, error.message());
  }
  RemoveQuietly(staging);
}

}  // namespace

int DuplicateDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& source, const std::string& target) {
  if (const int result = CheckExisting(engine, id, source); result != RESULT_OK) return result;
  const auto targetFolder = engine.ResolveDatabaseName(target);
  if (!targetFolder) return ERROR_INVALID_DATABASENAME;
  // The disk is checked as well as the list, because a folder that is not listed would otherwise
  // be filled with the copy and then deleted if the copy failed.
  if (engine.IsDatabaseListed(target) || fs::exists(*targetFolder)) return ERROR_DATABASE_EXISTS;
  const std::string targetPictures = PictureFolderOf(engine, target);
  // Must be read before the copy, which creates the folder. Pictures that were there earlier are
  // then kept out of the clean-up.
  const bool picturesExisted = fs::exists(targetPictures);

  TMaintenanceLock lock(engine, id, source, "Duplicating");
  if (!lock.Locked()) return ERROR_LOCKING_DATABASE;
  // Declared after the lock, so it is destroyed first: a failed copy is removed while the source
  // is still locked.
  TMadeFolders made;
  made.Paths.push_back(*targetFolder);
  if (!picturesExisted) made.Paths.push_back(targetPictures);

  const std::string step = "Duplicating " + source + " into " + target;
  const std::string sourceFolder = engine.Databases().FolderOf(source);
  CopyPlainFiles(sourceFolder, *targetFolder, step + ": copying the data files failed");
  // A source without a table file is still duplicated, with its plain files alone.
  if (db::Database::FileExistsIn(sourceFolder)) {
    try {
      SnapshotTableFile(sourceFolder, *targetFolder, false);
    } catch (const std::exception& e) {
      Fail(step + ": copying the tables failed", e.what());
    }
  }
  const std::string sourcePictures = PictureFolderOf(engine, source);
  if (fs::is_directory(sourcePictures))
    CopyPlainFiles(sourcePictures, targetPictures, step + ": copying the pictures failed");
  // Set only after the last copy and before the refresh, so that an error while refreshing the
  // list does not delete a complete duplicate.
  made.Keep = true;
  engine.RefreshDatabaseList();
  return RESULT_OK;
}

int RenameDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& source, const std::string& target) {
  if (const int result = CheckExisting(engine, id, source); result != RESULT_OK) return result;
  const auto targetFolder = engine.ResolveDatabaseName(target);
  if (!targetFolder) return ERROR_INVALID_DATABASENAME;
  if (engine.IsDatabaseListed(target)) return ERROR_DATABASE_EXISTS;

  TMaintenanceLock lock(engine, id, source, "Renaming");
  if (!lock.Locked()) return ERROR_LOCKING_DATABASE;
  const std::string step = "Renaming " + source + " to " + target;
  if (!engine.Databases().RenameDatabase(source, target)) Fail(step + ": the data folder could not be moved", "");
  lock.NowNamed(target);

  const std::string sourcePictures = PictureFolderOf(engine, source);
  if (fs::is_directory(sourcePictures)) {
    std::error_code error;
    fs::rename(sourcePictures, PictureFolderOf(engine, target), error);
    // The lock follows the name back only if the move back succeeded; otherwise the database still
    // has the new name and is unlocked under that one. The error is thrown in both cases.
    if (error) {
      // The database goes back under its old name: nothing half moved.
      if (engine.Databases().RenameDatabase(target, source)) lock.NowNamed(source);
      Fail(step + ": the picture folder could not be moved", error.message());
    }
  }
  engine.RefreshDatabaseList();
  const std::string newFolder = IncludeTrailingSeparator(engine.Databases().FolderOf(target));
  // Sessions on the renamed database are found by its old name, and both of their data interfaces
  // are pointed at the new folder. This comes after both folders have moved, so a failed rename
  // never redirects a session.
  for (const TRVUserPtr& user : engine.Users().Snapshot()) {
    if (!SameText(user->GetDatabaseName(), source)) continue;
    user->MasterData->SetDirectory(newFolder);
    user->SheetData->SetDirectory(newFolder);
  }
  return RESULT_OK;
}

int RepairDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& name) {
  if (const int result = CheckExisting(engine, id, name); result != RESULT_OK) return result;
  TMaintenanceLock lock(engine, id, name, "Repairing");
  if (!lock.Locked()) return ERROR_LOCKING_DATABASE;
  // The lines are traced only once the repair has returned. If it throws, the lock is still
  // released while the exception passes.
  std::vector<std::string> log;
  RepairFolderTables(engine.Databases().FolderOf(name), &log);
  // Tables whose damaged pages could not be read have lost those rows: the
  // trace names every table and what the repair did to it.
  for (const std::string& line : log) Norv_DebugStr("Repair " + name + " " + line);
  return RESULT_OK;
}

int BackupDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& name, std::string& fileName,
                   std::uint8_t options, const std::string& password, std::uint8_t mode) {
  fileName.clear();
  if (const int result = CheckExisting(engine, id, name); result != RESULT_OK) return result;
  {
    // The inner block ends this session before the lock is requested, and the check-out is
    // recorded before the snapshot is taken.
    TRVInternalSessionScope session(engine, id, name);
    if (session.Result() != RESULT_OK) return session.Result();
    if (!session.Database()) Fail("Recording the check-out of " + name, "the database is not open");
    session.Database()->AddCheckout(CreateGUID());
  }

  TMaintenanceLock lock(engine, id, name, "Archiving");
  if (!lock.Locked()) return ERROR_LOCKING_DATABASE;
  const std::string backups = engine.AdminFolder() + "Backups/";
  // A stream backup is a passing file that the handler sends and deletes, so it gets a unique name
  // in the engine's own folder. Other modes use the configured folder and a readable time stamp.
  const std::string target = mode == kBackupToStream
                                 ? backups + UniqueName(name + "_") + "_STREAM.rvz"
                                 : BackupFolder(engine) + name + "_" + UtcStamp() + ".rvz";
  std::error_code error;
  fs::create_directories(backups, error);
  fs::create_directories(fs::path(target).parent_path(), error);
  if (error) Fail("Archiving " + name + ": the backup folder could not be made", error.message());

  // The table file goes in as a snapshot in a working folder named like
  // the data folder, so that its entry keeps the data folder's name.
  const std::string dataFolder = engine.Databases().FolderOf(name);
  const std::string dataFolderName = EntryBaseName(dataFolder);
  const std::string work = engine.TempFolder() + UniqueName("backup-");
  TMadeFolders workFolder;
  workFolder.Paths.push_back(work);
  // For a data folder called Shop the snapshot lies in Shop under the working folder. Archiving it
  // relative to the working folder matches the plain files, which are archived relative to the
  // folder that holds all databases.
  const std::string snapshot = JoinPath(work, dataFolderName);
  // The options are bits: 6 takes all data files and the pictures, while 4 takes the pictures but
  // only those plain data files whose names begin with "Master".
  const bool allData = (options & kBackupAllDataFiles) != 0;
  if (db::Database::FileExistsIn(dataFolder)) SnapshotTableFile(dataFolder, snapshot, !allData);

  try {
    TRVCompression archive;
    archive.OpenFile(target, kArchiveWrite);
    if (db::Database::FileExistsIn(snapshot))
      archive.CompressFile(JoinPath(snapshot, db::Database::kFileName), work, password, kMethodRLEZlib);
    for (const std::string& file : FilesIn(dataFolder))
      if (!IsTableFile(file) && (allData || StartsText(file, "Master")))
        archive.CompressFile(JoinPath(dataFolder, file), engine.DatabaseFolder(), password, kMethodRLEZlib);
    // Pictures are stored without compression, since JPEG data is already compressed and would
    // cost time for almost no gain.
    if (options & kBackupPictures) {
      const std::string pictures = PictureFolderOf(engine, name);
      for (const std::string& file : FilesIn(pictures))
        archive.CompressFile(JoinPath(pictures, file), engine.PictureFolder(), password, kMethodStored);
    }
    // Closing belongs inside the try block: an archive that fails while being finished is removed
    // like one that fails earlier.
    archive.CloseFile();
  } catch (...) {
    // A half-written archive is never left to look like a backup.
    RemoveQuietly(target);
    throw;
  }
  // Set only once the archive is closed, so on any other outcome the caller finds the name empty.
  fileName = target;
  return RESULT_OK;
}

int RestoreDatabase(TRVEngine& engine, const TRVUserID& id, const std::string& name, const std::string& password,
                    const std::string& bytes, std::string& errors) {
  errors.clear();
  // CheckExisting cannot be used here, because it demands a listed database and a restore demands
  // the opposite.
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  const auto dataFolder = engine.ResolveDatabaseName(name);
  if (!dataFolder) return ERROR_INVALID_DATABASENAME;
  if (engine.IsDatabaseListed(name) || fs::exists(*dataFolder)) return ERROR_DATABASE_EXISTS;
  const std::string pictureFolder = PictureFolderOf(engine, name);

  // Everything is extracted into working folders first: an archive that
  // cannot be read (damaged, wrong password) restores nothing.
  const std::string unique = UniqueName("~restore-");
  // Each staging folder sits next to its final place, so MoveInto can rename instead of copying.
  // Both may share one unique name because their parent folders differ.
  const std::string dataStage = JoinPath(ExcludeTrailingSeparators(engine.DatabaseFolder()), unique);
  const std::string pictureStage = JoinPath(ExcludeTrailingSeparators(engine.PictureFolder()), unique);
  TMadeFolders stages;
  stages.Paths = {dataStage, pictureStage};

  TRVCompression archive;
  archive.OpenFile("", bytes.data(), bytes.size(), kArchiveRead);
  for (int i = 0; i < archive.FileCount(); ++i) {
    TRVCompressionFileHeader entry = archive.GetFileHeader(i);
    const std::string stored = entry.FileName;
    // Only the last part of the stored name is used, so an archive of Shop can be restored as
    // Store: "Shop/Master.dat" becomes Master.dat in the staging folder. The full stored name is
    // kept for messages.
    entry.FileName = EntryBaseName(stored);
    try {
      // An entry such as "Shop/" has nothing left after its folder is cut off. The exception is
      // caught by the general handler below, so it costs one error line and not the whole restore.
      if (Trim(entry.FileName).empty() || entry.FileName == "." || entry.FileName == "..")
        throw std::runtime_error("The entry has no file name.");
      archive.DecompressFile(entry, IsPictureEntry(entry.FileName) ? pictureStage : dataStage, kExtractCreateFolders,
                             password);
    } catch (const ERVCompressionException& e) {
      // An error from the archive itself ends the restore before anything has been moved into
      // place, and the staging folders are removed on the way out.
      Fail("Restoring " + name + " from the archive failed at " + stored, e.what());
    } catch (const std::exception& e) {
      // Any other error concerns this entry alone: it is traced, added to the caller's text and
      // the loop goes on. The restore can therefore answer RESULT_OK with errors not empty.
      const std::string line = stored + " " + e.what();
      Norv_DebugStr(line);
      errors += line + "\r\n";
    }
  }
  archive.CloseFile();
  MoveInto(dataStage, *dataFolder);
  MoveInto(pictureStage, pictureFolder);
  engine.RefreshDatabaseList(true);
  return RESULT_OK;
}

void GetDatabaseSizes(TRVEngine& engine, TRVDatabaseSizeList& list, std::uint8_t options) {
  for (int i = 0; i < list.Count(); ++i) {
    // Both sizes are cleared first, so an entry skipped below, for a bad name or a missing data
    // folder, reports 0 and not a value sent by the client.
    list.SetDataSize(i, 0);
    list.SetPictureSize(i, 0);
    const std::string name = Trim(list.GetName(i));
    if (!engine.ResolveDatabaseName(name)) continue;
    const std::string data = engine.Databases().FolderOf(name);
    if (!fs::is_directory(data)) continue;
    // Bit 1 asks for the data and bit 2 for the pictures, so 3 measures both. A size that was not
    // asked for stays 0.
    if (options & 1) list.SetDataSize(i, FolderSize(data));
    if (options & 2) list.SetPictureSize(i, FolderSize(PictureFolderOf(engine, name)));
  }
}

namespace {

// The archive file of a restore from the server: inside the root.
int ReadArchiveFile(TRVEngine& engine, const std::string& requested, std::string& bytes) {
  std::string path;
  if (ResolveRootPath(engine, requested, path) != RESULT_OK || !fs::is_regular_file(path))
    return ERROR_INVALIDFILENAME;
  bytes = ReadLimitedFile(path);
  return RESULT_OK;
}

// Reads a Mode 1 answer's file into the reply and deletes it.
void ReplyWithFile(const std::string& fileName, TStream& reply) {
  // The whole file is in memory before it is deleted, so the reply no longer depends on it.
  TBytesReply answer{.Bytes = ReadLimitedFile(fileName)};
  RemoveQuietly(fileName);
  reply.SetSize(0);
  WriteBody(reply, answer);
}

}  // namespace

void RegisterMaintenanceHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  // The named databases pass the name rule and the caller's access first.
  const auto access = [&engine](const TRVUserID& id, const std::string& name) {
    // The cast gives both return statements the same type, which a lambda without a declared
    // return type requires.
    if (!engine.ResolveDatabaseName(name)) return static_cast<int>(ERROR_INVALID_DATABASENAME);
    return engine.CheckNamedDatabase(id, name);
  };
  manager.SetHandler(REQUEST_DUPLICATE_DATABASE, [&engine, access](const TRVUserID& id, R& request, R&) -> int {
    TDuplicateDatabaseRequest duplicate;
    ReadBody(request, duplicate);
    const std::string source = Trim(duplicate.Source), target = Trim(duplicate.Target);
    // Only the source passes the access check, since the target does not exist yet;
    // DuplicateDatabase tests the target's name itself. Trimming comes first so that the name
    // checked is the name used.
    if (const int result = access(id, source); result != RESULT_OK) return result;
    return DuplicateDatabase(engine, id, source, target);
  });
  manager.SetHandler(REQUEST_RENAME_DATABASE, [&engine, access](const TRVUserID& id, R& request, R&) -> int {
    TRenameDatabaseRequest rename;
    ReadBody(request, rename);
    const std::string source = Trim(rename.Source), target = Trim(rename.Target);
    if (const int result = access(id, source); result != RESULT_OK) return result;
    return RenameDatabase(engine, id, source, target);
  });
  manager.SetHandler(REQUEST_REPAIR_DATABASE, [&engine, access](const TRVUserID& id, R& request, R&) -> int {
    TRepairDatabaseRequest repair;
    ReadBody(request, repair);
    const std::string name = Trim(repair.Name);
    if (const int result = access(id, name); result != RESULT_OK) return result;
    return RepairDatabase(engine, id, name);
  });
  manager.SetHandler(REQUEST_BACKUP_DATABASE, [&engine, access](const TRVUserID& id, R& request, R& reply) -> int {
    TBackupDatabaseRequest backup;
    ReadBody(request, backup);
    const std::string name = Trim(backup.Name);
    if (const int result = access(id, name); result != RESULT_OK) return result;
    std::string fileName;
    const int result = BackupDatabase(engine, id, name, fileName, backup.Options, backup.Password, backup.Mode);
    // In the other modes the archive stays on the server and this handler writes nothing to the
    // reply.
    if (result == RESULT_OK && backup.Mode == kBackupToStream) ReplyWithFile(fileName, reply);
    return result;
  });
  manager.SetHandler(REQUEST_RESTORE_DATABASE, [&engine](const TRVUserID& id, R& request, R& reply) -> int {
    TRestoreDatabaseRequest restore;
    ReadBody(request, restore);
    std::string bytes;
    // Mode 0 names an archive file on the server; any other mode carries the archive in the
    // request itself, where an empty one is refused before the restore begins.
    if (restore.Mode == 0) {
      if (const int result = ReadArchiveFile(engine, restore.ArchiveFile, bytes); result != RESULT_OK) return result;
    } else {
      bytes = restore.Archive.Str();
      if (bytes.empty()) return ERROR_INVALID_ITEM;
    }
    std::string errors;
    const int result = RestoreDatabase(engine, id, Trim(restore.Name), restore.Password, bytes, errors);
    // The reply carries the error lines of the entries that were left out, and an empty text means
    // that every entry was restored.
    if (result == RESULT_OK) WriteBody(reply, TBytesReply{.Bytes = std::move(errors)});
    return result;
  });
  manager.SetHandler(REQUEST_GET_DBSIZES, [&engine](const TRVUserID&, R& request, R& reply) -> int {
    TRVDatabaseSizeList list;
    TGetDatabaseSizesRequest asked{.List = list};
    ReadBody(request, asked);
    GetDatabaseSizes(engine, list, asked.Options);
    WriteBody(reply, TGetDatabaseSizesReply{.List = list});
    return RESULT_OK;
  });
}

}  // namespace rv
