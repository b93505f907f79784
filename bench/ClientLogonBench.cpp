// bench-deps: client_core bench_fixtures
// A stand-alone log-on through the log-on controller (the edition's mode,
// the users list, the instance check, the log-on, the user's information,
// the update reminder's dates) against the same requests sent straight
// through the client port, both into the engine linked into this program.
// Goal: the controller at most 1.3 times the bare requests.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchRoot.h"
#include "client/ClientSession.h"
#include "client/LogonController.h"
#include "client/LogonPort.h"
#include "core/settings/Prefs.h"
#include "engine/users/UserDefs.h"

namespace {

std::unique_ptr<rv::bench::TBenchRoot> gRoot;
std::unique_ptr<rv::TClientSession> gSession;

class TQuietHost : public rv::TLogonHost {
public:
  rv::TRVUserDef& CurrentUser() override { return user_; }
  void LoggedOn(const std::string&) override {}
  void ApplyDebugMode(bool) override {}
  void ForceClose() override {}
  bool UpdateFromInternet() override { return true; }

private:
  rv::TRVUserDef user_;
};

// Every question answered with its first button; no dialog opens.
class TQuietView : public rv::TLogonView {
public:
  int Show(const rv::logon::TLogonMessage& m) override { return m.Results.front(); }
  void Progress(int, const std::string&) override {}
  bool SelectConnection(bool&) override { return false; }
  bool AcceptLicence() override { return false; }
  bool CreateUser(rv::TNewUserDetails&) override { return false; }
  bool ApproveUser(const std::string&, const std::vector<std::string>&, std::string&, std::string&) override {
    return false;
  }
  int UpdateReminderChoice(int) override { return -1; }
};

void BM_LogonController(benchmark::State& state) {
  rv::TClientSessionLogonPort port(*gSession);
  TQuietHost host;
  TQuietView view;
  rv::TLogonController controller(gSession->Prefs, port, host, view);
  controller.RunningInstances = [] { return 1; };
  for (auto _ : state) {
    if (!controller.LogIn("pat", "patpw")) state.SkipWithError("the log-on failed");
    gSession->Port.Logoff();
  }
}

void BM_PortRequests(benchmark::State& state) {
  rv::TRVClientPort& port = gSession->Port;
  for (auto _ : state) {
    gSession->UseLinkedEngine();
    rv::TRVUserDefList users;
    port.RetrieveUserDefList(users);
    port.SetUserName("pat");
    bool administrator = false;
    port.Logon("patpw", administrator);
    rv::TRVUserDef user;
    port.RetrieveUserInfo(user);
    port.Logoff();
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_LogonController)->Apply(Setup);
BENCHMARK(BM_PortRequests)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  gRoot = std::make_unique<TBenchRoot>("rv_clientlogon_bench_");
  gRoot->WriteUsers({{"pat", "patpw"}}, {"pat"});
  if (!rv::InitRVPrefsAt({}, gRoot->Folder()).empty()) return 1;
  rv::TRVPrefs& prefs = *rv::RVPrefs();
  prefs.ServerPrefs.ServerEnabled = false;
  prefs.ClientPrefs.CommunicationMode = rv::cmStandAlone;
  prefs.ClientPrefs.LastUpdate = 46000;
  prefs.ClientPrefs.UpdateReminder = 99999;
  gSession = std::make_unique<rv::TClientSession>(prefs);
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "logon-vs-requests", "BM_LogonController", "BM_PortRequests", TGoalBound::kAtMost, 1.3);
  benchmark::Shutdown();
  gSession.reset();
  rv::FreeRVPrefs();
  gRoot.reset();
  return 0;
}
