// TRVAdminClientPort: the layer of the client port that carries the
// administrative and file requests (database backup, server time, server
// and client variables, file lists, single files both ways, the system
// version list, history updates, table names) and FileSync, which brings
// the local System folder in line with the server's.
//
// Replies are decoded into temporaries first: a reply shorter than its
// fields raises ERVServerError with the reader's text and leaves the
// caller's lists and files as they were.  Files are replaced only through
// the one file replacement, so a failed transfer keeps the old copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clientport/BaseClientPort.h"

namespace rv {

class TRVFileList;
class TRVPrefs;

class TRVAdminClientPort : public TRVBaseClientPort {
public:
  // index is 1-based; setting continueSync to false cancels after the file.
  using TFileSyncEvent = std::function<void(int index, int count, bool& continueSync, const std::string& text)>;

  // The folders and client preferences the port works with; the process's
  // preferences (RVPrefs) when not given.
  TRVPrefs* Prefs = nullptr;
  // Raises ERVServerError 3007 when there are none.
  const TRVPrefs& Preferences();

  // Request 1058.  password protects the archive and is never traced.  With
  // mode 1 the reply's archive replaces localFile.
  int BackupDatabase(const std::string& database, std::uint8_t mode, const std::string& password,
                     std::uint8_t options, const std::string& localFile);
  // Request 1015: the server's clock as local time.
  TDateTime GetServerTime();
  // Request 1123.
  void GetServerVar(const std::string& name, std::string& value);
  // Request 1125: true only for 2000 (2020: no such variable).
  bool GetExtraClientVar(const std::string& section, const std::string& name, std::string& value,
                         std::uint8_t kind);
  // The variable as a Boolean; defaultValue when absent or on any failure.
  bool GetExtraClientVarBool(const std::string& section, const std::string& name, bool defaultValue);
  // Request 1018 into list (replaced).
  int RetrieveFileList(const std::string& mask, bool recurse, TRVFileList& list);
  // Request 1011: 2000 (localFile written and stamped with the server's
  // time) or 2003 (the times match; localFile untouched).
  int RetrieveFile(const std::string& localFile, const std::string& remoteName, bool sendLocalTime);
  // Request 1012; 3013 without sending when localFile does not exist.
  int SendFile(const std::string& localFile, const std::string& remoteName);
  // Request 1047 into list (replaced): one versioned name per entry.
  int RetrieveSystemVersionList(std::vector<std::string>& list);
  // Request 1122; nothing is sent for no lines.
  int UpdateHistory(const std::vector<std::string>& lines);
  // Request 1102; the names are appended to list.
  void GetTableNames(const std::string& database, std::vector<std::string>& list);

  // ---- Users, connections, variables and the server (AdminRequests.cpp) ----
  // Each answers the result code and raises ERVServerError for a failed
  // one; reply data is read only after the check, into temporaries, so a
  // reply cut short (3001) leaves the caller's lists as they were.

  // Request 1074.
  int DeleteUserDef(const std::string& name);
  // Request 1089; the names are appended to list.
  int TasksGetAvailable(std::vector<std::string>& list);
  // Request 1090: the running task's name (empty when none runs).  With
  // messages its lines are asked for and appended, and read only when a
  // task runs.
  int TasksGetRunning(std::string& taskName, std::vector<std::string>* messages);
  // Request 1091: the parameter description and values and the schedule.
  int TasksGetInfo(const std::string& taskName, std::string& descriptions, std::string& values,
                   std::string& schedule);
  // Request 1092.
  int TasksChangeInfo(const std::string& taskName, const std::string& values, const std::string& schedule);
  // Request 1093 (2019: another task runs, this one waits).  The server
  // sends nothing back, so text comes back empty.
  int TasksStart(const std::string& taskName, std::string& text);
  // Request 1094: the whole log ("Server Log" or a task's name).
  int TasksGetLog(const std::string& logName, std::string& text);
  // Request 1095.
  int TasksClearLog(const std::string& logName);
  // Request 1096.
  int TasksCancel(const std::string& taskName);
  // Request 1099.
  int ChangeServerPort(std::int32_t port);
  // Request 1100.
  int GetServerPort(std::int32_t& port);
  // Request 1108 (3048 for the caller's own connection).
  int DisconnectUser(const std::string& userName, const std::string& address, const std::string& instanceID);
  // Request 1121.
  int DisconnectOrphans();
  // Request 1124 (3053 when refused).  name is "Section\Key".
  int SetServerVar(const std::string& name, const std::string& value);
  // Request 1126.
  int SetExtraClientVar(const std::string& section, const std::string& name, std::uint8_t kind,
                        const std::string& value);
  // Request 1126 of kind 3 with "True" or "False".
  int SetExtraClientVarBool(const std::string& section, const std::string& name, bool value);

  // Downloads the server's newer system files, uploads newer local ones
  // when allowUpload, leaving out those "nosync.txt" names.  Per-file
  // failures are reported through onProgress ("ERROR!!!" ...) and the
  // sync goes on; a failure of either list raises.  downloaded (when
  // given) receives every entry tried.  Program files land in the local
  // bin folder and are never loaded or run here.  Answers 0.
  int FileSync(bool allowUpload, std::vector<std::string>* downloaded, const TFileSyncEvent& onUploadProgress,
               const TFileSyncEvent& onProgress);

protected:
  // Runs read over the reply from its start; a reply cut short raises
  // ERVServerError 3001 with the reader's text.
  void ReadReply(const std::function<void(TMemoryStream& reply)>& read);
  // The reply as the body its description reads (BodyFields.h).
  template <class TBody>
  void ReadReplyBody(TBody& body) {
    ReadReply([&body](TMemoryStream& reply) { ReadBody(reply, body); });
  }
  // Replaces fileName with bytes (folders made); raises ERVServerError
  // 3001 naming the file when it cannot be written.
  void ReplaceLocalFile(const std::string& fileName, std::string_view bytes);

private:
  void RemoveExcluded(std::vector<std::string>& downloads, std::vector<std::string>& uploads);
  bool SkipInSync(const std::string& entry);
  void RemoveProgramUploads(std::vector<std::string>& uploads, const std::string& systemFolder);
};

// Whether FileSync may upload: the registry value DisableUploads not set.
bool UploadsEnabled();

}  // namespace rv
