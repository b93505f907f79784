// Request threads load and save sheets of their own at the same time:
// nothing a sheet file passes through may be shared between them.  The
// ThreadSanitizer check (scripts/checks/sheets_tsan.sh) runs this program.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "core/pagemodel/NgShape.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;

// Nearly every value is built from the thread number, so data that strayed in from another
// thread's sheet would change the saved bytes.
void MakeSheet(TRVForm& sheet, int thread) {
  sheet.QuoteInfo().Name = "Sheet " + std::to_string(thread);
  sheet.QuoteInfo().MainTable = "Products";
  TNgGraphicsPage& background = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
  TNgGraphicsList& layer = background.GetLayer(background.AddLayer("Lines"));
  for (int i = 0; i < 50; ++i) layer.Add(std::make_unique<TNgBox>(i * 0.1, 0, i * 0.1 + 0.05, 1));
  TRVPage& page = sheet.AddPage("Page of " + std::to_string(thread));
  for (int i = 0; i < 60; ++i) {
    auto edit = std::make_unique<TRvcEdit>();
    edit->Name = "ed" + std::to_string(i);
    edit->Left = i * 3;
    edit->RVLink().SetDataName("F" + std::to_string(thread) + "_" + std::to_string(i));
    page.AddControl(std::move(edit));
  }
  auto cell = std::make_unique<TRVXLCellCommand>();
  cell->Column = ColumnNumberToLetters(thread + 1);
  cell->Row = thread;
  cell->Translation = "Q.F0";
  sheet.ExcelDefinitions().GetPage(sheet.ExcelDefinitions().AddPage("S")).AddCommand(std::move(cell));
  // Thread 0 fills the template with 'a' and thread 7 with 'h'; more than 26 threads would run
  // past the letters.
  sheet.ExcelTemplate() = std::string(1000, static_cast<char>('a' + thread));
  sheet.ExcelTemplateHash() = "HASH" + std::to_string(thread);  // an empty one would be computed on load
}

TEST(SheetFileThreads, EightThreadsLoadAndSaveTheirOwnSheets) {
  const test::TempFolder folder("rv_sheetthreads_");
  // Both vectors get their full size before any thread starts, and each thread writes only its own
  // slot, so no lock is needed.
  std::vector<std::string> errors(kThreads);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop goes on changing it; the rest is
  // captured by reference and outlives the threads, which are joined below.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // An exception leaving a thread function would end the whole program, so its text is kept
      // for the main thread to report.
      try {
        TRVForm source;
        MakeSheet(source, t);
        const std::string expected = source.SaveToBytes(false);
        for (int round = 0; round < kRounds; ++round) {
          // Thread 0 compresses in rounds 0 and 2, thread 1 only in round 1, so every thread uses
          // both forms.
          const bool compressed = (round + t) % 2 == 0;
          const std::string path = folder / ("sheet" + std::to_string(t) + ".rvx");
          source.SaveToFile(path, compressed, false);
          TRVForm back;
          back.LoadFromFile(path);
          // Saving the loaded sheet again gives bytes comparable with the source's, whichever form
          // the file had.
          if (back.SaveToBytes(false) != expected) ++mismatches[t];
          if (back.GetPage(0).RVControlCount() != 60) ++mismatches[t];
          TMemoryStream stream(ReadWholeFile(path));
          TRVForm again;
          again.LoadFromStream(stream);
          if (again.QuoteInfo().Name != "Sheet " + std::to_string(t)) ++mismatches[t];
        }
      } catch (const std::exception& e) {
        errors[t] = e.what();
      }
    });
  // Joining comes first, so the results are complete when read.
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(errors[t], "") << t;
    EXPECT_EQ(mismatches[t], 0) << t;
  }
}

}  // namespace
}  // namespace rv
