// The task thread runs the plug-in; everything it reports is handed to the
// main loop and waited for, so that the manager, the logs and the timers are
// only ever touched on the main thread.  Once the thread is asked to
// terminate, it hands nothing more over: shutting down never waits on a
// main thread that is itself waiting for the task.
#include "server/tasks/TaskManager.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "engine/tasklib/TaskLibrary.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"
#include "platform/win/SignedFileList.h"

namespace rv {

TTaskPriority TaskPriorityFromNumber(int value) {
  switch (value) {
    case 1: return TTaskPriority::Lower;
    case 2: return TTaskPriority::Lowest;
    case 3: return TTaskPriority::Idle;
    default: return TTaskPriority::Normal;
  }
}

namespace {

// Lowers the calling thread only (a Linux thread has its own nice value).
void SetThreadPriority(TTaskPriority priority) {
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  switch (priority) {
    case TTaskPriority::Normal: return;
    case TTaskPriority::Lower: setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 5); return;
    case TTaskPriority::Lowest: setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 10); return;
    case TTaskPriority::Idle: {
      sched_param param{};
      pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
      return;
    }
  }
}

}  // namespace

struct TTaskManager::TTaskThread {
  TTaskManager* Manager = nullptr;
  std::string LibraryFile, Params, Prefs;
  TTaskPriority Priority = TTaskPriority::Normal;
  std::int32_t Result = 0;
  std::atomic<bool> Terminated{false};
  std::atomic<bool> Finished{false};
  std::thread Thread;

  // Hands work to the main thread unless asked to terminate; false when
  // it was not run.
  bool Synchronize(const std::function<void()>& work) {
    if (Terminated) return false;
    try {
      Manager->loop_.Synchronize(work);
      return true;
    } catch (...) {
      return false;  // the main loop is gone
    }
  }

  void Execute() {
    SetThreadPriority(Priority);
    try {
      TTaskLibrary library(LibraryFile);
      if (library.Loaded())
        Result = library.TriggerTask(Params, Prefs, &TTaskManager::ContinueProc, &TTaskManager::LogProc, this);
      else
        LogProc(-1, -1, ("Cannot execute " + LibraryFile).c_str(), this, 4);
    } catch (const std::exception& e) {
      LogProc(-1, -1, e.what(), this, 4);
    } catch (...) {
      LogProc(-1, -1, "The task raised an unknown exception", this, 4);
    }
    // The end notification, on the main thread.
    Synchronize([this] {
      TTaskManager& m = *Manager;
      const std::string task = m.RunningTask_;
      if (m.OnTaskComplete) m.OnTaskComplete(task, Result);
      m.RunningTask_.clear();
    });
    Finished = true;
  }
};

void TTaskManager::LogProc(std::int32_t pos, std::int32_t max, const char* msg, void* userData, std::uint8_t kind) {
  auto* thread = static_cast<TTaskThread*>(userData);
  // The text is the plug-in's only during the call: copy it now.
  const std::string text = msg ? msg : "";
  thread->Synchronize([&] {
    if (thread->Manager->OnTaskLog) thread->Manager->OnTaskLog(pos, max, text, kind);
  });
}

void TTaskManager::ContinueProc(std::uint8_t* goOn, void* userData) {
  auto* thread = static_cast<TTaskThread*>(userData);
  if (thread->Terminated) {
    *goOn = 0;
    return;
  }
  bool answer = true;
  if (thread->Synchronize([&] { answer = thread->Manager->Continue_; })) *goOn = answer ? 1 : 0;
  else *goOn = 0;
}

TTaskManager::TTaskManager(TRVMainLoop& loop, std::string publicKeyFile, TTrace trace)
    : loop_(loop), publicKeyFile_(std::move(publicKeyFile)), trace_(std::move(trace)) {}

TTaskManager::~TTaskManager() {
  if (!Thread_) return;
  Continue_ = false;
  Norv_DebugStr("TTaskManager.Destroy: Terminate");
  Thread_->Terminated = true;
  Norv_DebugStr("TTaskManager.Destroy: WaitFor");
  // A call the thread handed over just before it was told to stop still
  // needs the main thread.
  if (loop_.OnMainThread()) loop_.ServeUntil([this] { return Thread_->Finished.load(); });
  if (Thread_->Thread.joinable()) Thread_->Thread.join();
  Norv_DebugStr("TTaskManager.Destroy: Free");
}

void TTaskManager::SetProgramsDir(const std::string& programsDir, const std::string& binDir) {
  ProgramsDir_ = IncludeTrailingSeparator(programsDir);
  BinDir_ = IncludeTrailingSeparator(binDir);
  Refresh();
}

void TTaskManager::TakeStagedPlugins() {
  std::error_code ec;
  if (BinDir_.empty() || !std::filesystem::is_directory(BinDir_, ec)) return;
  std::map<std::string, std::string, TextLess> installed;  // name ignoring case -> full path
  for (const std::string& file : ListTaskLibraryFiles(ProgramsDir_))
    installed[std::filesystem::path(file).filename().string()] = file;
  const std::vector<std::string> staged = ListTaskLibraryFiles(BinDir_);
  for (auto it = staged.rbegin(); it != staged.rend(); ++it) {
    const std::string name = std::filesystem::path(*it).filename().string();
    const auto there = installed.find(name);
    const std::string target = there != installed.end() ? there->second : ProgramsDir_ + name;
    if (there != installed.end() && Norv_GetFileVersion(*it) <= Norv_GetFileVersion(target)) continue;
    std::string why;
    if (!IsSignedStagedFile(BinDir_, name, publicKeyFile_, why)) {
      Trace("Staged task plug-in " + name + " ignored: " + why);
      continue;
    }
    try {
      if (!Norv_CopyFile(*it, target, true)) Trace("Staged task plug-in " + name + " could not be copied");
    } catch (const std::exception& e) {
      Trace("Staged task plug-in " + name + " could not be copied: " + e.what());
    }
  }
}

void TTaskManager::Refresh() {
  TaskList_.clear();
  TakeStagedPlugins();
  ListTaskLibraries(ProgramsDir_, TaskList_);
}

std::string TTaskManager::GetTaskName(int index) const {
  const std::string& line = TaskList_.at(static_cast<std::size_t>(index));
  return line.substr(0, line.find('='));
}

std::string TTaskManager::GetTaskFileName(int index) const {
  const std::string& line = TaskList_.at(static_cast<std::size_t>(index));
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int TTaskManager::IndexOfTask(const std::string& name) const {
  for (int i = 0; i < TaskCount(); ++i)
    if (SameText(GetTaskName(i), name)) return i;
  return -1;
}

std::string TTaskManager::GetParameterDescriptions(int index) const {
  TTaskLibrary library(GetTaskFileName(index));
  return library.GetParameterDescriptions();
}

int TTaskManager::RunTask(int index, const std::string& params, TTaskPriority priority, const std::string& prefs) {
  if (!AllowRun) return -2;
  if (!RunningTask_.empty()) return -1;
  RunningTask_ = GetTaskName(index);
  Continue_ = true;
  // The previous thread has handed over its end already: joining is short.
  if (Thread_ && Thread_->Thread.joinable()) Thread_->Thread.join();
  Thread_ = std::make_unique<TTaskThread>();
  Thread_->Manager = this;
  Thread_->LibraryFile = GetTaskFileName(index);
  Thread_->Params = params;
  Thread_->Prefs = prefs;
  Thread_->Priority = priority;
  Thread_->Thread = std::thread([t = Thread_.get()] { t->Execute(); });
  return 0;
}

}  // namespace rv
