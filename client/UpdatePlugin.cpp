/*
 * Installs, configures and runs the Update plug-in. Each entry point that needs the plug-in binds
 * it afresh, which first gives a staged copy the chance to replace the installed one, and unloads
 * it when the local pointer goes. Settings pass through a parameter list: descriptions come from
 * the plug-in, saved values are laid over them, and secrets are clear in memory but sealed on
 * disk. A run adds its own parameters, sends the list as XML and collects the log lines on their
 * way to the window.
 */
#include "client/UpdatePlugin.h"

#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "core/base/TextTrim.h"
#include "core/settings/Prefs.h"
#include "core/settings/TaskParams.h"
#include "engine/tasklib/TaskLibrary.h"
#include "platform/win/SecretBox.h"
#include "platform/win/SignedFileList.h"

namespace rv {
namespace {

constexpr const char* kSettingsKey = "Update";

bool IsFile(const std::string& path) {
  // With the error code the call does not throw: a path that is missing or cannot be examined
  // simply counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The run's user data: the lines are collected on their way to the caller's
// window, whose call-backs get the window's own user data.
struct TCollector {
  // Not owned: the caller's vector must outlive the run, as must the collector itself.
  std::vector<std::string>* Lines;
  rv_task_log_proc Forward;
  rv_task_continue_proc Continue;
  void* ForwardData;
};

void CollectLine(std::int32_t pos, std::int32_t max, const char* msg, void* userData, std::uint8_t kind) {
  auto* c = static_cast<TCollector*>(userData);
  // Pure progress calls and null messages are not collected, but they are still forwarded below,
  // so the window sees every call.
  if ((kind & (RV_TASK_LOG_LINE | RV_TASK_ERROR)) && msg) c->Lines->push_back(msg);
  if (c->Forward) c->Forward(pos, max, msg, c->ForwardData, kind);
}

void ForwardContinue(std::uint8_t* flag, void* userData) {
  auto* c = static_cast<TCollector*>(userData);
  // Continue is not tested here, so this function may be handed to the task only when the caller
  // has supplied one; RunUpdatePlugin sees to that.
  c->Continue(flag, c->ForwardData);
}

// The plug-in's descriptions with the saved values laid over them, secrets
// opened (one saved in clear is read as it is).
void LoadDescribedValues(const TTaskLibrary& plugin, const TUpdatePluginPlace& place, TTaskParamList& list) {
  list.LoadFromXML(plugin.GetParameterDescriptions());
  // A description without a name gets the fixed key before the saved values are looked up.
  if (list.Name.empty()) list.Name = kSettingsKey;
  list.LoadValues(place.SettingsDir);
  for (int i = 0; i < list.Count(); ++i) {
    TTaskParam& p = list.GetParam(i);
    if (!p.Secret) continue;
    // The try is inside the loop, so one unreadable secret costs only its own value and the other
    // parameters still load.
    try {
      p.Value = OpenSecret(p.Value);
    } catch (const std::exception& e) {
      // Sealed under another user's key: the user types it again.
      Norv_DebugStr("Saved " + p.Name + " of " + list.Name + " cannot be read: " + e.what());
      // Emptied so that the sealed text is not passed on as if it were the secret.
      p.Value.clear();
    }
  }
}

}  // namespace

TUpdatePluginPlace UpdatePluginPlace(const TRVDirs& dirs) {
  return {dirs.GetProgramsDir(), dirs.GetBinDir(), dirs.GetPluginsDir(), UpdatePublicKeyFile()};
}

std::string TakeStagedUpdatePlugin(const TUpdatePluginPlace& place) {
  const std::string staged = place.StagingDir + kUpdatePluginFile;
  const std::string target = place.ProgramsDir + kUpdatePluginFile;
  if (!IsFile(staged)) return {};
  // An equal version is not taken either, and this early exit comes before the signature check, so
  // an old staged copy is never reported as refused.
  if (IsFile(target) && Norv_GetFileVersion(staged) <= Norv_GetFileVersion(target)) return {};
  std::string why;
  // The copy is the last link of this chain: it is reached only with a key and a valid signature,
  // and a negative result is its failure.
  if (place.PublicKeyFile.empty()) why = "no update key is set";
  else if (!IsSignedStagedFile(place.StagingDir, kUpdatePluginFile, place.PublicKeyFile, why)) {
    if (why.empty()) why = "not signed";
  } else if (Norv_UpdateFileIfNewer(target, staged) < 0) why = "it could not be copied";
  if (!why.empty()) Norv_DebugStr(std::string("Staged ") + kUpdatePluginFile + " refused: " + why);
  return why;
}

std::unique_ptr<TTaskLibrary> BindUpdatePlugin(const TUpdatePluginPlace& place) {
  // The answer is ignored on purpose of the fallback: after a refusal the copy already installed
  // is loaded.
  TakeStagedUpdatePlugin(place);
  return std::make_unique<TTaskLibrary>(place.ProgramsDir + kUpdatePluginFile);
}

bool LoadUpdatePluginParams(const TUpdatePluginPlace& place, TTaskParamList& list) {
  const auto plugin = BindUpdatePlugin(place);
  if (!plugin->Loaded()) return false;
  LoadDescribedValues(*plugin, place, list);
  return true;
}

void SaveUpdatePluginParams(const TUpdatePluginPlace& place, const TTaskParamList& list) {
  // Sealing works on a second list built from the XML, so the caller's list keeps its secrets
  // readable.
  TTaskParamList sealed;
  sealed.LoadFromXML(list.GetXML(false, true));
  for (int i = 0; i < sealed.Count(); ++i)
    if (sealed.GetParam(i).Secret) sealed.GetParam(i).Value = SealSecret(sealed.GetParam(i).Value);
  sealed.SaveValues(place.SettingsDir);
}

std::string GetUpdatePluginURL(const TUpdatePluginPlace& place) {
  const auto plugin = BindUpdatePlugin(place);
  if (!plugin->Loaded()) return {};
  auto proc = reinterpret_cast<rv_get_update_url_fn>(::dlsym(plugin->Handle(), "GetUpdateURL"));
  if (!proc) return {};
  // One byte more than the plug-in is told about: it may fill 2048 characters and the zero at the
  // end still closes the string.
  std::array<char, 2049> buffer{};
  if (proc(buffer.data(), buffer.size() - 1) != 0) return {};
  // Copied into the returned string before the buffer and the plug-in go away.
  return buffer.data();
}

bool ResetAlternateUpdateSite(const TUpdatePluginPlace& place) {
  const std::string own = GetUpdatePluginURL(place);
  if (own.empty()) return false;
  TTaskParamList list;
  if (!LoadUpdatePluginParams(place, list)) return false;
  TTaskParam* site = list.Find("AltUpdateSite");
  // Only blanks around the stored address are forgiven; a difference in case or a trailing slash
  // makes it a site of its own, which is kept.
  if (!site || Trim(site->Value) != own) return false;
  site->Value.clear();
  SaveUpdatePluginParams(place, list);
  return true;
}

std::string BuildUpdateParams(const TTaskLibrary& plugin, const TUpdatePluginPlace& place, const TUpdateRun& run) {
  TTaskParamList list;
  LoadDescribedValues(plugin, place, list);
  list.AddParam("ShowProgress", run.ShowProgress ? "True" : "False", tptBoolean, false);
  list.AddParam("AppType", run.AppType, tptString, false);
  const std::string local = Trim(run.LocalFile), remote = Trim(run.RemotePath);
  // Both halves are needed: " a.zip " with "pub/a.zip" gives "a.zip|pub/a.zip", while one alone
  // adds no parameter.
  if (!local.empty() && !remote.empty()) list.AddParam("DownloadFile", local + "|" + remote, tptString, false);
  // Added only when given, so an empty one leaves the saved site in the list.
  if (!run.AltUpdateSite.empty()) list.AddParam("AltUpdateSite", run.AltUpdateSite, tptString, false);
  return list.GetXML(false, false);
}

std::int32_t RunUpdatePlugin(const TUpdatePluginPlace& place, const TUpdateRun& run,
                             std::vector<std::string>& logLines) {
  const auto plugin = BindUpdatePlugin(place);
  if (!plugin->Loaded()) return RV_TASK_BAD_REQUEST;
  const std::string params = BuildUpdateParams(*plugin, place, run);
  // Without ShowProgress nothing is forwarded, yet CollectLine still fills logLines.
  TCollector collector{&logLines, run.ShowProgress ? run.LogProc : nullptr,
                       run.ShowProgress ? run.ContinueProc : nullptr, run.UserData};
  return plugin->TriggerTask(params, run.PrefsXml, collector.Continue ? ForwardContinue : nullptr, CollectLine,
                             &collector);
}

void AppendUpdateLog(const std::string& logsDir, const std::vector<std::string>& lines) {
  std::error_code ec;
  if (!std::filesystem::is_directory(logsDir, ec)) return;
  // Binary mode keeps the written line ends as they are. If the file cannot be opened, the writes
  // below do nothing.
  std::ofstream out(logsDir + kUpdateLogFile, std::ios::binary | std::ios::app);
  for (const std::string& line : lines) out << line << "\r\n";
  out << std::string(32, '=') << "\r\n\r\n";
}

}  // namespace rv
