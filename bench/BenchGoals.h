// What every benchmark program shares: a short default run, a console
// reporter that keeps each benchmark's time for the goal lines, the goal
// lines themselves ("goal <name>: ratio <r> (target >= <t>)"), and the run
// of the engine benchmark programs.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace rv::bench {

// Freed memory stays with the allocator instead of going back to the
// system, for every side of every comparison alike: otherwise a side whose
// large buffers come fresh from the kernel on each run (pugixml's pages, a
// peer's copy of the input) pays page faults that depend on what ran before
// it.  Blocks up to largest bytes come from the heap, not from their own
// mappings; beyond what one setting can hold, no block is mapped apart.
inline void KeepFreedMemory(std::size_t largest) {
  constexpr std::size_t kDefault = std::size_t{256} << 20;
  const std::size_t threshold = std::max(largest, kDefault);
  if (threshold > static_cast<std::size_t>(INT_MAX)) {
    mallopt(M_MMAP_MAX, 0);
  } else {
    // Only ever raised: a program that names a larger input keeps it.
    static std::size_t current = 0;
    if (threshold > current) {
      mallopt(M_MMAP_THRESHOLD, static_cast<int>(threshold));
      current = threshold;
    }
  }
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

// Repetitions of every benchmark whose goals compare medians: at least five,
// interleaved by InitializeShortRun, only the aggregates shown.  Goals are
// judged in wall clock, every benchmark timed with UseRealTime, so that work
// a side hands to other threads counts.
template <typename TBenchmark>
void MedianOfRuns(TBenchmark* b, int repetitions = 5) {
  b->Repetitions(std::max(repetitions, 5))->ReportAggregatesOnly(true);
}

// MedianOfRuns with its five repetitions, for Apply.
inline void ApplyMedianOfRuns(benchmark::internal::Benchmark* b) { MedianOfRuns(b); }

// Initialises Google Benchmark.  Unless the command line sets
// --benchmark_min_time itself, each benchmark without a fixed iteration count
// or time of its own is timed for a tenth of a second, which keeps the
// default run to a few seconds.  Returns false (after saying why) when the
// command line holds an argument that neither the library nor the program
// took.  With interleave (and unless the command line decides), the
// repetitions of all benchmarks run in a random order, so that a slow phase
// of a shared machine falls on all of them alike.
inline bool InitializeShortRun(int argc, char** argv, bool interleave = false) {
  KeepFreedMemory(0);
  static char minTime[] = "--benchmark_min_time=0.1";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  const auto given = [&](const char* flag) {
    return std::any_of(args.begin() + (argc > 0 ? 1 : 0), args.end(),
                       [flag](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
  };
  if (!given("--benchmark_min_time")) args.push_back(minTime);
  if (interleave && !given("--benchmark_enable_random_interleaving")) args.push_back(interleaving);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// Removes a program's own flag from the command line; true when it was there.
inline bool TakeFlag(int& argc, char** argv, const char* flag) {
  const auto end = std::remove_if(argv + (argc > 0 ? 1 : 0), argv + argc,
                                  [flag](const char* a) { return std::strcmp(a, flag) == 0; });
  const bool found = end != argv + argc;
  argc = static_cast<int>(end - argv);
  return found;
}

// Which time of a run the goals compare.
enum class TGoalTime {
  kReal,  // wall-clock time
  kCpu,   // the main thread's CPU time: blind to work on other threads
};

// Which runs count.
enum class TGoalRuns {
  kEach,     // every run's time per iteration (the last repetition wins)
  kFastest,  // the "min" aggregate of repeated runs (see Fastest below)
  kMedian,   // the "median" aggregate of repeated runs (see MedianOfRuns)
};

// The smallest of a benchmark's repetitions: on a machine that others use
// too, the fastest run is the one least disturbed.  Pass it to
// ComputeStatistics("min", ...) together with TGoalRuns::kFastest.
inline double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Prints the console table and keeps, per benchmark, its time in seconds
// per iteration and the largest value each counter reached over its runs.
// A benchmark is named as registered with its arguments and "/real_time",
// without the "/iterations:", "/repeats:" and "/min_time:" parts: e.g.
// "BM_Load/10000" or "BM_PortClients/4/real_time".
class TGoalReporter : public benchmark::ConsoleReporter {
public:
  explicit TGoalReporter(TGoalTime time = TGoalTime::kReal, TGoalRuns runs = TGoalRuns::kEach)
      : time_(time), runs_(runs) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool counts = runs_ == TGoalRuns::kEach ? r.run_type == Run::RT_Iteration
                                                     : r.run_type == Run::RT_Aggregate &&
                                                           r.aggregate_name == (runs_ == TGoalRuns::kFastest ? "min" : "median");
      if (!counts) continue;
      const std::string name = GoalName(r);
      const double t = time_ == TGoalTime::kReal ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
      seconds_[name] = t / benchmark::GetTimeUnitMultiplier(r.time_unit);
      for (const auto& [counter, value] : r.counters) {
        double& best = counters_[name][counter];
        best = std::max(best, static_cast<double>(value));
      }
    }
  }

  // The table's last line may leave a colour reset behind: the goal lines
  // that follow start on a clean line of their own.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::cout << "\n" << std::flush;
  }

  // The benchmark's time in seconds per iteration, or 0 when it did not run.
  // A benchmark timed in wall clock may be named without "/real_time".
  double Seconds(const std::string& name) const {
    const auto it = Find(seconds_, name);
    return it == seconds_.end() ? 0 : it->second;
  }

  // The largest value the counter reached, or 0 when it did not run.
  double Counter(const std::string& name, const std::string& counter) const {
    const auto it = Find(counters_, name);
    if (it == counters_.end()) return 0;
    const auto c = it->second.find(counter);
    return c == it->second.end() ? 0 : c->second;
  }

private:
  template <typename TMap>
  static typename TMap::const_iterator Find(const TMap& map, const std::string& name) {
    const auto it = map.find(name);
    return it != map.end() ? it : map.find(name + "/real_time");
  }

  static std::string GoalName(const Run& r) {
    std::string name = r.run_name.str();
    for (const char* part : {"/iterations:", "/repeats:", "/min_time:"})
      if (const auto at = name.find(part); at != std::string::npos) {
        const auto next = name.find('/', at + 1);
        name.erase(at, next == std::string::npos ? std::string::npos : next - at);
      }
    return name;
  }

  TGoalTime time_;
  TGoalRuns runs_;
  std::map<std::string, double> seconds_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

// Whether a goal is a floor or a ceiling.
enum class TGoalBound { kAtLeast, kAtMost };

// Prints "goal <name>: <measure> (target >= <target>)" (or "<=").
inline void PrintGoal(const std::string& name, const std::string& measure, TGoalBound bound, double target) {
  char line[64];
  std::snprintf(line, sizeof line, " (target %s %g)\n", bound == TGoalBound::kAtLeast ? ">=" : "<=", target);
  std::cout << "goal " << name << ": " << measure << line << std::flush;
}

// A number with a fixed count of decimals, for a goal's measure.
inline std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Prints "goal <name>: ratio <ratio> (target >= <target>)" (or "<=").
inline void PrintRatioGoal(const std::string& name, double ratio, TGoalBound bound, double target, int decimals = 2) {
  PrintGoal(name, "ratio " + Fixed(ratio, decimals), bound, target);
}

// Prints the ratio goal of work's time over base's (kAtMost), or of base's
// time over work's (kAtLeast: the share of base's speed that work reaches);
// nothing when either did not run.
inline void PrintTimeGoal(const TGoalReporter& reporter, const std::string& name, const std::string& work,
                          const std::string& base, TGoalBound bound, double target, int decimals = 2) {
  const double w = reporter.Seconds(work), b = reporter.Seconds(base);
  if (w <= 0 || b <= 0) return;
  PrintRatioGoal(name, bound == TGoalBound::kAtMost ? w / b : b / w, bound, target, decimals);
}

// How the engine benchmark programs run: the short run with the
// repetitions of all benchmarks interleaved, prepare (what must exist
// before timing) first, the goal lines printed by goals from the medians,
// and the library shut down.  1 when the command line holds an argument
// nobody took, else 0.
inline int RunInterleavedMedians(int argc, char** argv, const std::function<void()>& prepare,
                                 const std::function<void(const TGoalReporter&)>& goals) {
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  prepare();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  goals(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace rv::bench
