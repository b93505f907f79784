// The script debugger window: stepping from the first statement, into and
// out of a routine and to the cursor; breakpoints; the end of a run with
// the engine's handlers put back; reset; closing during a pause; the
// restart question; hints that never call; watches; script files; compile
// errors; and a sheet's recalculation run under the window.
#include "sheets/sheets_widgets/ScriptDebugger.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "sheets/calc/RVCalculator.h"
#include "sheets/calc/ScriptTracer.h"
#include "sheets/form/tests/SheetFormFixture.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/RVPageView.h"
#include "sheets/sheets_widgets/ScriptEditor.h"
#include "sheets/sheets_widgets/WatchListWindow.h"
#include "sheets/sheets_widgets/tests/SheetViewFixture.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

const char* const kProgram =
    "Function Sq(n)\n"  // 1
    "  t = n * n\n"     // 2
    "  Sq = t\n"        // 3
    "End Function\n"    // 4
    "\n"                // 5
    "a = 2\n"           // 6
    "b = Sq(a)\n"       // 7
    "c = b + 1\n"       // 8
    "d = c * 2\n";      // 9

class ScriptDebuggerTest : public ::testing::Test {
protected:
  test::TSheetAppFirst app_;
  std::shared_ptr<test::TRecordingPrompts> prompts_ = std::make_shared<test::TRecordingPrompts>();
  TDebugForm form_{prompts_};
  script::Engine engine_;
  std::vector<std::function<void()>> actions_;  // one per pause, in turn
  std::vector<int> stops_;

  ScriptDebuggerTest() {
    engine_.SetSource(kProgram);
    form_.OnPaused = [this] {
      stops_.push_back(engine_.PausedAt()->line);
      const std::size_t i = stops_.size() - 1;
      if (i < actions_.size()) actions_[i]();
      else form_.Run();  // never left waiting
    };
  }
  std::vector<std::string> AskedTexts() const {
    std::vector<std::string> texts;
    for (const TPromptRequest& r : prompts_->Asked) texts.push_back(r.Text);
    return texts;
  }
};

struct TStepCase {
  const char* name;
  std::vector<int> breakpoints;
  // At each pause: a command (and a cursor line for F4).
  std::vector<std::pair<const char*, int>> commands;
  std::vector<int> stops;
};

TEST_F(ScriptDebuggerTest, SteppingCommandsStopWhereTheyShould) {
  const std::vector<TStepCase> cases = {
      {"step over from the first statement", {}, {{"actStepOver", 0}, {"actStepOver", 0}, {"actStepOver", 0}},
       {6, 7, 8, 9}},
      {"into the routine and out again", {}, {{"actStepOver", 0}, {"actTraceInto", 0}, {"actRunUntilReturn", 0}},
       {6, 7, 2, 8}},
      {"run to the cursor", {}, {{"actRunToCursor", 9}}, {6, 9}},
      // The blank line takes no breakpoint; the one on line 3 stops the run.
      {"breakpoints on code and a blank line", {3, 5}, {{"actRun", 0}, {"actRun", 0}}, {6, 3}},
  };
  for (const TStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    stops_.clear();
    actions_.clear();
    engine_.ClearBreakpoints();
    actions_.push_back([&] {
      for (int line : c.breakpoints) form_.ToggleBreakpointAt(line);
      EXPECT_EQ(form_.Editor().HasBreakpointMark(5), false);
    });
    // The first pause sets the breakpoints, then the commands follow.
    const auto first = actions_.front();
    actions_.clear();
    for (std::size_t i = 0; i < c.commands.size(); ++i) {
      const auto [name, line] = c.commands[i];
      actions_.push_back([this, i, first, name = name, line = line] {
        if (i == 0) first();
        if (line) form_.Editor().MoveCursorTo(line);
        form_.Action(name).trigger();
      });
    }
    EXPECT_EQ(form_.StartDebugging(engine_), script::RunOutcome::Completed);
    EXPECT_EQ(stops_, c.stops);
    EXPECT_EQ(engine_.GetVariable("d").ToInt(), 10);
  }
}

