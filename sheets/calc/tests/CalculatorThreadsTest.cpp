// Two calculators run on two threads at once, as two output jobs or two
// request threads do; they share only the batch, which is read-only while
// runs go on.  The ThreadSanitizer check (scripts/checks/tsan.sh)
// runs this program.
#include <gtest/gtest.h>

#include <thread>

#include "sheets/definitions/RVCalcBlocks.h"
#include "sheets/calc/tests/CalcHostFixture.h"

namespace rv {
namespace {

class SharedBatchHost : public test::TestCalcHost {
public:
  explicit SharedBatchHost(const TRVBatch& batch) : shared_(batch) {}
  const TRVBatch* CalcBatch() override { return &shared_; }

private:
  const TRVBatch& shared_;
};

struct Outcome {
  std::string Count;
  std::string Name;
  std::string Error;
};

void RunSheet(const TRVBatch& batch, int thread, Outcome& outcome) {
  try {
    SharedBatchHost host(batch);
    host.Env.Debug = thread == 1;  // one of them traces every run
    host.AddStandardFields();
    TRVProductDataGrid product;
    test::TestCalcHost::FillProduct(product, "Town" + std::to_string(thread));
    TRVCalcBlockList blocks;
    blocks.Add("Totals",
               "Q.Count = Q.Count + 1\r\nQ.Name = M.Town & \"-\" & PrePadString(Q.Count, \"0\", 4)\r\n"
               "SetGlobal(\"n\", GetGlobal(\"n\") + 1)\r\nQ.Price = RoundTo(Q.Price * 1, 2)",
               cdirForward);
    TRVInternalCalculator calc(&host);
    calc.SetMasterGrid(&product);
    calc.Compile(blocks.BuildScript(), {.RaiseErrors = true});
    for (int i = 0; i < 200; ++i) calc.Execute();
    outcome.Count = host.Links.GetData("Count", 0);
    outcome.Name = host.Name->Data();
  } catch (const std::exception& e) {
    outcome.Error = e.what();
  }
}

TEST(CalculatorThreadsTest, TwoCalculatorsOnTwoThreads) {
  TRVBatch batch;
  batch.MasterOverrides.AddColumn("Product", "Sizes", dtString);
  batch.MasterOverrides.AddRow({"M-1", "A", "XL"});
  Outcome outcomes[2];
  std::thread a(RunSheet, std::cref(batch), 0, std::ref(outcomes[0]));
  std::thread b(RunSheet, std::cref(batch), 1, std::ref(outcomes[1]));
  a.join();
  b.join();
  for (int t = 0; t < 2; ++t) {
    EXPECT_EQ(outcomes[t].Error, "") << t;
    EXPECT_EQ(outcomes[t].Count, "207") << t;
    EXPECT_EQ(outcomes[t].Name, "Town" + std::to_string(t) + "-0207") << t;
  }
}

}  // namespace
}  // namespace rv
