/*
 * Hands each briefcase request on to the client port, which is held by reference and must outlive
 * the adapter. Answers the port writes into out parameters come back as return values where the
 * interface asks for that. Nothing is caught here, so an error raised by the port reaches the
 * caller unchanged.
 */
#include "client/BriefcasePort.h"

#include "core/data/FileList.h"
#include "core/base/PathText.h"
#include "core/base/RecordLists.h"
#include "engine/users/UserDefs.h"

namespace rv {

void TClientBriefcasePort::RetrieveUserInfo(TRVUserDef& user) { port_.RetrieveUserInfo(user); }

void TClientBriefcasePort::RetrieveFile(const std::string& localFile, const std::string& remoteName) {
  port_.RetrieveFile(localFile, remoteName, false);
}

// The listing comes back as file entries, and each entry's path is cut down to its bare name, in
// the listing's order. Duplicates are kept.
std::vector<std::string> TClientBriefcasePort::RetrieveFileNames(const std::string& mask) {
  TRVFileList list;
  port_.RetrieveFileList(mask, false, list);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(Norv_ExtractFileName(list.GetItem(i).FileName));
  return names;
}

std::vector<std::string> TClientBriefcasePort::AvailableDatabases() {
  std::vector<std::string> names;
  port_.GetAvailableDatabases(names);
  return names;
}

void TClientBriefcasePort::GetDatabaseSizes(TRVDatabaseSizeList& list) { port_.GetDatabaseSizes(list, true); }

void TClientBriefcasePort::DownloadDatabase(const std::string& name, bool withPictures) {
  port_.DownloadDatabase(name, withPictures);
}

int TClientBriefcasePort::SyncPrepare(std::string& folderOrToken, const TRVClientPort::TSyncLists& lists,
                                      const std::string& archiveCopy) {
  return port_.SyncPrepare(folderOrToken, lists, archiveCopy);
}

int TClientBriefcasePort::SyncExecute(const std::string& token, const TRVProductList& products,
                                      const TRVFileList& files, const TRVQuoteInfoList& sheets) {
  return port_.SyncExecute(token, products, files, sheets);
}

}  // namespace rv
