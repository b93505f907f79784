// bench-deps: client_widgets client_core
// Two costs of the client's main window, each against plain Qt in the
// same run.  Building the action map (every command, the menu bar, the
// pop-ups, the toolbar panel and its arrangement, the groups) against a
// main window given as many plain QActions in the same QMenus.  And
// loading, applying and saving an options file with 200 sheet-default
// sections (the product-list options, every section's defaults onto a
// sheet's fields and back, the counter, the write) against QSettings in
// IniFormat reading and writing the same keys.  Goals: each at most twice
// as slow as its plain counterpart.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchQt.h"
#include "client/ClientMenuLayout.h"
#include "client/ClientOptions.h"
#include "client/SheetDefaults.h"
#include "client/client_widgets/ClientActionMap.h"
#include "platform/stream/AtomicFile.h"
#include "platform/win/IniFile.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkList.h"

namespace {

constexpr int kSections = 200;
constexpr int kFields = 12;

void BM_ActionMap(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    auto* map = new rv::TClientActionMap(window);
    map->Groups().ArrangeToolbar(799, 600);
    benchmark::DoNotOptimize(map->Action(rv::TClientAction::Exit));
  }
}

// The same menus with a plain QAction per command entry.
void BM_PlainMenus(benchmark::State& state) {
  for (auto _ : state) {
    QMainWindow window;
    std::vector<QMenu*> open;
    for (const rv::TMenuEntry& entry : rv::ClientMenuBarLayout()) {
      using K = rv::TMenuEntryKind;
      switch (entry.Kind) {
        case K::Menu:
          open.push_back(window.menuBar()->addMenu(QString::fromLatin1(entry.Caption.data(), entry.Caption.size())));
          break;
        case K::SubMenu:
        case K::Holder:
          open.push_back(open.back()->addMenu("Sub"));
          break;
        case K::Item:
        case K::Text:
          open.back()->addAction(new QAction("Entry", &window));
          break;
        case K::Separator:
          open.back()->addSeparator();
          break;
        case K::End:
          open.pop_back();
          break;
        case K::Popup:
          break;
      }
    }
    // The commands no menu bar entry shows.
    for (std::size_t i = window.findChildren<QAction*>().size(); i < rv::kClientActionCount; ++i)
      window.addAction(new QAction("Entry", &window));
    benchmark::DoNotOptimize(window.menuBar());
  }
}

std::string gFolder;

std::string OptionsBytes() {
  std::string bytes = "[INCREMENTING_VERSION]\r\nVERSION_NUMBER=7\r\n\r\n[PRODUCTLIST]\r\nSORT=NAME\r\nGROUP=USER\r\n"
                      "ARRANGE=NONE\r\n\r\n[GENERAL]\r\nVIEWPICTURES=TRUE\r\nAUTODEFAULTS=4\r\n\r\n";
  for (int s = 0; s < kSections; ++s) {
    bytes += "[Main>Retailer" + std::to_string(s) + "]\r\n";
    for (int f = 0; f < kFields; ++f)
      bytes += "Field" + std::to_string(f) + "=default text " + std::to_string(s * f) + "\xb6line two\r\n";
    bytes += "\r\n";
  }
  return bytes;
}

struct TSheet {
  TSheet() {
    for (int f = 0; f < kFields; ++f) {
      edits[static_cast<std::size_t>(f)].RVLink().SetDataName("Field" + std::to_string(f));
      links.AddControlLink(&edits[static_cast<std::size_t>(f)].RVLink());
    }
  }
  std::array<rv::TRvcEdit, kFields> edits;
  rv::TRVControlLinkList links;
};

void BM_OptionFiles(benchmark::State& state) {
  const std::string file = gFolder + "/ann_Options.ini";
  const std::string bytes = OptionsBytes();
  TSheet sheet;
  for (auto _ : state) {
    state.PauseTiming();
    rv::WriteFileAtomic(file, bytes);
    state.ResumeTiming();
    rv::TMemIniFile ini(file);
    rv::TClientOptions options = rv::ReadClientOptions(ini);
    for (int s = 0; s < kSections; ++s) {
      const std::string section = "Main>Retailer" + std::to_string(s);
      rv::ApplyStoredDefaults(ini, section, sheet.links);
      rv::StoreDefaults(ini, section, sheet.links);
    }
    rv::WriteClientOptions(ini, options);
    rv::IncreaseVersionNumber(ini);
    ini.UpdateFile();
  }
}

void BM_QSettingsIni(benchmark::State& state) {
  const std::string file = gFolder + "/qsettings.ini";
  const std::string bytes = OptionsBytes();
  for (auto _ : state) {
    state.PauseTiming();
    rv::WriteFileAtomic(file, bytes);
    state.ResumeTiming();
    QSettings ini(QString::fromStdString(file), QSettings::IniFormat);
    benchmark::DoNotOptimize(ini.value("PRODUCTLIST/SORT"));
    for (int s = 0; s < kSections; ++s) {
      ini.beginGroup("Main>Retailer" + QString::number(s));
      for (int f = 0; f < kFields; ++f) {
        const QString key = "Field" + QString::number(f);
        ini.setValue(key, ini.value(key).toString());
      }
      ini.endGroup();
    }
    ini.setValue("PRODUCTLIST/SORT", "NAME");
    ini.setValue("INCREMENTING_VERSION/VERSION_NUMBER", ini.value("INCREMENTING_VERSION/VERSION_NUMBER").toInt() + 1);
    ini.sync();
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_ActionMap)->Apply(Setup);
BENCHMARK(BM_PlainMenus)->Apply(Setup);
BENCHMARK(BM_OptionFiles)->Apply(Setup);
BENCHMARK(BM_QSettingsIni)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] {
        gFolder = std::filesystem::temp_directory_path() / ("rv_clientactions_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(gFolder);
      },
      [](const TGoalReporter& reporter) {
        PrintTimeGoal(reporter, "action-map-vs-plain-menus", "BM_ActionMap", "BM_PlainMenus", TGoalBound::kAtMost, 2);
        PrintTimeGoal(reporter, "option-files-vs-qsettings", "BM_OptionFiles", "BM_QSettingsIni", TGoalBound::kAtMost, 2);
        std::filesystem::remove_all(gFolder);
      });
}
