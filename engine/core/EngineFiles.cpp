/*
 * Answers clients' file requests against the server's root folder. Single files, lists and file
 * information share one route: the log-on check, ResolveRootPath to turn the request into a path
 * under the root, then MayAccess for the caller's rights. Sheets and preference files take a
 * shorter one, where the request must be a single name in a fixed folder. Times or versions are
 * compared before content is read, so a client that is up to date gets a result code and no bytes.
 * The handlers at the end unpack a request, call these functions and pass their result code on.
 */
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineHandlers.h"

#include <sys/stat.h>

#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "core/base/FolderUtils.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/FileList.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RVConstants.h"
#include "core/data/SystemFileList.h"
#include "core/settings/Prefs.h"
#include "engine/core/Engine.h"
#include "engine/core/NameRule.h"
#include "engine/protocol/EngineExports.h"
#include "engine/protocol/FileBodies.h"
#include "engine/protocol/RequestHeader.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/win/IniFile.h"
#include "platform/win/ProgramNames.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// The window is inclusive on both sides: a difference of exactly this size still counts as the
// same time.
constexpr std::int64_t kSameTimeWindow = 100000000;  // ten seconds in 100-ns units
// The one file whose bytes depend on who asks for it; see ReadForCaller.
constexpr const char* kUsersFile = "RVUsers.bin";


// A pure text prefix test that ignores case. The folder must end in its separator, or "/srv/rv2/a"
// would count as below "/srv/rv". A folder is not below itself, because the path has to be longer.
bool IsBelow(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && SameText(path.substr(0, folder.size()), folder);
}

// Compares the names only; whether the file exists is not asked.
bool IsFile(const std::string& path, const std::string& expected) { return SameText(path, expected); }

// A setting the folder registry keeps for its owner only (task secrets).
bool IsSecretSetting(const std::string& path, const std::string& settingsFolder) {
  // The mode bits carry the mark: a regular file that neither group nor others may read is secret,
  // so 0600 is and 0640 is not. A path that cannot be examined, such as a file not made yet, is
  // not secret.
  if (!IsBelow(path, settingsFolder)) return false;
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IRGRP | S_IROTH)) == 0 && S_ISREG(st.st_mode);
}

// The server's own accounts pass without a look at the user definitions; for the others the
// trimmed user name decides.
bool IsAdministrator(const TRVEngine& engine, const TRVUserID& id) {
  return TRVEngine::IsServerAccount(id) || engine.UserDefs().CheckAdministrator(Trim(id.UserName)) == RESULT_OK;
}

// What a user who is no administrator may reach.
bool UserMay(const TRVEngine& engine, const std::string& user, const std::string& path, TRootAccess access) {
  // The user's own event log is tested first because it is open for reading and writing alike. The
  // user name is part of the compared names, so the caller passes it trimmed.
  const std::string admin = engine.AdminFolder(), prefs = engine.SystemFolder() + "Preferences/";
  const std::string ownLog = admin + "UserEventLogs/" + user + ".log";
  if (IsFile(path, ownLog)) return true;
  // Writing is settled completely in this block: user "anna" may write
  // Preferences/anna_Options.ini and the two sister files, and nothing from the read list further
  // down applies.
  if (access == TRootAccess::Write) {
    for (const char* suffix : {"_Options.ini", "_Sheets.ini", "_Defaults.ini"})
      if (IsFile(path, prefs + user + suffix)) return true;
    return false;
  }
  // The users file passes here for everyone, but ReadForCaller then replaces its content with the
  // caller's own definition.
  return IsBelow(path, engine.SystemFolder()) || IsFile(path, admin + "nosync.txt") ||
         IsFile(path, admin + "ChangeReportDefinitions.xml") || IsFile(path, admin + kUsersFile);
}

