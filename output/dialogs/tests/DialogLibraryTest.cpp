/*
 * Runs short scripts through the engine with the dialog library added and checks both ends of each
 * call. A dialog function hands its arguments to a host, stores the answer in the process-wide
 * list behind NorvDlgResults() and gives the script an index into that list. The script then reads
 * the answer back through NorvDlgResults, and the test picks up the variable r. With no host
 * passed to the library, the dialogs answer with empty results. As the list is shared by all tests
 * in the process, it has to be cleared before each one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "output/dialogs/DialogScriptLibrary.h"
#include "platform/win/TraceSink.h"

namespace rv {
namespace {

using script::Engine;
using script::RuntimeError;
using script::Value;

// Answers every dialog with a fixed choice and keeps the requests.
class TAnsweringHost : public TScriptDialogHost {
public:
  // Radio and check list dialogs both write this field, so after a script that opens both it holds
  // the request of the later one.
  TChoiceDlgRequest Choice;
  TEditDlgRequest Edit;
  TBrowseDlgRequest Browse;
  std::vector<int> MessageButtons;
  int MessageType = -1;

  void RadioDialog(const TChoiceDlgRequest& r, TNorvRadioDlgResult& result) override {
    Choice = r;
    result.ModalResult = 1;
    result.ItemIndex = 1;
    // The fixed answer picks the second item. at() throws when a script passes fewer than two
    // items; the check list answer below needs three in the same way.
    result.SelectedText = r.Items.at(1);
  }
  void CheckListDialog(const TChoiceDlgRequest& r, TNorvCheckListDlgResult& result) override {
    Choice = r;
    result.ModalResult = 6;
    result.CheckedStates = {true, false, true};
    result.SelectedItems = {r.Items.at(0), r.Items.at(2)};
  }
  void EditDialog(const TEditDlgRequest& r, TNorvEditDlgResult& result) override {
    Edit = r;
    result.ModalResult = 1;
    result.Answers = {"first", "42"};
  }
  void BrowseDialog(const TBrowseDlgRequest& r, TNorvBrowseDlgResult& result) override {
    Browse = r;
    result.ModalResult = 1;
    result.Directory = "/data/out/";
  }
  int MessageDialog(const std::string&, int type, const std::vector<int>& buttons) override {
    MessageType = type;
    MessageButtons = buttons;
    // The last button is the answer, so Array(mrYes, mrNo), which arrives as 6 and 7, gives 7. No
    // buttons give 0.
    return buttons.empty() ? 0 : buttons.back();
  }
};

class DialogLibrary : public ::testing::Test {
protected:
  // The list of results outlives the fixture. Without this, indexes and counts such as the
  // expected 4 would depend on the tests that ran before.
  void SetUp() override { NorvDlgResults().Clear(); }

  // Runs the source and returns its global r, so the source has to assign r for the return value
  // to mean anything. The line break put in front of the function lets a source end without one. A
  // script error leaves here as an exception.
  Value Run(const std::string& source) {
    engine.SetSource(source + "\r\nFunction Probe()\r\nEnd Function\r\n");
    engine.Run();
    return engine.GetVariable("r");
  }

  Engine engine;
};

// Opens one dialog of each kind and keeps their indexes in i1 to i4. The text ends with a line
// break so that a test can append its own statements, normally the one that sets r.
const char* const kAllDialogs =
    "Dim i1, i2, i3, i4\r\n"
    "i1 = NorvRadioDlg(\"Pick\", \"Which?\", Array(\"a\", \"b\"), 0, Array(\"OK\"), Array(mrOk), 0, 0, 0)\r\n"
    "i2 = NorvCheckListDlg(\"Tick\", \"Which?\", Array(\"a\", \"b\", \"c\"), 0, Array(\"OK\"), Array(mrOk), 0, 0, 0)\r\n"
    "i3 = NorvEditDlg(\"Ask\", Array(\"Name\", \"Count\"), Array(\"x\", \"1\"), Array(edtText, edtInteger), "
    "Array(\"OK\"), Array(mrOk), 0, 0, 0)\r\n"
    "i4 = NorvBrowseDlg(\"Folder\", \"Where?\", \"\", \"Data/\", Array(\"OK\"), Array(mrOk), 0, 0, 0)\r\n";

TEST_F(DialogLibrary, HeadlessHostAnswersNoneWithEmptyResults) {
  std::vector<std::string> traced;
  // Declared after the vector it fills, so the capture ends before the vector is destroyed.
  TTraceCapture capture([&traced](std::string_view l) { traced.emplace_back(l); });
  engine.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>());
  Run(std::string(kAllDialogs) +
      "r = Array(NorvDlgResults.Result(i1), NorvDlgResults.Result(i2), NorvDlgResults.Result(i3), "
      "NorvDlgResults.Result(i4), NorvMessageDlg(\"Sure?\", mtConfirmation, Array(mrYes, mrNo)), "
      "NorvDlgResults.RadioResult(i1).ItemIndex, NorvDlgResults.RadioResult(i1).SelectedText, "
      "NorvDlgResults.CheckListResult(i2).Checked(0), NorvDlgResults.EditResult(i3).Answer(0), "
      "NorvDlgResults.BrowseResult(i4).Directory)\r\n");
  const auto& items = engine.GetVariable("r").RawArray()->items;
  // The first five items are modal results: four read from the list and one returned directly by
  // the message dialog.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(items[i].ToInt(), 0) << i;
  // With no choice made the index is -1 and not 0, which would mean the first item.
  EXPECT_EQ(items[5].ToInt(), -1);
  EXPECT_EQ(items[6].ToString(), "");
  EXPECT_FALSE(items[7].ToBool());
  EXPECT_EQ(items[8].ToString(), "");
  EXPECT_EQ(items[9].ToString(), "");
  // Five dialogs were traced but only four left a result: the message dialog returns its button
  // directly and adds nothing to the list.
  ASSERT_EQ(NorvDlgResults().Count(), 4);
  EXPECT_EQ(NorvDlgResults().Get(0)->Caption, "Pick");
  ASSERT_EQ(traced.size(), 5u);
  EXPECT_NE(traced[0].find("\"Pick\""), std::string::npos);
}

TEST_F(DialogLibrary, ArgumentsReachTheHostAndAnswersTheScript) {
  auto host = std::make_shared<TAnsweringHost>();
  engine.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>(host));
  Run(std::string(kAllDialogs) +
      "r = NorvDlgResults.RadioResult(i1).SelectedText & \"|\" & NorvDlgResults.RadioResult(i1).ItemIndex & \"|\" & "
      "NorvDlgResults.CheckListResult(i2).Checked(2) & \"|\" & NorvDlgResults.CheckListResult(i2).Checked(7) & \"|\" & "
      "NorvDlgResults.EditResult(i3).Answer(1) & \"|\" & NorvDlgResults.BrowseResult(i4).Directory & \"|\" & "
      "NorvDlgResults.Result(i2) & \"|\" & NorvMessageDlg(\"Sure?\", mtConfirmation, Array(mrYes, mrNo))\r\n");
  // Item 1 of "a", "b" is "b". Checked(2) is the third state, True, while Checked(7) lies past the
  // three states and gives False instead of an error. Answer(1) is the second answer, 42. The 6 is
  // the check list's modal result and the 7 is the last message button.
  EXPECT_EQ(engine.GetVariable("r").ToString(), "b|1|True|False|42|/data/out/|6|7");
  // Three items prove that this is the check list's request; the radio dialog before it had only
  // two.
  EXPECT_EQ(host->Choice.Items, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(host->Edit.Kinds, (std::vector<int>{0, 1}));
  EXPECT_EQ(host->Edit.Values, (std::vector<std::string>{"x", "1"}));
  EXPECT_EQ(host->Browse.SubFolder, "Data/");
  EXPECT_EQ(host->MessageType, 3);
  EXPECT_EQ(host->MessageButtons, (std::vector<int>{6, 7}));
}

TEST_F(DialogLibrary, ConstantsHaveTheirValues) {
  engine.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>());
  Run("r = mrNone & mrOk & mrCancel & mrYesToAll & \",\" & mbYes & mbOK & mbHelp & \",\" & mtWarning & "
      "mtConfirmation & mtCustom & \",\" & edtText & edtInteger");
  // Values within a group are joined without a separator: "01210" is 0, 1, 2 and 10, and "0210" is
  // 0, 2 and 10. The mb constants are positions in their own set, not modal results, so mbYes is 0
  // although mrYes is 6.
  EXPECT_EQ(engine.GetVariable("r").ToString(), "01210,0210,034,01");
}

// Each typed accessor is tried on a result of another kind. The message names the wanted dialog
// and the class really found at that index.
TEST_F(DialogLibrary, TypedAccessorOnAnotherClassRaisesItsText) {
  auto host = std::make_shared<TAnsweringHost>();
  engine.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>(host));
  Run(kAllDialogs);
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"NorvDlgResults.RadioResult(i2)", "Expected RadioDlg but got TNorvCheckListDlgResult"},
      {"NorvDlgResults.EditResult(i1)", "Expected EditDlg but got TNorvRadioDlgResult"},
      {"NorvDlgResults.CheckListResult(i4)", "Expected CheckListDlg but got TNorvBrowseDlgResult"},
      {"NorvDlgResults.BrowseResult(i3)", "Expected BrowseDlg but got TNorvEditDlgResult"},
      {"NorvDlgResults.Result(99)", "List index out of bounds (99)"},
  };
  for (const Case& c : cases) {
    // The dialogs are opened again in each run, so i1 to i4 are set by the same script that uses
    // them. The list may grow by four entries a run, to 24 at most, which keeps index 99 out of
    // bounds.
    engine.SetSource(std::string(kAllDialogs) + "r = " + c.call + "\r\n");
    try {
      engine.Run();
      ADD_FAILURE() << c.call << " raised nothing";
    } catch (const RuntimeError& e) {
      // Only a part of the text is compared, so the engine may add its own words around the
      // message.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(DialogLibrary, NonArrayArgumentIsAScriptErrorAndClearEmptiesTheList) {
  engine.AddLibrary(std::make_shared<TNorvDialogScriptLibrary>());
  engine.SetSource("r = NorvRadioDlg(\"c\", \"q\", \"not an array\", 0, Array(\"OK\"), Array(1), 0, 0, 0)");
  try {
    engine.Run();
    ADD_FAILURE() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot convert"), std::string::npos) << e.what();
  }
  // The bad argument is found before a result is stored, so a failed call leaves no half-filled
  // entry behind.
  EXPECT_EQ(NorvDlgResults().Count(), 0);
  // A result read before Clear stays readable: the script holds its own share.
  Run("Dim keep\r\ni = NorvRadioDlg(\"c\", \"q\", Array(\"a\"), 0, Array(\"OK\"), Array(1), 0, 0, 0)\r\n"
      "Set keep = NorvDlgResults.RadioResult(i)\r\nNorvDlgResults.Clear\r\nr = keep.ItemIndex");
  EXPECT_EQ(engine.GetVariable("r").ToInt(), -1);
  EXPECT_EQ(NorvDlgResults().Count(), 0);
}

}  // namespace
}  // namespace rv
