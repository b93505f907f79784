// bench-deps: core_datawidgets core_data
// The main window's product list with 100,000 products: regrouped and
// re-sorted once for every sort, group and arrange choice of the View
// commands, against a QSortFilterProxyModel over a QStandardItemModel with
// the same rows sorted by the same keys; and a batch of 10,000 products
// saved and loaded through its file, against QXmlStreamWriter and
// QXmlStreamReader writing and reading the same file.  Both in one run.
// Goals: each side takes at most twice as long as Qt's.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchQt.h"
#include "core/data/BatchFiles.h"
#include "core/datawidgets/ProductTree.h"
#include "testsupport/TempFolder.h"

namespace {

// Compares two client jobs with Qt's own classes. PrepareLists fills the product tree and the item
// model row by row from the same small generator functions, and the list pair then rearranges that
// shared data: the tree through its Arrangement and UpdateTree, the proxy through one sort per key
// column. The batch pair leaves those lists alone and needs just the temporary folder, where each
// side writes and reads its own file. main creates the folder and the lists before handing over to
// the report, which frees them at its end.
constexpr int kProducts = 100000;
constexpr int kBatchProducts = 10000;

// 7919 shares no factor with 100,000, so the numbers are all different but out of order: 1 gives
// M1007919 and 13 gives M1002947. The base of a million keeps them at seven digits, so sorting as
// text equals sorting as numbers. The largest product, about 792 million, still fits an int.
std::string ModelNumber(int i) { return "M" + std::to_string(1000000 + (i * 7919) % kProducts); }
std::string ProductName(int i) { return "Product " + std::to_string((i * 104729) % kProducts) + " in steel"; }
// 40 categories of 2,500 products each.
std::string Category(int i) { return "Category " + std::to_string(i % 40); }
std::string User(int i) { return "user" + std::to_string(i % 25); }
// Dates fall between 45000 and 49999, and each is shared by 20 products, so the date sort has
// ties. Product 200 gets 45000 + 6200 % 5000 = 46200.
double Revised(int i) { return 45000.0 + (i * 31) % 5000; }

// Each sort, group and arrange choice once, as the commands set them.
const std::vector<rv::TRVProductSortOptions>& Choices() {
  using namespace rv;
  // Static, so the options are built on the first call and later passes just read them.
  static const std::vector<TRVProductSortOptions> choices = {
      TRVProductSortOptions::Of({psSortModel}),
      TRVProductSortOptions::Of({psSortName}),
      TRVProductSortOptions::Of({psSortDate}),
      TRVProductSortOptions::Of({psSortModel, psGroupCategory}),
      TRVProductSortOptions::Of({psSortModel, psGroupStatus}),
      TRVProductSortOptions::Of({psSortModel, psGroupUser}),
      TRVProductSortOptions::Of({psSortModel, psGroupBatch}),
      TRVProductSortOptions::Of({psSortModel, psArrangeCreated}),
      TRVProductSortOptions::Of({psSortModel, psArrangeUncreated}),
  };
  return choices;
}

// The order must match the order in which PrepareLists adds the items of a row, as the proxy is
// sorted by these numbers. kColumns is the count.
enum TColumn { colModel, colName, colDate, colCategory, colStatus, colUser, colBatch, colInList, kColumns };

// The proxy's columns for a choice: the group or arrangement first, then
// the sort (the proxy's sort is stable, so the second sort keeps the
// first's order within its groups).
std::vector<int> ProxyKeys(rv::TRVProductSortOptions options) {
  using namespace rv;
  // The list is in the order of the passes: the sort column stands first and a group column is
  // appended, because the last pass decides the outer order. Model sort with user groups gives
  // {colModel, colUser}. Model is the fallback when neither name nor date is chosen.
  std::vector<int> keys = {options.Has(psSortName) ? colName : options.Has(psSortDate) ? colDate : colModel};
  if (options.Has(psGroupCategory)) keys.push_back(colCategory);
  if (options.Has(psGroupStatus)) keys.push_back(colStatus);
  if (options.Has(psGroupUser)) keys.push_back(colUser);
  if (options.Has(psGroupBatch)) keys.push_back(colBatch);
  // Both arrangements use the same column, so either one costs the proxy two passes, as a group
  // does.
  if (options.Has(psArrangeCreated) || options.Has(psArrangeUncreated)) keys.push_back(colInList);
  return keys;
}

// Filled before the benchmarks run and reset by main's report step, so neither the Qt model nor
// the folder is left to static destruction.
std::unique_ptr<rv::TRVProductTree> gTree;
std::unique_ptr<QStandardItemModel> gItems;
std::unique_ptr<rv::test::TempFolder> gFolder;

// Gives the tree and the item model the same products in the same order, so both sides start from
// equally unsorted rows.
void PrepareLists() {
  gTree = std::make_unique<rv::TRVProductTree>();
  rv::TRVProductTreeModel& model = gTree->Model();
  model.IsMasterTree = true;
  rv::GlobalBatch().Clear();
  // The batch bears the same name that the item model's batch column shows for its members.
  rv::GlobalBatch().BatchID = "Bench";
  gItems = std::make_unique<QStandardItemModel>(0, kColumns);
  for (int i = 0; i < kProducts; ++i) {
    model.MasterList.Add(ModelNumber(i), "", ProductName(i));
    // The other fields are set through the pointer that Find returns. This depends on the model
    // numbers being unique, or an earlier product would be changed instead.
    std::shared_ptr<rv::TRVProduct> p = model.MasterList.Find(ModelNumber(i), "");
    p->Category = Category(i);
    p->LastAuthor = User(i);
    p->LastRevised = Revised(i);
    p->SetQuoteStatus(static_cast<std::uint8_t>(i % 4));
    // Every third product, starting with the first, is not in the list; this is the split that the
    // two arrangements work on.
    p->InList = i % 3 != 0;
    // Every fiftieth product joins the batch, 2,000 in all.
    if (i % 50 == 0) rv::GlobalBatch().Products.Add(ModelNumber(i), "");
    QList<QStandardItem*> row;
    row << new QStandardItem(QString::fromStdString(ModelNumber(i)))
        << new QStandardItem(QString::fromStdString(ProductName(i)));
    auto* date = new QStandardItem;
    // Stored as a number, so the proxy compares dates by value and not as text.
    date->setData(Revised(i), Qt::DisplayRole);
    row << date << new QStandardItem(QString::fromStdString(Category(i))) << new QStandardItem(QString::number(i % 4))
        << new QStandardItem(QString::fromStdString(User(i))) << new QStandardItem(i % 50 == 0 ? "Bench" : "")
        << new QStandardItem(i % 3 != 0 ? "1" : "0");
    // The model takes ownership of the items, so the plain new calls above need no delete.
    gItems->appendRow(row);
  }
}

void BM_ProductListRegroup(benchmark::State& state) {
  rv::TRVProductTreeModel& model = gTree->Model();
  for (auto _ : state) {
    // One iteration goes through all nine choices, and UpdateTree has to follow each change of
    // Arrangement for the list to be rebuilt.
    for (rv::TRVProductSortOptions choice : Choices()) {
      model.Arrangement = choice;
      model.UpdateTree("", "");
    }
    benchmark::DoNotOptimize(model.ShownList.Count());
  }
}

void BM_ProxySort(benchmark::State& state) {
  for (auto _ : state) {
    // A new proxy per iteration starts from the source order again; kept across iterations, it
    // would begin with rows already sorted. The nine choices come to 15 passes: three with one key
    // and six with two.
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(gItems.get());
    for (rv::TRVProductSortOptions choice : Choices())
      for (int column : ProxyKeys(choice)) proxy.sort(column);
    benchmark::DoNotOptimize(proxy.index(0, 0).data());
  }
}

// Needs gFolder, so it may be called only between main's preparation and its release.
std::string BatchFile() { return *gFolder / "Bench.xml"; }

void BM_BatchFile(benchmark::State& state) {
  rv::TRVBatch batch;
  batch.BatchID = "Bench";
  // Every third product has the dash code R and the others an empty one, so both forms go through
  // the file. The batch is filled before the loop and its making is not timed.
  for (int i = 0; i < kBatchProducts; ++i) batch.Products.Add(ModelNumber(i), i % 3 ? "" : "R");
  for (auto _ : state) {
    batch.SaveToFile(BatchFile());
    // Loading into a new batch keeps products of an earlier pass out of the count.
    rv::TRVBatch loaded;
    loaded.LoadFromFile(BatchFile());
    benchmark::DoNotOptimize(loaded.Products.Count());
  }
}

void BM_QXmlStream(benchmark::State& state) {
  // The strings are converted to QString ahead of the loop, so the timing covers writing and
  // reading alone.
  std::vector<std::pair<QString, QString>> products;
  for (int i = 0; i < kBatchProducts; ++i)
    products.emplace_back(QString::fromStdString(ModelNumber(i)), i % 3 ? "" : "R");
  const QString file = QString::fromStdString(*gFolder / "Qt.xml");
  for (auto _ : state) {
    {
      // The inner block closes the file before it is opened again for reading.
      QFile out(file);
      out.open(QIODevice::WriteOnly | QIODevice::Truncate);
      QXmlStreamWriter writer(&out);
      writer.setAutoFormatting(true);
      writer.writeStartDocument();
      writer.writeStartElement("RVBatch");
      writer.writeAttribute("BatchID", "Bench");
      for (const auto& [model, dash] : products) {
        writer.writeStartElement("Product");
        writer.writeAttribute("ModelNumber", model);
        writer.writeAttribute("DashCode", dash);
        writer.writeEndElement();
      }
      // Also closes the RVBatch element, which is still open here.
      writer.writeEndDocument();
      // The batch file is written durably: so is this one.
      out.flush();
      // The flush comes first: fsync covers only what has reached the system, not what QFile still
      // buffers.
      if (out.handle() >= 0) ::fsync(out.handle());
    }
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&in);
    std::vector<std::pair<QString, QString>> read;
    // atEnd also turns true on a parse error, so a damaged file ends the loop too.
    while (!reader.atEnd())
      if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Product")
        read.emplace_back(reader.attributes().value("ModelNumber").toString(),
                          reader.attributes().value("DashCode").toString());
    benchmark::DoNotOptimize(read.size());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

// Wall time counts the wait for the disk in fsync, which CPU time would leave out.
BENCHMARK(BM_ProductListRegroup)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_ProxySort)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_BatchFile)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_QXmlStream)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {
        gFolder = std::make_unique<rv::test::TempFolder>("rv_productlistbench_");
        PrepareLists();
      },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "product-list-regroup-vs-proxy-sort", "BM_ProductListRegroup", "BM_ProxySort",
                      TGoalBound::kAtMost, 2);
        PrintTimeGoal(reporter, "batch-file-vs-qxmlstream", "BM_BatchFile", "BM_QXmlStream", TGoalBound::kAtMost, 2);
        // The lists and the folder are freed once both goals are printed, when no benchmark needs
        // them any longer.
        gTree.reset();
        gItems.reset();
        gFolder.reset();
      });
}