// The users file as a user who is no administrator reads it: only that
// user's own definition, for logging on away from the server.
std::string OwnUsersFile(TRVEngine& engine, const std::string& user) {
  // Builds a fresh list instead of cutting down the shared one, so the engine's user definitions
  // stay untouched.
  TRVUserDefList own;
  const TRVUserDefPtr def = engine.UserDefs().FindName(user);
  // AddUser makes the entry under the definition's name and Assign then fills it from that
  // definition. A user without a definition gets a file whose list has no entries.
  if (def && own.AddUser(def->Name, "placeholder") >= 0) own.FindName(def->Name)->Assign(*def, true);
  fs::create_directories(engine.TempFolder());
  // The process number and the address of the local list make the name unique: two requests
  // running at once have their lists at different addresses and so do not write the same file.
  const std::string temp = engine.TempFolder() + "users_" + std::to_string(::getpid()) + "_" +
                           std::to_string(reinterpret_cast<std::uintptr_t>(&own)) + ".bin";
  own.SaveToFile(temp);
  std::string bytes;
  // The temporary file is removed whether the read succeeds or raises; it holds a user definition
  // and must not stay behind.
  try {
    bytes = ReadWholeFile(temp);
  } catch (...) {
    fs::remove(temp);
    throw;
  }
  fs::remove(temp);
  return bytes;
}

// The bytes a caller reads of a file it may read.
std::string ReadForCaller(TRVEngine& engine, const TRVUserID& id, const std::string& path) {
  // Administrators get the stored users file as it is. The substitution covers the bytes only: the
  // time RetrieveFile compares and reports is still that of the stored file.
  if (IsFile(path, engine.AdminFolder() + kUsersFile) && !IsAdministrator(engine, id))
    return OwnUsersFile(engine, Trim(id.UserName));
  return ReadLimitedFile(path);
}

// total runs on over the sheet, its associated files and the supplement of one reply, so the limit
// holds for their sum and not just for each file. A file that would break the limit raises before
// it joins the list.
void AddSheetFile(std::vector<TFormFile>& files, const std::string& path, std::int64_t& total) {
  TFormFile file{Norv_ExtractFileName(path), ReadLimitedFile(path)};
  total += static_cast<std::int64_t>(file.Bytes.size() + file.Name.size()) + 8;
  if (total > kDefaultMaxMessageTotal - 4096) throw std::runtime_error("The sheet's files are larger than a reply may be.");
  files.push_back(std::move(file));
}

}  // namespace

std::string ReadLimitedFile(const std::string& path) {
  std::error_code error;
  // The size is asked before reading, so an oversized file is refused without loading it into
  // memory. When the size cannot be found the check is passed over and ReadWholeFile meets the
  // problem itself.
  const std::uintmax_t size = fs::file_size(path, error);
  if (!error && size > static_cast<std::uintmax_t>(kDefaultMaxMessageTotal) - 4096)
    throw std::runtime_error("The file " + Norv_ExtractFileName(path) + " is larger than a reply may be.");
  return ReadWholeFile(path);
}

int ResolveRootPath(const TRVEngine& engine, const std::string& requested, std::string& path) {
  // Cleared first, so a refused request leaves path empty.
  path.clear();
  const std::string root = ExcludeTrailingSeparators(engine.RootFolder());
  std::string relative;
  if (IsRVSystemPath(requested)) {
    relative = requested.substr(std::string_view("RVSYSTEM\\").size());
  } else {
    const std::string native = FromWindowsPath(requested);
    // The added "/" keeps a neighbour such as "/srv/rv2" from passing as part of the root
    // "/srv/rv". The root itself is let through separately, since IsBelow does not accept it.
    if (!IsBelow(native, root + "/") && native != root) return ERROR_INVALIDFILENAME;
    // With the root "/srv/rv", "/srv/rv/System/a.ini" becomes "System/a.ini"; the extra one skips
    // the slash.
    relative = native.size() > root.size() ? native.substr(root.size() + 1) : std::string();
  }
  // Nothing left after the prefix means the root folder itself. RetrieveFileList depends on this
  // when a mask stands directly behind "RVSYSTEM\".
  if (ExcludeTrailingSeparators(FromWindowsPath(relative)).empty()) {
    path = root;
    return RESULT_OK;
  }
  try {
    const std::string resolved = ResolveInside(root, relative, TNameCase::IgnoreCase);
    // The real path of what exists decides: no link leads elsewhere.
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet, which SendFile needs for new
    // files and folders. The root goes through the same call, so a root that is itself reached
    // through a link still matches.
    const std::string real = fs::weakly_canonical(resolved, error).string();
    if (error || !IsBelow(real, fs::weakly_canonical(root, error).string() + "/")) return ERROR_INVALIDFILENAME;
    // The path handed back is the one under the configured root and not the canonical one, because
    // the access rule compares it as text with the engine's folder names.
    path = resolved;
    return RESULT_OK;
  } catch (const EPathRefused&) {
    return ERROR_INVALIDFILENAME;
  }
}

