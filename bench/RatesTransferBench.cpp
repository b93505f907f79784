// bench-deps: bench_fixtures admin_core clientport engine_users core_data platform_win
// The administration program's rate files against the real server program
// on a root of its own: exporting and importing 20 databases of 5,000 rate
// rows through the commands' loop (files written and read between), against
// retrieving and sending the same grids directly on the port, in the same
// run.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "admin/admin_core/RateFiles.h"
#include "bench/BenchGoals.h"
#include "core/data/RateDataGrid.h"
#include "engine/clientport/ClientPort.h"
#include "engine/users/UserDefs.h"
#include "testsupport/ServerProcess.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

constexpr int kDatabases = 20;
constexpr int kRatesPerDatabase = 5000;

// Goes up two levels from the running program, so that build/bench/X gives build. The server
// program is then looked for in build/bin, which means this benchmark has to lie one folder below
// the build folder.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

struct TSetup {
  // The process ID in the name keeps runs that go on at the same time in separate folders.
  fs::path folder = fs::temp_directory_path() / ("rv_ratesbench_" + std::to_string(::getpid()));
  std::unique_ptr<test::TServerProcess> server;
  TRVClientPort port;
  std::vector<std::string> databases;
  std::vector<std::string> files;

  TSetup() {
    fs::create_directories(folder / "root/Admin");
    fs::create_directories(folder / "rates");
    // The user file is written before the server process starts, so the administrator account is
    // already on disk when the port logs on below.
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
    for (int d = 0; d < kDatabases; ++d) {
      const std::string name = "Rates" + std::to_string(d);
      port.CreateDatabase(name);
      TRVRateDataGrid grid;
      // Values follow from the row number, so each run sends the same grid. Row 1234 goes into
      // Table34 as Rate 1234, with 308.5, 45034 and 2 as its numbers. The 50 table names get 100
      // rows each.
      for (int r = 0; r < kRatesPerDatabase; ++r)
        grid.AddRate("Table" + std::to_string(r % 50), "Rate " + std::to_string(r), "Rate number " + std::to_string(r),
                     r * 0.25, 45000 + r % 300, r % 7);
      // SetRates takes no database name: it works on the one selected here, and the empty name
      // afterwards ends that selection.
      port.ChangeDatabase(name);
      port.SetRates(grid);
      port.ChangeDatabase("");
      databases.push_back(name);
      // The import list is made ahead of the files themselves, which appear with the first export
      // into the same folder.
      files.push_back(RateFileName((folder / "rates").string(), name));
    }
  }
  // The port leaves first, then the server process is ended, and then the folder it ran on is
  // deleted. The error code overload keeps a failed delete from throwing out of the destructor.
  ~TSetup() {
    port.Disconnect();
    server.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// Built on the first call, which main makes before the benchmarks run, so that starting the server
// and filling the databases stay out of the timings.
TSetup& Setup() {
  static TSetup setup;
  return setup;
}

void BM_RateFileCommands(benchmark::State& state) {
  TSetup& setup = Setup();
  for (auto _ : state) {
    // Export has to come first, since the import reads the files it has just written.
    ExportRateFiles(setup.port, setup.databases, (setup.folder / "rates").string(), {});
    ImportRateFiles(setup.port, setup.files, {});
  }
}

void BM_PortDirect(benchmark::State& state) {
  TSetup& setup = Setup();
  for (auto _ : state) {
    // All 20 grids are fetched before the first is sent back, the same order as a full export
    // followed by a full import.
    std::vector<std::unique_ptr<TRVRateDataGrid>> grids;
    for (const std::string& database : setup.databases) {
      setup.port.ChangeDatabase(database);
      grids.push_back(std::make_unique<TRVRateDataGrid>());
      setup.port.RetrieveRates(*grids.back());
      setup.port.ChangeDatabase("");
    }
    for (std::size_t i = 0; i < grids.size(); ++i) {
      setup.port.ChangeDatabase(setup.databases[i]);
      setup.port.SetRates(*grids[i]);
      setup.port.ChangeDatabase("");
    }
  }
}

// Real time counts here because part of the work is done in the server's process, which this
// process's CPU time would leave out.
void Repeat(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->UseRealTime()); }

BENCHMARK(BM_RateFileCommands)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);
BENCHMARK(BM_PortDirect)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(Repeat);

}  // namespace
}  // namespace rv

int main(int argc, char** argv) {
  using namespace rv::bench;
  ::signal(SIGPIPE, SIG_IGN);
  return RunInterleavedMedians(
      argc, argv, [] { rv::Setup(); },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "rates-files-vs-port", "BM_RateFileCommands/real_time", "BM_PortDirect/real_time",
                      TGoalBound::kAtMost, 1.3);
      });
}
