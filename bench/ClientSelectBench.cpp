// bench-deps: client_widgets platform_db
// Choosing products, in one run:
// - the selection dialog over 100,000 products built, shown and scrolled
//   from top to bottom, against a QTableView over a QStandardItemModel with
//   the same rows;
// - a find by a name pattern over 100,000 products, against a LIKE over the
//   same names in a product table through the table layer;
// - the bulk frame over 10,000 products of a 60-field grid, against the
//   same chunks fetched, copied and saved in a plain loop (both sides answer
//   the fetch and the save from memory, so the frame's own cost is what
//   differs).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/BenchQt.h"
#include "client/BulkProductFrame.h"
#include "client/ProductFind.h"
#include "client/ProductSelection.h"
#include "client/client_widgets/DlgSelectProducts.h"
#include "platform/db/Database.h"

namespace {

// Times three client jobs, each next to a simpler way to the same result. The list benchmarks fill
// their products from Model and Name, so both sides of a pair see equal rows, and the two view
// benchmarks scroll through the same template. For the bulk pair, TMemoryHost answers from memory,
// once called by RunBulkCommand and once by a hand-written loop. Nothing is shared between
// benchmarks: each builds its own data, some of it inside the timed loop.
constexpr int kProducts = 100000;
constexpr int kBulkProducts = 10000;
constexpr int kFields = 60;
const char* const kNames[] = {"Oak Chair", "Round Table", "Desk Lamp", "Blue Sofa", "Glass Shelf"};

// Numbers run from M100000 to M199999, all of one length.
std::string Model(int i) { return "M" + std::to_string(100000 + i); }
// The five names take turns, so product 2 is "Desk Lamp 2" and a fifth of the list, 20,000
// products, holds the word Lamp.
std::string Name(int i) { return std::string(kNames[i % 5]) + " " + std::to_string(i); }

void FillList(rv::TRVProductList& list, int count) {
  for (int i = 0; i < count; ++i) {
    rv::TRVProduct p(Model(i), "", Name(i));
    p.Category = kNames[i % 5];
    list.AddCopy(p);
  }
}

// Works for any view with a vertical scroll bar and a viewport. It moves one page at a time: with
// a maximum of 100 and a page of 30 it stops at 0, 30, 60 and 90. The view must be shown first so
// that the bar has its range, and a page step of 0 would never end the loop.
template <class View>
void ScrollThrough(View& view) {
  QScrollBar* bar = view.verticalScrollBar();
  for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
    bar->setValue(v);
    // repaint draws at once; update would wait for the event loop, which does not run here, and no
    // page would be drawn.
    view.viewport()->repaint();
  }
}

void BM_SelectDialog(benchmark::State& state) {
  for (auto _ : state) {
    // Filling the list is timed, as it is in BM_TableView, so it weighs equally on both sides.
    // Declared before the dialog, the list also outlives it.
    rv::TRVProductList list;
    FillList(list, kProducts);
    rv::TDlgSelectProducts dialog;
    dialog.Prepare(list, 0, false, nullptr);
    dialog.show();
    ScrollThrough(*dialog.View());
  }
}

void BM_TableView(benchmark::State& state) {
  for (auto _ : state) {
    rv::TRVProductList list;
    FillList(list, kProducts);
    QStandardItemModel model(kProducts, 1);
    for (int i = 0; i < kProducts; ++i) {
      // The label comes from the client's own function, so both views show the same kind of text;
      // the check box matches a list made for choosing.
      auto* item = new QStandardItem(QString::fromLatin1(rv::ProductLabel(*list.GetItem(i))));
      item->setCheckable(true);
      // The model owns the item from here on.
      model.setItem(i, 0, item);
    }
    // Declared after the model, so the view is destroyed first and never points to a model that is
    // gone.
    QTableView view;
    view.setModel(&model);
    // The height decides how many rows make a page, and so how often ScrollThrough repaints.
    view.resize(532, 390);
    view.show();
    ScrollThrough(view);
  }
}

void BM_FindByName(benchmark::State& state) {
  // List and criteria are made once; the loop times the search alone.
  rv::TRVProductList list;
  FillList(list, kProducts);
  rv::TFindCriteria criteria;
  criteria.ProductName = "*lamp*";
  for (auto _ : state) benchmark::DoNotOptimize(rv::FindProducts(list, criteria).size());
}

void BM_SqlLike(benchmark::State& state) {
  const std::string folder = (std::filesystem::temp_directory_path() / "rv_select_bench").string();
  // A folder left by an earlier run would already hold the table and make CREATE TABLE fail.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    // The inner block ends the database object before its folder is deleted.
    rv::db::Database db(folder);
    db.Open();
    // All rows go in through a single Write, ahead of the timed loop, which runs just the query.
    db.Write([&] {
      db.Execute("CREATE TABLE Products (ModelNumber TEXT, DashCode TEXT, ProductName TEXT)", {}, {});
      for (int i = 0; i < kProducts; ++i)
        db.Execute("INSERT INTO Products VALUES (?, '', ?)", {rv::db::Value::Text(Model(i)), rv::db::Value::Text(Name(i))}, {});
    });
    for (auto _ : state)
      benchmark::DoNotOptimize(
          db.Query("SELECT ModelNumber, DashCode, ProductName FROM Products WHERE ProductName LIKE '%lamp%'")
              .rows.size());
  }
  std::filesystem::remove_all(folder);
}

