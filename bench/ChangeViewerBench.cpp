// bench-deps: admin_widgets
// Showing a 50,000-row change report in the viewer's changes tree (the
// report's tree made and handed over, the first level expanded and the
// view painted, each node's mark-up laid out as rich text) against a plain
// QTreeView over a QStandardItemModel made of the same texts as plain
// strings, in the same run.  Goal: the changes tree takes at most two and
// a half times as long.
#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTreeView>

#include "admin/admin_core/ChangeReportTree.h"
#include "admin/admin_widgets/ChangeTreeView.h"
#include "bench/BenchQt.h"
#include "core/widgets/QtText.h"

namespace {

constexpr int kUsers = 50;
constexpr int kSheets = 10;
constexpr int kProducts = 100;  // 50 x 10 x 100 = 50,000 rows

std::string Product(int user, int sheet, int product) {
  return "M" + std::to_string(product) + " (0" + std::to_string(sheet) + ") - Product " + std::to_string(user * 1000 + product);
}

// The report's tree as FillChangeTree makes it: users with their address
// in grey and counts in red, databases, quote sheets and products.
rv::TChangeTreeNode MakeTree() {
  rv::TChangeTreeNode root;
  for (int u = 0; u < kUsers; ++u) {
    rv::TChangeTreeNode& user = root.Add("user" + std::to_string(u) +
                                         " <FONT color=\"clGray\">User Name (user@example.com)</FONT> "
                                         "<FONT color=\"clRed\">(" + std::to_string(kSheets * kProducts) + ")</FONT>");
    rv::TChangeTreeNode& database = user.Add("<B>Demo</B> <FONT color=\"clRed\">(" + std::to_string(kSheets) + ")</FONT>");
    for (int s = 0; s < kSheets; ++s) {
      rv::TChangeTreeNode& sheet = database.Add("Quote " + std::to_string(s) + " <FONT color=\"clRed\">(" +
                                                std::to_string(kProducts) + ")</FONT>");
      for (int p = 0; p < kProducts; ++p) sheet.Add(Product(u, s, p));
    }
  }
  return root;
}

// The same tree as plain strings, the mark-up's tags left out.
struct TPlainNode {
  QString Text;
  std::vector<TPlainNode> Children;
};

TPlainNode PlainOf(const rv::TChangeTreeNode& node) {
  TPlainNode plain;
  std::string text;
  bool inTag = false;
  for (char c : node.Text) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) text += c;
  }
  plain.Text = rv::ToQString(text);
  for (const auto& child : node.Children) plain.Children.push_back(PlainOf(*child));
  return plain;
}

void AddPlain(QStandardItem& parent, const TPlainNode& node) {
  for (const TPlainNode& child : node.Children) {
    auto* item = new QStandardItem(child.Text);
    parent.appendRow(item);
    AddPlain(*item, child);
  }
}

void BM_ChangeTree(benchmark::State& state) {
  rv::TChangeTreeView view;
  view.resize(600, 500);
  view.show();
  for (auto _ : state) {
    view.SetTree(MakeTree());
    view.expandToDepth(0);
    view.viewport()->repaint();
    benchmark::DoNotOptimize(view.model()->rowCount());
  }
}

void BM_PlainModel(benchmark::State& state) {
  const TPlainNode tree = PlainOf(MakeTree());
  QTreeView view;
  view.setHeaderHidden(true);
  view.setUniformRowHeights(true);
  view.resize(600, 500);
  view.show();
  for (auto _ : state) {
    auto* model = new QStandardItemModel(&view);
    AddPlain(*model->invisibleRootItem(), tree);
    QAbstractItemModel* old = view.model();
    view.setModel(model);
    delete old;
    view.expandToDepth(0);
    view.viewport()->repaint();
    benchmark::DoNotOptimize(model->rowCount());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_ChangeTree)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_PlainModel)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv, [] {},
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "change-tree-vs-plain-model", "BM_ChangeTree", "BM_PlainModel", TGoalBound::kAtMost,
                      2.5);
      });
}
