// bench-deps: sheets_widgets core_data
// A 6-page sheet of 500 edits on screen, against 500 plain QLineEdits in a
// QScrollArea, in the same run:
// - showing: the sheet's view made (its widgets made, the first page's
//   background drawn and the page painted) against the line edits made,
//   given their texts and painted;
// - zooming: a zoom change of the shown sheet (every edit placed, sized and
//   given its font again, the page repainted) against moving and resizing
//   the line edits and repainting them.
// Goals: showing takes at most three times as long, a zoom at most twice.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchQt.h"
#include "platform/win/TraceSink.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace {

constexpr int kPages = 6;
constexpr int kControls = 500;
constexpr int kRowHeight = 30;
const QSize kWindow(900, 700);

struct TPlace {
  int Page, Left, Top;
};

// Two columns of edits down each page.
TPlace PlaceOf(int i) {
  const int perPage = (kControls + kPages - 1) / kPages;
  const int onPage = i % perPage;
  return {i / perPage, 40 + (onPage % 2) * 300, 40 + (onPage / 2) * kRowHeight};
}

void Design(rv::TRVForm& sheet) {
  sheet.QuoteInfo().MainTable = rv::test::kTable;
  std::vector<rv::TRVPage*> pages;
  for (int p = 0; p < kPages; ++p) pages.push_back(&sheet.AddPage("Page " + std::to_string(p + 1)));
  for (int i = 0; i < kControls; ++i) {
    const TPlace at = PlaceOf(i);
    const std::string n = std::to_string(i);
    rv::TRvcEdit& edit = i % 3 == 0 ? rv::test::AddControl<rv::TRvcFloatEdit>(*pages[at.Page], "ed" + n, "F" + n, at.Top)
                                    : rv::test::AddControl<rv::TRvcEdit>(*pages[at.Page], "ed" + n, "F" + n, at.Top);
    edit.Left = at.Left;
    edit.Width = 240;
  }
  // A heading and a frame per page, as sheets draw them.
  for (int p = 0; p < kPages; ++p) {
    rv::TNgGraphicsPage& graphics = sheet.QuoteGraphics().GetPage(sheet.QuoteGraphics().AddPage());
    rv::TNgGraphicsList& layer = graphics.GetLayer(graphics.AddLayer("Data"));
    layer.Add(std::make_unique<rv::TNgBox>(0.3, 0.3, 8.2, 10.7));
    auto heading = std::make_unique<rv::TNgText>();
    heading->Left = 0.4;
    heading->BaseLine = 0.35;
    heading->Font.Size = 14;
    heading->SetCaption("Page " + std::to_string(p + 1));
    layer.Add(std::move(heading));
  }
}

std::unique_ptr<rv::TRVForm>& Sheet() {
  static std::unique_ptr<rv::TRVForm> sheet = [] {
    auto env = rv::ScreenSheetEnvironment();
    auto loaded = rv::test::LoadedSheet(env, Design);
    std::vector<std::pair<std::string, std::string>> values;
    for (int i = 0; i < kControls; ++i) values.emplace_back("F" + std::to_string(i), std::to_string(i * 3));
    rv::TRVProductDataGrid grid;
    rv::test::ProductRow(grid, values);
    loaded->SetQuoteData(grid, nullptr, nullptr, 0);
    return loaded;
  }();
  return sheet;
}

void Painted(QWidget& window) {
  QApplication::processEvents();
  window.repaint();
}

// The sheet shown and painted in a window of its own.
struct TSheetWindow {
  QWidget Window;
  rv::TRVFormView* View;
  explicit TSheetWindow(rv::TRVForm& sheet) : View(new rv::TRVFormView(sheet, &Window)) {
    Window.resize(kWindow);
    View->resize(kWindow);
    View->show();
    Window.show();
    Painted(Window);
  }
};

// The line edits with their texts in a scroll area, shown and painted.
struct TLineEditWindow {
  QWidget Window;
  std::vector<QLineEdit*> Edits;
  TLineEditWindow() {
    Window.resize(kWindow);
    auto* area = new QScrollArea(&Window);
    area->resize(kWindow);
    auto* content = new QWidget;
    for (int i = 0; i < kControls; ++i) {
      Edits.push_back(new QLineEdit(content));
      Place(i, 1.0);
      Edits.back()->setText(QString::number(i * 3));
    }
    content->resize(900, 40 + (kControls / 2 + 1) * kRowHeight * 2);
    area->setWidget(content);
    Window.show();
    Painted(Window);
  }
  void Place(int i, double z) {
    Edits[static_cast<std::size_t>(i)]->setGeometry(static_cast<int>((40 + (i % 2) * 300) * z),
                                                    static_cast<int>((40 + (i / 2) * kRowHeight) * z),
                                                    static_cast<int>(240 * z), static_cast<int>(24 * z));
  }
};

void BM_SheetShow(benchmark::State& state) {
  rv::TRVForm& sheet = *Sheet();
  for (auto _ : state) TSheetWindow shown(sheet);
}

void BM_LineEditsShow(benchmark::State& state) {
  for (auto _ : state) TLineEditWindow shown;
}

void BM_SheetZoom(benchmark::State& state) {
  TSheetWindow shown(*Sheet());
  bool larger = false;
  for (auto _ : state) {
    larger = !larger;
    shown.View->SetZoom(larger ? 1.25 : 1.0);
    Painted(shown.Window);
  }
  shown.View->SetZoom(1.0);
}

void BM_LineEditsMove(benchmark::State& state) {
  TLineEditWindow shown;
  bool larger = false;
  for (auto _ : state) {
    larger = !larger;
    for (int i = 0; i < kControls; ++i) shown.Place(i, larger ? 1.25 : 1.0);
    Painted(shown.Window);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_SheetShow)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_LineEditsShow)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_SheetZoom)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_LineEditsMove)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  // Each repaint's time goes to the trace, as to a program's log.
  rv::TTraceCapture quiet([](std::string_view) {});
  return RunOffscreenMedians(
      argc, argv,
      [] { Sheet(); },  // loaded and filled before timing starts
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "sheet-show-vs-lineedits", "BM_SheetShow", "BM_LineEditsShow", TGoalBound::kAtMost, 3);
        PrintTimeGoal(reporter, "sheet-zoom-vs-move", "BM_SheetZoom", "BM_LineEditsMove", TGoalBound::kAtMost, 2);
        Sheet().reset();
      });
}
