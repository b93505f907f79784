#include "engine/clientport/AdminClientPort.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/base/FileTime.h"
#include "core/base/LocalTime.h"
#include "core/base/PackedStrings.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/FileList.h"
#include "core/data/RVConstants.h"
#include "core/data/SystemFileList.h"
#include "core/data/VersionInfo.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/ServerError.h"
#include "core/codes/RequestCodes.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/SystemError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/Wildcard.h"

namespace rv {
namespace {

void WriteFileTime(const TFileTime& time, TStream& stream) { stream.WriteU64(time.Value()); }
TFileTime ReadFileTime(TStream& stream) { return TFileTime::FromValue(stream.ReadU64()); }

bool FileExists(const std::string& fileName) {
  std::error_code error;
  return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

std::string Extension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  const auto slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return name.substr(dot);
}

}  // namespace

const TRVPrefs& TRVAdminClientPort::Preferences() {
  if (Prefs) return *Prefs;
  if (TRVPrefs* prefs = RVPrefs()) return *prefs;
  RaiseServerError(ERROR_DLL_UNINITIALIZED, "No preferences: the install's root folder is not registered");
}

void TRVAdminClientPort::ReadReply(const std::function<void(TMemoryStream& reply)>& read) {
  ReplyStream().SetPosition(0);
  try {
    read(ReplyStream());
  } catch (const EStreamError& e) {
    RaiseServerError(ERROR_GENERICERROR, e.what());
  }
}

void TRVAdminClientPort::ReplaceLocalFile(const std::string& fileName, const std::string& bytes) {
  const auto folder = std::filesystem::path(fileName).parent_path();
  std::error_code error;
  if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error)
    RaiseServerError(ERROR_GENERICERROR, SystemErrorText("Cannot make the folder", folder.string(), error));
  try {
    WriteFileAtomic(fileName, bytes);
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
  BeginRequest(REQUEST_BACKUP_DATABASE);
  Norv_WritePackedStr(database, RequestStream());
  RequestStream().WriteU8(mode);
  Norv_WritePackedStr(password, RequestStream());
  RequestStream().WriteU8(options);
  SendReceive();
  CheckResult();
  // The archive replaces the old copy only once it is complete on disk.
  if (mode == 1) ReplaceLocalFile(localFile, ReplyStream().Bytes());
  return GetResultCode();
}

TDateTime TRVAdminClientPort::GetServerTime() {
  BeginRequest(REQUEST_GETSERVERTIME);
  SendReceive();
  CheckResult();
  TDateTime utc = 0;
  ReadReply([&](TMemoryStream& reply) { utc = reply.ReadDouble(); });
  return Norv_UTCToLocal(utc);
}

void TRVAdminClientPort::GetServerVar(const std::string& name, std::string& value) {
  BeginRequest(REQUEST_GET_SERVER_VAR);
  Norv_WriteWordStr(name, RequestStream());
  SendReceive();
  CheckResult();
  ReadReply([&](TMemoryStream& reply) { value = Norv_ReadWordStr(reply); });
}

bool TRVAdminClientPort::GetExtraClientVar(const std::string& section, const std::string& name, std::string& value,
                                           std::uint8_t kind) {
  BeginRequest(REQUEST_GET_EXTRA_CLIENT_VAR);
  Norv_WritePackedStr(section, RequestStream());
  Norv_WritePackedStr(name, RequestStream());
  RequestStream().WriteU8(kind);
  SendReceive();
  CheckResult();
  if (GetResultCode() != RESULT_OK) return false;
  ReadReply([&](TMemoryStream& reply) {
    Norv_ReadPackedStr(reply);  // section
    Norv_ReadPackedStr(reply);  // name
    reply.ReadU8();             // kind
    value = Norv_ReadPackedStr(reply);
  });
  return true;
}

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
  BeginRequest(REQUEST_RETRIEVEFILELIST);
  Norv_WritePackedStr(mask, RequestStream());
  RequestStream().WriteBool(recurse);
  SendReceive();
  CheckResult();
  TRVFileList loaded;
  ReadReply([&](TMemoryStream& reply) { loaded.LoadFromStream(reply); });
  list = std::move(loaded);
  return GetResultCode();
}

int TRVAdminClientPort::RetrieveFile(const std::string& localFile, const std::string& remoteName,
                                     bool sendLocalTime) {
  BeginRequest(REQUEST_RETRIEVEFILE);
  Norv_WritePackedStr(remoteName, RequestStream());
  WriteFileTime(sendLocalTime && FileExists(localFile) ? Norv_GetFileTime(localFile) : TFileTime{}, RequestStream());
  SendReceive();
  CheckResult();
  // Only 2000 carries the file: its time, then its bytes.
  if (GetResultCode() != RESULT_OK) return GetResultCode();
  TFileTime serverTime;
  std::string content;
  ReadReply([&](TMemoryStream& reply) {
    serverTime = ReadFileTime(reply);
    content = reply.ReadBytes(reply.Remaining());
  });
  ReplaceLocalFile(localFile, content);
  Norv_SetFileTime(localFile, serverTime);
  return GetResultCode();
}

