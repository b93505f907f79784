// bench-deps: client_widgets client_core
// The database dialog's work at scale, each against its plain counterpart
// in the same run:
// - 50,000 products imported from XML through the operations' chunked
//   import (a port that takes the chunks), against what any import sends:
//   the file's addresses and categories, then its chunks read once and
//   handed straight to the port.  Goal: at most 1.3 times as long.
// - the dialog filled with 500 databases and scrolled from top to bottom,
//   against a plain QTableWidget with the same two columns.  Goal: at most
//   twice as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/BenchQt.h"
#include "client/client_widgets/DlgSelectDatabase.h"
#include "client/tests/DatabaseOperationsFixture.h"
#include "core/data/ProductDataGrid.h"
#include "core/xml/XmlDom.h"
#include "platform/stream/Stream.h"

namespace {

constexpr int kProducts = 50000;
constexpr int kChunk = 500;
constexpr int kDatabases = 500;

// Takes the chunks and keeps only their size.
class TCountingPort : public rv::test::TRecordingDatabasePort {
public:
  long Rows = 0;
  void ImportData(const std::string&, bool, rv::TRVDataGrid& grid) override { Rows += grid.RowCount(); }
};

const std::string& XmlFile() {
  static const std::string file = [] {
    const std::string name = (std::filesystem::temp_directory_path() / "rv_bench_databases.xml").string();
    std::ofstream out(name);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<RVDatabase DBName=\"Bench\">\n";
    for (int i = 0; i < kProducts; ++i)
      out << "<Product ModelNumber=\"M" << i << "\" DashCode=\"\"><GeneralInfo><ProductName>Product " << i
          << "</ProductName><Weight>" << i % 97 << "</Weight></GeneralInfo></Product>\n";
    out << "</RVDatabase>\n";
    return name;
  }();
  return file;
}

void BM_DialogImport(benchmark::State& state) {
  for (auto _ : state) {
    TCountingPort port;
    rv::test::TScriptedPrompts prompts;
    prompts.FileName = XmlFile();
    rv::TDatabaseEvents events;
    rv::TDatabaseLists lists;
    rv::TDatabaseOperations ops(port, prompts, events, lists);
    ops.ChunkRows = kChunk;
    ops.ImportFromXml(false);
    if (port.Rows != kProducts) state.SkipWithError("not every product arrived");
  }
}

void BM_StraightChunks(benchmark::State& state) {
  for (auto _ : state) {
    TCountingPort port;
    rv::TFileStream stream(XmlFile(), rv::TFileMode::fmOpenRead);
    rv::TRVXmlFeeder feeder;
    rv::TRVXmlFeedSubList addresses, categories;
    rv::TNorvXMLDom dom("Root");
    std::vector<std::string> categoryNames;
    feeder.ReadAddressesAndCategories(stream, dom, categoryNames);
    port.ImportAddresses("Bench", dom, categoryNames, addresses, categories);
    stream.SetPosition(0);
    rv::TRVProductDataGrid grid;
    feeder.ImportProductChunks(stream, addresses, categories, grid, kChunk, "",
                               [&](rv::TRVProductDataGrid& chunk) { port.ImportData("Bench", false, chunk); });
    if (port.Rows != kProducts) state.SkipWithError("not every product arrived");
  }
}

void Scroll(QTableWidget& table) {
  QScrollBar* bar = table.verticalScrollBar();
  for (int at = bar->minimum(); at <= bar->maximum(); at += bar->pageStep()) {
    bar->setValue(at);
    table.viewport()->repaint();
  }
}

void BM_DatabaseDialog(benchmark::State& state) {
  rv::test::TRecordingDatabasePort port;
  // Created once and reused, as its owner does.
  rv::TDlgSelectDatabase dialog;
  for (auto _ : state) {
    dialog.Lists = {};
    for (int i = 0; i < kDatabases; ++i) dialog.Lists.Add("Database " + std::to_string(i), i % 3 != 0);
    dialog.Prepare(port, true);
    dialog.show();
    Scroll(*dialog.ListDBs());
    dialog.hide();
  }
}

void BM_PlainTable(benchmark::State& state) {
  for (auto _ : state) {
    QWidget window;
    window.setFixedSize(288, 383);
    QTableWidget table(0, 2, &window);
    table.setGeometry(2, 50, 284, 272);
    table.setHorizontalHeaderLabels({"Database", "Status"});
    for (int i = 0; i < kDatabases; ++i) {
      table.insertRow(i);
      table.setItem(i, 0, new QTableWidgetItem("Database " + QString::number(i)));
      table.setItem(i, 1, new QTableWidgetItem(i % 3 != 0 ? "Available" : "Access Denied"));
    }
    window.show();
    Scroll(table);
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_DialogImport)->Apply(Setup);
BENCHMARK(BM_StraightChunks)->Apply(Setup);
BENCHMARK(BM_DatabaseDialog)->Apply(Setup);
BENCHMARK(BM_PlainTable)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(argc, argv, [] {}, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "xml-import-vs-requests", "BM_DialogImport", "BM_StraightChunks", TGoalBound::kAtMost, 1.3);
    PrintTimeGoal(reporter, "database-dialog-vs-table", "BM_DatabaseDialog", "BM_PlainTable", TGoalBound::kAtMost, 2);
    std::filesystem::remove(XmlFile());
  });
}
