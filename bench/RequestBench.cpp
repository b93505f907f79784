// bench-deps: clientport engine_system engine_protocol core_data
// Round trips of a small request over loopback: through the real client
// port, the framing and the in-process engine behind the loopback test
// server, against a raw TCP ping-pong of the same bytes in the same run
// (what the machine's loopback allows at best) and against the bare framing
// of the same request without the port and its transport (what the round
// trip cost before requests went through the transport interface); then
// with many clients at once, whose throughput should grow with them up to
// the core count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "bench/BenchGoals.h"
#include "core/data/RVConstants.h"
#include "engine/clientport/BaseClientPort.h"
#include "engine/clientport/tests/LoopbackServer.h"
#include "engine/protocol/Framing.h"
#include "engine/system/EntryPoints.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

constexpr std::uint16_t kCode = REQUEST_GETSERVERTIME;  // free lock, no right needed
const std::string kRequestBody(8, 'q');
const std::string kReplyBody(8, 'r');
constexpr int kRoundTripsPerClient = 200;

// The engine with one handler, the loopback server in front of it, and the
// trace (two lines per request) sent nowhere.
struct TSetup {
  TTraceCapture quiet{[](std::string_view) {}};
  std::unique_ptr<test::TLoopbackServer> server;
  std::size_t requestBytes = 0;  // what one request of the port puts on the wire

  TSetup() {
    InitRVSystem();
    CurrentSystemManager()->SetHandler(kCode, [](const TRVUserID&, TStream&, TStream& reply) {
      reply.WriteBuffer(kReplyBody.data(), kReplyBody.size());
      return static_cast<int>(RESULT_OK);
    });
    server = std::make_unique<test::TLoopbackServer>();
    TRequestHeaderEx ex;
    ex.Request = kCode;
    ex.ID = std::string(32, 'I');
    ex.UserName = "bench";
    requestBytes = kRequestHeaderSize + EncodeExtendedHeader(ex).size() + kRequestBody.size();
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

std::unique_ptr<TRVBaseClientPort> NewPort() {
  auto port = std::make_unique<TRVBaseClientPort>();
  port->Port = Setup().server->Port();
  port->SetUserName("bench");
  port->InstanceID = std::string(32, 'I');
  port->SetConnected(true);
  return port;
}

void RoundTrip(TRVBaseClientPort& port) {
  port.BeginRequest(kCode);
  port.RequestStream().WriteBytes(kRequestBody);
  port.SendReceive();
  if (port.GetResultCode() != RESULT_OK) throw std::runtime_error("request failed");
}

// ---- Raw ping-pong: the same byte counts, no framing, no engine ----------------

class TRawEcho {
public:
  TRawEcho(std::size_t in, std::size_t out) : in_(in), out_(out) {
    listener_.Listen("127.0.0.1", 0);
    accept_ = std::thread([this] {
      while (auto s = listener_.Accept()) workers_.emplace_back([this, sock = std::shared_ptr<TRVSocket>(std::move(s))] { Serve(*sock); });
    });
  }
  ~TRawEcho() {
    listener_.Close();
    accept_.join();
    for (auto& w : workers_) w.join();
  }
  int Port() const { return listener_.Port(); }

private:
  void Serve(TRVSocket& s) {
    std::string in(in_, '\0'), out(out_, 'r');
    for (;;) {
      for (std::size_t got = 0; got < in_;) {
        const long n = s.ReadSome(in.data() + got, in_ - got, 60000);
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
      }
      if (s.WriteSome(out.data(), out.size(), false) != out.size()) return;
    }
  }
  std::size_t in_, out_;
  TRVListenSocket listener_;
  std::thread accept_;
  std::vector<std::thread> workers_;
};

void RawRoundTrip(TRVSocket& s, const std::string& request, std::string& reply) {
  s.WriteSome(request.data(), request.size(), false);
  for (std::size_t got = 0; got < reply.size();) {
    const long n = s.ReadSome(reply.data() + got, reply.size() - got, 60000);
    if (n <= 0) throw std::runtime_error("raw peer gone");
    got += static_cast<std::size_t>(n);
  }
}

TRawEcho& RawEcho() {
  static TRawEcho echo(Setup().requestBytes, kReplyHeaderSize + kReplyBody.size());
  return echo;
}

// ---- Benchmarks -------------------------------------------------------------------

void BM_PortRoundTrip(benchmark::State& state) {
  auto port = NewPort();
  for (auto _ : state) RoundTrip(*port);
  state.SetItemsProcessed(state.iterations());
}

// The request framed by hand on a socket, as the port did it before the
// transport interface: the check for a connection the server closed, the
// header, extended header and body, then the final reply.
void BM_FramingRoundTrip(benchmark::State& state) {
  TRVSocket s;
  s.Connect("", "127.0.0.1", Setup().server->Port(), "", 5000);
  TMemoryStream reply;
  for (auto _ : state) {
    if (s.PeerGone()) throw std::runtime_error("server gone");
    TRequestHeader header;
    header.UserName = "bench";
    TRequestHeaderEx ex;
    ex.Request = kCode;
    ex.ID = std::string(32, 'I');
    ex.UserName = "bench";
    const std::string extended = EncodeExtendedHeader(ex);
    header.Code = static_cast<std::uint16_t>(kExtendedCodeMark | extended.size());
    SendRequest(s, header, extended, kRequestBody);
    if (ReadReply(s, 60000, {}, reply).Result != RESULT_OK) throw std::runtime_error("request failed");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RawPingPong(benchmark::State& state) {
  TRVSocket s;
  s.Connect("", "127.0.0.1", RawEcho().Port(), "", 5000);
  const std::string request(Setup().requestBytes, 'q');
  std::string reply(kReplyHeaderSize + kReplyBody.size(), '\0');
  for (auto _ : state) RawRoundTrip(s, request, reply);
  state.SetItemsProcessed(state.iterations());
}

// One iteration: every client makes kRoundTripsPerClient round trips at once.
template <typename TClient, typename TTrip>
void ManyClients(benchmark::State& state, std::vector<TClient>& clients, TTrip trip) {
  for (auto _ : state) {
    std::vector<std::thread> threads;
    for (auto& c : clients)
      threads.emplace_back([&c, &trip] {
        for (int i = 0; i < kRoundTripsPerClient; ++i) trip(c);
      });
    for (auto& t : threads) t.join();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(clients.size()) * kRoundTripsPerClient);
}

void BM_PortClients(benchmark::State& state) {
  std::vector<std::unique_ptr<TRVBaseClientPort>> ports;
  for (int i = 0; i < state.range(0); ++i) ports.push_back(NewPort());
  ManyClients(state, ports, [](std::unique_ptr<TRVBaseClientPort>& p) { RoundTrip(*p); });
}

void BM_RawClients(benchmark::State& state) {
  struct TRaw {
    TRVSocket socket;
    std::string request, reply;
  };
  std::vector<std::unique_ptr<TRaw>> raws;
  for (int i = 0; i < state.range(0); ++i) {
    auto r = std::make_unique<TRaw>();
    r->socket.Connect("", "127.0.0.1", RawEcho().Port(), "", 5000);
    r->request.assign(Setup().requestBytes, 'q');
    r->reply.assign(kReplyHeaderSize + kReplyBody.size(), '\0');
    raws.push_back(std::move(r));
  }
  ManyClients(state, raws, [](std::unique_ptr<TRaw>& r) { RawRoundTrip(r->socket, r->request, r->reply); });
}

// The most clients the benchmark runs at once; the loopback test server
// gives each its own thread.
constexpr int kMaxClients = 64;

// The machine's core count, at most kMaxClients.
int Cores() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxClients);
}

// Every benchmark runs five times, interleaved with the others, and the goals
// compare the medians of their rates.  Fixed counts keep the run short
// whatever the latency of the moment.
void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->UseRealTime()); }

