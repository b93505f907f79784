// bench-deps: client_core Qt6::Core
// 100,000 margin sums through the profit calculator (factory and FOB cost
// as texts in, the inputs and the margin rounded and written out), against
// the same sums with plain double arithmetic, std::round and
// QString::number, in the same run.  Goal: at most three times as long.
#include <benchmark/benchmark.h>

#include <QString>
#include <cmath>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "client/ProfitCalculator.h"

namespace {

// Both loops work out the same margins from one shared set of inputs, one through the calculator's
// fields and one in plain doubles. The inputs are held as both std::string and QString, so neither
// loop pays for converting between them. The lengths of the result texts are added up and handed
// to DoNotOptimize, so the work cannot be dropped.
constexpr int kSums = 100000;

struct TInputs {
  std::vector<std::string> Factory, Fob;
  std::vector<QString> QFactory, QFob;
};

const TInputs& Inputs() {
  static const TInputs inputs = [] {
    TInputs in;
    for (int i = 0; i < kSums; ++i) {
      // The parts are joined as text without padding: i = 905 gives factory "15.5" and FOB
      // "347.5". FOB starts at 12, so it is never zero here.
      const std::string factory = std::to_string(10 + i % 900) + "." + std::to_string(i % 100);
      const std::string fob = std::to_string(12 + (i * 7) % 1000) + "." + std::to_string((i * 3) % 10);
      in.Factory.push_back(factory);
      in.Fob.push_back(fob);
      in.QFactory.push_back(QString::fromStdString(factory));
      in.QFob.push_back(QString::fromStdString(fob));
    }
    return in;
  }();
  return inputs;
}

void BM_CalculatorSums(benchmark::State& state) {
  const TInputs& in = Inputs();
  rv::TProfitCalculator calc;
  for (auto _ : state) {
    std::size_t length = 0;
    for (int i = 0; i < kSums; ++i) {
      calc.SetField(rv::TMarginField::FactoryCost1, in.Factory[i]);
      calc.SetField(rv::TMarginField::FOBCost1, in.Fob[i]);
      // Leaving the FOB field comes after both costs are set and before the margin is read.
      calc.LeaveField(rv::TMarginField::FOBCost1, false);
      length += calc.Field(rv::TMarginField::GrossMargin1).size();
    }
    benchmark::DoNotOptimize(length);
  }
}

void BM_PlainSums(benchmark::State& state) {
  const TInputs& in = Inputs();
  // Rounds to three decimals: costs 15.5 and 347.5 give 95.5395..., which becomes 95.54 and is
  // written as "95.540".
  const auto rounded = [](double v) { return std::round(v * 1000) / 1000; };
  for (auto _ : state) {
    qsizetype length = 0;
    for (int i = 0; i < kSums; ++i) {
      const double factory = rounded(in.QFactory[i].toDouble()), fob = rounded(in.QFob[i].toDouble());
      const double gm = fob == 0 ? 0 : rounded((fob - factory) / fob * 100);
      length += QString::number(factory, 'f', 3).size() + QString::number(fob, 'f', 3).size() +
                QString::number(gm, 'f', 3).size();
    }
    benchmark::DoNotOptimize(length);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  b->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_CalculatorSums)->Apply(Setup);
BENCHMARK(BM_PlainSums)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  // Building the inputs in the preparation step keeps their cost out of the first measured loop.
  return RunInterleavedMedians(argc, argv, [] { Inputs(); }, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "calculator-vs-plain-arithmetic", "BM_CalculatorSums", "BM_PlainSums",
                  TGoalBound::kAtMost, 3);
  });
}