// Answers the fetch with kFields columns per key row and keeps a "sheet"
// of one row's values.
void AnswerFetch(rv::TRVProductDataGrid& grid) {
  // The caller brings the key rows; this adds the 60 columns and fills each row. The indexes
  // AddColumn returns are kept, because the grid may already have columns of its own.
  std::vector<int> cols;
  for (int f = 0; f < kFields; ++f) cols.push_back(grid.AddColumn("*", "Field" + std::to_string(f), rv::dtString));
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int f = 0; f < kFields; ++f) grid.SetCell(cols[f], row, "value " + std::to_string(f));
}

// A host whose notices do nothing and whose data stays in memory. For each chunk the calls run
// FetchProducts, then LoadProduct and StoreProduct for every row, then SaveProducts. LoadProduct
// must come before StoreProduct, which reads the row and the grid it remembered.
class TMemoryHost : public rv::TBulkFrameHost {
public:
  void LogEvent(const std::string&) override {}
  void SetBusyCursor(bool) override {}
  void BeginProgress(const std::string&) override {}
  void Progress(int, int, int, const std::string&) override {}
  // Never aborts, so every run covers the whole selection.
  bool Aborted() override { return false; }
  void EndProgress() override {}
  void PostCurrentProduct() override {}
  void SetLinkNotify(bool) override {}
  int FetchProducts(rv::TRVProductDataGrid& grid) override {
    AnswerFetch(grid);
    return 2000;
  }
  void LoadProduct(rv::TRVProductDataGrid& grid, int row) override {
    sheet_.resize(grid.ColumnCount());
    for (int col = 0; col < grid.ColumnCount(); ++col) sheet_[col] = grid.GetCell(col, row);
    source_ = &grid;
  }
  void StoreProduct(rv::TRVProductDataGrid& output) override {
    // The first row stored in an empty output brings the columns along; later rows find them there
    // and skip the copy.
    if (output.ColumnCount() < source_->ColumnCount()) output.AssignColumns(*source_);
    output.AddRow(sheet_, true);
  }
  void ClearModified() override {}
  void SaveProducts(rv::TRVProductDataGrid& output) override { benchmark::DoNotOptimize(output.RowCount()); }
  void ReloadCurrentProduct() override {}
  void ShowError(const std::string&, const std::string&) override {}
  void ShowErrors(const std::string&, const std::string&, const std::vector<std::string>&,
                  const std::vector<std::string>&) override {}

private:
  std::vector<std::string> sheet_;
  // Not owned: points to the grid of the last LoadProduct, which must still exist when
  // StoreProduct is called.
  rv::TRVProductDataGrid* source_ = nullptr;
};

std::vector<rv::TRVProduct> BulkSelection() {
  std::vector<rv::TRVProduct> out;
  for (int i = 0; i < kBulkProducts; ++i) {
    rv::TRVProduct p(Model(i), "", Name(i));
    // Every product is ticked, so none of the 10,000 is left out for want of a check mark.
    p.Checked = true;
    out.push_back(p);
  }
  return out;
}

void BM_BulkFrame(benchmark::State& state) {
  auto selection = BulkSelection();
  rv::TBulkCommand command;
  // The change does nothing, so the time measured is that of the frame around it.
  command.Change = [](rv::TRVProduct&) {};
  for (auto _ : state) {
    TMemoryHost host;
    benchmark::DoNotOptimize(rv::RunBulkCommand(host, command, selection).ProductsSaved);
  }
}

void BM_PlainChunks(benchmark::State& state) {
  auto selection = BulkSelection();
  for (auto _ : state) {
    TMemoryHost host;
    // The same chunk size as the client's, with the last chunk cut at the end of the selection: a
    // size of 3,000 would give a final chunk from 9,000 to 10,000.
    for (int first = 0; first < kBulkProducts; first += rv::kBulkChunkSize) {
      // New grids per chunk, so output starts without columns or rows and holds just this chunk
      // when it is saved.
      rv::TRVProductDataGrid keys, output;
      {
        // The update object lives in its own block, so it has ended before FetchProducts starts
        // adding columns.
        rv::TRVGridUpdate update(keys);
        for (int i = first; i < std::min(kBulkProducts, first + rv::kBulkChunkSize); ++i)
          keys.AddKeyRow(selection[i].ModelNumber, selection[i].DashCode, false);
      }
      host.FetchProducts(keys);
      for (int row = 0; row < keys.RowCount(); ++row) {
        host.LoadProduct(keys, row);
        host.StoreProduct(output);
      }
      host.SaveProducts(output);
    }
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

// One iteration is enough here, as it builds and scrolls through 100,000 rows.
BENCHMARK(BM_SelectDialog)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_TableView)->Apply(Setup)->Iterations(1);
BENCHMARK(BM_FindByName)->Apply(Setup);
BENCHMARK(BM_SqlLike)->Apply(Setup);
BENCHMARK(BM_BulkFrame)->Apply(Setup);
BENCHMARK(BM_PlainChunks)->Apply(Setup);

}  // namespace

// The preparation step is empty because each benchmark makes its own data.
int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {},
      [](const TGoalReporter& reporter) {
        // In each goal the client's side is named first and the side it is measured against
        // second; the bulk frame may take three times as long, the other two twice.
        PrintTimeGoal(reporter, "select-dialog-vs-table-view", "BM_SelectDialog", "BM_TableView", TGoalBound::kAtMost, 2);
        PrintTimeGoal(reporter, "find-vs-sql-like", "BM_FindByName", "BM_SqlLike", TGoalBound::kAtMost, 2);
        PrintTimeGoal(reporter, "bulk-frame-vs-requests", "BM_BulkFrame", "BM_PlainChunks", TGoalBound::kAtMost, 3);
      });
}
