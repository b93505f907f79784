// bench-deps: sheets_widgets
// A linked grid of 20 columns and 200 rows on screen, every visible cell
// loaded into its column editor and painted from it, against a QTableView
// whose QStyledItemDelegate paints the same texts on the same colours, in
// the same run and window size: one repaint of each.
// Goal: the grid's repaint takes at most three times as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/BenchQt.h"
#include "core/widgets/BGRColor.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/sheets_widgets/RvcGridView.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 200;
const QSize kWindow(1200, 800);

std::string CellText(int column, int row) { return std::to_string(column * 1000 + row); }

// Every third column a check mark, every other one a number edit, the rest
// plain edits.
struct TGridSheet {
  std::shared_ptr<rv::SheetEnvironment> Env = rv::ScreenSheetEnvironment();
  rv::TrvcGrid Grid;
  TGridSheet() {
    Grid.SetEnvironment(*Env);
    Grid.Width = kWindow.width();
    Grid.Height = kWindow.height();
    Grid.SetNumRows(kRows);
    Grid.RVColumnHdrs().Clear();
    for (int c = 0; c < kColumns; ++c) {
      std::unique_ptr<rv::TRvcControl> editor;
      if (c % 3 == 2) {
        auto mark = std::make_unique<rv::TRvcDraw>();
        mark->RVLink().SetDataName("F" + std::to_string(c));
        editor = std::move(mark);
      } else if (c % 2 == 1) {
        auto number = std::make_unique<rv::TRvcFloatEdit>();
        number->RVLink().SetDataName("F" + std::to_string(c));
        editor = std::move(number);
      } else {
        auto edit = std::make_unique<rv::TRvcEdit>();
        edit->RVLink().SetDataName("F" + std::to_string(c));
        editor = std::move(edit);
      }
      const int column = Grid.RVColumnHdrs().AddColumn(std::move(editor));
      Grid.RVColumnHdrs().SetColumnCaption(column, "Column " + std::to_string(c));
    }
    Grid.PrepareColumns();
    for (int c = 0; c < kColumns; ++c)
      for (int r = 0; r < kRows; ++r) Grid.GetCellLink(c, r)->SetData(c % 3 == 2 ? (r % 2 ? "T" : "") : CellText(c, r));
  }
};

struct TGridWindow {
  TGridSheet Sheet;
  QWidget Window;
  rv::TrvcGridView* View;
  TGridWindow() : View(new rv::TrvcGridView(Sheet.Grid, &Window)) {
    Window.resize(kWindow);
    Window.show();
    QApplication::processEvents();
  }
};

struct TTableWindow {
  QStandardItemModel Model{kRows, kColumns};
  QWidget Window;
  QTableView* View = new QTableView(&Window);
  TTableWindow() {
    const QColor white = rv::ColorFromBGR(0xFFFFFF);
    for (int c = 0; c < kColumns; ++c) {
      Model.setHeaderData(c, Qt::Horizontal, QStringLiteral("Column %1").arg(c));
      for (int r = 0; r < kRows; ++r) {
        auto* item = new QStandardItem(c % 3 == 2 ? QString(r % 2 ? "X" : "") : QString::fromStdString(CellText(c, r)));
        item->setBackground(white);
        Model.setItem(r, c, item);
      }
    }
    View->setModel(&Model);
    View->setItemDelegate(new QStyledItemDelegate(View));
    View->verticalHeader()->hide();
    View->verticalHeader()->setDefaultSectionSize(25);
    View->horizontalHeader()->setDefaultSectionSize(121);
    View->resize(kWindow);
    Window.resize(kWindow);
    Window.show();
    QApplication::processEvents();
  }
};

void BM_GridPaint(benchmark::State& state) {
  TGridWindow shown;
  // The cells are a child of the viewport: only their visible part paints.
  for (auto _ : state) shown.View->Cells().repaint();
}

void BM_TableViewPaint(benchmark::State& state) {
  TTableWindow shown;
  for (auto _ : state) shown.View->viewport()->repaint();
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_GridPaint)->Apply(Setup);
BENCHMARK(BM_TableViewPaint)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {},
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "grid-paint-vs-tableview", "BM_GridPaint", "BM_TableViewPaint", TGoalBound::kAtMost, 3);
      });
}
