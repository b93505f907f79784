// One task plug-in loaded into this process, the list of plug-ins of a
// folder, and the task list built from them.  Used by the server's task
// thread and by client programs that run a plug-in in their own process.
// Nothing here knows the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tasklib/TaskPluginApi.h"

namespace rv {

class TTaskLibrary {
public:
  // Records the file and its version and loads it by its full path (a
  // relative path is never searched for and leaves the object unloaded).
  // "<file> Module Loaded" goes to the debug trace; the first of the three
  // exports that is missing unloads the library again.
  explicit TTaskLibrary(std::string fileName);
  ~TTaskLibrary();
  TTaskLibrary(const TTaskLibrary&) = delete;
  TTaskLibrary& operator=(const TTaskLibrary&) = delete;

  // Forgets the exports and frees a loaded library between the traces
  // "<file> Module Freeing" and "<file> Module Freed".
  void Unload();

  const std::string& FileName() const { return FileName_; }
  // The plug-in's 64-bit file version (0 when it carries none).
  std::uint64_t Version() const { return Version_; }
  bool Loaded() const { return Handle_ != nullptr; }
  // For further exports a caller looks up itself; null when not loaded.
  void* Handle() const { return Handle_; }

  // The name through a zeroed 256-byte buffer (255 characters); empty when
  // unloaded or when the plug-in refuses the buffer.
  std::string GetTaskName() const;
  // The description through a zeroed 65536-byte buffer (65535 characters).
  std::string GetParameterDescriptions() const;
  // The plug-in's result, or -1 when it is not loaded.  Call-backs and user
  // data may be null.
  std::int32_t TriggerTask(const std::string& params, const std::string& prefs,
                           rv_task_continue_proc continueProc = nullptr, rv_task_log_proc logProc = nullptr,
                           void* userData = nullptr) const;

private:
  std::string FileName_;
  std::uint64_t Version_ = 0;
  void* Handle_ = nullptr;
  rv_get_task_name_fn GetTaskNameProc_ = nullptr;
  rv_get_parameter_descriptions_fn GetParameterDescriptionsProc_ = nullptr;
  rv_trigger_task_fn TriggerTaskProc_ = nullptr;
};

class TTaskLibraryList {
public:
  // Loads every regular file folder/"*.rtp" (the extension compared
  // ignoring case, sub-folders not searched, in name order) and keeps those
  // that loaded with all three exports.
  void LoadFromFolder(const std::string& folder);
  std::size_t Count() const { return Items_.size(); }
  TTaskLibrary& Get(std::size_t index) const { return *Items_.at(index); }

private:
  std::vector<std::unique_ptr<TTaskLibrary>> Items_;
};

// The plug-in files of a folder in name order (full paths).
std::vector<std::string> ListTaskLibraryFiles(const std::string& folder);

// Loads the folder's plug-ins for a moment and adds "<task name>=<file>" for
// each to lines; every plug-in is unloaded again before it returns.
void ListTaskLibraries(const std::string& folder, std::vector<std::string>& lines);

}  // namespace rv
