// The trace window and the syntax tree window: a recorded trace as a tree
// with its "~" and "|" parts, a node click scrolling the source, an empty
// trace hiding the tree, compile messages beside their source, a failing
// sheet in debug mode reaching the window in place of the message dialog,
// and the program's routines in the syntax tree.
#include "sheets/sheets_widgets/TraceWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "platform/script/Engine.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/calc/ScriptTracer.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/ModelErrors.h"
#include "sheets/sheets_widgets/ScriptEditor.h"
#include "sheets/sheets_widgets/SyntaxTreeWindow.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

std::string Text(const QTreeWidgetItem* item) { return item->text(0).toStdString(); }

// Forty filler lines, a routine called twice, forty comment lines.
std::string LongProgram() {
  std::string source;
  for (int i = 1; i <= 40; ++i) source += "f" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  source += "Sub Show(v)\n  w = v * 2\nEnd Sub\nShow 3\nShow 4\n";
  for (int i = 1; i <= 40; ++i) source += "' note " + std::to_string(i) + "\n";
  return source;
}

class TraceWindowTest : public ::testing::Test {
protected:
  test::TSheetAppFirst app_;
  TdlgTrace window_;
  int shown_ = 0;
  script::Engine engine_;
  TScriptTracer tracer_;

  TraceWindowTest() {
    window_.ShowModal = [this](QDialog&) { ++shown_; };
    engine_.SetSource(LongProgram());
    tracer_.SetScripter(&engine_);
    engine_.Run();
    tracer_.Flush();
  }
};

TEST_F(TraceWindowTest, ATraceBecomesATreeWithItsParts) {
  tracer_.Lines().AddEvent(44, "Show 4", "Checked~first|second|third");
  window_.ShowTrace(tracer_, "No Errors Found");
  EXPECT_EQ(shown_, 1);
  QTreeWidget& tree = window_.Tree();
  EXPECT_FALSE(tree.isHidden());
  ASSERT_EQ(tree.topLevelItemCount(), tracer_.Lines().Count());
  // Every root is "LineNo. SourceText"; its children are the events.
  EXPECT_EQ(Text(tree.topLevelItem(0)), "0. f1 = 1");
  EXPECT_EQ(Text(tree.topLevelItem(0)->child(0)), "f1 = Integer:1");
  std::vector<std::string> roots;
  for (int i = 40; i < tree.topLevelItemCount(); ++i) roots.push_back(Text(tree.topLevelItem(i)));
  EXPECT_EQ(roots, (std::vector<std::string>{"43. Show 3", "40. Sub Show(v)", "41.   w = v * 2", "44. Show 4",
                                             "40. Sub Show(v)", "41.   w = v * 2", "44. Show 4"}));
  // The event with "~": its head as the node, the parts numbered below.
  QTreeWidgetItem* last = tree.topLevelItem(tree.topLevelItemCount() - 1);
  QTreeWidgetItem* checked = last->child(last->childCount() - 1);
  EXPECT_EQ(Text(checked), "Checked");
  ASSERT_EQ(checked->childCount(), 3);
  EXPECT_EQ(Text(checked->child(0)), "0. first");
  EXPECT_EQ(Text(checked->child(2)), "2. third");
  EXPECT_EQ(window_.Message().toPlainText().toStdString(), "No Errors Found");
  EXPECT_EQ(window_.Editor().LineCount(), 85);
  EXPECT_EQ(window_.windowTitle().toStdString(), "CodeTrace");
  EXPECT_EQ(window_.size(), QSize(740, 635));

  // A click on any node of a root scrolls the source to its line less 4.
  window_.show();
  QApplication::processEvents();
  emit tree.itemClicked(checked->child(1), 0);
  EXPECT_EQ(window_.Editor().TopLine(), 40);
  emit tree.itemClicked(tree.topLevelItem(20), 0);
  EXPECT_EQ(window_.Editor().TopLine(), 16);
  tree.expandAll();
  tree.scrollToItem(checked->child(2));
  QApplication::processEvents();
  test::SaveScreenshot(window_, "trace-window");
  window_.hide();
}

