#include "client/ClientLogEvents.h"

#include <filesystem>
#include <stdexcept>

#include "client/UserFileName.h"
#include "core/data/ProgramSettings.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/AdminClientPort.h"
#include "platform/check/Invariant.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/stream/SystemError.h"
#include "platform/text/DateText.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/PathGuard.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

// The date pattern of the lines: the application's, or the regional one
// once the user chose regional dates.
std::string LineDatePattern() {
  return ProgramSettings().DisplayDateFormat() + " tt";
}

bool KindKept(const TClientLogEvents& log, int kind) {
  switch (kind) {
    case lkEvent: return log.LogEvents;
    case lkError: return log.LogErrors;
    case lkProcess: return log.LogProcesses;
    default: return false;
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, stop - start);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool IsLogFileUserName(const std::string& name) { return IsUserFileName(name); }

std::string TClientLogEvents::LocalFile() const {
  RV_ASSERT(Dirs);
  if (!IsLogFileUserName(UserName))
    throw std::runtime_error("The user name \"" + UserName + "\" cannot name an event log file.");
  return ResolveInside(Dirs->GetUserEventLogsDir(), UserName + ".log");
}

std::string TClientLogEvents::ServerFile() const {
  if (!IsLogFileUserName(UserName))
    throw std::runtime_error("The user name \"" + UserName + "\" cannot name an event log file.");
  return "RVSystem\\Admin\\UserEventLogs\\" + UserName + ".log";
}

bool TClientLogEvents::Add(const std::string& text, int kind) {
  const bool added = KindKept(*this, kind);
  if (added) {
    const TDateTime now = Clock ? Clock() : Now();
    Lines.insert(Lines.begin(), FormatDateTime(LineDatePattern(), now, UserFormatSettings()) +
                                    kClientLogTags[kind] + text);
    if (DebugFlag) TraceWrite("LOG: " + Lines.front());
  }
  const std::size_t most = MaxLines > 0 ? static_cast<std::size_t>(MaxLines) : 0;
  if (Lines.size() > most) Lines.resize(most);
  return added;
}

void TClientLogEvents::Load() {
  if (!IsLogFileUserName(UserName)) return;  // no path is built for it
  std::error_code ec;
  if (!std::filesystem::is_directory(Dirs->GetUserEventLogsDir(), ec)) return;
  const std::string file = LocalFile();
  if (!std::filesystem::is_regular_file(file, ec)) return;
  Lines = SplitLines(ReadWholeFile(file));
}

void TClientLogEvents::Save() {
  // Before a log-on there is no user whose log this is.
  if (Lines.empty() || UserName.empty()) return;
  (void)ServerFile();  // refuses a name unfit for a file before anything is made
  // The Admin folder exists in every install; the log folder may not yet.
  const std::string folder = Dirs->GetUserEventLogsDir();
  std::error_code ec;
  std::filesystem::create_directory(folder, ec);
  if (ec) throw ESystemError("Cannot make the folder", folder, ec.value());
  const std::string file = LocalFile();
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  WriteFileAtomic(file, text);

  if (!Port || (Port->IsRemote() && !Port->Connected())) return;
  try {
    Port->SendFile(file, ServerFile());
  } catch (const std::exception& e) {
    // The server's copy is a convenience for the administrator; the local
    // file is written, and the next save sends it again.
    TraceWrite(std::string("The event log was not sent to the server: ") + e.what());
  }
}

}  // namespace rv
