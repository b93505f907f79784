// bench-deps: sheets_form sheets_controls
// Loading a sheet file (6 pages, 400 controls of every class, about 2 MB
// of background objects) against the DOM parse of the same bytes in the
// same run: the load parses the same DOM, then builds pages, controls and
// backgrounds from it and prepares the sheet (fields merged, scripts
// compiled), and that second half should cost no more than three parses.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchGoals.h"
#include "core/xml/XmlReader.h"
#include "core/pagemodel/NgShape.h"
#include "platform/stream/Stream.h"
#include "core/data/RVConstants.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVForm.h"

namespace {

using namespace rv;

constexpr int kPages = 6;
constexpr int kControls = 400;
constexpr std::size_t kBackgroundBytes = 2u << 20;

std::string MakeSheetFile() {
  TRVForm sheet;
  sheet.QuoteInfo().Name = "Benchmark";
  sheet.QuoteInfo().MainTable = "Products";
  for (int p = 0; p < kPages; ++p) {
    TNgGraphicsPage& background = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
    background.GetLayer(background.AddLayer("Lines"));
    sheet.AddPage("Page " + std::to_string(p + 1));
  }
  // Every control class in turn, each bound to a field of its own.
  RegisterSheetControlClasses();
  for (int i = 0; i < kControls; ++i) {
    const std::string field = "Field" + std::to_string(i);
    std::unique_ptr<TComponent> control = CreateSheetControl(kSheetControlClassNames[i % kSheetControlClassNames.size()]);
    control->Name = "c" + std::to_string(i);
    if (auto* c = dynamic_cast<TRvcControl*>(control.get())) {
      c->Left = 10 + i % 8 * 90;
      c->Top = 10 + i / 8 * 24;
      c->Width = 80;
      c->Height = 21;
    }
    if (auto* edit = dynamic_cast<TRvcEdit*>(control.get())) edit->SetRVHint("The value of field " + std::to_string(i));
    if (auto* grid = dynamic_cast<TrvcGrid*>(control.get())) {
      grid->DataTable = "Products";
      auto editor = std::make_unique<TRvcFloatEdit>();
      editor->RVLink().SetDataName(field);
      grid->RVColumnHdrs().AddColumn(std::move(editor));
      grid->SetNumRows(4);
    } else if (auto* address = dynamic_cast<TrvcAddressGrid*>(control.get())) {
      address->CompanyLink().SetDataName(field + "Company");
      address->ContactLink().SetDataName(field + "Contact");
    } else if (IRvcControlInterface* linked = GetRvcControlInterface(control.get())) {
      if (TRVLink* link = linked->GetLink(0, 0)) {
        link->SetDataName(field);
        link->SetDataTable("Products");
      }
    } else if (auto* picture = dynamic_cast<TrvcPicture*>(control.get())) {
      picture->RVLink().SetDataName(PictureFieldName(i % 9));
      picture->RVLink().SetDataTable("Picture");
    }
    sheet.GetPage(i % kPages).AddControl(std::move(control));
  }
  // Boxes on the backgrounds until their XML reaches the size wanted.
  const std::string empty = sheet.SaveToBytes(false);
  for (int i = 0; sheet.SaveToBytes(false).size() < empty.size() + kBackgroundBytes; ++i)
    for (int n = 0; n < 500; ++n, ++i) {
      TNgGraphicsPage& page = sheet.QuoteGraphics().GetPage(i % kPages);
      const double x = (i % 80) * 0.1, y = (i / 80 % 100) * 0.1;
      page.GetLayer(0).Add(std::make_unique<TNgBox>(x, y, x + 0.08, y + 0.08));
    }
  return sheet.SaveToBytes(false);
}

const std::string& SheetBytes() {
  static const std::string bytes = MakeSheetFile();
  return bytes;
}

void BM_SheetLoad(benchmark::State& state) {
  for (auto _ : state) {
    TMemoryStream stream(SheetBytes());
    TRVForm sheet;
    sheet.LoadFromStream(stream);
    benchmark::DoNotOptimize(sheet.PageCount());
  }
}

void BM_DomParse(benchmark::State& state) {
  for (auto _ : state) {
    TNorvXMLReader reader;
    reader.BuildDom = true;
    reader.DomOptions = roIncludeEmptyTags;
    reader.ParseString(SheetBytes());
    benchmark::DoNotOptimize(reader.Dom().ChildCount());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", rv::bench::Fastest)
      ->ReportAggregatesOnly(true);
}

BENCHMARK(BM_SheetLoad)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_DomParse)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  if (!InitializeShortRun(argc, argv, /*interleave=*/true)) return 1;
  SheetBytes();  // made before timing starts
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("sheet: %.1f MB, %d pages, %d controls\n", static_cast<double>(SheetBytes().size()) / 1e6, kPages,
              kControls);
  PrintTimeGoal(reporter, "sheet-load-vs-dom", "BM_SheetLoad", "BM_DomParse", TGoalBound::kAtMost, 4);
  benchmark::Shutdown();
  return 0;
}
