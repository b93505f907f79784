/*
 * Drives the HTTP update engine for the Update task and turns its events into reports to the host.
 * RunUpdate and DownloadOne copy the settings into http_, apply the proxy and start the engine,
 * whose events come back through the lambdas set in BindEvents. Exceptions of the engine end here:
 * the caller gets a result and reads the text from LastError.
 */
#include "plugins/update/EUpdater.h"

#include <exception>

#include "core/base/DebugTrace.h"
#include "plugins/update/engine/DiskStamp.h"

namespace rv {
namespace {

// Host positions are 32 bits wide, so byte counts saturate: 3000000000 becomes 2147483647 instead
// of turning negative.
std::int32_t Clamp32(std::int64_t value) {
  return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value);
}

}  // namespace

// The bound lambdas hold this and reporter_ is a reference, so the object must stay where it was
// built and the reporter must outlive it.
TRVEUpdater::TRVEUpdater(const TTaskReporter& reporter) : reporter_(reporter) { BindEvents(); }

void TRVEUpdater::BindEvents() {
  http_.OnReport = [this](const std::string& line) {
    if (windowShown_) reporter_.Log(line, RV_TASK_LOG_LINE);
  };
  http_.OnDebugReport = [this](const std::string& line, TDebugPriorityLevel) {
    // The flag is read at each call, so it may be set after construction; the debug trace gets the
    // line either way.
    if (IncludeDebugInfoInLog) reporter_.Log(line, RV_TASK_LOG_LINE | RV_TASK_DEBUG);
    Norv_DebugStr(line);
  };
  http_.OnProgress = [this](int pos, int max, const std::string& msg, int kind) {
    reporter_.Log(pos, max, msg, static_cast<std::uint8_t>(kind));
  };
  http_.OnContinue = [this](bool& go) { go = reporter_.Continue(); };
  http_.OnStatus = [this](const std::string& text) {
    if (windowShown_) reporter_.Log(-1, -1, RV_TASK_STATUS_PREFIX + text, RV_TASK_PROGRESS);
  };
  http_.OnDownloadProgress = [this](const std::string& text, std::int64_t done, std::int64_t total) {
    if (windowShown_) reporter_.Log(Clamp32(done), Clamp32(total), RV_TASK_FILES_PREFIX + text, RV_TASK_PROGRESS);
  };
  http_.OnFileProgress = [this](const std::string&, std::int64_t done, std::int64_t total) {
    if (windowShown_) reporter_.Log(Clamp32(done), Clamp32(total), RV_TASK_FILE_PREFIX, RV_TASK_PROGRESS);
  };
}

// Values set in ProxyInfo reach the transfers only through this Assign, so it has to come before a
// fetch.
void TRVEUpdater::ApplyProxy() { http_.ProxyInfo.Assign(ProxyInfo); }

bool TRVEUpdater::RunUpdate(bool forceDirs, const std::string& systemDir, const std::string& updateDir,
                            const std::string& siteUrl) {
  replaced_ = false;
  installedCount_ = 0;
  lastError_.clear();
  bool good = true;
  try {
    http_.SetDiskRootDir(systemDir);
    http_.SetDiskUpdateDir(updateDir);
    http_.ForceDirs = forceDirs;
    http_.UpdateSite = siteUrl;
    http_.AppType = AppType;
    http_.PublicKeyFile = PublicKeyFile;
    http_.FetchOptions = FetchOptions;
    if (http_.OnReport) http_.OnReport("Connecting via HTTP");
    ApplyProxy();
    http_.Update(false, MakeDiskUpdateFile);
    if (http_.OnStatus) http_.OnStatus("Download Complete");
    if (http_.OnReport) http_.OnReport("Ravlen Successfully Updated.");
  } catch (const std::exception& e) {
    lastError_ = e.what();
    good = false;
  }
  // Read after the catch, so a failed pass sets the count too.
  installedCount_ = static_cast<int>(http_.InstalledFiles().size());
  if (installedCount_ > 0) {
    Norv_DebugStr("FileDownloadCount=" + std::to_string(installedCount_));
    replaced_ = true;
  }
  return good;
}

std::int32_t TRVEUpdater::DownloadOne(bool forceDirs, const std::string& localFile, const std::string& site,
                                      const std::string& remotePath) {
  lastError_.clear();
  try {
    http_.ForceDirs = forceDirs;
    http_.FetchOptions = FetchOptions;
    ApplyProxy();
    http_.DownloadSingleFile(site, remotePath, localFile);
    return RV_TASK_DONE;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return RV_TASK_DOWNLOAD_FAILED;
  }
}

}  // namespace rv
