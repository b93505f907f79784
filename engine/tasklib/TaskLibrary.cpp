// Loading plug-ins: dlopen by full path with RTLD_NOW (an unresolved symbol
// fails here, not in the middle of a task) and RTLD_LOCAL (two plug-ins'
// symbols never meet).
#include "engine/tasklib/TaskLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/base/DebugTrace.h"
#include "core/base/FileCopy.h"
#include "platform/text/AsciiCase.h"

namespace rv {

namespace {

constexpr std::uint32_t kNameBufferSize = 256;
constexpr std::uint32_t kDescriptionBufferSize = 65536;

template <typename Fn>
std::string CallTextExport(Fn fn, std::uint32_t bufferSize) {
  // A missing export and a refusal both end as an empty text, so callers cannot tell them apart.
  if (!fn) return {};
  // One byte more than offered stays zero, so a plug-in that writes its
  // whole allowance still leaves a terminated text.
  std::string buffer(bufferSize, '\0');
  if (fn(buffer.data(), bufferSize - 1) != 0) return {};
  // Cuts at the first zero. It relies on the spare last byte: with no zero in the buffer, find
  // would return npos and resize would throw.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace

TTaskLibrary::TTaskLibrary(std::string fileName) : FileName_(std::move(fileName)) {
  // Read before the load, so the version is known even for a file that then fails to load.
  Version_ = Norv_GetFileVersion(FileName_);
  // The empty test must come first, as front() needs a character. A name without any slash would
  // make dlopen search the library paths.
  if (FileName_.empty() || FileName_.front() != '/') return;
  Handle_ = dlopen(FileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!Handle_) {
    // Kept in a variable because dlerror clears the message when it is read; a second call would
    // return null.
    const char* why = dlerror();
    Norv_DebugStr(FileName_ + " Module not loaded: " + (why ? why : "unknown error"));
    return;
  }
  Norv_DebugStr(FileName_ + " Module Loaded");
  // Each export is looked up only when the one before it was found, so a non-null TriggerTaskProc_
  // proves all three. If GetParameterDescriptions is missing, TriggerTask stays null and the check
  // at the end unloads the library.
  GetTaskNameProc_ = reinterpret_cast<rv_get_task_name_fn>(dlsym(Handle_, "GetTaskName"));
  if (GetTaskNameProc_)
    GetParameterDescriptionsProc_ =
        reinterpret_cast<rv_get_parameter_descriptions_fn>(dlsym(Handle_, "GetParameterDescriptions"));
  if (GetParameterDescriptionsProc_)
    TriggerTaskProc_ = reinterpret_cast<rv_trigger_task_fn>(dlsym(Handle_, "TriggerTask"));
  if (!TriggerTaskProc_) Unload();
}

TTaskLibrary::~TTaskLibrary() { Unload(); }

// May be called repeatedly: with no handle it returns without a trace, as in the destructor after
// a failed load. The export pointers lead into the library, so they are cleared before it is
// closed.
void TTaskLibrary::Unload() {
  GetTaskNameProc_ = nullptr;
  GetParameterDescriptionsProc_ = nullptr;
  TriggerTaskProc_ = nullptr;
  if (!Handle_) return;
  Norv_DebugStr(FileName_ + " Module Freeing");
  dlclose(Handle_);
  Handle_ = nullptr;
  Norv_DebugStr(FileName_ + " Module Freed");
}

std::string TTaskLibrary::GetTaskName() const { return CallTextExport(GetTaskNameProc_, kNameBufferSize); }

std::string TTaskLibrary::GetParameterDescriptions() const {
  return CallTextExport(GetParameterDescriptionsProc_, kDescriptionBufferSize);
}

std::int32_t TTaskLibrary::TriggerTask(const std::string& params, const std::string& prefs,
                                       rv_task_continue_proc continueProc, rv_task_log_proc logProc,
                                       void* userData) const {
  if (!TriggerTaskProc_) return RV_TASK_BAD_REQUEST;
  return TriggerTaskProc_(params.c_str(), prefs.c_str(), continueProc, logProc, userData);
}

std::vector<std::string> ListTaskLibraryFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // A folder that cannot be opened sets ec and gives an empty list; an error while stepping ends
  // the loop with the files found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The length test keeps size() - 4 from wrapping around and also skips a file named just
    // ".rtp". "a.RTP" passes.
    if (name.size() <= 4 || !SameText(name.substr(name.size() - 4), ".rtp")) continue;
    // Separate from ec, so an entry whose type cannot be read is skipped without ending the whole
    // listing.
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    // Made absolute because TTaskLibrary loads only names that begin with a slash.
    files.push_back(std::filesystem::absolute(it->path(), typeError).string());
  }
  // Directory order is unspecified. The sort compares bytes, so "B.rtp" comes before "a.rtp".
  std::sort(files.begin(), files.end());
  return files;
}

// Adds to the items already held, so loading the same folder twice lists its plug-ins twice. A
// library that did not load is destroyed at the end of its turn.
void TTaskLibraryList::LoadFromFolder(const std::string& folder) {
  for (const std::string& file : ListTaskLibraryFiles(folder)) {
    auto library = std::make_unique<TTaskLibrary>(file);
    if (library->Loaded()) Items_.push_back(std::move(library));
  }
}

void ListTaskLibraries(const std::string& folder, std::vector<std::string>& lines) {
  // Local, so its destructor unloads the plug-ins on return; the lines hold copies of the texts
  // and stay valid.
  TTaskLibraryList list;
  list.LoadFromFolder(folder);
  for (std::size_t i = 0; i < list.Count(); ++i)
    lines.push_back(list.Get(i).GetTaskName() + "=" + list.Get(i).FileName());
}

}  // namespace rv
