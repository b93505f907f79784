// bench-deps: bench_fixtures clientport engine_users engine_protocol core_data platform_win
// The administration program's task status poll (request 1090, as the
// tasks page sends it every few seconds) against the real server program on
// a root of its own: through the client port's TasksGetRunning, against the
// same request bytes sent and read on a raw socket, in the same run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchSockets.h"
#include "core/base/PackedStrings.h"
#include "core/codes/RequestCodes.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/CallerIdentity.h"
#include "engine/protocol/Framing.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ServerProcess.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr int kPollsPerIteration = 200;

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// A request as the socket transport frames it: the header, the extended
// header with the caller, the body.
std::string RequestBytes(const TRVUserID& caller, std::uint16_t code, const std::string& body) {
  TRequestHeader header = RequestHeaderOf(caller);
  const std::string extended = EncodeExtendedHeader(ExtendedHeaderOf(caller, code));
  header.Code = static_cast<std::uint16_t>(kExtendedCodeMark | extended.size());
  header.Total = static_cast<std::int32_t>(kRequestHeaderSize + extended.size() + body.size());
  return header.Encode() + extended + body;
}

struct TSetup {
  fs::path folder = fs::temp_directory_path() / ("rv_adminbench_" + std::to_string(::getpid()));
  std::unique_ptr<test::TServerProcess> server;
  TRVClientPort port;
  std::string pollBytes;  // what the port sends for 1090 with a message list
  int rawFd = -1;

  TSetup() {
    fs::create_directories(folder / "root/Admin");
    TRVUserDefList users;
    users.AddUser("boss", "pw2");
    users.FindName("boss")->Administrator = true;
    users.SaveToFile(folder / "root/Admin/RVUsers.bin");
    server = std::make_unique<test::TServerProcess>(BuildFolder() / "bin" / "RVEnterpriseServer", folder);
    port.Port = server->Port();
    port.SetUserName("boss");
    port.InstanceID = "boss-bench";
    bool administrator = false;
    if (port.Logon("pw2", administrator) != RESULT_OK || !administrator) throw std::runtime_error("log-on");
    // The raw side is a caller of its own, logged on over its connection
    // (the server ties a log-on to it), then sends the port's poll bytes.
    TRVUserID raw = port.Caller();
    raw.InstanceID = "boss-other";  // as long as the port's, so the bytes weigh the same
    rawFd = bench::ConnectLoopback(server->Port());
    TMemoryStream password;
    Norv_WritePackedStr("pw2", password);
    std::string reply;
    if (bench::RoundTrip(rawFd, RequestBytes(raw, REQUEST_LOGON, password.Bytes()), reply) != RESULT_OK)
      throw std::runtime_error("raw log-on");
    pollBytes = RequestBytes(raw, REQUEST_TASKS_GETRUNNING, std::string(1, '\1'));
  }
  ~TSetup() {
    ::close(rawFd);
    port.Disconnect();
    server.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void BM_PortPoll(benchmark::State& state) {
  TRVClientPort& port = Setup().port;
  std::string name;
  std::vector<std::string> messages;
  for (auto _ : state)
    for (int i = 0; i < kPollsPerIteration; ++i) {
      messages.clear();
      if (port.TasksGetRunning(name, &messages) != RESULT_OK) state.SkipWithError("the poll failed");
    }
  state.SetItemsProcessed(state.iterations() * kPollsPerIteration);
}

void BM_RawPoll(benchmark::State& state) {
  const int fd = Setup().rawFd;
  std::string reply;
  for (auto _ : state)
    for (int i = 0; i < kPollsPerIteration; ++i)
      if (const int result = bench::RoundTrip(fd, Setup().pollBytes, reply); result != RESULT_OK)
        state.SkipWithError(("the poll failed: " + std::to_string(result)).c_str());
  state.SetItemsProcessed(state.iterations() * kPollsPerIteration);
}

void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->UseRealTime()); }

BENCHMARK(BM_PortPoll)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(Repeat);
BENCHMARK(BM_RawPoll)->Unit(benchmark::kMillisecond)->Iterations(5)->Apply(Repeat);

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv;
  using namespace rv::bench;
  ::signal(SIGPIPE, SIG_IGN);
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Setup();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "admin-poll-vs-raw-socket", "BM_PortPoll/real_time", "BM_RawPoll/real_time",
                TGoalBound::kAtMost, 1.5);
  benchmark::Shutdown();
  return 0;
}
