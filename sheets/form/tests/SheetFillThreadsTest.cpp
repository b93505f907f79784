// Request threads load, fill, edit, recalculate and save sheets of their
// own at the same time, as the engine fills its master sheet on each
// request thread: nothing a sheet uses may be shared between them.  The
// ThreadSanitizer check (scripts/checks/tsan.sh) runs this program.
#include <gtest/gtest.h>

#include <thread>

#include "sheets/form/tests/SheetFormFixture.h"

namespace rv {
namespace {

constexpr int kThreads = 8;
constexpr int kProducts = 20;

TEST(SheetFillThreads, EightThreadsFillTheirOwnSheets) {
  std::vector<std::string> errors(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        auto sheet = test::LoadedSheet();
        TRVProductDataGrid grid;
        for (int p = 0; p < kProducts; ++p)
          test::ProductRow(grid, {{"Cost", std::to_string(t * 100 + p)}, {"Supplier", "S" + std::to_string(t)}},
                           "M-" + std::to_string(p), "");
        for (int p = 0; p < kProducts; ++p) {
          const int row = grid.FindProduct("M-" + std::to_string(p), "");
          sheet->SetQuoteData(grid, nullptr, nullptr, row);
          if (sheet->GetLinks().GetData("Total", 0) != std::to_string(2 * (t * 100 + p))) ++wrong[t];
          sheet->GetLinks().SetData("in", "LengthUnit", 0);
          sheet->GetLinks().SetData("10", "Length", 0);
          sheet->GetLinks().SetData("cm", "LengthUnit", 0);
          if (sheet->GetLinks().GetData("Length", 0) != "25.4") ++wrong[t];
          sheet->SetStatus(2);
          TMemoryStream saved(sheet->SaveToBytes(p % 2 == 0));
          TRVForm back;
          back.LoadFromStream(saved);
          if (back.GetPage(1).RVControlCount() != 5) ++wrong[t];
        }
      } catch (const std::exception& e) {
        errors[t] = e.what();
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(errors[t], "") << t;
    EXPECT_EQ(wrong[t], 0) << t;
  }
}

}  // namespace
}  // namespace rv
