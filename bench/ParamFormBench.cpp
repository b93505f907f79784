// bench-deps: output_widgets
// An options page of 40 controls built from its GUI lines, filled from its
// parameters and read back, against making the same Qt widgets directly in
// code and setting and reading the same values, in the same run.  The goal
// is the time of the page over the direct form.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdlib>
#include <string>

#include "bench/BenchQt.h"
#include "output/output_widgets/ParamPage.h"

namespace {

// Times an options page built from GUI text against the same Qt widgets made by hand. Params
// builds, once, a parameter list that carries the text of 40 controls and 32 parameters tied to
// them by control name. BM_ParamPage passes that list through the build, write and read calls,
// while BM_DirectWidgets creates the widgets in code and moves the values with the list's own
// getters and setters. Both read back into the one shared list, so the values have to survive a
// round trip for later iterations to do the same work.
constexpr int kPerKind = 8;  // check boxes, labelled edits, spin edits, combo boxes, labels: 40

// Wraps one control in a Components block of its own. The closing tag is appended straight after
// body, so body has to end with a newline to keep that tag on its own line.
std::string Object(const std::string& cls, const std::string& name, int left, int top, const std::string& body) {
  return "<Components>\n<" + cls + " name=\"" + name + "\">\nLeft = " + std::to_string(left) +
         "\nTop = " + std::to_string(top) + "\nWidth = 120\nHeight = 21\n" + body + "</" + cls + ">\n</Components>\n";
}

// Returned non-const because both benchmarks write the control values back into it.
rv::TTaskParamList& Params() {
  static rv::TTaskParamList params = [] {
    rv::TTaskParamList p;
    std::string gui;
    for (int i = 0; i < kPerKind; ++i) {
      const std::string n = std::to_string(i);
      // Rows are 40 apart: i = 3 gives top 130, with the labelled edit at 144 so that its label
      // fits in the 14 above it.
      const int top = 10 + i * 40;
      gui += Object("TCheckBox", "cb" + n, 10, top, "Caption = 'Option " + n + "'\n");
      gui += Object("TLabeledEdit", "ed" + n, 140, top + 14, "EditLabel.Caption = 'Name " + n + ":'\n");
      gui += Object("TSpinEdit", "se" + n, 270, top, "MaxValue = 1000\nMinValue = 0\n");
      gui += Object("TComboBox", "co" + n, 400, top,
                    "Items.Strings = (\n'First'\n'Second'\n'Third'\n'Fourth')\nItemIndex = 0\n");
      gui += Object("TLabel", "lb" + n, 530, top, "Caption = 'Note " + n + "'\n");
      // The fifth argument must match the object name written above and the last one names the
      // property that holds the value: Check3 goes with Checked of cb3. The plain labels get no
      // parameter, which leaves four for each i.
      p.AddParam("Check" + n, "True", rv::tptBoolean, true, "cb" + n, "Checked");
      p.AddParam("Name" + n, "value " + n, rv::tptString, true, "ed" + n, "Text");
      // Values run from 100 to 107, inside the spin edit's 0 to 1000, so the control's limits do
      // not change them.
      p.AddParam("Count" + n, std::to_string(100 + i), rv::tptInteger, true, "se" + n, "Value");
      // The remainder keeps the index within the four items: i = 5 selects item 1.
      p.AddParam("Choice" + n, std::to_string(i % 4), rv::tptEnum, true, "co" + n, "ItemIndex");
    }
    std::size_t from = 0;
    // Relies on the text ending with a newline, as Object guarantees. Without it the last find
    // would return npos, from would wrap round to 0 and the loop would not end.
    while (from < gui.size()) {
      const std::size_t end = gui.find('\n', from);
      p.GUILines.push_back(gui.substr(from, end - from));
      from = end + 1;
    }
    return p;
  }();
  return params;
}

void BM_ParamPage(benchmark::State& state) {
  for (auto _ : state) {
    rv::TTaskParamList& params = Params();
    QWidget surface;
    // Declared after surface, so the page is destroyed first, while the widget it refers to still
    // exists.
    rv::TParamPage page(surface);
    if (rv::BuildParamControls(params, page) != 0) state.SkipWithError("page did not build");
    rv::WriteParamsToControls(params, page);
    rv::ReadParamsFromControls(params, page, false);
    benchmark::DoNotOptimize(params.GetParam(0).Value.data());
  }
}

void BM_DirectWidgets(benchmark::State& state) {
  for (auto _ : state) {
    rv::TTaskParamList& params = Params();
    QWidget surface;
    // These vectors only give access for the loops below. Each widget has surface as its parent,
    // and Qt deletes it along with surface at the end of the iteration.
    std::vector<QCheckBox*> checks;
    std::vector<QLineEdit*> edits;
    std::vector<QSpinBox*> spins;
    std::vector<QComboBox*> combos;
    for (int i = 0; i < kPerKind; ++i) {
      const QString n = QString::number(i);
      const int top = 10 + i * 40;
      auto* check = new QCheckBox("Option " + n, &surface);
      check->setGeometry(10, top, 120, 21);
      // Neither label is kept in a vector, since no value is set on it or read from it later.
      auto* label = new QLabel("Name " + n + ":", &surface);
      label->move(140, top);
      auto* edit = new QLineEdit(&surface);
      edit->setGeometry(140, top + 14, 120, 21);
      auto* spin = new QSpinBox(&surface);
      spin->setGeometry(270, top, 120, 21);
      spin->setRange(0, 1000);
      auto* combo = new QComboBox(&surface);
      combo->setGeometry(400, top, 120, 21);
      combo->addItems({"First", "Second", "Third", "Fourth"});
      auto* note = new QLabel("Note " + n, &surface);
      note->setGeometry(530, top, 120, 21);
      checks.push_back(check);
      edits.push_back(edit);
      spins.push_back(spin);
      combos.push_back(combo);
    }
    // Filling and reading back are separate passes over all the controls, matching the separate
    // write and read calls of BM_ParamPage.
    for (int i = 0; i < kPerKind; ++i) {
      const std::string n = std::to_string(i);
      checks[i]->setChecked(params.GetBool("Check" + n, false));
      edits[i]->setText(QString::fromStdString(params.GetString("Name" + n, "")));
      spins[i]->setValue(params.GetInt("Count" + n, 0));
      combos[i]->setCurrentIndex(params.GetInt("Choice" + n, 0));
    }
    for (int i = 0; i < kPerKind; ++i) {
      const std::string n = std::to_string(i);
      // Stores what was just set, so the list ends the iteration as it began: Count2 goes in as
      // 102 and comes back as 102.
      params.SetBool("Check" + n, checks[i]->isChecked());
      params.SetString("Name" + n, edits[i]->text().toStdString());
      params.SetInt("Count" + n, spins[i]->value());
      params.SetInt("Choice" + n, combos[i]->currentIndex());
    }
    benchmark::DoNotOptimize(params.GetParam(0).Value.data());
  }
}

void Setup(benchmark::internal::Benchmark* b) { rv::bench::MedianOfRuns(b->Unit(benchmark::kMillisecond)); }

BENCHMARK(BM_ParamPage)->UseRealTime()->Apply(Setup);
BENCHMARK(BM_DirectWidgets)->UseRealTime()->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  return RunOffscreenMedians(
      argc, argv,
      [] { Params(); },  // made before timing starts
      [](const TGoalReporter& reporter) {
        // If the direct widgets take 10 ms, the page may take up to 30 ms.
        PrintTimeGoal(reporter, "param-form-vs-direct-widgets", "BM_ParamPage", "BM_DirectWidgets", TGoalBound::kAtMost, 3);
      });
}