TEST_F(ScriptDebuggerTest, TheEndOfARunRestoresTheEngineAndEmptiesTheEditor) {
  TScriptTracer tracer;
  tracer.SetScripter(&engine_);
  int earlierPauses = 0;
  engine_.SetPauseHandler([&](const script::PauseInfo&) { ++earlierPauses; });
  std::string sourceWhilePaused;
  bool readOnlyWhilePaused = false;
  actions_ = {[&] {
    sourceWhilePaused = form_.Editor().SourceText();
    readOnlyWhilePaused = form_.Editor().isReadOnly();
    EXPECT_TRUE(form_.Editor().HasCodeMark(6));
    EXPECT_FALSE(form_.Editor().HasCodeMark(5));
    EXPECT_EQ(form_.Editor().ActiveLine(), 6);
    EXPECT_TRUE(form_.Action("actScriptReset").isEnabled());
    EXPECT_TRUE(form_.Action("actRunUntilReturn").isEnabled());
    EXPECT_FALSE(form_.Action("actPause").isEnabled());
    EXPECT_FALSE(form_.Action("actViewBreakpoints").isEnabled());
    form_.Action("actRun").trigger();
  }};
  EXPECT_EQ(form_.StartDebugging(engine_), script::RunOutcome::Completed);
  EXPECT_NE(sourceWhilePaused.find("b = Sq(a)"), std::string::npos);
  EXPECT_TRUE(readOnlyWhilePaused);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"Finished Running Script"});
  EXPECT_EQ(form_.Editor().LineCount(), 0);
  EXPECT_EQ(form_.Engine(), nullptr);
  // The tracer listened all along and still does; the earlier pause
  // handler is back.
  EXPECT_EQ(engine_.Hook(), &tracer);
  EXPECT_GT(tracer.Lines().Count(), 3);
  ASSERT_TRUE(engine_.PauseHandler());
  engine_.PauseHandler()(script::PauseInfo{});
  EXPECT_EQ(earlierPauses, 1);
}

TEST_F(ScriptDebuggerTest, ScriptResetHaltsTheRun) {
  actions_ = {[&] { form_.Action("actStepOver").trigger(); }, [&] { form_.Action("actScriptReset").trigger(); }};
  EXPECT_EQ(form_.StartDebugging(engine_), script::RunOutcome::Halted);
  EXPECT_EQ(stops_, (std::vector<int>{6, 7}));
  EXPECT_EQ(engine_.GetVariable("a").ToInt(), 2);
  EXPECT_TRUE(engine_.GetVariable("b").IsEmpty());
  EXPECT_FALSE(engine_.PauseHandler());
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"Finished Running Script"});
}

TEST_F(ScriptDebuggerTest, ClosingDuringAPauseAsksAndOnlyYesHalts) {
  prompts_->Answers = {ModalResult::No, ModalResult::Cancel, ModalResult::Yes};
  bool visibleAfterNo = false, pausedAfterNo = false, pausedAfterCancel = false;
  actions_ = {[&] {
    form_.close();
    visibleAfterNo = form_.isVisible();
    pausedAfterNo = form_.IsPaused();
    form_.close();
    pausedAfterCancel = form_.IsPaused();
    form_.close();  // Yes: the run halts at once
  }};
  EXPECT_EQ(form_.StartDebugging(engine_), script::RunOutcome::Halted);
  EXPECT_TRUE(visibleAfterNo);
  EXPECT_TRUE(pausedAfterNo);
  EXPECT_TRUE(pausedAfterCancel);
  EXPECT_FALSE(form_.isVisible());
  EXPECT_TRUE(engine_.GetVariable("a").IsEmpty());
  const std::vector<std::string> asked = AskedTexts();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0], "Script debug session in progress. Terminate?");
  EXPECT_EQ(asked[3], "Finished Running Script");
}