namespace {

// Expects a path that is already resolved. RetrieveFileList calls it for each file found,
// CheckRootAccess once for a request.
int MayAccess(const TRVEngine& engine, const TRVUserID& id, const std::string& path, TRootAccess access) {
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  if (IsAdministrator(engine, id)) {
    // The programs folder can be read by administrators but not written, whatever their rights
    // elsewhere.
    if (access == TRootAccess::Write && IsBelow(path, engine.RootFolder() + "Programs/")) return ERROR_NOADMINRIGHTS;
    // Secret settings are refused for reading and writing alike.
    if (IsSecretSetting(path, engine.AdminFolder() + "Settings/")) return ERROR_NOADMINRIGHTS;
    return RESULT_OK;
  }
  return UserMay(engine, Trim(id.UserName), path, access) ? RESULT_OK : ERROR_NOADMINRIGHTS;
}

}  // namespace

int CheckRootAccess(TRVEngine& engine, const TRVUserID& id, const std::string& requested, TRootAccess access,
                    std::string& path) {
  // The log-on test stands before the path is looked at, so a caller not logged on gets the same
  // answer for good and bad paths.
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  if (const int resolved = ResolveRootPath(engine, requested, path); resolved != RESULT_OK) return resolved;
  // path is already filled when the rule refuses, so callers must test the result before they use
  // it.
  return MayAccess(engine, id, path, access);
}

int CompareFileTimes(const TFileTime& client, const TFileTime& server) {
  const std::int64_t difference = Norv_FileTimeDiff(client, server);
  // A client copy 15 seconds behind gives -150000000 and counts as old; one 10 seconds ahead gives
  // exactly 100000000 and still matches; one 11 seconds ahead makes the server's copy the old one.
  if (difference < -kSameTimeWindow) return ERROR_OUTOFSYNC_OLDCLIENTFILE;
  if (difference <= kSameTimeWindow) return RESULT_OK;
  return ERROR_OUTOFSYNC_OLDSERVERFILE;
}

void ReplaceFileWithTime(const std::string& target, const std::string& bytes, const TFileTime* time) {
  TAtomicFile file(target);
  file.Stream().WriteBytes(bytes);
  // The content is synced before Commit gives the temporary file the target's name, so that name
  // does not come to stand for data still waiting to be written.
  file.Stream().Sync();
  // The time is set after the last write, since writing would move it on again. When it cannot be
  // set the exception skips Commit and the target keeps its former content.
  if (time && !Norv_SetFileTime(file.TempName(), *time))
    throw std::runtime_error("The time of " + Norv_ExtractFileName(target) + " cannot be set.");
  file.Commit();
}

int RetrieveFile(TRVEngine& engine, const TRVUserID& id, const std::string& requested, const TFileTime& clientTime,
                 std::string& data, TFileTime& serverTime) {
  data.clear();
  std::string path;
  if (const int access = CheckRootAccess(engine, id, requested, TRootAccess::Read, path); access != RESULT_OK)
    return access;
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return ERROR_INVALIDFILENAME;
  const TFileTime fileTime = Norv_GetFileTime(path);
  // Only an older client copy leads to a transfer. The two answers below return with data empty
  // and serverTime untouched, so the caller may use serverTime only after RESULT_OK.
  const int order = CompareFileTimes(clientTime, fileTime);
  if (order == RESULT_OK) return RESULT_FILETIMES_MATCH;
  if (order == ERROR_OUTOFSYNC_OLDSERVERFILE) return ERROR_OUTOFSYNC_OLDSERVERFILE;
  serverTime = fileTime;
  data = ReadForCaller(engine, id, path);
  return RESULT_OK;
}

