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
};

// Whether FileSync may upload: the registry value DisableUploads not set.
bool UploadsEnabled();

}  // namespace rv