BENCHMARK(BM_RawPingPong)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Apply(Repeat);
BENCHMARK(BM_FramingRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Apply(Repeat);
BENCHMARK(BM_PortRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Apply(Repeat);
BENCHMARK(BM_PortClients)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Apply([](auto* b) {
  for (int n : {1, 4}) b->Arg(n);
  if (Cores() != 1 && Cores() != 4 && Cores() != kMaxClients) b->Arg(Cores());
  b->Arg(kMaxClients);
  Repeat(b);
});
BENCHMARK(BM_RawClients)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(kMaxClients)->Apply(Repeat);

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv;
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  Setup();
  RawEcho();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each benchmark's median items per second over its runs.
  const auto rate = [&](const std::string& name) { return reporter.Counter(name, "items_per_second"); };
  const auto goal = [](const char* name, double ratio, double target) {
    PrintRatioGoal(name, ratio, TGoalBound::kAtLeast, target, 3);
  };
  const std::string cores = "BM_PortClients/" + std::to_string(Cores()) + "/real_time";
  if (rate("BM_RawPingPong/real_time") > 0 && rate("BM_PortRoundTrip/real_time") > 0)
    goal("port-vs-raw-pingpong", rate("BM_PortRoundTrip/real_time") / rate("BM_RawPingPong/real_time"), 0.5);
  // The port through its transport against the bare framing, in this run.
  if (rate("BM_FramingRoundTrip/real_time") > 0 && rate("BM_PortRoundTrip/real_time") > 0)
    goal("transport-vs-bare-framing", rate("BM_PortRoundTrip/real_time") / rate("BM_FramingRoundTrip/real_time"),
         0.95);
  if (rate("BM_PortClients/1/real_time") > 0 && rate(cores) > 0 && rate("BM_PortClients/64/real_time") > 0) {
    // Throughput with as many clients as cores, and with 64, over one client.
    std::printf("clients at core count: %d\n", Cores());
    goal("clients-at-core-count-vs-one", rate(cores) / rate("BM_PortClients/1/real_time"), 4.0);
    goal("64-clients-vs-one", rate("BM_PortClients/64/real_time") / rate("BM_PortClients/1/real_time"), 2.0);
  }
  if (rate("BM_RawClients/64/real_time") > 0 && rate("BM_PortClients/64/real_time") > 0)
    goal("64-clients-vs-raw-64", rate("BM_PortClients/64/real_time") / rate("BM_RawClients/64/real_time"), 0.25);
  benchmark::Shutdown();
  ShutdownRVSystem(true);
  return 0;
}