int SendFile(TRVEngine& engine, TRVSystemManager* manager, const TRVUserID& id, const std::string& requested,
             const TFileTime& time, const std::string& data) {
  std::string path;
  if (const int access = CheckRootAccess(engine, id, requested, TRootAccess::Write, path); access != RESULT_OK)
    return access;
  const std::size_t slash = path.rfind('/');
  // The target may lie in folders that do not exist yet, which ResolveRootPath allows, so they are
  // made before the temporary file is opened.
  fs::create_directories(path.substr(0, slash));
  if (fs::exists(path)) fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  ReplaceFileWithTime(path, data, &time);
  // The steps from here on follow the replacement on purpose: they take the version or the sheet's
  // data from the file now in place. Names and extensions are compared ignoring case.
  const std::string name = Norv_ExtractFileName(path), ext = Norv_ExtractFileExt(path);
  if (SameText(name, LinuxProgramName("RVClient.exe"))) {
    engine.StageClientExeVersion(static_cast<std::int64_t>(Norv_GetFileVersion(path)), manager);
  }
  if (SameText(ext, ".rvx") || SameText(ext, ".rvt")) {
    // The sheet list is shared with the other requests, so it changes only under the write lock.
    // Updating it here lets the next RetrieveForm compare against the new file.
    TWriteLock lock(engine.OpenForms().Sync());
    engine.OpenForms().SheetList.AddOrUpdateFile(path, false);
  }
  // Only an administrator's new engine library asks for a restart; the
  // file itself is installed only through the signed update list.
  if (SameText(name, LinuxProgramName("RVSystem.dll")) && IsAdministrator(engine, id))
    return RESULT_OK | RV_REBOOT_AFTER_REPLY;
  return RESULT_OK;
}

int RetrieveForm(TRVEngine& engine, const TRVUserID& id, const std::string& sheetName, std::uint64_t clientVersion,
                 std::uint64_t clientSupplementVersion, std::vector<TFormFile>& files) {
  files.clear();
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  // The extension is dropped, so "Door" and "Door.rvx" ask for the same sheet.
  const std::string name = Norv_RemoveFileExt(Trim(sheetName));
  // This function does not go through CheckRootAccess; the demand for a single path component is
  // what keeps the request inside the forms folder.
  if (!IsOnePathComponent(name)) return ERROR_INVALIDFILENAME;
  // The sheet file is required and its name must resolve. The supplement may be missing, which is
  // tested where it is used.
  const std::optional<std::string> sheetFile = ResolveRequestName(engine.FormsFolder(), name, ".rvx");
  const std::optional<std::string> supplement = ResolveRequestName(engine.FormsFolder(), name, ".suf");
  if (!sheetFile) return ERROR_INVALIDFILENAME;
  TRVQuoteInfo entry;
  {
    // The entry is copied out under the lock, so the file reading further down runs without
    // holding up other users of the list.
    TWriteLock lock(engine.OpenForms().Sync());
    TRVQuoteInfoList& list = engine.OpenForms().SheetList;
    int index = list.IndexOfFileName(name);
    // A sheet put into the folder since the list was last updated is taken in on demand.
    if (index < 0 && fs::is_regular_file(*sheetFile)) {
      list.AddOrUpdateFile(*sheetFile, false);
      index = list.IndexOfFileName(name);
    }
    if (index < 0) return ERROR_INVALIDFILENAME;
    entry.Assign(list.GetItem(index));
  }
  std::int64_t total = 0;
  // The associated files are named by the header on disk. Each name is cut down to its last
  // component and looked up in the forms folder, and one that is not found there is left out
  // without an error.
  const auto sendSheet = [&] {
    TRVQuoteInfo header;
    header.LoadFromFile(*sheetFile);
    AddSheetFile(files, *sheetFile, total);
    for (int i = 0; i < header.AssociatedFileCount(); ++i) {
      const std::optional<std::string> associated =
          ResolveRequestName(engine.FormsFolder(), Norv_ExtractFileName(FromWindowsPath(header.GetAssociatedFile(i))));
      if (associated && fs::is_regular_file(*associated)) AddSheetFile(files, *associated, total);
    }
  };
  int result;
  // A positive order means the server's listed sheet is newer than the client's, zero that both
  // are the same.
  const std::int32_t order = CompareFileVersions(SheetHeaderVersion(entry), clientVersion);
  if (order > 0) {
    sendSheet();
    result = RESULT_OK;
  } else if (order == 0) {
    result = RESULT_VERSIONS_MATCH;
  } else if (engine.OpenForms().IsOpen(entry.FileName)) {
    // Returns at once, so a newer supplement is not offered along with this refusal; the same
    // holds for the other early return below.
    return ERROR_OUTOFSYNC_OLDSERVERFILE;
  } else {
    // The list says the client is ahead, but the file may be newer than its list entry, so its
    // header is read again before deciding.
    TRVQuoteInfo header;
    header.LoadFromFile(*sheetFile);
    const std::uint64_t v = header.FileVersion;
    const std::uint32_t clientHalf = static_cast<std::uint32_t>(clientVersion >> 32);
    // major is bits 32 to 47 and minor bits 48 to 63; clientHalf holds the same two parts. For the
    // client's 0x0003000200000000 they are 2 and 3. A file with 0x0004000200000000 gives 2 and 4
    // and is sent.
    const std::uint16_t major = static_cast<std::uint16_t>(v >> 32), minor = static_cast<std::uint16_t>(v >> 48);
    if (major >= static_cast<std::uint16_t>(clientHalf) && minor > static_cast<std::uint16_t>(clientHalf >> 16)) {
      sendSheet();
      result = RESULT_OK;
    } else if (static_cast<std::uint32_t>(entry.FileVersion >> 32) != clientHalf) {
      return ERROR_OUTOFSYNC_OLDSERVERFILE;
    } else {
      // The client is ahead in the lower 32 bits only, which counts as the same version.
      result = RESULT_VERSIONS_MATCH;
    }
  }
  // The supplement has a version of its own. When it alone is newer, the result turns from a match
  // into RESULT_OK and the reply carries just this file.
  if (supplement && fs::is_regular_file(*supplement)) {
    TRVQuoteInfo header;
    header.LoadFromFile(*supplement);
    if (CompareFileVersions(SheetHeaderVersion(header), clientSupplementVersion) > 0) {
      AddSheetFile(files, *supplement, total);
      result = RESULT_OK;
    }
  }
  return result;
}

