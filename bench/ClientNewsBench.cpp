// bench-deps: client_widgets
// 1,000 news articles read by their markers and listed in the news tree,
// against the same files read with QRegularExpression for the markers into
// a plain QTreeWidget, in the same run.  Goal: at most three times as long.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>

#include "bench/BenchQt.h"
#include "client/client_widgets/NewsTree.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kArticles = 1000;

// Writes the articles on the first call and returns the same folder afterwards, so both benchmarks
// read identical files. The folder object is declared before the path because the lambda that
// fills it needs it.
const std::string& NewsFolder() {
  static rv::test::TempFolder folder("rvnewsbench");
  static const std::string dir = [] {
    const std::string d = folder.path() + "/";
    for (int i = 0; i < kArticles; ++i) {
      std::ofstream out(d + "article" + std::to_string(i) + ".htm", std::ios::binary);
      // Months run from 10 to 12 and days from 10 to 27, so each has two digits without padding
      // and the date is always valid: article 17 gets 20241227. The title holds an equals sign of
      // its own, so a reader must not split the marker at the last one.
      out << "<!--TITLE=Article " << i << " = news-->\n<!--DATE=2024" << (10 + i % 3) << (10 + i % 18)
          << "-->\n<!--POPUP=" << i % 4 << "-->\n<!--TIMEOUT=20301231-->\n<html><body>";
      for (int p = 0; p < 20; ++p) out << "<p>Paragraph " << p << " of the article about spring prices.</p>\n";
      out << "</body></html>\n";
    }
    return d;
  }();
  return dir;
}

void BM_NewsTree(benchmark::State& state) {
  // Fetched before the loop, so that writing the files is never timed.
  const std::string dir = NewsFolder();
  for (auto _ : state) {
    rv::TRVNewsTree tree;
    tree.LoadFolder(dir);
    benchmark::DoNotOptimize(tree.Count());
  }
}

void BM_PlainTree(benchmark::State& state) {
  const QString dir = QString::fromStdString(NewsFolder());
  // Built once outside the loop, so the plain side does not set up its patterns again in each
  // pass. The lazy (.*?) stops at the first closing marker.
  const QRegularExpression title("<!--TITLE=(.*?)-->"), date("<!--DATE=(\\d{8})-->"), popup("<!--POPUP=(\\d+)-->"),
      timeout("<!--TIMEOUT=(\\d{8})-->");
  for (auto _ : state) {
    QTreeWidget tree;
    const QStringList files = QDir(dir).entryList({"*.htm*"}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
      QFile file(dir + name);
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromLatin1(file.readAll());
      const QDateTime modified = QFileInfo(file).lastModified();
      // The file name without its extension stands in when there is no title marker: article7.htm
      // would show as "article7", but its marker turns that into "Article 7 = news".
      QString shown = QFileInfo(name).completeBaseName();
      if (const auto m = title.match(text); m.hasMatch()) shown = m.captured(1).trimmed();
      // These three values are not shown; they are extracted only so that the plain side also pays
      // for finding them.
      benchmark::DoNotOptimize(date.match(text).captured(1));
      benchmark::DoNotOptimize(popup.match(text).captured(1));
      benchmark::DoNotOptimize(timeout.match(text).captured(1));
      benchmark::DoNotOptimize(modified);
      tree.addTopLevelItem(new QTreeWidgetItem(QStringList{shown}));
    }
    // Sorted as text, not by number, so "Article 10 = news" comes before "Article 2 = news".
    tree.sortItems(0, Qt::AscendingOrder);
    benchmark::DoNotOptimize(tree.topLevelItemCount());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_NewsTree)->Apply(Setup);
BENCHMARK(BM_PlainTree)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  // The setup callback is empty because NewsFolder() creates its files on first use.
  return RunOffscreenMedians(argc, argv, [] {}, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "news-tree-vs-plain-tree", "BM_NewsTree", "BM_PlainTree", TGoalBound::kAtMost, 3);
  });
}
