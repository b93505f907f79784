// The tasks page against a scripted server: the page built from the
// description and completed by its script (fonts, found controls, the
// database list), script errors and the budget, the schedule and title,
// view and edit mode, what Save sends (secrets stay empty unless typed),
// and the outcome of "Run Manually".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <stdexcept>

#include "admin/admin_core/TaskPageLogic.h"
#include "admin/admin_widgets/TaskPage.h"
#include "admin/admin_widgets/TaskTimerEditor.h"
#include "admin/admin_widgets/tests/RecordingPrompts.h"
#include "admin/admin_widgets/tests/TaskTestWindow.h"
#include "core/codes/RequestCodes.h"
#include "core/settings/TaskParams.h"
#include "core/widgets/GradientLabel.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "output/output_widgets/ParamPage.h"
#include "platform/script/Engine.h"
#include "testsupport/Screenshot.h"

namespace rv {
namespace {

// What the scripted server answers and what it was sent. The test keeps it and the server only
// refers to it, so answers can be changed between calls even though the page owns the server.
struct TServerState {
  std::string Descriptions, Values, Schedule;
  std::vector<std::pair<std::string, std::string>> Changes;  // values, schedule
  int StartResult = RESULT_OK;
};

// Gives the same answers for every task name and records changes without applying them: after a
// save, GetInfo still returns the old values until the test replaces them.
class TScriptedServer : public TTaskRequests {
public:
  explicit TScriptedServer(TServerState& state) : s_(state) {}
  std::string RunningTask(std::vector<std::string>&) override { return {}; }
  void GetInfo(const std::string&, std::string& d, std::string& v, std::string& sc) override {
    d = s_.Descriptions;
    v = s_.Values;
    sc = s_.Schedule;
  }
  void ChangeInfo(const std::string&, const std::string& v, const std::string& sc) override { s_.Changes.emplace_back(v, sc); }
  int Start(const std::string&) override { return s_.StartResult; }
  void Cancel(const std::string&) override {}

private:
  TServerState& s_;
};

// edtNested lies inside pnlMore and not directly on the page, which the tests use to tell a search
// of the page from a search of the panel. No parameter is tied to it or to the panel.
constexpr const char* kGui[] = {
    "<Components>",
    "<TEdit name=\"edtName\">", "Left = 8", "Top = 8", "Width = 160", "Height = 21", "</TEdit>",
    "<TComboBox name=\"cbDatabase\">", "Left = 8", "Top = 36", "Width = 160", "Height = 21", "</TComboBox>",
    "<TEdit name=\"edtPassword\">", "Left = 8", "Top = 64", "Width = 160", "Height = 21", "</TEdit>",
    "<TPanel name=\"pnlMore\">", "Left = 8", "Top = 92", "Width = 200", "Height = 40",
    "<TEdit name=\"edtNested\">", "Left = 4", "Top = 8", "Width = 80", "Height = 21", "</TEdit>",
    "</TPanel>",
    "</Components>",
};

// Builds the description as a task would give it, with three parameters bound to the Text of their
// controls, the page's layout and the script.
std::string Description(const std::string& script) {
  TTaskParamList list;
  list.Name = "Test Task";
  list.AddParam("Name", "", tptString, true, "edtName", "Text");
  list.AddParam("Database", "", tptString, true, "cbDatabase", "Text");
  list.AddParam("Password", "", tptString, true, "edtPassword", "Text").Secret = true;
  list.GUILines.assign(std::begin(kGui), std::end(kGui));
  std::size_t from = 0;
  // Splits the script at line ends. For "a\nb" the first pass takes "a" and goes on at 2; the
  // second finds no line end, takes the rest, "b", and stops. A line end at the very end adds no
  // empty line, and an empty script adds none at all.
  while (from < script.size()) {
    const std::size_t end = script.find('\n', from);
    list.BeforeSetParams.push_back(script.substr(from, end - from));
    from = end == std::string::npos ? script.size() : end + 1;
  }
  return list.GetXML(true, true);
}

// The password is empty, as the real server answers for a secret.
constexpr const char* kValues =
    "<TaskParams Name=\"Test Task\"><Param Name=\"Name\" ParamType=\"tptString\">first</Param>"
    "<Param Name=\"Database\" ParamType=\"tptString\">Demo</Param>"
    "<Param Name=\"Password\" ParamType=\"tptString\"></Param></TaskParams>";

// state_ and window_ are declared before page_ because the page uses both until it is destroyed.
class TaskPageTest : public ::testing::Test, public test::TAppFirst {
protected:
  void SetUp() override {
    state_.Values = kValues;
    TNorvTaskTimer fired;
    fired.SetTimeInterval(2);
    fired.SetTimeType(TTaskTimeType::ttRepetitive);
    // The title's date comes from this time, so it differs from the fixed clock below and shows
    // which of the two was used.
    fired.LastFired = EncodeDateTime(2025, 12, 9, 12, 0, 0, 0);
    fired.SetEnabled(true);
    state_.Schedule = fired.GetXMLText();
    page_.SetRequests(std::make_unique<TScriptedServer>(state_));
    page_.Prompts = &prompts_;
    // Reads the list at each call, so a test can change databases_ before it shows the page.
    page_.Databases = [this] { return databases_; };
    // A fixed clock makes the title after a manual run predictable.
    page_.Clock = [] { return EncodeDateTime(2026, 12, 28, 9, 5, 0, 0); };
    page_.resize(560, 460);
  }
  // The description must be in place before ShowTaskPage, which asks the server for it.
  void Show(const std::string& script) {
    state_.Descriptions = Description(script);
    page_.ShowTaskPage("Test Task");
  }
  QWidget* Widget(const char* name) { return page_.ParamPage()->Widget(name); }

