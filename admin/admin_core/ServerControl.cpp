/*
 * Runs the server page's commands as requests on a client port and turns their outcome into
 * captions, texts and flags. Questions to the user come in as callbacks and are asked before the
 * request is sent, so a refusal leaves the server untouched. The keep-alive is separate: the page
 * tells it when the engine stops or starts, and its frequent ticks send a cheap request at
 * intervals.
 */
#include "admin/admin_core/ServerControl.h"

#include "core/base/TextLines.h"
#include "core/codes/RequestCodes.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "platform/text/NumberText.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/WaitClock.h"

namespace rv {

TServerPageContent ReadServerPage(TRVClientPort& port) {
  TServerPageContent content;
  try {
    std::int32_t number = 0;
    port.GetServerPort(number);
    content.Port = number;
    // A server error here costs only the title. The system information is still requested, and the
    // outer handler judges whatever that request reports.
    try {
      std::string version;
      port.GetVersion(version);
      content.Title = "Server Information: " + version;
    } catch (const ERVServerError&) {
      content.Title.clear();
    }
    std::vector<std::string> lines;
    port.GetSystemInfo(lines, 4);
    ReadServerInfoReport(JoinLinesCrLf(lines), content.Report);
  } catch (const ERVServerError& e) {
    // The content lives outside the try block, so a port or title read before the error is still
    // returned.
    if (e.ResultCode != ERROR_SYSTEM_SUSPENDED) return content;
    content.Stopped = true;
    content.Memo.push_back(kServerStoppedText);
  }
  return content;
}

std::string ServerPortText(const TServerPageContent& content) {
  return "Server Port: " + (content.Port ? std::to_string(*content.Port) : std::string());
}

std::string RunStopStartButton(TRVClientPort& port, const std::string& caption, const TServerStopSteps& steps) {
  // The caption itself is the button's state, so the caller has to store the one returned for the
  // next click.
  if (caption != kStopCaption) {
    port.StartSystem();
    return kStopCaption;
  }
  // Confirm must be set, while the other two steps may be empty. Both run before the request, so
  // the message is up while the stop is under way.
  if (!steps.Confirm()) return caption;
  if (steps.StopTaskPoll) steps.StopTaskPoll();
  if (steps.ShowStopping) steps.ShowStopping();
  port.StopSystem();
  return kStartCaption;
}

std::string DisconnectQuestion(const std::string& user, const std::string& address) {
  return "Are you sure you want to disconnect \"" + user + " (" + address + ")\"?";
}

std::string ChangePortQuestion(std::uint32_t port) {
  return "Are you sure you want to change the server port to " + std::to_string(port) +
         "?\r\n\r\nAny connected users will no longer be able to access the server until their ports are changed!";
}

bool ChangeServerPort(TRVClientPort& port, std::int32_t& lastPort, std::int32_t value,
                      const std::function<bool(const std::string& question)>& confirm) {
  // The port is held unsigned: a negative value never equals a port read.
  if (static_cast<std::uint32_t>(value) == static_cast<std::uint32_t>(lastPort)) return false;
  if (!confirm(ChangePortQuestion(static_cast<std::uint32_t>(value)))) return false;
  port.ChangeServerPort(value);
  // Set only after the request returned; if it throws, lastPort keeps the old value and the same
  // entry can be sent again.
  lastPort = value;
  return true;
}

bool ReadTrackHistory(TRVClientPort& port) {
  try {
    std::string value;
    port.GetServerVar(kTrackHistoryVariable, value);
    // Accepts "true" in any case as well as the "-1" that WriteTrackHistory stores; text that is
    // no number counts as 0.
    if (LowerCase(value) == "true") return true;
    return StrToIntDef(value, 0) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

void WriteTrackHistory(TRVClientPort& port, bool track) {
  port.SetServerVar(kTrackHistoryVariable, track ? "-1" : "0");
}

void TStoppedEngineKeepAlive::SetStopped(bool stopped) {
  // Only the change to stopped starts the interval, so repeating SetStopped(true) does not keep
  // putting off the next request.
  if (stopped && !stopped_) last_ = clock_.Now();
  stopped_ = stopped;
}

void TStoppedEngineKeepAlive::Tick() {
  if (!stopped_) return;
  const auto now = clock_.Now();
  if (now - last_ < kInterval) return;
  // Taken before the request, so a failing one is also retried only after a full interval and not
  // on the next tick.
  last_ = now;
  try {
    std::int32_t number = 0;
    port_.GetServerPort(number);
  } catch (const std::exception&) {
    // The next command the administrator gives reports the connection.
  }
}

}  // namespace rv