int RetrieveFileList(TRVEngine& engine, const TRVUserID& id, const std::string& requested, bool recurse,
                     TRVFileList& list) {
  list.Clear();
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  // Either kind of separator ends the folder part: "RVSYSTEM\System\*.ini" splits into
  // "RVSYSTEM\System\" and the mask "*.ini".
  const std::size_t cut = requested.find_last_of("/\\");
  const std::string folderPart = cut == std::string::npos ? std::string() : requested.substr(0, cut + 1);
  const std::string mask = requested.substr(folderPart.size());
  std::string folder;
  if (const int resolved = ResolveRootPath(engine, folderPart, folder); resolved != RESULT_OK) return resolved;
  // The separator is needed twice: to join the mask and to make the cut below leave names without
  // a leading slash.
  folder = IncludeTrailingSeparator(folder);
  TRVFileList all;
  all.AddFiles(folder + mask, recurse);
  // Only what the caller may read is listed; names relative to the folder.
  for (int i = 0; i < all.Count(); ++i) {
    TRVFile file = all.GetItem(i);
    // Rights are checked for each file and not for the folder. Refused files are dropped silently,
    // so a folder with nothing readable gives an empty list and RESULT_OK.
    if (MayAccess(engine, id, file.FileName, TRootAccess::Read) != RESULT_OK) continue;
    file.FileName = ToWindowsPath(file.FileName.substr(folder.size()));
    list.Add(std::move(file));
  }
  return RESULT_OK;
}