TEST_F(ScriptDebuggerTest, TheRestartQuestionAfterTheSourceChanged) {
  struct TCase {
    int answer;
    int questions;           // how often the question came
    std::vector<int> stops;  // lines of the old program, then of the new one
    int x;                   // what the new program set (0: it never ran)
  };
  // At the first pause a new program replaces the editor's text, then F8.
  const std::vector<TCase> cases = {
      // The command is dropped; the next F8 asks again and No lets it go on.
      {ModalResult::Cancel, 2, {6, 7, 8}, 0},
      // The old program goes on, and the question does not come back.
      {ModalResult::No, 1, {6, 7, 8}, 0},
      // Started again on the new text, where the pending F8 goes on from
      // its first statement.
      {ModalResult::Yes, 1, {6, 2}, 20},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    engine_.SetSource(kProgram);
    stops_.clear();
    prompts_->Asked.clear();
    prompts_->Answers = {c.answer, ModalResult::No};
    int questions = 0;
    actions_ = {[&] {
                  form_.Editor().setPlainText("x = 10\nx = x + 10\n");
                  form_.StepOver();
                  if (c.answer == ModalResult::Cancel) form_.StepOver();
                  questions = static_cast<int>(prompts_->Asked.size());
                },
                [&] { form_.StepOver(); }, [&] { form_.Run(); }};
    form_.StartDebugging(engine_);
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(prompts_->Asked.front().Text, "Script source has been modified. Start again?");
    EXPECT_EQ(stops_, c.stops);
    EXPECT_EQ(engine_.GetVariable("x").ToInt(), c.x);
    EXPECT_EQ(prompts_->Asked.back().Text, "Finished Running Script");
  }
}

TEST_F(ScriptDebuggerTest, HintsShowValuesWithoutCallingAndWatchesFollowEachPause) {
  struct TBox {
    int total = 7;
  } box;
  int calls = 0;
  engine_.DefineFunction("Counted", 0, [&](script::CallContext&) { return script::Value(++calls); });
  script::ClassInfo& cls = engine_.Class("TBox");
  cls.Property("Total", [](script::CallContext& c) { return script::Value(c.Self<TBox>().total); });
  engine_.BindObject("Box", script::Value::Object(&box, &cls));
  engine_.SetSource(std::string(kProgram) + "e = Counted\n");
  std::vector<std::string> hints, watchValues;
  actions_ = {[&] {
                form_.Watches().AddWatch("a + 1");
                form_.Watches().AddWatch("NoSuchName");
                form_.StepOver();
              },
              [&] {
                watchValues = {form_.Watches().ValueText(0), form_.Watches().ValueText(1)};
                hints = {form_.HintFor("a"), form_.HintFor("Box.Total"), form_.HintFor("Counted"),
                         form_.HintFor("Sq"), form_.HintFor("b")};
                form_.Run();
              }};
  form_.StartDebugging(engine_);
  EXPECT_EQ(hints, (std::vector<std::string>{"value = 2: integer", "value = 7: integer", "", "", ""}));
  EXPECT_EQ(calls, 1);  // only the script's own call on its last line
  ASSERT_EQ(watchValues.size(), 2u);
  EXPECT_EQ(watchValues[0], "3: integer");
  EXPECT_EQ(watchValues[1].rfind("Error: ", 0), 0u);
}

TEST_F(ScriptDebuggerTest, ScriptFilesSaveOpenAndFailSafely) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rv-debugger-files";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "calc.psc").string();
  form_.Editor().setPlainText("a = 1\nb = 2");
  ASSERT_TRUE(form_.SaveScriptFile(file));
  EXPECT_EQ(form_.windowTitle().toStdString(), "Script Studio IDE [" + file + "]");
  // New, the two failures below, then New again.
  prompts_->Answers = {ModalResult::Yes, ModalResult::Ok, ModalResult::Ok, ModalResult::Yes};
  form_.NewScript();
  EXPECT_EQ(prompts_->Asked.back().Text, "Discard current script and create a new blank script?");
  EXPECT_EQ(form_.Editor().LineCount(), 0);
  EXPECT_TRUE(form_.FileName().empty());
  ASSERT_TRUE(form_.LoadScriptFile(file));
  EXPECT_EQ(form_.Editor().SourceText(), "a = 1\r\nb = 2");
  EXPECT_EQ(form_.FileName(), file);
  // An unreadable file keeps the editor; a failed save keeps the old file.
  EXPECT_FALSE(form_.LoadScriptFile((dir / "missing.psc").string()));
  EXPECT_EQ(form_.Editor().SourceText(), "a = 1\r\nb = 2");
  EXPECT_EQ(prompts_->Asked.back().Kind, TPromptKind::Error);
  EXPECT_FALSE(form_.SaveScriptFile((dir / "no-such-folder" / "x.psc").string()));
  EXPECT_EQ(form_.FileName(), file);
  // Save without a file name asks for one through the save dialog.
  form_.NewScript();
  form_.Editor().setPlainText("c = 3");
  std::vector<bool> dialogs;
  form_.ChooseFile = [&](bool save) {
    dialogs.push_back(save);
    return (dir / "other.psc").string();
  };
  form_.SaveScript();
  EXPECT_EQ(dialogs, std::vector<bool>{true});
  std::ifstream in(dir / "other.psc");
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, "c = 3");
  std::filesystem::remove_all(dir);
}

