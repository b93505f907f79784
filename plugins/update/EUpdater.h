// TRVEUpdater: the Update task's driver of the HTTP updater.  It binds the
// updater's events to the host's call-backs and, when the host shows the
// run in its progress window, sends the window's traffic as well: report
// lines as log lines (Kind 1), the status and both progress parts as
// progress alone (Kind 2, see engine/tasklib/TaskPluginApi.h).  The plug-in
// itself never opens a window.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/frame/TaskPluginFrame.h"
#include "plugins/update/engine/AutoUpdater.h"

namespace rv {

class TRVEUpdater {
public:
  explicit TRVEUpdater(const TTaskReporter& reporter);

  TProxyInfo ProxyInfo;          // the task's proxy values
  bool IncludeDebugInfoInLog = false;
  std::string AppType;           // the site folder of the file list (lower case)
  std::string PublicKeyFile;     // the install's update key
  THttpFetchOptions FetchOptions;

  // Whether the host shows the run: report lines, status and progress are
  // then sent for its window.
  void ShowWindow(bool show) { windowShown_ = show; }

  // One update pass; false with the error message kept.
  bool RunUpdate(bool forceDirs, const std::string& systemDir, const std::string& updateDir,
                 const std::string& siteUrl);
  // One file from site + "/" + remotePath into localFile: 0, or
  // RV_TASK_DOWNLOAD_FAILED with the error message kept.
  std::int32_t DownloadOne(bool forceDirs, const std::string& localFile, const std::string& site,
                           const std::string& remotePath);

  const std::string& LastError() const { return lastError_; }
  bool ReplacedFiles() const { return replaced_; }
  int InstalledCount() const { return installedCount_; }

private:
  void BindEvents();
  void ApplyProxy();

  const TTaskReporter& reporter_;
  TvknAutoHTTPUpdater http_;
  bool windowShown_ = false;
  std::string lastError_;
  bool replaced_ = false;
  int installedCount_ = 0;
};

}  // namespace rv
