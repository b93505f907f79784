// bench-deps: core_datawidgets
// The main window's product tree with 100,000 master products: the list
// filled, the tree built and shown, then scrolled from top to bottom a page
// at a time with each page painted; against a QTableView over a
// QStandardItemModel with the same rows, texts and row height (so the same
// pages), in the same run.
// Goal: the tree takes at most twice as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <string>

#include "bench/BenchQt.h"
#include "core/datawidgets/ProductTree.h"

namespace {

constexpr int kProducts = 100000;
constexpr int kWidth = 300;
constexpr int kHeight = 600;

std::string ModelNumber(int i) { return "M" + std::to_string(1000000 + i); }
std::string ProductName(int i) { return "Product " + std::to_string(i) + " in stainless steel"; }

// The tree's row height, which the table's rows take too.
int gRowHeight = 0;

// The view's visible rows painted into a picture, as a display would
// show them (the offscreen platform paints nothing on its own).
void Paint(QAbstractItemView& view, QImage& picture) { view.viewport()->render(&picture); }

// Every page from the top to the bottom, each painted before the next.
void ScrollThrough(QAbstractItemView& view) {
  QImage picture(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  Paint(view, picture);
  QScrollBar& bar = *view.verticalScrollBar();
  const int step = std::max(bar.pageStep(), 1);
  for (int value = bar.minimum();; value += step) {
    bar.setValue(std::min(value, bar.maximum()));
    Paint(view, picture);
    if (value >= bar.maximum()) break;
  }
}

void BM_ProductTree(benchmark::State& state) {
  for (auto _ : state) {
    rv::TRVProductTree tree;
    rv::TRVProductTreeModel& model = tree.Model();
    model.IsMasterTree = true;
    model.Arrangement = rv::TRVProductSortOptions::Of({rv::psSortModel});
    for (int i = 0; i < kProducts; ++i) model.MasterList.Add(ModelNumber(i), "", ProductName(i));
    model.UpdateTree("", "");
    tree.resize(kWidth, kHeight);
    tree.show();
    QApplication::processEvents();
    ScrollThrough(tree);
    benchmark::DoNotOptimize(tree.verticalScrollBar()->value());
  }
}

void BM_TableView(benchmark::State& state) {
  for (auto _ : state) {
    QStandardItemModel items(0, 1);
    for (int i = 0; i < kProducts; ++i)
      items.appendRow(new QStandardItem(QString::fromStdString(ModelNumber(i) + " : " + ProductName(i))));
    QTableView table;
    table.setModel(&items);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    table.horizontalHeader()->setStretchLastSection(true);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setMinimumSectionSize(gRowHeight);
    table.verticalHeader()->setDefaultSectionSize(gRowHeight);
    table.setShowGrid(false);
    table.resize(kWidth, kHeight);
    table.show();
    QApplication::processEvents();
    ScrollThrough(table);
    benchmark::DoNotOptimize(table.verticalScrollBar()->value());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_ProductTree)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_TableView)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {
        rv::TRVProductTree tree;
        tree.Model().IsMasterTree = true;
        tree.Model().MasterList.Add(ModelNumber(0), "", ProductName(0));
        tree.Model().UpdateTree("", "");
        gRowHeight = std::max(tree.sizeHintForRow(0), 1);
      },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "product-tree-vs-table-view", "BM_ProductTree", "BM_TableView", TGoalBound::kAtMost, 2);
      });
}
