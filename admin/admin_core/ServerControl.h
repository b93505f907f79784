// The server page's requests as plain steps: reading what the page shows,
// the Stop/Start button, the connected users' commands, the server port
// and history tracking, and the keep-alive of a stopped engine's
// connection.  The page (admin_widgets/ServerPage.h) asks the questions
// and shows the results.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_core/ServerInfoReport.h"

namespace rv {

class TRVClientPort;
class TWaitClock;

inline constexpr const char* kServerStoppedText = "Server is stopped.";
inline constexpr const char* kStopCaption = "Stop";
inline constexpr const char* kStartCaption = "Start";
inline constexpr const char* kTrackHistoryVariable = "ServerPrefs.TrackHistory";

struct TServerPageContent {
  std::optional<std::int32_t> Port;  // read by request 1100
  // "Server Information: " + the version; empty when the version could
  // not be read (the title bar is then hidden).
  std::string Title;
  TServerInfoReport Report = EmptyServerInfoReport();
  std::vector<std::string> Memo;  // "Server is stopped." for a stopped engine
  bool Stopped = false;
};

// Port, version and system information.  A stopped engine (3035 from any
// step) gives "Server is stopped."; other server errors end the reading
// and leave what was read; any other failure propagates.
TServerPageContent ReadServerPage(TRVClientPort& port);

std::string ServerPortText(const TServerPageContent& content);

// The steps of the Stop button; the page supplies them.
struct TServerStopSteps {
  std::function<bool()> Confirm;        // the question; false: nothing happens
  std::function<void()> StopTaskPoll;   // the tasks page's status poll
  std::function<void()> ShowStopping;   // the memo's message, pending messages run
};
inline constexpr const char* kStopQuestion =
    "Stopping the server will disconnect all clients.\r\n\r\nAre you sure you want to stop the server?";
inline constexpr const char* kStoppingText = "Server is stopping.\r\nPlease wait.";

// The button's click: "Stop" asks and sends 1040, any other caption sends
// 1041.  Answers the new caption (unchanged when the question was
// declined); failures propagate.
std::string RunStopStartButton(TRVClientPort& port, const std::string& caption, const TServerStopSteps& steps);

// The question before "Disconnect User..." for a row's user and address.
std::string DisconnectQuestion(const std::string& user, const std::string& address);

// "Change Server Port": the value typed is compared with the last read
// port as unsigned (so a negative value always differs).  A differing
// value is confirmed and sent (1099); answers whether it was sent, and
// lastPort takes the new value.
std::string ChangePortQuestion(std::uint32_t port);
bool ChangeServerPort(TRVClientPort& port, std::int32_t& lastPort, std::int32_t value,
                      const std::function<bool(const std::string& question)>& confirm);

// "ServerPrefs.TrackHistory" as a Boolean ("True" or a number other than
// 0); false when it cannot be read.
bool ReadTrackHistory(TRVClientPort& port);
void WriteTrackHistory(TRVClientPort& port, bool track);

// While the page shows a stopped engine, a request now and then keeps the
// connection from being closed for silence, so that Start can still be
// sent on it: the server closes a silent connection after two minutes,
// and only an administrator's connection may start the engine again.
class TStoppedEngineKeepAlive {
public:
  static constexpr std::chrono::seconds kInterval{60};

  TStoppedEngineKeepAlive(TRVClientPort& port, TWaitClock& clock) : port_(port), clock_(clock) {}
  // The page shows a stopped engine (true) or a running one.
  void SetStopped(bool stopped);
  bool Stopped() const { return stopped_; }
  // Called often; sends 1100 once the interval has passed since the last
  // request of the keep-alive or SetStopped(true).  A failed request is
  // left to the next command to report.
  void Tick();

private:
  TRVClientPort& port_;
  TWaitClock& clock_;
  bool stopped_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace rv
