// The Update task run inside the client.  Its file is Programs/Update.rtp,
// taken from System/bin when the staged copy is newer (or none is
// installed) and the update site's signed list vouches for it; its saved
// settings are task parameters below Admin/Settings/Plugins/ under the key
// "Update", where Internet Settings writes them and every run reads them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasklib/TaskPluginApi.h"

namespace rv {

class TRVDirs;
class TTaskLibrary;
class TTaskParamList;

inline constexpr const char* kUpdatePluginFile = "Update.rtp";
inline constexpr const char* kUpdateLogFile = "UpdateLog.txt";

struct TUpdatePluginPlace {
  std::string ProgramsDir;   // where the plug-in is loaded from
  std::string StagingDir;    // where updates stage it, with the signed list
  std::string SettingsDir;   // the plug-ins settings folder
  std::string PublicKeyFile; // the update site's key; "" takes nothing from staging
};

// The place of the install's folders and the key of the update site.
TUpdatePluginPlace UpdatePluginPlace(const TRVDirs& dirs);

// Takes a staged plug-in that is newer and signed into ProgramsDir; the old
// copy stays otherwise.  Answers "" or why the staged copy was refused
// (also traced); "" too when nothing is staged or nothing is newer.
std::string TakeStagedUpdatePlugin(const TUpdatePluginPlace& place);

// Takes a staged copy, then loads the installed plug-in (unloaded when it
// is missing or lacks an export).
std::unique_ptr<TTaskLibrary> BindUpdatePlugin(const TUpdatePluginPlace& place);

// The plug-in's parameter descriptions with the saved values laid over
// them, secrets opened; false (list untouched) when the plug-in cannot be loaded.
bool LoadUpdatePluginParams(const TUpdatePluginPlace& place, TTaskParamList& list);

// Saves the list's SaveValue parameters where the next run finds them,
// secrets sealed (platform/win/SecretBox.h).
void SaveUpdatePluginParams(const TUpdatePluginPlace& place, const TTaskParamList& list);

// The plug-in's own update address; "" when it cannot be loaded or has no
// GetUpdateURL export.
std::string GetUpdatePluginURL(const TUpdatePluginPlace& place);

// One run.  With ShowProgress the caller's window call-backs (and its user
// data) are handed to the task, so its Cancel stops the run at the next
// ContinueProc; without, the task runs with no ContinueProc.
// Before an update: a stored alternate site that is only the plug-in's own
// address is emptied, so a later change of that address is followed.
// Answers whether it was.  Nothing without the plug-in or its address.
bool ResetAlternateUpdateSite(const TUpdatePluginPlace& place);

struct TUpdateRun {
  std::string AltUpdateSite;
  std::string LocalFile;
  std::string RemotePath;
  std::string AppType;
  std::string PrefsXml;
  bool ShowProgress = true;
  rv_task_log_proc LogProc = nullptr;
  rv_task_continue_proc ContinueProc = nullptr;
  void* UserData = nullptr;
};

// Runs the task on the calling thread and answers its result (-1 when it
// cannot be loaded).  The task's log and error lines are added to logLines.
// The edition's download account is not sent: the Update task reads no
// FTP account, so none leaves the client.
std::int32_t RunUpdatePlugin(const TUpdatePluginPlace& place, const TUpdateRun& run, std::vector<std::string>& logLines);

// The run's parameter list as the task gets it.
std::string BuildUpdateParams(const TTaskLibrary& plugin, const TUpdatePluginPlace& place, const TUpdateRun& run);

// Appends lines, 32 "=" and an empty line to logsDir + "UpdateLog.txt" (the
// file is made when missing, the folder is not).  Failures are ignored: a
// lost log line must not turn a finished update into an error.
void AppendUpdateLog(const std::string& logsDir, const std::vector<std::string>& lines);

}  // namespace rv
