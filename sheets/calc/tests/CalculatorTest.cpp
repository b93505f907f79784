/*
 * Runs short scripts through TRVInternalCalculator and checks what comes back: the script's
 * variables, the host's fields, and the notes, messages and traces the host was shown. The fixture
 * owns one host and two product grids, and Make puts a new calculator over them. Script variables
 * therefore end with their calculator, while a write to a host field is still there for the next
 * run in the same test. Host settings that a run depends on, such as limits, debug mode or the
 * batch switch, are set on the host before the compile or run they should affect.
 */
#include "sheets/calc/RVCalculator.h"

#include <gtest/gtest.h>

#include "sheets/definitions/RVCalcBlocks.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/calc/tests/CalcHostFixture.h"

namespace rv {
namespace {

using script::Value;
using test::TestCalcHost;

class CalculatorTest : public ::testing::Test {
protected:
  // The two grids differ in their town, so "Paris" or "Rome" in a result tells which grid
  // answered.
  void SetUp() override {
    host.AddStandardFields();
    TestCalcHost::FillProduct(product, "Paris");
    TestCalcHost::FillProduct(sourceProduct, "Rome");
  }

  // The calculator gets the addresses of the host and both grids, so it must be gone before the
  // fixture is. The tests keep it in a local variable, which ensures that.
  std::unique_ptr<TRVInternalCalculator> Make() {
    auto calc = std::make_unique<TRVInternalCalculator>(&host);
    // A member the grid class declares, as the calculation library's are.
    calc->Scripter().Class(kDataGridClass).Method("RowCount", 0, [](script::CallContext& c) {
      return Value(c.Self<TRVDataGrid>().RowCount());
    });
    calc->SetMasterGrid(&product);
    calc->SetSourceGrid(&sourceProduct);
    return calc;
  }

