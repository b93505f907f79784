// Task-page scripts over a page's control models: SetObjectProp's walk,
// FindControl's direct children, GetDBs, SetParam, and what a script from
// the server cannot do (file routines, endless loops).
#include <gtest/gtest.h>

#include "admin/admin_core/TaskScripter.h"
#include "core/settings/TaskParams.h"
#include "output/dialogs/ParamControls.h"
#include "output/dialogs/ParamForms.h"

namespace rv {
namespace {

// edtName and pnlInner lie directly on the page, edtNested one level down inside the panel; the
// FindControl test depends on this nesting.
constexpr const char* kGui[] = {
    "<Components>",
    "<TEdit name=\"edtName\">", "Left = 8", "Top = 8", "Width = 120", "Height = 21", "</TEdit>",
    "<TComboBox name=\"cbDatabase\">", "Left = 8", "Top = 40", "Width = 120", "Height = 21", "</TComboBox>",
    "<TPanel name=\"pnlInner\">", "Left = 8", "Top = 70", "Width = 200", "Height = 60",
    "<TEdit name=\"edtNested\">", "Left = 4", "Top = 4", "Width = 80", "Height = 21", "</TEdit>",
    "</TPanel>",
    "</Components>",
};

// Gives each test a page built from kGui and a scripter bound to it. The scripter is declared last
// and so destroyed first, before the page and the database list that its binding refers to.
class TaskScripterTest : public ::testing::Test {
protected:
  void SetUp() override {
    params_.Name = "Test";
    params_.AddParam("Name", "", tptString, true, "edtName", "Text");
    params_.GUILines.assign(std::begin(kGui), std::end(kGui));
    // A fatal check: when the page cannot be built, SetUp stops before Bind and the test body is
    // not run.
    ASSERT_EQ(BuildParamControls(params_, page_), 0);
    // The lambda reads databases_ when it is called, so a test can change the list after the
    // binding.
    scripter_.Bind(page_, [this] { return databases_; });
  }
  // The name must be that of an existing edit control: the result is dereferenced and cast without
  // a check.
  TParamEdit& Edit(const char* name) { return static_cast<TParamEdit&>(*FindControlDeep(page_, name)); }

