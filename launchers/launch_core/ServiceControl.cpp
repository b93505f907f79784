/*
 * Queries, starts and stops one systemd unit by running systemctl and reading its exit status and
 * text. Each request goes through Systemctl to RunCommand, which collects the output to its end
 * and then reaps the child. ServiceStateFromShow turns the result of a "show" into a
 * TNorvServiceState without running anything itself. Start and stop do not rely on systemctl's
 * exit status alone: they read the state afterwards, and poll while it is still changing, before
 * they report success.
 */
#include "launchers/launch_core/ServiceControl.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace rv {

namespace {

// Indexed by the enumeration's value, so the order and number of names must follow
// TNorvServiceState.
constexpr std::array<const char*, 10> kStateNames = {
    "srvUnknown",  "srvNotFound", "srvQueryError",  "srvStopped",  "srvStarting",
    "srvStopping", "srvRunning",  "srvContinueing", "srvPausing", "srvPaused",
};

// systemd has no wait hint: the state is read again at this pace, and a
// service that has not settled after kStatePolls reads is given up on.
constexpr std::chrono::milliseconds kStatePoll{500};
// 120 polls of 500 ms make 60 s of sleeping, plus the time the systemctl runs take.
constexpr int kStatePolls = 120;

// The value of "name=" in systemctl show's output, "" when absent.
std::string_view PropertyOf(std::string_view output, std::string_view name) {
  std::size_t at = 0;
  while (at < output.size()) {
    std::size_t end = output.find('\n', at);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = output.substr(at, end - at);
    // Requiring "=" right after the name stops a longer property with the same beginning from
    // matching. In "LoadState=loaded\nActiveState=active" the first line ends at 16, so the search
    // for ActiveState goes on at 17 and returns "active", a view into output.
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=')
      return line.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

// A failed unit counts as stopped, so stopping a crashed service succeeds; an empty value, as from
// a missing property, falls through to srvQueryError.
TNorvServiceState StateOfActiveState(std::string_view active) {
  if (active == "activating") return TNorvServiceState::srvStarting;
  if (active == "deactivating") return TNorvServiceState::srvStopping;
  if (active == "active" || active == "reloading") return TNorvServiceState::srvRunning;
  if (active == "inactive" || active == "failed") return TNorvServiceState::srvStopped;
  return TNorvServiceState::srvQueryError;
}

bool SaysNoBus(std::string_view output) {
  return output.find("Failed to connect to bus") != std::string_view::npos ||
         output.find("System has not been booted with systemd") != std::string_view::npos;
}

}  // namespace

std::string Norv_ServiceStateToStr(TNorvServiceState state) {
  const auto index = static_cast<std::size_t>(state);
  return index < kStateNames.size() ? kStateNames[index] : "????";
}

int ServiceStateNumber(TNorvServiceState state) {
  // The numbers run two below the enumeration's values (srvRunning is 6 there and 4 here). After
  // this range check the default below can only be srvPaused.
  if (state < TNorvServiceState::srvStopped || state > TNorvServiceState::srvPaused) return 0;
  switch (state) {
    case TNorvServiceState::srvStopped: return 1;
    case TNorvServiceState::srvStarting: return 2;
    case TNorvServiceState::srvStopping: return 3;
    case TNorvServiceState::srvRunning: return 4;
    case TNorvServiceState::srvContinueing: return 5;
    case TNorvServiceState::srvPausing: return 6;
    default: return 7;
  }
}

TNorvServiceState ServiceStateFromShow(bool launched, int exitStatus, std::string_view output) {
  // The bus messages are looked for before the exit status, because systemctl also fails without a
  // bus and the answer would then be srvQueryError.
  if (!launched || SaysNoBus(output)) return TNorvServiceState::srvUnknown;
  if (exitStatus != 0) return TNorvServiceState::srvQueryError;
  // This must come before ActiveState: systemd reports a unit it cannot find as inactive, which
  // would read as srvStopped.
  if (PropertyOf(output, "LoadState") == "not-found") return TNorvServiceState::srvNotFound;
  return StateOfActiveState(PropertyOf(output, "ActiveState"));
}

TCommandResult RunCommand(const std::vector<std::string>& arguments) {
  TCommandResult result;
  int pipeFds[2];
  if (arguments.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With /dev/null as its input the command cannot sit waiting for someone to type.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (error == 0) {
    char buffer[4096];
    // The output is drained before waitpid, since a child that fills the pipe would block and
    // never exit. Reading ends only because the parent has closed its own write end above.
    for (;;) {
      const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      result.Output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(pipeFds[0]);
  if (error != 0) return result;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // posix_spawnp reports a missing program as the child's exit 127.
  result.Launched = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  // A child ended by a signal gets the shell's convention: signal 9 gives 137.
  result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TSystemctlServiceControl::TSystemctlServiceControl(std::string service, bool userManager,
                                                   std::function<void(const std::string&)> debug)
    : service_(std::move(service)), userManager_(userManager), debug_(std::move(debug)) {}

TCommandResult TSystemctlServiceControl::Systemctl(const std::vector<std::string>& words) const {
  std::vector<std::string> arguments{"systemctl"};
  if (userManager_) arguments.push_back("--user");
  arguments.insert(arguments.end(), words.begin(), words.end());
  return RunCommand(arguments);
}

TNorvServiceState TSystemctlServiceControl::Norv_ServiceGetState() {
  const TCommandResult r = Systemctl({"show", service_, "-p", "LoadState,ActiveState"});
  return ServiceStateFromShow(r.Launched, r.ExitStatus, r.Output);
}

bool TSystemctlServiceControl::Norv_ServiceStart() {
  const TCommandResult r = Systemctl({"start", service_});
  if (!r.Launched || r.ExitStatus != 0) return false;
  TNorvServiceState state = Norv_ServiceGetState();
  // Only srvStarting is worth waiting for; a service that fails or stops meanwhile leaves the loop
  // at once and gives false.
  for (int polls = 0; state == TNorvServiceState::srvStarting && polls < kStatePolls; ++polls) {
    std::this_thread::sleep_for(kStatePoll);
    state = Norv_ServiceGetState();
  }
  return state == TNorvServiceState::srvRunning;
}

int TSystemctlServiceControl::Norv_ServiceStop() {
  debug_("Norv_ServiceStop: OpenSCManager");
  debug_("Norv_ServiceStop: OpenService");
  debug_("Norv_ServiceStop: ControlService");
  const TCommandResult r = Systemctl({"stop", service_});
  TNorvServiceState state;
  if (r.Launched && r.ExitStatus == 0) {
    debug_("Norv_ServiceStop: QueryServiceStatus");
    state = Norv_ServiceGetState();
    debug_("Norv_ServiceStop: ServiceStatus = " + std::to_string(ServiceStateNumber(state)));
    for (int polls = 0; state != TNorvServiceState::srvStopped; ++polls) {
      if (polls == kStatePolls) {
        debug_("Norv_ServiceStop: dwCheckPoint not incremented");
        break;
      }
      debug_("Norv_ServiceStop: Going to sleep");
      std::this_thread::sleep_for(kStatePoll);
      const TNorvServiceState next = Norv_ServiceGetState();
      // This relies on the enumeration's order: values up to srvQueryError tell nothing about a
      // service. The last known state is kept, which is not srvStopped, so the result is -1.
      if (next <= TNorvServiceState::srvQueryError) {
        debug_("Norv_ServiceStop: Can't check status");
        break;
      }
      state = next;
    }
  } else {
    debug_("Norv_ServiceStop: ControlService returned Error: " +
           (r.Launched ? std::to_string(r.ExitStatus) : std::string("systemctl could not be started")));
    // As a refused stop reports the service's status: a service that is
    // not running counts as stopped.
    state = Norv_ServiceGetState();
  }
  debug_("Norv_ServiceStop: Result should = 1 CurrentState = " + std::to_string(ServiceStateNumber(state)));
  return state == TNorvServiceState::srvStopped ? 0 : -1;
}

}  // namespace rv
