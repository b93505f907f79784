// The update engine's run: the site list against the disk list, then the
// newer files downloaded, checked against the signed list's SHA-256 and
// installed, with report, status, progress and cancel call-backs.
// TvknAutoUpdater holds what is independent of the transport;
// TvknAutoHTTPUpdater fetches over HTTP.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/http/HttpFetch.h"
#include "plugins/update/engine/UpdateFile.h"

namespace rv {

enum class TDebugPriorityLevel { plMinimal, plModerate, plAll, plError };

// The message kinds of the progress call-back.
inline constexpr int kProgressReport = 1;
inline constexpr int kProgressItem = 3;
inline constexpr int kProgressError = 4;
inline constexpr int kProgressFileError = 5;
inline constexpr int kProgressDebug = 8;

using TCreateUpdateFile = std::function<TRVUpdateFile(const std::string& path)>;

class TvknAutoUpdater {
public:
  virtual ~TvknAutoUpdater() = default;

  // Both folders are kept with a trailing '/'.
  void SetDiskRootDir(const std::string& dir);
  void SetDiskUpdateDir(const std::string& dir);
  const std::string& DiskRootDir() const { return diskRootDir_; }
  const std::string& DiskUpdateDir() const { return diskUpdateDir_; }

  bool ForceDirs = false;
  TProxyInfo ProxyInfo;
  std::string AppType;
  bool Testing = false;           // compute targets, download and install nothing
  bool KeepDirStructure = false;  // install under the site's whole path
  std::string PublicKeyFile;      // the install's update key (PEM, Ed25519)

  std::function<void(const std::string&)> OnReport;
  std::function<void(const std::string&, TDebugPriorityLevel)> OnDebugReport;
  std::function<void(const std::string&, std::int64_t, std::int64_t)> OnDownloadProgress;
  std::function<void(const std::string&, std::int64_t, std::int64_t)> OnFileProgress;
  std::function<void(const std::string&)> OnStatus;
  std::function<void(bool&)> OnContinue;
  std::function<void(int pos, int max, const std::string& msg, int kind)> OnProgress;

  // One run; a call while a run is going on returns at once.  A site list
  // that cannot be had or does not verify passes its error on.
  void Update(bool skipCompare, const TCreateUpdateFile& onCreateUpdateFile,
              std::vector<std::string>* downloadReport = nullptr, std::vector<std::string>* uploadReport = nullptr);
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  // Asks OnContinue; a false answer cancels.  Answers whether to go on.
  bool CheckContinue();

  // The targets installed by the last run.
  const std::vector<std::string>& InstalledFiles() const { return installed_; }

  void CreateFileListFromDisk(const std::string& folder, TRVUpdateFileList& list,
                              const TCreateUpdateFile& onCreateUpdateFile);

protected:
  virtual void AfterDownloads() {}
  virtual void CreateFileListFromSite(TRVUpdateFileList& list) { GetListFromSite(list); }
  virtual void GetListFromSite(TRVUpdateFileList& list) = 0;
  virtual void DownloadFile(const TRVUpdateFile& file, const std::string& targetName) = 0;

  void Report(const std::string& text);
  void DebugReport(const std::string& text, TDebugPriorityLevel priority = TDebugPriorityLevel::plAll);
  void Status(const std::string& text);
  void FileProgress(std::int64_t done, std::int64_t total);
  void DownloadProgress(const std::string& text, std::int64_t done, std::int64_t total);
  void Progress(int pos, int max, const std::string& msg, int kind);
  bool Downloading() const { return downloading_; }

private:
  void Announce(const std::string& text, int kind);
  void Finish(const std::string& text);
  void DownloadAll(const TRVUpdateFileList& download);
  bool DownloadOneFile(const TRVUpdateFile& file, int i, int n);
  std::string ResolveDownloadTarget(const TRVUpdateFile& file) const;
  bool VerifyDownload(const TRVUpdateFile& file, const std::string& downloaded);

  std::string diskRootDir_;
  std::string diskUpdateDir_;
  bool busy_ = false;
  bool cancelled_ = false;
  bool downloading_ = false;
  std::vector<std::string> installed_;
};

class TvknAutoHTTPUpdater : public TvknAutoUpdater {
public:
  // Transfers use the proxy values ProxyInfo last announced (Assign) while
  // enabled; a disabled announcement leaves them as they were.
  TvknAutoHTTPUpdater();

  std::string UpdateSite;  // the site's base address, ending in '/'
  THttpFetchOptions FetchOptions;

  // GET "http://" + site + "/" + remotePath (a site with a scheme keeps
  // it); a non-empty body is saved to fileName and its size answered; an
  // empty one writes nothing and answers 0.  Failures raise.
  std::int64_t DownloadSingleFile(const std::string& site, const std::string& remotePath,
                                  const std::string& fileName);

protected:
  void GetListFromSite(TRVUpdateFileList& list) override;
  void DownloadFile(const TRVUpdateFile& file, const std::string& targetName) override;

private:
  std::string Fetch(const std::string& url);

  TProxyInfo clientProxy_;  // what the transfers use
};

}  // namespace rv