  TTaskParamList params_;
  TParamPanel page_;
  std::vector<std::string> databases_;
  TTaskScripter scripter_;
};

TEST_F(TaskScripterTest, SetObjectPropWalksPublishedPropertiesAndIgnoresTheRest) {
  // The first three rows change one property each, through a dotted path, a path with blanks
  // around its parts, and a control name in other case. The last four name an unknown property, a
  // part below a plain text, an unknown parent and no object at all; they must leave the control
  // at its defaults.
  struct Case {
    const char* script;
    int color, size;
    const char* text;
  } cases[] = {
      {"SetObjectProp(TaskWindow.FindControl(\"edtName\"), \"Font.Color\", 255)", 255, 0, ""},
      {"SetObjectProp(TaskWindow.FindControl(\"edtName\"), \" Font . Size \", 14)", TParamFont::kParamFontDefaultColor, 14, ""},
      {"SetObjectProp(TaskWindow.FindControl(\"EDTNAME\"), \"Text\", \"typed\")", TParamFont::kParamFontDefaultColor, 0, "typed"},
      {"SetObjectProp(TaskWindow.FindControl(\"edtName\"), \"Colour\", 1)", TParamFont::kParamFontDefaultColor, 0, ""},
      {"SetObjectProp(TaskWindow.FindControl(\"edtName\"), \"Text.Size\", 1)", TParamFont::kParamFontDefaultColor, 0, ""},
      {"SetObjectProp(TaskWindow.FindControl(\"edtName\"), \"Nothing.Size\", 1)", TParamFont::kParamFontDefaultColor, 0, ""},
      {"SetObjectProp(Nothing, \"Font.Size\", 1)", TParamFont::kParamFontDefaultColor, 0, ""},
  };
  for (const Case& c : cases) {
    // The cases share one control. Without this reset the colour 255 of the first row would still
    // be there in the second.
    Edit("edtName").Font = TParamFont();
    Edit("edtName").Text.clear();
    // A path that leads nowhere must be passed over silently, not end the script with an error.
    EXPECT_NO_THROW(scripter_.Run(c.script)) << c.script;
    EXPECT_EQ(Edit("edtName").Font.Color, c.color) << c.script;
    EXPECT_EQ(Edit("edtName").Font.Size, c.size) << c.script;
    EXPECT_EQ(Edit("edtName").Text, c.text) << c.script;
  }
}

TEST_F(TaskScripterTest, FindControlSearchesOnlyDirectChildren) {
  // The page itself must not find edtNested, while a second FindControl on the panel does.
  // "EdtName" also shows that case is ignored.
  scripter_.Run(
      "Dim a, b, c\n"
      "a = Not (TaskWindow.FindControl(\"EdtName\") Is Nothing)\n"
      "b = TaskWindow.FindControl(\"edtNested\") Is Nothing\n"
      "c = Not (TaskWindow.FindControl(\"pnlInner\").FindControl(\"edtNested\") Is Nothing)\n");
  EXPECT_TRUE(scripter_.Engine().GetVariable("a").ToBool());
  EXPECT_TRUE(scripter_.Engine().GetVariable("b").ToBool());
  EXPECT_TRUE(scripter_.Engine().GetVariable("c").ToBool());
}

TEST_F(TaskScripterTest, GetDBsAnswersEachNameWithALineBreak) {
  struct Case {
    std::vector<std::string> databases;
    const char* text;
  } cases[] = {{{}, ""}, {{"Demo"}, "Demo\r\n"}, {{"Demo", "Parts"}, "Demo\r\nParts\r\n"}};
  // Each name ends with its own line break, the last one too, so two names give two breaks and an
  // empty list gives an empty text. The list changes between runs without a new Bind.
  for (const Case& c : cases) {
    databases_ = c.databases;
    scripter_.Run("Dim t\nt = ClientPort.GetDBs\n");
    EXPECT_EQ(scripter_.Engine().GetVariable("t").ToString(), c.text);
  }
}

TEST_F(TaskScripterTest, SetParamSetsAHeldListsValueIgnoringCase) {
  TTaskParamList list;
  list.AddParam("MaxRows", "10", tptInteger, true);
  // The engine gets a pointer to the test's own list, so what the script sets can be read back
  // from list directly.
  scripter_.Engine().BindObject("Params", script::Value::Object(&list, &scripter_.Engine().Class("TTaskParamList")));
  scripter_.Run("Params.SetParam \"maxrows\", 25\nParams.SetParam \"Unknown\", 1\n");
  // The number 25 arrives as text under the existing name. The unknown name is dropped rather than
  // added, so the count stays at 1.
  EXPECT_EQ(list.GetString("MaxRows", ""), "25");
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(TaskScripterTest, AScriptFromTheServerReachesNoFileAndStopsAtItsBudget) {
  // Both scripts must fail while being compiled, which means that no line of them has run.
  EXPECT_THROW(scripter_.Run("Dim f\nf = FileExists(\"/etc/passwd\")\n"), script::CompileError);
  EXPECT_THROW(scripter_.Run("Dim f\nf = CreateObject(\"Scripting.FileSystemObject\")\n"), script::CompileError);
  // Caught by hand because the kind of the error matters: the loop must end through the step
  // limit, not through some other runtime error.
  try {
    scripter_.Run("Dim i\nDo While True\ni = i + 1\nLoop\n");
    ADD_FAILURE() << "the loop ran to its end";
  } catch (const script::RuntimeError& e) {
    EXPECT_EQ(e.ErrorKind(), script::RuntimeError::Kind::StepLimit);
    // Each turn of the loop takes at least one step, so the counter cannot exceed the budget.
    EXPECT_LE(scripter_.Engine().GetVariable("i").ToInt64(), kTaskScriptSteps);
  }
}

}  // namespace
}  // namespace rv