int TRVAdminClientPort::SendFile(const std::string& localFile, const std::string& remoteName) {
  TraceLog("SendFile: " + localFile);
  if (!FileExists(localFile)) return ERROR_INVALIDFILENAME;
  BeginRequest(REQUEST_SENDFILE);
  Norv_WritePackedStr(remoteName, RequestStream());
  WriteFileTime(Norv_GetFileTime(localFile), RequestStream());
  RequestStream().WriteBytes(ReadWholeFile(localFile));
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVAdminClientPort::RetrieveSystemVersionList(std::vector<std::string>& list) {
  BeginRequest(REQUEST_RETRIEVE_SYSTEMVERSIONLIST);
  SendReceive();
  CheckResult();
  list = SplitTextLines(ReplyStream().Bytes());
  return GetResultCode();
}

int TRVAdminClientPort::UpdateHistory(const std::vector<std::string>& lines) {
  if (lines.empty()) return RESULT_OK;
  BeginRequest(REQUEST_UPDATE_HISTORY);
  RequestStream().WriteI32(static_cast<std::int32_t>(lines.size()));
  for (const std::string& line : lines) Norv_WriteWordStr(line, RequestStream());
  SendReceive();
  CheckResult();
  return GetResultCode();
}

void TRVAdminClientPort::GetTableNames(const std::string& database, std::vector<std::string>& list) {
  BeginRequest(REQUEST_GETTABLENAMES);
  Norv_WritePackedStr(database, RequestStream());
  SendReceive();
  CheckResult();
  std::vector<std::string> names;
  ReadReply([&](TMemoryStream& reply) { Norv_ReadPackedStrings(names, reply); });
  list.insert(list.end(), names.begin(), names.end());
}

// ---- FileSync ----------------------------------------------------------------

void TRVAdminClientPort::RemoveExcluded(std::vector<std::string>& downloads, std::vector<std::string>& uploads) {
  const std::string copy = Preferences().Dirs.GetTempDir() + "nosync.txt";
  try {
    RetrieveFile(copy, "RVSYSTEM\\Admin\\nosync.txt", false);
  } catch (const ERVServerError& e) {
    // No list on the server: none applies.  Other failures keep the copy
    // of an earlier run.
    if (e.ResultCode == ERROR_INVALIDFILENAME) std::filesystem::remove(copy);
  }
  if (!FileExists(copy)) return;
  std::vector<std::string> patterns;
  for (const std::string& line : SplitTextLines(ReadWholeFile(copy)))
    if (!Trim(line).empty()) patterns.push_back("*" + Trim(line));
  auto excluded = [&](const std::string& entry) {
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

bool TRVAdminClientPort::SkipInSync(const std::string& entry) {
  const TRVClientPrefs& client = Preferences().ClientPrefs;
  if (client.CommunicationMode != cmRemote || client.SyncForms) return false;
  const std::string name = SplitVersionedName(entry).Name;
  if (LowerCase(Extension(name)) != ".rvx") return false;
  const auto slash = name.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  return LowerCase(file) != LowerCase(RVVersionInfo().MasterSheetName + ".rvx");
}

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
  RemoveExcluded(downloads, uploads);

  auto report = [](const TFileSyncEvent& event, int index, int count, bool& go, const std::string& text) {
    if (event) event(index, count, go, text);
  };
  bool go = true;
  // One transfer: a failure (the server's, a refused name, a file that
  // cannot be written) is reported and the sync goes on.
  auto transfer = [&](const std::string& entry, bool download, int index, int count) {
    std::string localPath, remotePath = RemoteSystemPath(SplitVersionedName(entry).Name);
    try {
      localPath = LocalSystemPath(SplitVersionedName(entry).Name, systemFolder);
      if (localPath.empty() || remotePath.empty()) throw std::runtime_error("Not a system file: " + entry);
      if (download) {
        std::filesystem::create_directories(std::filesystem::path(localPath).parent_path());
        RetrieveFile(localPath, remotePath, false);
      } else {
        const int result = SendFile(localPath, remotePath);
        if (!IsResultCode(result)) throw std::runtime_error("Error " + std::to_string(result));
      }
    } catch (const std::exception& e) {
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
      report(onUploadProgress, i + 1, uploadCount, go, uploads[static_cast<std::size_t>(i)]);
      transfer(uploads[static_cast<std::size_t>(i)], false, i + 1, uploadCount);
    }
  }
  TraceLog("FileSync: Finished");
  return 0;
}

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool UploadsEnabled() { return !ReadPrefsRegBool("DisableUploads"); }

}  // namespace rv