int RetrieveUserPrefs(TRVEngine& engine, const TRVUserID& id, const std::string& fileName,
                      std::int32_t clientVersion, std::string& data) {
  data.clear();
  if (!engine.Users().FindUser(id, id.Origin()) && !TRVEngine::IsServerAccount(id)) return ERROR_USER_NOTLOGGEDON;
  const std::string folder = engine.SystemFolder() + "Preferences/";
  // The name must be a single component, as this request does not pass through CheckRootAccess.
  if (!IsOnePathComponent(fileName)) return ERROR_INVALIDFILENAME;
  std::error_code error;
  // A root that has no preferences folder yet holds no file of that name:
  // the client keeps its own copy.
  if (!fs::is_directory(folder, error)) return RESULT_USERPREFS_INVALIDFILE;
  const std::optional<std::string> path = ResolveRequestName(folder, fileName);
  if (!path) return ERROR_INVALIDFILENAME;
  if (!fs::is_regular_file(*path, error)) return RESULT_USERPREFS_INVALIDFILE;
  TIniFile ini(*path);
  // The counter inside the file decides here, not its time, and a file without one counts as 0.
  // With 5 stored, a client at 5 has a match, one at 6 is told that the server's file is old, and
  // one at 4 receives the file.
  const std::int32_t version = ini.ReadInteger("INCREMENTING_VERSION", "VERSION_NUMBER", 0);
  if (clientVersion == version) return RESULT_VERSIONS_MATCH;
  if (clientVersion > version) return RESULT_USERPREFS_OLDFILE;
  data = ReadLimitedFile(*path);
  return RESULT_OK;
}

void RegisterFileHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  // The handlers keep plain pointers, so the engine and the manager must outlive every request
  // served through them.
  TRVEngine* e = &engine;
  TRVSystemManager* m = &manager;

  manager.SetHandler(REQUEST_RETRIEVEFILE, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveFileRequest asked;
    ReadBody(request, asked);
    std::string data;
    TFileTime serverTime;
    const int result = RetrieveFile(*e, id, asked.Name, TFileTime::FromValue(asked.Time), data, serverTime);
    if (result == RESULT_OK) WriteBody(reply, TRetrieveFileReply{.Time = serverTime.Value(), .Content = std::move(data)});
    return result;
  });
  manager.SetHandler(REQUEST_SENDFILE, [e, m](const TRVUserID& id, R& request, R&) -> int {
    TSendFileRequest sent;
    ReadBody(request, sent);
    return SendFile(*e, m, id, sent.Name, TFileTime::FromValue(sent.Time), sent.Content.Str());
  });
  manager.SetHandler(REQUEST_RETRIEVEFILELIST, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveFileListRequest asked;
    ReadBody(request, asked);
    TFileListReply answer;
    const int result = RetrieveFileList(*e, id, asked.Mask, asked.Recurse, answer.List);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_RETRIEVEFILEINFO, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveFileInfoRequest asked;
    ReadBody(request, asked);
    std::string path;
    if (const int access = CheckRootAccess(*e, id, asked.Name, TRootAccess::Read, path); access != RESULT_OK)
      return access;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return ERROR_INVALIDFILENAME;
    // The reply names the resolved path on the server, not the text the client asked with.
    WriteBody(reply, TRetrieveFileInfoReply{.Path = path, .Time = Norv_GetFileTime(path).Value()});
    return RESULT_OK;
  });
  manager.SetHandler(REQUEST_RETRIEVEFORM, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveFormRequest asked;
    ReadBody(request, asked);
    TRetrieveFormReply answer;
    const int result = RetrieveForm(*e, id, asked.SheetName, asked.Version, asked.Supplement, answer.Files);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_RETRIEVEUSERPREFS, [e](const TRVUserID& id, R& request, R& reply) -> int {
    TRetrieveUserPrefsRequest asked;
    ReadBody(request, asked);
    std::string data;
    const int result = RetrieveUserPrefs(*e, id, asked.FileName, asked.Version, data);
    if (result == RESULT_OK) WriteBody(reply, TBytesReply{.Bytes = std::move(data)});
    return result;
  });
  manager.SetHandler(REQUEST_RETRIEVE_SYSTEMVERSIONLIST, [e](const TRVUserID& id, R&, R& reply) -> int {
    TLinesReply answer;
    {
      // One lock spans both calls: the list is brought up to date and then read for the answer,
      // and no other writer may change it in between.
      TWriteLock lock(e->OpenForms().Sync());
      e->OpenForms().UpdateSheetList(false);
      GetLocalRVSystemFiles(answer.Lines, static_cast<std::uint64_t>(id.ClientExeVersion), e->SystemFolder(),
                            &e->OpenForms().SheetList);
    }
    WriteBody(reply, answer);
    return RESULT_OK;
  });
}

}  // namespace rv