  TServerState state_;
  test::TTaskTestWindow window_;
  TTaskAdminPage page_{window_};
  test::TRecordingPrompts prompts_;
  std::vector<std::string> databases_{"Demo", "Parts"};
};

TEST_F(TaskPageTest, TheScriptCompletesThePageBeforeTheValuesAreWritten) {
  // The script covers several rules at once: names are found whatever their case, unknown
  // properties are passed over without an error, and a control inside a panel is not found from
  // the window. If edtNested were found, the last line would make the font 30 points instead of
  // 14.
  Show("Dim c\n"
       "c = TaskWindow.FindControl(\"EDTNAME\")\n"
       "SetObjectProp c, \"Font.Color\", 255\n"
       "SetObjectProp c, \"Font.Size\", 14\n"
       "SetObjectProp c, \"Font.Nothing.Size\", 3\n"
       "SetObjectProp c, \"NoSuchProperty\", 3\n"
       "SetObjectProp TaskWindow.FindControl(\"cbDatabase\"), \"Text\", ClientPort.GetDBs\n"
       "If Not (TaskWindow.FindControl(\"edtNested\") Is Nothing) Then SetObjectProp c, \"Font.Size\", 30\n");
  auto* name = static_cast<QLineEdit*>(Widget("edtName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "first");  // the value is written after the script
  // The colour number holds red in its lowest byte, as Windows does, so 255 is pure red and not
  // blue.
  EXPECT_EQ(name->palette().color(QPalette::Text), QColor(255, 0, 0));
  EXPECT_EQ(name->font().pointSize(), 14);
  auto* password = static_cast<QLineEdit*>(Widget("edtPassword"));
  // The edit hides its text because the parameter is marked secret; the layout says nothing about
  // it.
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(page_.TitleBar()->Caption(), "Test Task - LastUpdated: Dec 9, 2025 12:00 pm");
  EXPECT_TRUE(page_.TimerEnabled()->isChecked());
  EXPECT_EQ(page_.TaskTimer()->Interval()->value(), 2);
  EXPECT_FALSE(page_.Editing());
  // Outside edit mode the whole area is disabled, so no control can be changed.
  EXPECT_FALSE(page_.ScrollBox()->isEnabled());
  page_.show();
  QApplication::processEvents();
  test::SaveScreenshot(page_, "task_page_view");
}

TEST_F(TaskPageTest, GetDBsGivesEachDatabaseOnALine) {
  // Each name is followed by a line end, the last one too, so two databases give two line ends and
  // no database gives an empty text.
  struct Case {
    std::vector<std::string> databases;
    const char* text;
  } cases[] = {{{}, ""}, {{"Demo"}, "Demo\r\n"}, {{"Demo", "Parts"}, "Demo\r\nParts\r\n"}};
  for (const Case& c : cases) {
    databases_ = c.databases;
    // The nested edit holds no parameter, so the values leave its text.
    Show("SetObjectProp TaskWindow.FindControl(\"pnlMore\").FindControl(\"edtNested\"), \"Text\", ClientPort.GetDBs\n");
    // Each Show builds the page anew, so the control is looked up again in every pass.
    EXPECT_EQ(static_cast<QLineEdit*>(Widget("edtNested"))->text().toStdString(), c.text);
  }
}

TEST_F(TaskPageTest, AScriptThatFailsStopsThePageAndSaysWhy) {
  // The first script calls a function the engine does not offer and already fails to compile; the
  // second compiles but never ends, so only the step budget stops it.
  struct Case {
    const char* script;
    bool compile;
  } cases[] = {
      {"Dim t\nt = FileExists(\"/etc/passwd\")\n", true},
      {"Dim i\nDo While True\ni = i + 1\nLoop\n", false},
  };
  for (const Case& c : cases) {
    try {
      Show(c.script);
      // Reached only when no error was thrown, which is itself a failure.
      ADD_FAILURE() << c.script;
    } catch (const script::CompileError&) {
      EXPECT_TRUE(c.compile);
    } catch (const script::RuntimeError& e) {
      EXPECT_FALSE(c.compile);
      // The kind is checked so that another run-time error cannot pass for the exhausted budget.
      EXPECT_EQ(e.ErrorKind(), script::RuntimeError::Kind::StepLimit);
    }
    EXPECT_NE(Widget("edtName"), nullptr);  // built as far as it got
  }
}

TEST_F(TaskPageTest, SaveSendsValuesWithoutTheGuiAndTheScheduleAsEdited) {
  Show("");
  page_.show();
  // The same button begins editing and, once it reads "Save", sends the page.
  page_.EditClick();
  EXPECT_TRUE(page_.Editing());
  EXPECT_EQ(page_.EditButton()->text(), "Save");
  EXPECT_TRUE(page_.CancelButton()->isEnabled());
  QApplication::processEvents();
  test::SaveScreenshot(page_, "task_page_edit");
  static_cast<QLineEdit*>(Widget("edtName"))->setText("second");
  page_.TimerEnabled()->setChecked(false);
  page_.TaskTimer()->Interval()->setValue(5);
  page_.EditClick();
  EXPECT_FALSE(page_.Editing());
  // Exactly one save must be recorded before the first entry is read below.
  ASSERT_EQ(state_.Changes.size(), 1u);
  const auto& [values, schedule] = state_.Changes[0];
  // The page got the layout with the description but must send back only the values, without the
  // names of controls.
  EXPECT_EQ(values.find("GUI"), std::string::npos) << values;
  EXPECT_EQ(values.find("CompName"), std::string::npos) << values;
  TTaskParamList sent;
  sent.LoadFromXML(values);
  EXPECT_EQ(sent.GetString("Name", ""), "second");
  EXPECT_EQ(sent.GetString("Password", "?"), "");  // untouched: the server keeps its own
  TNorvTaskTimer timer;
  // The schedule was saved disabled, and the result here is false accordingly; that it was read at
  // all shows in the interval of 5.
  EXPECT_FALSE(timer.LoadFromXMLText(schedule));
  EXPECT_EQ(timer.TimeInterval(), 5);

  state_.Values = kValues;
  page_.EditClick();
  // Nothing is sent on cancelling: the count of changes stays at 1, and the edit shows the
  // server's "first" again instead of the typed "second".
  page_.CancelClick();  // shown again from the server
  EXPECT_EQ(static_cast<QLineEdit*>(Widget("edtName"))->text(), "first");
  EXPECT_EQ(state_.Changes.size(), 1u);
}

TEST_F(TaskPageTest, RunManuallyTellsTheOutcome) {
  // This schedule holds no time of a last run, hence "Never run" in the title.
  state_.Schedule = "<TaskTimer><Enabled>False</Enabled></TaskTimer>";
  Show("");
  EXPECT_EQ(page_.TitleBar()->Caption(), "Test Task - Never run");
  int polls = 0;
  page_.PollNow = [&polls] { ++polls; };
  page_.RunTask("Test Task");
  // One start asks for exactly one poll, so the status is up to date without waiting for the
  // timer.
  EXPECT_EQ(polls, 1);
  // After a start the title takes its time from the page's clock; the schedule is not read again
  // for it.
  EXPECT_EQ(page_.TitleBar()->Caption(), "Test Task - Last Updated: Dec 28, 2026 9:05 am");
  state_.StartResult = RESULT_TASK_DELAYED;
  page_.RunTask("Test Task");
  // A delayed start is told to the user as well, and each outcome gives one message, in the order
  // of the runs.
  EXPECT_EQ(prompts_.Texts(), (std::vector<std::string>{"Test Task started on server.",
                                                        "Test Task has been delayed by another running task."}));
}

}  // namespace
}  // namespace rv
