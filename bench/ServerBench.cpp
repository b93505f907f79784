// bench-deps: bench_fixtures engine_protocol core_data platform_win
// The real server program against a raw TCP echo server with the same
// threads (one per connection) and the same bytes, in the same run: round
// trips of request 1002 with 1, 16, 64 and 256 clients at once, and the
// server's throughput at 16 clients against one (requests that share no
// data run side by side on the machine's cores); then a 50 MB
// request body handed to a stand-in engine library that discards it,
// against the raw transfer of the same body.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchSockets.h"
#include "core/data/RVConstants.h"
#include "engine/protocol/Framing.h"
#include "engine/protocol/Socket.h"
#include "testsupport/ServerProcess.h"

namespace rv {
namespace {

namespace fs = std::filesystem;
using bench::ConnectLoopback;
using bench::RoundTrip;

// Round trips per client in one iteration: about 4000 in all, so that one
// client's run is long enough to measure and 256 clients' stays short.
int RoundTripsPerClient(int clients) { return std::clamp(4000 / clients, 50, 2000); }
constexpr std::size_t kLargeBody = 50u << 20;

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

// The echo side: the server's framing and one thread per connection, every
// request answered 2000 with body (what the server's engine answers 1002).
class TEchoServer {
public:
  explicit TEchoServer(std::string body) : body_(std::move(body)) {
    listener_.Listen("127.0.0.1", 0);
    accept_ = std::thread([this] {
      while (auto socket = listener_.Accept()) {
        std::shared_ptr<TRVSocket> s(std::move(socket));
        std::thread([this, s] {
          TRVIncomingRequest request;
          while (ReadRequest(*s, request, {}, 120000, 120000) == TRVRequestRead::rrRequest)
            if (!SendReply(*s, RESULT_OK, body_)) break;
        }).detach();
      }
    });
  }
  ~TEchoServer() {
    listener_.Close();
    accept_.join();
  }
  int Port() const { return listener_.Port(); }

private:
  std::string body_;
  TRVListenSocket listener_;
  std::thread accept_;
};

std::string VersionRequest() {
  TRequestHeader header;
  header.Code = REQUEST_GETVERSION;
  std::string body(4, '\0');
  body[0] = 1;
  header.Total = static_cast<std::int32_t>(kRequestHeaderSize + body.size());
  return header.Encode() + body;
}

std::string LargeRequest() {
  TRequestHeader header;
  header.Code = REQUEST_GETVERSION;
  header.Total = static_cast<std::int32_t>(kRequestHeaderSize + kLargeBody);
  return header.Encode() + std::string(kLargeBody, '\0');
}

struct TSetup {
  fs::path folder = fs::temp_directory_path() / ("rv_serverbench_" + std::to_string(::getpid()));
  std::unique_ptr<test::TServerProcess> server, discarding;
  TEchoServer echo{std::string(8, 'v')};
  TEchoServer rawSink{std::string()};

  TSetup() {
    const fs::path bin = BuildFolder() / "bin";
    server = std::make_unique<test::TServerProcess>(bin / "RVEnterpriseServer", folder / "engine");
    // The same program beside a library that discards what it is given.
    const fs::path programs = folder / "discard" / "programs";
    fs::create_directories(programs);
    fs::copy_file(bin / "RVEnterpriseServer", programs / "RVEnterpriseServer");
    fs::copy_file(BuildFolder() / "server" / "testtools" / "librv_sleepy_engine.so", programs / "libRVSystem.so");
    discarding = std::make_unique<test::TServerProcess>(programs / "RVEnterpriseServer", folder / "discard");
  }
  ~TSetup() {
    server.reset();
    discarding.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void Clients(benchmark::State& state, int port) {
  const int count = static_cast<int>(state.range(0));
  const int trips = RoundTripsPerClient(count);
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) fds.push_back(ConnectLoopback(port));
  const std::string request = VersionRequest();
  std::atomic<int> failures{0};
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (int fd : fds)
      threads.emplace_back([&, fd] {
        std::string reply;
        for (int i = 0; i < trips; ++i)
          if (RoundTrip(fd, request, reply) != RESULT_OK) ++failures;
      });
    for (auto& t : threads) t.join();
  }
  for (int fd : fds) ::close(fd);
  if (failures > 0) state.SkipWithError("requests failed");
  state.SetItemsProcessed(state.iterations() * count * trips);
}

void BM_ServerClients(benchmark::State& state) { Clients(state, Setup().server->Port()); }
void BM_EchoClients(benchmark::State& state) { Clients(state, Setup().echo.Port()); }

void LargeBody(benchmark::State& state, int port) {
  const int fd = ConnectLoopback(port);
  static const std::string request = LargeRequest();
  std::string reply;
  for (auto _ : state)
    if (RoundTrip(fd, request, reply) != RESULT_OK) state.SkipWithError("the request failed");
  ::close(fd);
}

void BM_ServerLargeBody(benchmark::State& state) { LargeBody(state, Setup().discarding->Port()); }
void BM_RawLargeBody(benchmark::State& state) { LargeBody(state, Setup().rawSink.Port()); }

void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->UseRealTime()); }

BENCHMARK(BM_ServerClients)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Apply(Repeat);
BENCHMARK(BM_EchoClients)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Apply(Repeat);
BENCHMARK(BM_ServerLargeBody)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(Repeat);
BENCHMARK(BM_RawLargeBody)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(Repeat);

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
  const auto rate = [&](const std::string& name) { return reporter.Counter(name, "items_per_second"); };
  for (const auto& [clients, target] : {std::pair{1, 0.5}, std::pair{64, 0.5}, std::pair{256, 0.5}}) {
    const std::string n = std::to_string(clients);
    const double server = rate("BM_ServerClients/" + n + "/real_time"), echo = rate("BM_EchoClients/" + n + "/real_time");
    if (server > 0 && echo > 0)
      PrintRatioGoal("server-" + n + (clients == 1 ? "-client" : "-clients") + "-vs-echo", server / echo,
                     TGoalBound::kAtLeast, target);
  }
  if (const double one = rate("BM_ServerClients/1/real_time"), sixteen = rate("BM_ServerClients/16/real_time");
      one > 0 && sixteen > 0)
    PrintRatioGoal("server-16-clients-vs-one", sixteen / one, TGoalBound::kAtLeast, 8);
  PrintTimeGoal(reporter, "server-50mb-body-vs-raw", "BM_ServerLargeBody/real_time", "BM_RawLargeBody/real_time",
                TGoalBound::kAtLeast, 0.7);
  benchmark::Shutdown();
  return 0;
}
