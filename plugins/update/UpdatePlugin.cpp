// The Update task plug-in: keeps the install's System folder current from
// the update site, or fetches one file (DownloadFile = local|remote).
#include <cstdint>
#include <string>

#include "ParamDesc.inc"
#include "core/base/TextTrim.h"
#include "core/settings/Prefs.h"
#include "platform/text/AsciiCase.h"
#include "plugins/frame/TaskPluginFrame.h"
#include "plugins/update/EUpdater.h"

namespace rv {
namespace {

constexpr const char* kTaskName = "Update";
// The registry value that names the maker's update site, and its value
// when the install has none.
constexpr std::string_view kUpdateSiteValue = "UpdateSite";
constexpr const char* kDefaultUpdateSite = "https://updates.ravlen.net";
// The site's folder of this release's files.
constexpr int kReleaseFolder = 2024;

std::string UpdateSite(const TTaskParamList& params) {
  std::string site = Trim(params.GetString("AltUpdateSite", ""));
  if (site.empty()) site = Trim(ReadPrefsRegString(kUpdateSiteValue));
  if (site.empty()) site = kDefaultUpdateSite;
  while (!site.empty() && site.back() == '/') site.pop_back();
  return site;
}

// "http://" + site unless the site names its scheme itself.
std::string SiteUrl(const std::string& site) {
  const bool hasScheme = site.rfind("http://", 0) == 0 || site.rfind("https://", 0) == 0;
  return (hasScheme ? site : "http://" + site) + "/" + std::to_string(kReleaseFolder) + "/";
}

void ReadProxy(const TTaskParamList& params, TProxyInfo& proxy) {
  proxy.Enabled = params.GetBool("ProxyEnabled", false);
  proxy.Host = Trim(params.GetString("ProxyAddress", ""));
  proxy.Port = params.GetInt("ProxyPort", 0);
  proxy.UserID = params.GetString("ProxyUserID", "");
  proxy.Password = params.GetString("ProxyPassword", "");
}

// DownloadFile split at its first '|': RV_TASK_BAD_REQUEST when either part
// is empty, else the download's result (its error as a Kind 4 line).
std::int32_t DownloadSingleFile(TTaskRun& run, TRVEUpdater& updater, const std::string& site,
                                const std::string& request) {
  const std::size_t bar = request.find('|');
  const std::string local = Trim(bar == std::string::npos ? request : request.substr(0, bar));
  const std::string remote = Trim(bar == std::string::npos ? std::string() : request.substr(bar + 1));
  if (local.empty() || remote.empty()) return RV_TASK_BAD_REQUEST;
  const std::int32_t result = updater.DownloadOne(true, local, site, remote);
  if (result != RV_TASK_DONE) run.Reporter.Log(updater.LastError(), RV_TASK_ERROR);
  return result;
}

std::int32_t RunUpdateTask(TTaskRun& run) {
  TRVEUpdater updater(run.Reporter);
  updater.IncludeDebugInfoInLog = run.Params.GetBool("IncludeDebugInfoInLog", false);
  ReadProxy(run.Params, updater.ProxyInfo);
  (void)run.Params.GetBool("PassiveFTP", true);  // no effect over HTTP
  updater.AppType = LowerCase(run.Params.GetString("AppType", ""));
  updater.PublicKeyFile = UpdatePublicKeyFile();
  const std::string site = UpdateSite(run.Params);

  if (const std::string request = Trim(run.Params.GetString("DownloadFile", "")); !request.empty())
    return DownloadSingleFile(run, updater, site, request);

  run.Reporter.Log("-----Update Started-----");
  updater.ShowWindow(run.Params.GetBool("ShowProgress", false));
  int passes = 0;
  std::int32_t result = RV_TASK_DONE;
  if (updater.RunUpdate(true, run.Prefs.Dirs.SystemDir(), run.Prefs.Dirs.GetTempDir(), SiteUrl(site))) {
    ++passes;
    result = updater.ReplacedFiles() ? RV_TASK_REPLACED_PROGRAMS : RV_TASK_DONE;
  } else {
    run.Reporter.Log(updater.LastError(), RV_TASK_ERROR);
  }
  updater.ShowWindow(false);
  return passes == 0 ? RV_TASK_INCOMPLETE : result;
}

}  // namespace
}  // namespace rv

extern "C" __attribute__((visibility("default"))) int32_t GetTaskName(char* dest, uint32_t maxLen) {
  return rv::CopyTaskText(rv::kTaskName, dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t GetParameterDescriptions(char* dest, uint32_t maxLen) {
  return rv::CopyTaskText(kParamDesc, dest, maxLen);
}

extern "C" __attribute__((visibility("default"))) int32_t TriggerTask(const char* params, const char* prefs,
                                                                      rv_task_continue_proc continueProc,
                                                                      rv_task_log_proc logProc, void* userData) {
  return rv::RunTaskFrame(params, prefs, continueProc, logProc, userData, RV_TASK_INCOMPLETE,
                          rv::RunUpdateTask);
}
