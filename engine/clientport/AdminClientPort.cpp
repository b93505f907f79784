/*
 * Carries out an administrator's requests to the server: backups, variables, file lists, single
 * files and the synchronisation of the local system folder. A request follows one path:
 * SendRequest, then CheckResult, then ReadReplyBody where the answer has a body, so the code is
 * checked before the body is touched. Files that arrive go through ReplaceLocalFile, which swaps
 * them in whole. FileSync sits on top: it compares the local and remote version lists, filters the
 * differences, and moves files one by one with RetrieveFile and SendFile, reporting through
 * callbacks.
 */
#include "engine/clientport/AdminClientPort.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/base/FileTime.h"
#include "core/base/LocalTime.h"
#include "core/base/TextFields.h"
#include "core/base/TextLines.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/FileList.h"
#include "core/data/RVConstants.h"
#include "core/data/SystemFileList.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/FileBodies.h"
#include "engine/protocol/ServerError.h"
#include "engine/protocol/SessionBodies.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/SystemError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Wildcard.h"

namespace rv {
namespace {

// The error_code form makes an unreadable path count as absent instead of throwing. A folder is
// not a file here.
bool FileExists(const std::string& fileName) {
  std::error_code error;
  return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

// Answers the suffix with its dot, or nothing. A dot before the last slash belongs to a folder:
// "a.b\c" has no extension. Both slashes count, since names on the server use backslashes.
std::string Extension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

}  // namespace

// The port's own Prefs go before the shared ones. With neither it raises an error, so callers need
// no null check.
const TRVPrefs& TRVAdminClientPort::Preferences() {
  if (Prefs) return *Prefs;
  if (TRVPrefs* prefs = RVPrefs()) return *prefs;
  RaiseServerError(ERROR_DLL_UNINITIALIZED, "No preferences: the install's root folder is not registered");
}

// Rewinds first, so the callback reads from the start of the reply wherever the position was. A
// stream error while reading becomes a server error, the kind that callers of the port already
// handle; other exceptions pass through.
void TRVAdminClientPort::ReadReply(const std::function<void(TMemoryStream& reply)>& read) {
  ReplyStream().SetPosition(0);
  try {
    read(ReplyStream());
  } catch (const EStreamError& e) {
    RaiseServerError(ERROR_GENERICERROR, e.what());
  }
}

void TRVAdminClientPort::ReplaceLocalFile(const std::string& fileName, std::string_view bytes) {
  const auto folder = std::filesystem::path(fileName).parent_path();
  std::error_code error;
  // create_directories also answers false when the folder already exists, so only a set error code
  // means failure. A bare file name has no folder to make.
  if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error)
    RaiseServerError(ERROR_GENERICERROR, SystemErrorText("Cannot make the folder", folder.string(), error));
  try {
    // As WriteFileAtomic does, from bytes where they are (a reply's body).
    TAtomicFile file(fileName);
    file.Stream().WriteBuffer(bytes.data(), bytes.size());
    // Only Commit puts the new content in place; a failure before it leaves the old file as it
    // was.
    file.Commit();
  } catch (const EStreamError& e) {
    // The file's own failure names the action and the file.
    RaiseServerError(ERROR_GENERICERROR, e.what());
  } catch (const std::exception& e) {
    RaiseServerError(ERROR_GENERICERROR, "Cannot write " + fileName + ": " + e.what());
  }
}

// ---- Single requests ---------------------------------------------------------

int TRVAdminClientPort::BackupDatabase(const std::string& database, std::uint8_t mode, const std::string& password,
                                       std::uint8_t options, const std::string& localFile) {
  // Only mode 1 has the archive in its reply. In other modes localFile is not touched.
  SendRequest(TBackupDatabaseRequest{.Name = database, .Mode = mode, .Password = password, .Options = options});
  CheckResult();
  // The archive replaces the old copy only once it is complete on disk.
  if (mode == 1) {
    TBytesReply reply;
    ReadReplyBody(reply);
    ReplaceLocalFile(localFile, reply.Bytes.View());
  }
  return GetResultCode();
}

TDateTime TRVAdminClientPort::GetServerTime() {
  SendRequest(TGetServerTimeRequest{});
  CheckResult();
  TGetServerTimeReply reply;
  ReadReplyBody(reply);
  // The server answers in UTC; the caller gets this machine's local time.
  return Norv_UTCToLocal(reply.Now);
}

void TRVAdminClientPort::GetServerVar(const std::string& name, std::string& value) {
  SendRequest(TGetServerVarRequest{.Name = name});
  CheckResult();
  TGetServerVarReply reply;
  ReadReplyBody(reply);
  // Assigned last, so the caller's value is unchanged if the request or the reading fails.
  value = std::move(reply.Value);
}

bool TRVAdminClientPort::GetExtraClientVar(const std::string& section, const std::string& name, std::string& value,
                                           std::uint8_t kind) {
  SendRequest(TGetExtraClientVarRequest{.Section = section, .Name = name, .Kind = kind});
  CheckResult();
  // A code that passes CheckResult may still not be RESULT_OK. Then the variable has no value to
  // read, and the caller's text stays as it was.
  if (GetResultCode() != RESULT_OK) return false;
  TExtraClientVar reply;
  ReadReplyBody(reply);
  value = std::move(reply.Value);
  return true;
}

// Never lets an ordinary exception out: a missing variable, a failed request and a text that is no
// boolean all give defaultValue, so the caller cannot tell them apart.
bool TRVAdminClientPort::GetExtraClientVarBool(const std::string& section, const std::string& name,
                                               bool defaultValue) {
  try {
    std::string value;
    if (!GetExtraClientVar(section, name, value, 3)) return defaultValue;
    return Norv_StrToBool(value);
  } catch (const std::exception&) {
    return defaultValue;
  }
}

int TRVAdminClientPort::RetrieveFileList(const std::string& mask, bool recurse, TRVFileList& list) {
  SendRequest(TRetrieveFileListRequest{.Mask = mask, .Recurse = recurse});
  CheckResult();
  TFileListReply reply;
  ReadReplyBody(reply);
  // Replaces whatever the list held.
  list = std::move(reply.List);
  return GetResultCode();
}

int TRVAdminClientPort::RetrieveFile(const std::string& localFile, const std::string& remoteName,
                                     bool sendLocalTime) {
  // The file's time is sent only if asked for and the file exists; otherwise an empty time goes
  // out. Given a time, the server can answer with a code other than RESULT_OK, and the local file
  // is then kept.
  const TFileTime localTime = sendLocalTime && FileExists(localFile) ? Norv_GetFileTime(localFile) : TFileTime{};
  SendRequest(TRetrieveFileRequest{.Name = remoteName, .Time = localTime.Value()});
  CheckResult();
  // Only 2000 carries the file: its time, then its bytes.
  if (GetResultCode() != RESULT_OK) return GetResultCode();
  TRetrieveFileReply reply;
  ReadReplyBody(reply);
  ReplaceLocalFile(localFile, reply.Content.View());
  // Must follow the write, which would stamp the file with the current time. With the server's
  // time on it, a later call with sendLocalTime sends that same time back.
  Norv_SetFileTime(localFile, TFileTime::FromValue(reply.Time));
  return GetResultCode();
}

int TRVAdminClientPort::SendFile(const std::string& localFile, const std::string& remoteName) {
  TraceLog("SendFile: " + localFile);
  // A missing file is answered as a code, without a request and without an exception, so callers
  // must look at the result.
  if (!FileExists(localFile)) return ERROR_INVALIDFILENAME;
  SendRequest(TSendFileRequest{
      .Name = remoteName, .Time = Norv_GetFileTime(localFile).Value(), .Content = ReadWholeFile(localFile)});
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::RetrieveSystemVersionList(std::vector<std::string>& list) {
  SendRequest(TRetrieveSystemVersionListRequest{});
  CheckResult();
  TLinesReply reply;
  ReadReplyBody(reply);
  list = std::move(reply.Lines);
  return GetResultCode();
}

int TRVAdminClientPort::UpdateHistory(const std::vector<std::string>& lines) {
  // Nothing to report counts as success and spares the server a request.
  if (lines.empty()) return RESULT_OK;
  SendRequest(TUpdateHistoryRequest{.Databases = lines});
  CheckResult();
  return GetResultCode();
}

void TRVAdminClientPort::GetTableNames(const std::string& database, std::vector<std::string>& list) {
  SendRequest(TGetTableNamesRequest{.Name = database});
  CheckResult();
  TTextsReply reply;
  ReadReplyBody(reply);
  // Appends, unlike the list methods above: a second call with the same list adds the names again.
  list.insert(list.end(), reply.Texts.begin(), reply.Texts.end());
}

// ---- FileSync ----------------------------------------------------------------

void TRVAdminClientPort::RemoveExcluded(std::vector<std::string>& downloads, std::vector<std::string>& uploads) {
  // The file name is joined on directly, so the temporary folder's path must end in a separator.
  const std::string copy = Preferences().Dirs.GetTempDir() + "nosync.txt";
  try {
    RetrieveFile(copy, "RVSYSTEM\\Admin\\nosync.txt", false);
  } catch (const ERVServerError& e) {
    // No list on the server: none applies.  Other failures keep the copy
    // of an earlier run.
    if (e.ResultCode == ERROR_INVALIDFILENAME) std::filesystem::remove(copy);
  }
  // Without a list nothing is excluded.
  if (!FileExists(copy)) return;
  std::vector<std::string> patterns;
  // The leading "*" lets a line give just the end of a name: "old.rvx" also takes out
  // "very-old.rvx". Blank lines must be dropped, because they would become a bare "*" and match
  // names of any kind.
  for (const std::string& line : SplitTextLines(ReadWholeFile(copy)))
    if (!Trim(line).empty()) patterns.push_back("*" + Trim(line));
  auto excluded = [&](const std::string& entry) {
    // Entries carry a version beside the name; the patterns are held against the name alone.
    const std::string name = SplitVersionedName(entry).Name;
    for (const std::string& pattern : patterns)
      if (MatchesMask(name, pattern, TMaskSyntax::FileSystem)) {
        TraceLog(entry + " REMOVED");
        return true;
      }
    return false;
  };
  std::erase_if(downloads, excluded);
  std::erase_if(uploads, excluded);
}

namespace {

// A program file: what the system runs or loads (executables, libraries,
// task plug-ins, and the names of programs as the system names them).
bool IsProgramFile(const std::string& name, const std::string& localPath) {
  // The suffix is tested first because it needs no disk access. A library such as "libx.so.6" has
  // the suffix ".6", which is why ".so." is looked for separately.
  const std::string ext = LowerCase(std::filesystem::path(name).extension().string());
  if (ext == ".exe" || ext == ".dll" || ext == ".so" || ext == ".rtp") return true;
  // Programs carry no suffix here: the exec bit or the ELF header tells.
  if (name.find(".so.") != std::string::npos) return true;
  std::error_code ec;
  // When the status call fails, the permissions come back as unknown, a value with the exec bit
  // set, so the error code has to be tested first.
  const auto perms = std::filesystem::status(localPath, ec).permissions();
  if (!ec && (perms & std::filesystem::perms::owner_exec) != std::filesystem::perms::none) return true;
  char magic[4] = {};
  std::ifstream in(localPath, std::ios::binary);
  // A file shorter than four bytes fails the read and is no program. The literal is split because
  // "E" is a hex digit and would otherwise be taken into the \x7f escape.
  return in.read(magic, 4) && std::string(magic, 4) == "\x7f" "ELF";
}

}  // namespace

// The server's System/bin is the source of programs for every client: an
// administrator's sync never sends a program file up, whatever lies in the
// local folder.
void TRVAdminClientPort::RemoveProgramUploads(std::vector<std::string>& uploads, const std::string& systemFolder) {
  // The server's name decides by suffix, the local path by content, so IsProgramFile gets both.
  std::erase_if(uploads, [&](const std::string& entry) {
    const std::string name = SplitVersionedName(entry).Name;
    if (!IsProgramFile(name, LocalSystemPath(name, systemFolder))) return false;
    TraceLog(entry + " NOT UPLOADED: a program file");
    return true;
  });
}

// On a remote connection with SyncForms off, ".rvx" files stay behind, except the master sheet,
// compared by file name without folder and case. Other suffixes are not skipped. FileSync applies
// this to downloads only.
bool TRVAdminClientPort::SkipInSync(const std::string& entry) {
  const TRVClientPrefs& client = Preferences().ClientPrefs;
  if (client.CommunicationMode != cmRemote || client.SyncForms) return false;
  const std::string name = SplitVersionedName(entry).Name;
  if (LowerCase(Extension(name)) != ".rvx") return false;
  const auto slash = name.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return LowerCase(file) != LowerCase(RVVersionInfo().MasterSheetName + ".rvx");
}

// Answers 0 both when it finishes and when it is cancelled; single failures reach the caller only
// through onProgress. A failure while the lists are being fetched is thrown, before any system
// file has been moved.
int TRVAdminClientPort::FileSync(bool allowUpload, std::vector<std::string>* downloaded,
                                 const TFileSyncEvent& onUploadProgress, const TFileSyncEvent& onProgress) {
  const std::string systemFolder = Preferences().Dirs.SystemDir();
  std::vector<std::string> local, remote, downloads, changes, uploads;
  TraceLog("FileSync: GetLocalFiles");
  try {
    GetLocalRVSystemFiles(local, ~std::uint64_t{0}, systemFolder);
  } catch (const std::exception& e) {
    TraceLog("Exception in GetLocalRVSystemFiles");
    TraceLog(e.what());
    throw;
  }
  TraceLog("FileSync: GetRemoteFiles");
  RetrieveSystemVersionList(remote);
  TraceLog("FileSync: CompareFileLists localcount=" + std::to_string(local.size()) +
           ", remotecount=" + std::to_string(remote.size()));
  CompareFileLists(local, remote, &downloads, false, &changes, &uploads);
  // Both filters run before the transfers, so the counts shown as progress leave out what they
  // removed.
  RemoveExcluded(downloads, uploads);
  RemoveProgramUploads(uploads, systemFolder);

  // Callbacks may be empty. The flag goes by reference, so a callback can clear it to cancel.
  auto report = [](const TFileSyncEvent& event, int index, int count, bool& go, const std::string& text) {
    if (event) event(index, count, go, text);
  };
  // Shared by both loops and looked at before each entry: a cancel lets the current transfer
  // finish, and one given at the last download stops the uploads at their first entry.
  bool go = true;
  // One transfer: a failure (the server's, a refused name, a file that
  // cannot be written) is reported and the sync goes on.
  auto transfer = [&](const std::string& entry, bool download, int index, int count) {
    // Declared outside the try so that the error report can name both paths.
    std::string localPath, remotePath = RemoteSystemPath(SplitVersionedName(entry).Name);
    try {
      localPath = LocalSystemPath(SplitVersionedName(entry).Name, systemFolder);
      if (localPath.empty() || remotePath.empty()) throw std::runtime_error("Not a system file: " + entry);
      if (download) {
        std::filesystem::create_directories(std::filesystem::path(localPath).parent_path());
        RetrieveFile(localPath, remotePath, false);
      } else {
        const int result = SendFile(localPath, remotePath);
        // SendFile can answer an error code without throwing, so it is turned into an exception
        // here and reported like the others.
        if (!IsResultCode(result)) throw std::runtime_error("Error " + std::to_string(result));
      }
    } catch (const std::exception& e) {
      // Errors go to onProgress for uploads too, with the upload's own index and count.
      report(onProgress, index, count, go, "ERROR!!!\r\n" + std::string(e.what()) + "\r\n" + localPath + "\r\n" + remotePath);
    }
  };

  TraceLog("FileSync: Download");
  const int downloadCount = static_cast<int>(downloads.size());
  for (int i = 0; i < downloadCount; ++i) {
    if (!go) {
      report(onProgress, i + 1, downloadCount, go, "CANCELLED");
      return 0;
    }
    const std::string& entry = downloads[static_cast<std::size_t>(i)];
    // Skipped entries still use up an index, so the progress shown may jump: with the second of
    // three skipped it goes from 1 to 3.
    if (SkipInSync(entry)) continue;
    report(onProgress, i + 1, downloadCount, go, entry);
    transfer(entry, true, i + 1, downloadCount);
    if (downloaded) downloaded->push_back(entry);
  }
  TraceLog("FileSync: Upload");
  if (allowUpload) {
    const int uploadCount = static_cast<int>(uploads.size());
    for (int i = 0; i < uploadCount; ++i) {
      if (!go) {
        report(onProgress, i + 1, uploadCount, go, "CANCELLED");
        return 0;
      }
      // Only the announcement of an upload goes to onUploadProgress; its errors and a cancel go to
      // onProgress.
      report(onUploadProgress, i + 1, uploadCount, go, uploads[static_cast<std::size_t>(i)]);
      transfer(uploads[static_cast<std::size_t>(i)], false, i + 1, uploadCount);
    }
  }
  TraceLog("FileSync: Finished");
  return 0;
}

// The stored setting is negative, so true turns uploads off. FileSync does not consult it and goes
// by its allowUpload argument.
bool UploadsEnabled() { return !ReadPrefsRegBool("DisableUploads"); }

}  // namespace rv
