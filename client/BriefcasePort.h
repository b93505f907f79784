// The requests of the briefcase (going on the road, and the comparison on
// return) as one narrow interface, so the exit options and the comparison
// run are driven by a recording port in tests and by the client port in
// the program.  Every operation raises for a failed request; the answers
// kept are those that are not failures (2000, 2016).
#pragma once

#include <string>
#include <vector>

#include "engine/clientport/ClientPort.h"

namespace rv {

class TRVDatabaseSizeList;
class TRVUserDef;

class TBriefcasePort {
public:
  virtual ~TBriefcasePort() = default;
  virtual void RetrieveUserInfo(TRVUserDef& user) = 0;
  virtual void RetrieveFile(const std::string& localFile, const std::string& remoteName) = 0;
  // The bare file names the server lists for the mask.
  virtual std::vector<std::string> RetrieveFileNames(const std::string& mask) = 0;
  virtual std::vector<std::string> AvailableDatabases() = 0;
  virtual void GetDatabaseSizes(TRVDatabaseSizeList& list) = 0;
  virtual void DownloadDatabase(const std::string& name, bool withPictures) = 0;
  virtual int SyncPrepare(std::string& folderOrToken, const TRVClientPort::TSyncLists& lists,
                          const std::string& archiveCopy) = 0;
  virtual int SyncExecute(const std::string& token, const TRVProductList& products, const TRVFileList& files,
                          const TRVQuoteInfoList& sheets) = 0;
};

// The client port behind the interface.
class TClientBriefcasePort : public TBriefcasePort {
public:
  explicit TClientBriefcasePort(TRVClientPort& port) : port_(port) {}
  void RetrieveUserInfo(TRVUserDef& user) override;
  void RetrieveFile(const std::string& localFile, const std::string& remoteName) override;
  std::vector<std::string> RetrieveFileNames(const std::string& mask) override;
  std::vector<std::string> AvailableDatabases() override;
  void GetDatabaseSizes(TRVDatabaseSizeList& list) override;
  void DownloadDatabase(const std::string& name, bool withPictures) override;
  int SyncPrepare(std::string& folderOrToken, const TRVClientPort::TSyncLists& lists,
                  const std::string& archiveCopy) override;
  int SyncExecute(const std::string& token, const TRVProductList& products, const TRVFileList& files,
                  const TRVQuoteInfoList& sheets) override;

private:
  TRVClientPort& port_;
};

}  // namespace rv