TEST_F(ScriptDebuggerTest, ASourceThatDoesNotCompileRunsNothing) {
  engine_.SetSource("a = 1\nb = (2 +\n");
  EXPECT_EQ(form_.StartDebugging(engine_), script::RunOutcome::Halted);
  EXPECT_TRUE(stops_.empty());
  ASSERT_EQ(prompts_->Asked.size(), 1u);
  EXPECT_EQ(prompts_->Asked[0].Text.rfind("Error at line 2: ", 0), 0u);
  EXPECT_EQ(form_.Editor().CursorLine(), 2);
  EXPECT_NE(form_.Editor().SourceText().find("b = (2 +"), std::string::npos);
  EXPECT_EQ(form_.Engine(), nullptr);
  EXPECT_FALSE(engine_.PauseHandler());
}

// A sheet's recalculation under the window: only while it is shown; a
// second recalculation and input to the sheet are refused while paused;
// a run-time error still leaves through the calculator.
TEST_F(ScriptDebuggerTest, ASheetRecalculatesUnderTheShownWindow) {
  auto design = [](TRVForm& s) {
    test::DesignSheet(s);
    TRVCalcBlockList& blocks = s.CalcBlocks();
    blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("Q.Total = 5\nQ.Total = Q.Total + 1");
  };
  auto sheet = test::LoadedSheet(test::RecordingScreenEnvironment(prompts_), design);
  sheet->Events.OnBeforeExecute = [this](TRVInternalCalculator& c, bool& handled) { form_.BeforeExecute(c, handled); };
  test::TActiveWindow window(QSize(700, 500));
  TRVFormView view(*sheet, &window.Window);
  view.resize(window.Window.size());
  view.show();
  QApplication::processEvents();

  // Hidden: the calculation runs as usual.
  sheet->Recalculate(false);
  EXPECT_TRUE(stops_.empty());
  EXPECT_EQ(sheet->GetLinks().GetData("Total", 0), "6");

  form_.show();
  sheet->GetLinks().SetData("", "Total", 0);
  std::string refused;
  std::string priceAfterTyping;
  actions_ = {[&] {
    try {
      sheet->Recalculate(false);
    } catch (const ERVCalculatorBusy& e) {
      refused = e.what();
    }
    auto* price = qobject_cast<QPlainTextEdit*>(view.ViewOf(test::Control<TComponent>(*sheet, "edPrice")));
    ASSERT_NE(price, nullptr);
    price->setFocus();
    QTest::keyClicks(price, "42");
    QTest::keyClick(price, Qt::Key_Return);
    priceAfterTyping = price->toPlainText().toStdString() + sheet->GetLinks().GetData("Price", 0);
    form_.Run();
  }};
  sheet->Recalculate(false);
  EXPECT_FALSE(stops_.empty());
  EXPECT_FALSE(refused.empty());
  EXPECT_EQ(priceAfterTyping, "");
  EXPECT_EQ(sheet->GetLinks().GetData("Total", 0), "6");

  // A failing script: the error leaves through the calculator.
  sheet->Calculator().Compile("x = 1 / 0\n");
  EXPECT_THROW(sheet->Calculator().Execute(), ERVScriptError);
  EXPECT_EQ(form_.Engine(), nullptr);
  form_.hide();
}

TEST_F(ScriptDebuggerTest, Screenshot) {
  form_.resize(820, 600);
  actions_ = {[&] {
                form_.ToggleBreakpointAt(8);
                form_.StepOver();
              },
              [&] { form_.TraceInto(); },
              [&] {
                form_.Watches().AddWatch("n * 10");
                form_.Watches().AddWatch("a");
                form_.Watches().AddWatch("NoSuchName");
                form_.ViewWatches();
                form_.Watches().move(form_.geometry().topRight());
                QApplication::processEvents();
                test::SaveScreenshot(form_, "script-debugger-paused");
                test::SaveScreenshot(form_.Watches(), "script-debugger-watches");
                form_.Run();
              }};
  form_.StartDebugging(engine_);
  EXPECT_EQ(stops_, (std::vector<int>{6, 7, 2, 8}));
}

}  // namespace
}  // namespace rv