  // Runs source and answers the value of r as the trace shows values
  // ("String:Paris", "Double:12.35"), or "error: " and the message.
  std::string Run(const std::string& source, bool useAltData = false) {
    // Each call starts with a new calculator, so no variable or compiled name carries over from an
    // earlier script.
    auto calc = Make();
    calc->UseAltData = useAltData;
    try {
      // Without RaiseErrors a compile error would not reach the catch below as the compile's own
      // failure.
      calc->Compile(source, {.RaiseErrors = true});
      calc->Execute();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
    // A script that never assigns r gives "Empty:", since an unset variable reads as an empty
    // value.
    return TraceValueText(calc->Scripter().GetVariable("r"));
  }

  TestCalcHost host;
  TRVProductDataGrid product;
  TRVProductDataGrid sourceProduct;
};

// A column becomes a member through the spelling the script uses: dgMaster.Town and m.Town work
// only in a script that also has M.Town, and M.Sizes does not make Sizes known to dgSource.
// Sizes[2] on M counts from 1 and gives "M", while Colour[1] on Q counts from 0 and gives "Green".
// An unindexed write to a missing Q field passes, but reading it, or writing it with an index as
// in Q.Nope[3], is an error.
TEST_F(CalculatorTest, MembersResolveByTheNameThatReachedThem) {
  // A column with several values reads as one string in which this character follows each value,
  // the last one included.
  const std::string sep(1, '\xB6');
  struct Case {
    const char* source;
    std::string expected;
  } cases[] = {
      {"r = M.Town", "String:Paris"},
      {"r = M.Sizes[2]", "String:M"},
      {"r = M.Sizes", "String:S" + sep + "M" + sep + "L" + sep},
      {"r = M.Missing", "String:"},
      {"r = M.Missing[2]", "String:"},
      {"r = A.City(2)", "String:Nice"},
      {"r = A.Nowhere(1)", "String:" + product.NullValue()},
      // One name on M and A: each answers its own way.
      {"r = M.City & \"/\" & A.City(1)", "String:Lyon" + sep + "Nice" + sep + "/Lyon"},
      {"r = M.RowCount & Q.Count", "String:17"},
      {"x = M.Town\nr = dgMaster.Town", "String:Paris"},
      {"r = S.Town & S.Sizes[3]", "String:RomeL"},
      {"x = S.Town\nr = dgSource.Town", "String:Rome"},
      {"x = M.Sizes\nr = dgSource.Sizes", "error: Unknown member 'Sizes' of dgSource"},
      {"r = Q.Price", "Double:12.35"},
      {"r = Q.Price[0]", "String:12.35"},
      {"r = Q.Weight", "Double:1.23456"},
      {"r = Q.Count + 1", "Integer:8"},
      {"r = Q.Name", "String:Widget"},
      {"r = Q.Qty", "String:"},
      {"r = U.Width", "String:10"},
      {"r = U.Width[1]", "String:20"},
      {"r = Q.Colour[1] & Q.Colour", "String:GreenBlue"},
      {"r = Q.Unknown", "error: Field Unknown.0 not found."},
      {"r = Q.Colour[4]", "error: Field Colour.4 not found."},
      {"Q.Unknown = 5\nr = 1", "Integer:1"},
      {"Q.Nope[3] = 5\nr = 1", "error: Field Nope.3 not found."},
      {"r = m.Town", "error: Unknown member 'Town' of m"},
      {"x = M.Town\nr = m.Town", "String:Paris"},
      {"r = M.Town(1)", "error: Unknown member 'Town' of M"},
      {"r = A.City", "error: A.City takes one argument"},
  };
  // The cases share the host, which works because the only writes among them go to fields that do
  // not exist.
  for (const Case& c : cases) EXPECT_EQ(Run(c.source), c.expected) << c.source;
}

TEST_F(CalculatorTest, WritesReachEveryLinkOfTheField) {
  // A write without an index lands on link 0 and one with an index on that link alone, so
  // Colour[1] turns Red and Colour0 stays Blue. Null is stored as empty text.
  EXPECT_EQ(Run("Q.Name = \"New\"\nQ.Colour[1] = \"Red\"\nU.Width[1] = 5\nQ.Qty = Null\nr = 1"), "Integer:1");
  EXPECT_EQ(host.Name->Data(), "New");
  EXPECT_EQ(host.Colour1->Data(), "Red");
  EXPECT_EQ(host.Colour0->Data(), "Blue");
  EXPECT_EQ(host.Links.GetData("Width", 1), "5");
  EXPECT_EQ(host.Links.GetData("Qty", 0), "");
  // With UseAltData reads and writes go to the master values.
  EXPECT_EQ(Run("r = Q.Name", true), "String:Old");
  // The first run already set the ordinary value to "New", so the two checks that follow show that
  // this write changed the master value alone.
  EXPECT_EQ(Run("Q.Name = \"Older\"\nr = bUseAltData", true), "Boolean:True");
  EXPECT_EQ(host.Name->MasterData(), "Older");
  EXPECT_EQ(host.Name->Data(), "New");
}

TEST_F(CalculatorTest, NotesReachTheHostsSinkInDebugModeOnly) {
  // A write to a missing field and the script's own debug lines hold
  // product values: nothing of them leaves outside debug or trace mode.
  const char* source = "Q.Unknown = 5\nODS(M.Town)\nr = DoIf(\"7\", 1, 2)";
  // The same source runs twice, so Env.Debug is the only difference between no notes and two. DoIf
  // takes the text "7" as true, hence 1.
  EXPECT_EQ(Run(source), "Integer:1");
  EXPECT_TRUE(host.Notes.empty());
  host.Env.Debug = true;
  EXPECT_EQ(Run(source), "Integer:1");
  ASSERT_EQ(host.Notes.size(), 2u);
  EXPECT_NE(host.Notes[0].find("Unknown"), std::string::npos);
  EXPECT_EQ(host.Notes[1], "SCRIPT: Paris");
}

// An override applies when the batch is in use and its row is for the product in the grid; a null
// entry leaves the master's value standing.
TEST_F(CalculatorTest, BatchOverridesReplaceMasterValuesUnlessNull) {
  TRVProductDataGrid& ov = host.Batch.MasterOverrides;
  ov.AddColumn("Product", "Town", dtString);
  ov.AddColumn("Product", "Sizes", dtString);
  ov.AddColumn("Address", "City", dtString);
  const std::string sep(1, '\xB6');
  const std::string null = ov.NullValue();
  // The first size is null and the second is XL, so Sizes[1] stays S and Sizes[2] becomes XL. The
  // city Oslo is there to show that A.City keeps its own value, Lyon.
  ov.AddRow({"M-1", "A", "Berlin", null + sep + "XL" + sep, "Oslo" + sep});
  ov.AddRow({"M-2", "A", "Madrid", "", ""});
  // The overrides are filled in already, but with UseBatch still off the grid's own values come
  // through.
  EXPECT_EQ(Run("r = M.Town & \"|\" & M.Sizes[1] & \"|\" & M.Sizes[2]"), "String:Paris|S|M");
  host.UseBatch = true;
  EXPECT_EQ(Run("r = M.Town & \"|\" & M.Sizes[1] & \"|\" & M.Sizes[2] & \"|\" & A.City(1)"),
            "String:Berlin|S|XL|Lyon");
  // Another product of the batch changes nothing here.
  product.SetCell(0, 0, "M-3");
  // With M-3 in the product's first cell neither override row matches, although UseBatch is still
  // on.
  EXPECT_EQ(Run("r = M.Town"), "String:Paris");
}

TEST_F(CalculatorTest, ThePreScanFindsNamesOutsideComments) {
  auto calc = Make();
  // CompileNow = false stops after the name scan, so the source need not make sense as a program.
  // A name used with a square-bracket index is listed with a star: M.Price[2] gives "*Price" and
  // M.Price gives "Price". M.price adds nothing because case is ignored in the member name, yet
  // m.Cost is skipped because the object letter must be a capital. The open quotes in the comments
  // must not swallow the lines after them.
  calc->Compile(
      "x = M.Price + M.price + m.Cost\r\n"
      "y = M.Price[2] + Q.Total[x] + U.Width + A.City(1) + S.Stock\r\n"
      "' Q.InComment and \"an open quote\r\n"
      "z = 1 // M.AlsoComment \"\r\n"
      "Rem S.Remark\r\n"
      "w = \"M.InString\" : Rem A.After\r\n",
      {.CompileNow = false});
  EXPECT_EQ(calc->MasterNames, (std::vector<std::string>{"*Price", "Price"}));
  EXPECT_EQ(calc->LinkNames, (std::vector<std::string>{"*Total", "Width"}));
  EXPECT_EQ(calc->AddressNames, (std::vector<std::string>{"City"}));
  EXPECT_EQ(calc->SourceNames, (std::vector<std::string>{"Stock"}));
}

TEST_F(CalculatorTest, AnUnreadableLineIsNotedAndTheRestScanned) {
  // The scan reports an unreadable line as a note, and notes reach the host only in debug mode.
  host.Env.Debug = true;
  auto calc = Make();
  calc->Compile("a = \"open\r\nb = M.Town\r\n", {.CompileNow = false});
  EXPECT_EQ(calc->MasterNames, (std::vector<std::string>{"Town"}));
  ASSERT_EQ(host.Notes.size(), 1u);
  // The scan puts its own line prefix before the parser's message, which names the line as well.
  EXPECT_EQ(host.Notes[0], "Line 1: Invalid string constant on line 1");
}

TEST_F(CalculatorTest, CompileErrorsInAndOutOfDebugMode) {
  const std::string broken = "x = 1\r\nIf x Then\r\ny = (2\r\n";
  auto calc = Make();
  // With neither RaiseErrors nor debug mode the failure leaves no exception and no message behind;
  // it surfaces at the first Execute.
  EXPECT_NO_THROW(calc->Compile(broken));
  EXPECT_TRUE(calc->Messages.empty());
  // The first run compiles again and passes the error on.
  EXPECT_THROW(calc->Execute(), ERVCompileError);
  try {
    calc->Compile(broken, {.RaiseErrors = true});
    ADD_FAILURE() << "no compile error";
  } catch (const ERVCompileError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Compile Error: ")) << e.what();
    EXPECT_FALSE(e.Diagnostics().empty());
  }
  // Debug mode collects every message, raises nothing and shows them.
  host.Env.Debug = true;
  std::vector<std::string> lines;
  // Debug mode wins over RaiseErrors. The source ends in a line break, which does not count as a
  // fourth, empty line.
  EXPECT_NO_THROW(calc->Compile(broken, {.SourceLines = &lines, .RaiseErrors = true}));
  EXPECT_EQ(lines.size(), 3u);
  ASSERT_FALSE(calc->Messages.empty());
  for (const std::string& m : calc->Messages) EXPECT_TRUE(m.starts_with("Line ")) << m;
  EXPECT_NE(calc->Messages[0].find(": Compile Error: "), std::string::npos) << calc->Messages[0];
  // The messages are shown together in a single call, not one call for each.
  ASSERT_EQ(host.ShownMessages.size(), 1u);
  EXPECT_EQ(host.ShownMessages[0], calc->Messages);
}

TEST_F(CalculatorTest, RunTimeErrorsRaiseWithTheirContext) {
  struct Case {
    const char* source;
    int line;
    const char* context;
  } cases[] = {
      {"a = Q.Nope\r\nb = 2\r\nc = 3\r\n", 0, "0. ->a = Q.Nope\r\n1. b = 2\r\n"},
      {"a = 1\r\nb = Q.Nope\r\nc = 3\r\n", 1, "0. a = 1\r\n1. ->b = Q.Nope\r\n2. c = 3\r\n"},
      {"a = 1\r\nb = 2\r\nc = Q.Nope", 2, "1. b = 2\r\n2. ->c = Q.Nope\r\n"},
  };
  for (const Case& c : cases) {
    auto calc = Make();
    calc->Compile(c.source);
    try {
      calc->Execute();
      ADD_FAILURE() << "no error for " << c.source;
    } catch (const ERVScriptError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(e.Report(), std::string(e.what()) + "\r\n\r\nCODE\r\n--------" + c.context);
      EXPECT_NE(std::string(e.what()).find("Field Nope.0 not found."), std::string::npos) << e.what();
    }
    // The rest of the script did not run.
    EXPECT_TRUE(calc->Scripter().GetVariable("c").IsEmpty());
  }
  EXPECT_TRUE(host.ShownTraces.empty());
}

// A sheet's script comes with the sheet file: what its values may take is
// bounded, by default and by what the host sets.
TEST_F(CalculatorTest, ScriptsThatAskForTooMuchMemoryStopNamingTheLimit) {
  struct TCase {
    const char* source;
    std::int64_t maxValueBytes;  // 0: the default
    const char* named;
  } cases[] = {
      {"s = String(2000000000, \"x\")\r\n", 0, "exceeds the limit of 268435456 bytes for one value"},
      {"s = \"x\"\r\nFor i = 1 To 40\r\ns = s & s\r\nNext\r\n", 1 << 20, "exceeds the limit of 1048576 bytes"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.source);
    // The limits go back to their defaults for each case, so the small limit of one cannot reach
    // another. In the second script s doubles 40 times from one character, which would come to
    // 2^40, so a limit of 1048576 bytes has to stop the loop about halfway.
    host.Limits = {};
    if (c.maxValueBytes) host.Limits.maxValueBytes = c.maxValueBytes;
    auto calc = Make();
    calc->Compile(c.source);
    try {
      calc->Execute();
      ADD_FAILURE() << "the script ran";
    } catch (const ERVScriptError& e) {
      EXPECT_EQ(e.ErrorKind(), script::RuntimeError::Kind::MemoryLimit);
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

TEST_F(CalculatorTest, BudgetsUnknownRoutinesAndTraceWindows) {
  // The limit is in place before Make, and Spin loops without an exit, so only the step budget can
  // end it.
  host.Limits.maxSteps = 1000;
  auto calc = Make();
  calc->Compile("Function Spin\r\nDo\r\nx = x + 1\r\nLoop\r\nEnd Function\r\nr = 1\r\n");
  try {
    calc->Execute("Spin");
    ADD_FAILURE() << "the budget did not stop the script";
  } catch (const ERVScriptError& e) {
    EXPECT_EQ(e.ErrorKind(), script::RuntimeError::Kind::StepLimit);
  }
  try {
    calc->Execute("Missing");
    ADD_FAILURE() << "an unknown routine ran";
  } catch (const ERVScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
  }
  calc->TraceMode = true;
  // The main block still runs on the same calculator after Spin used up its budget and after the
  // unknown routine failed.
  calc->Execute();
  ASSERT_EQ(host.ShownTraces.size(), 1u);
  EXPECT_EQ(host.ShownTraces[0], "No Errors Found");
  EXPECT_GT(calc->Tracer().Lines().Count(), 0);
  // In debug mode a failure shows its trace with the report, and raises.
  calc->TraceMode = false;
  host.Env.Debug = true;
  calc->Compile("a = 1\r\nb = Q.Nope\r\n");
  EXPECT_THROW(calc->Execute(), ERVScriptError);
  // The clean run in trace mode left the first trace, so the failure's trace is the second.
  ASSERT_EQ(host.ShownTraces.size(), 2u);
  EXPECT_NE(host.ShownTraces[1].find("1. ->b = Q.Nope"), std::string::npos);
}

// Count goes from 7 to 14 in the forward block, and GOSUB then runs Label. The translation block
// stays out of the main run, so Colour0 keeps Blue until "Translations" is called by name.
TEST_F(CalculatorTest, TheSheetsProgramRunsItsBlocksInOrder) {
  TRVCalcBlockList blocks;
  blocks.Add("Totals", "Q.Count = Q.Count * 2\r\nGOSUB Label", cdirForward);
  blocks.Add("Label", "Q.Name = Q.Name & \"!\" & bUseAltData", cdirSubRoutine);
  blocks.Add("Fill", "Q.Colour = \"Red\"", cdirTranslation);
  auto calc = Make();
  bool asked = false;
  calc->OnBeforeExecute = [&](TRVInternalCalculator&, bool& handled) {
    asked = true;
    handled = false;
  };
  calc->Compile(blocks.BuildScript());
  calc->Execute();
  EXPECT_TRUE(asked);
  EXPECT_EQ(host.Links.GetData("Count", 0), "14");
  EXPECT_EQ(host.Name->Data(), "Widget!False");
  EXPECT_EQ(host.Colour0->Data(), "Blue");
  calc->Execute("Translations");
  EXPECT_EQ(host.Colour0->Data(), "Red");
  // A handled main block does not run.
  calc->OnBeforeExecute = [](TRVInternalCalculator&, bool& handled) { handled = true; };
  calc->Execute();
  // A second run of the main block would have doubled 14 to 28.
  EXPECT_EQ(host.Links.GetData("Count", 0), "14");
  EXPECT_TRUE(calc->CalcLibrary().UseAltData == false);
}

TEST_F(CalculatorTest, ConstantsAndTheOutputScriptersVariables) {
  host.Env.UserCompany = "Acme";
  EXPECT_EQ(Run("r = AppType & VersionType & vtRetailSpecific & ctFactory & ctBeneficiary & UserCompany"),
            "String:RVEnterprise0179Acme");
  // The scripter's own members are the script's variables, in both directions: values set here are
  // seen by the script, and its assignments last from one Execute to the next. Row goes 3, 4, 5,
  // and since szData is extended after Row is raised, "abc" becomes "abc4" and then "abc45".
  TRVOutputScripter out(&host);
  out.Row = 3;
  out.szData = "abc";
  out.Compile(
      "Function NextRow\r\nRow = Row + 1\r\nCol = 2\r\nNeedNewPage = True\r\nXOffset = 1.5\r\nPage = Page + 1\r\n"
      "szData = szData & Row\r\nEnd Function\r\n");
  out.Execute("NextRow");
  out.Execute("NextRow");
  EXPECT_EQ(out.Row, 5);
  EXPECT_EQ(out.Col, 2);
  EXPECT_TRUE(out.NeedNewPage);
  EXPECT_DOUBLE_EQ(out.XOffset, 1.5);
  EXPECT_EQ(out.Page, 2);
  EXPECT_EQ(out.szData, "abc45");
}

}  // namespace
}  // namespace rv