TEST_F(TraceWindowTest, AnEmptyTraceHidesTheTreeAndCompileMessagesShowBesideTheSource) {
  tracer_.Lines().Clear();
  window_.ShowTrace(tracer_, "Run-time report");
  EXPECT_TRUE(window_.Tree().isHidden());
  EXPECT_EQ(window_.Message().toPlainText().toStdString(), "Run-time report");

  window_.show();
  window_.ShowSource(LongProgram(), {"Line 30: Compile Error: Expected expression", "Line 31: Compile Error: x"});
  QApplication::processEvents();
  EXPECT_EQ(window_.Editor().TopLine(), 26);
  EXPECT_TRUE(window_.Tree().isHidden());
  EXPECT_EQ(window_.Message().toPlainText().toStdString(),
            "Line 30: Compile Error: Expected expression\nLine 31: Compile Error: x");
  window_.hide();
}

TEST_F(TraceWindowTest, TheSyntaxTreeListsTheProgramsRoutines) {
  engine_.SetSource("Function Twice(n)\n  Twice = n * 2\nEnd Function\nSub Note\nEnd Sub\nx = Twice(4)\n");
  window_.ShowTrace(tracer_, "");
  std::vector<std::string> seen;
  window_.ShowModal = [&](QDialog& dialog) {
    auto* syntax = dynamic_cast<TfmSyntaxTree*>(&dialog);
    if (!syntax) return;
    QTreeWidget& tree = syntax->Tree();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(Text(root), "program");
    EXPECT_EQ(tree.currentItem(), root);
    for (int i = 0; i < root->childCount(); ++i) {
      QTreeWidgetItem* node = root->child(i);
      EXPECT_TRUE(node->isExpanded() || node->childCount() == 0);
      std::string label = Text(node);
      if (node->childCount() > 0 && node->child(0)->childCount() == 0) label += " " + Text(node->child(0));
      seen.push_back(label);
    }
    syntax->resize(500, 600);
    syntax->setWindowState(Qt::WindowNoState);
    syntax->show();
    QApplication::processEvents();
    test::SaveScreenshot(*syntax, "syntax-tree-window");
  };
  window_.ShowSyntaxTree();
  EXPECT_EQ(seen, (std::vector<std::string>{"function id: Twice", "sub id: Note", "main_block"}));
}

// In debug mode a failing calculation reaches the trace window, and the
// view's error handling leaves the report to it.
TEST_F(TraceWindowTest, AFailingSheetInDebugModeReachesTheWindowInPlaceOfTheMessage) {
  auto prompts = std::make_shared<test::TRecordingPrompts>();
  auto env = test::RecordingScreenEnvironment(prompts);
  env->Traces = std::shared_ptr<TdlgTrace>(&window_, [](TdlgTrace*) {});
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    TRVCalcBlockList& blocks = s.CalcBlocks();
    blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("Q.Total = 4\nQ.Total = Q.Total / 0");
  };
  auto sheet = test::LoadedSheet(env, design);
  sheet->SetDebugMode(true);
  EXPECT_FALSE(RunShowingErrors(sheet->Environment(), [&] { sheet->Recalculate(false); }));
  EXPECT_EQ(shown_, 1);
  EXPECT_TRUE(prompts->Asked.empty());
  EXPECT_GT(window_.Tree().topLevelItemCount(), 0);
  EXPECT_FALSE(window_.Message().toPlainText().isEmpty());
  // Outside debug mode the message dialog reports it, as before.
  sheet->SetDebugMode(false);
  EXPECT_FALSE(RunShowingErrors(sheet->Environment(), [&] { sheet->Recalculate(false); }));
  EXPECT_EQ(shown_, 1);
  EXPECT_EQ(prompts->Asked.size(), 1u);
}

}  // namespace
}  // namespace rv
