// bench-deps: admin_widgets admin_core engine_users
// Building the administration tree for 5,000 users in 100 groups, every
// definition with 20 databases, from the lists the server sends into the
// window's tree widget, against filling a plain QTreeWidget with the same
// node texts, in the same run.  The goal is the build over the plain fill.
#include <benchmark/benchmark.h>

#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "admin/admin_core/AdminTree.h"
#include "admin/admin_widgets/AdminTreeView.h"
#include "bench/BenchGoals.h"
#include "bench/BenchQt.h"
#include "engine/users/UserDefs.h"

namespace {

constexpr int kUsers = 5000;
constexpr int kGroups = 100;
constexpr int kDatabases = 20;

std::unique_ptr<rv::TRVUserDefList> gUsers;
std::vector<std::string> gTasks;
std::unique_ptr<QTreeWidget> gWidget;

void AddDatabases(rv::TRVUserDef& user) {
  for (int d = 0; d < kDatabases; ++d) user.Rights.AddDatabase("Database " + std::to_string(d));
  user.Rights.GetItem(kDatabases - 1).Access = 0;
}

void Prepare() {
  gUsers = std::make_unique<rv::TRVUserDefList>();
  for (int g = 0; g < kGroups; ++g) {
    auto group = std::make_shared<rv::TRVUserDef>();
    group->Name = "Group " + std::to_string(g);
    group->IsGroup = true;
    group->Enabled = true;
    AddDatabases(*group);
    gUsers->Add(group);
  }
  for (int u = 0; u < kUsers; ++u) {
    auto user = std::make_shared<rv::TRVUserDef>();
    user->Name = "User " + std::to_string(u);
    user->Group = "Group " + std::to_string(u % kGroups);
    user->Enabled = u % 7 != 0;
    user->Administrator = u % 13 == 0;
    AddDatabases(*user);
    gUsers->Add(user);
  }
  gTasks = {"Backup", "Changes Report", "XML Import"};
  gWidget = std::make_unique<QTreeWidget>();
}

void BM_BuildTree(benchmark::State& state) {
  for (auto _ : state) {
    const rv::TAdminTree tree = rv::BuildAdminTree(*gUsers, gTasks);
    rv::ShowAdminTree(*gWidget, tree);
    benchmark::DoNotOptimize(gWidget->topLevelItemCount());
  }
}

// The same texts as nested lists, put into the widget item by item.
struct TPlainNode {
  QString Text;
  std::vector<TPlainNode> Children;
};

TPlainNode Plain(const rv::TAdminTreeNode& node) {
  TPlainNode plain{QString::fromStdString(node.Text), {}};
  for (const rv::TAdminTreeNode& child : node.Children) plain.Children.push_back(Plain(child));
  return plain;
}

QTreeWidgetItem* PlainItem(const TPlainNode& node) {
  auto* item = new QTreeWidgetItem(QStringList{node.Text});
  for (const TPlainNode& child : node.Children) item->addChild(PlainItem(child));
  return item;
}

void BM_PlainTreeWidget(benchmark::State& state) {
  std::vector<TPlainNode> roots;
  for (const rv::TAdminTreeNode& root : rv::BuildAdminTree(*gUsers, gTasks).Roots) roots.push_back(Plain(root));
  for (auto _ : state) {
    gWidget->clear();
    for (const TPlainNode& root : roots) gWidget->addTopLevelItem(PlainItem(root));
    benchmark::DoNotOptimize(gWidget->topLevelItemCount());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_BuildTree)->Apply(Setup);
BENCHMARK(BM_PlainTreeWidget)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(argc, argv, Prepare, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "admin-tree-vs-plain-treewidget", "BM_BuildTree", "BM_PlainTreeWidget",
                  TGoalBound::kAtMost, 2);
    gWidget.reset();
    gUsers.reset();
  });
}
