// The calculation library as sheet scripts use it: snippets run on a small
// sheet (two edits and a positional field on one page, a rate section, a
// product grid), answering the value of r.
#include "sheets/calc/RVCalcLibrary.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/data/Addresses.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/PictureInfo.h"
#include "core/pictures/Pictures.h"
#include "platform/stream/AtomicFile.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/FormScriptClass.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/definitions/RVXLCommands.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using script::Value;

// Plays the sheet's part for the calculator: it hands out links, rates, the form object, the
// environment and the picture folder, and collects trace notes. Its members are public so that a
// test can alter them before a run and inspect them afterwards.
class SheetHost : public ICalculationHost {
public:
  SheetHost() {
    TRVPage& page = form.AddPage("Main");
    price = AddEdit(page, "edPrice", "Price", dtFloat, "12.5");
    name = AddEdit(page, "edName", "Name", dtString, "Widget");
    // Differs from the field name on purpose, so that the Q.XMLTag case can tell the tag from the
    // name.
    name->RVLink().XMLTagName = "ProductName";
    colour = AddEdit(page, "edColour", "Colour", dtString, "Red");
    // A position other than 0 and 1 lets the tests separate an exact lookup from one for any
    // position: Link("Colour", 1) must find nothing while Link("Colour", -1) finds this edit.
    colour->RVLink().SetDataPosition(2);
    for (TRvcEdit* e : {price, name, colour}) links.AddControlLink(&e->RVLink());
    // Called once all three links are in, since it sorts and merges what has been added so far.
    links.SortAndMerge();
    form.QuoteInfo().Company = "X";
    form.QuoteInfo().Name = "Y";
    form.QuoteInfo().MainTable = "Retail_A";

    // Two levels of rates: Europe (EU, 5.5) holds Toys (TY, 2.25) and Shoes (SH, 8), while Asia
    // (AS, 3) stands beside Europe without children. Each rate occurs once, so an expected number
    // shows which node a lookup reached.
    TRVRateSection* duty = form.RateList().AddSection("Duty", "2026-01-01", false);
    TRVInternalRateNode* eu = duty->AddChild("Europe", "EU", "5.5");
    eu->AddChild("Toys", "TY", "2.25");
    eu->AddChild("Shoes", "SH", "8");
    duty->AddChild("Asia", "AS", "3");
  }

  TRVControlLinkList* CalcLinks() override { return &links; }
  TRVInternalRateList* CalcRates() override { return &form.RateList(); }
  // The class is looked up by name in the engine that asks, so RegisterFormScriptClass must have
  // run for that calculator; Make does this right after creating it.
  Value CalcFormObject(script::Engine& e) override { return Value::Object(&form, &e.Class(kFormClass)); }
  const SheetEnvironment& CalcEnvironment() override { return env; }
  std::string CalcPictureFolder() override { return pictureFolder; }
  void TraceNote(const std::string& text) override { notes.push_back(text); }

  TRVForm form;
  // Refers to links that belong to the form's controls. Being declared after form, it is destroyed
  // before them.
  TRVControlLinkList links;
  SheetEnvironment env;
  std::string pictureFolder;
  std::vector<std::string> notes;
  TRvcEdit *price = nullptr, *name = nullptr, *colour = nullptr;

private:
  static TRvcEdit* AddEdit(TRVPage& page, const std::string& control, const std::string& field, TRVDataType type,
                           const std::string& value) {
    auto edit = std::make_unique<TRvcEdit>();
    edit->Name = control;
    edit->RVLink().SetDataTable("Retail_A");
    edit->RVLink().SetDataName(field);
    edit->RVLink().SetDataType(type);
    edit->RVLink().SetData(value);
    // The page takes over ownership. The pointer returned is its own view of the control, valid as
    // long as the form keeps it.
    return static_cast<TRvcEdit*>(page.AddControl(std::move(edit)));
  }
};

class CalcLibraryTest : public ::testing::Test {
protected:
  // The product grid already has its two key columns, so the two added here make the four that the
  // ColumnCount case expects. Row values are given in the order the columns were added, Town
  // before Sizes, although GetDataInCol finds Town at index 3, behind Sizes.
  void SetUp() override {
    product.AddColumn("Retail_A", "Town", dtString);
    product.AddColumn("Retail_A", "Sizes", dtString);
    const std::string sep(1, kItemSep);
    // Three items, each closed by a separator, so that position 2 reads M. The second product's
    // Sizes starts empty, which lets a test write position 2 into a cell that has no position 1
    // yet.
    product.AddRow({"M-1", "A", "Paris", "S" + sep + "M" + sep + "L" + sep});
    product.AddRow({"M-2", "B", "Rome", ""});
    excel.AddPage("Sheet1");
    auto command = std::make_unique<TRVXLCellCommand>();
    // The only command: Command(0, 0) exists, while Command(0, 1) and Command(3, 0) serve as the
    // absent ones.
    excel.GetPage(0).AddCommand(std::move(command));
  }

  // Builds a calculator with its own script engine on the fixture's shared objects. Variables
  // therefore start afresh for each script, but a change made to the form, the grids or the Excel
  // definitions is seen by the later scripts of the same test. All bindings are addresses of
  // fixture members, so the calculator may not outlive the fixture.
  std::unique_ptr<TRVInternalCalculator> Make() {
    auto calc = std::make_unique<TRVInternalCalculator>(&host);
    RegisterFormScriptClass(*calc);
    calc->SetMasterGrid(&product);
    script::Engine& e = calc->Scripter();
    e.BindObject("XLDefs", Value::Object(&excel, &e.Class(kXLDefinitionsClass)));
    e.BindObject("Header", Value::Object(&host.form.QuoteInfo(), &e.Class(kQuoteInfoClass)));
    e.BindObject("Companies", Value::Object(&companies, &e.Class(kAddressListClass)));
    e.BindObject("Categories", Value::Object(&categories, &e.Class(kCategoryGridClass)));
    return calc;
  }

  // The value of r as the trace shows it ("String:Paris"), or "error: "
  // and the message.
  std::string Run(const std::string& source) {
    // Replaces the calculator of the previous script, so a value of r left over from it can never
    // pass for the result of this one.
    calc_ = Make();
    try {
      calc_->Compile(source, {.RaiseErrors = true});
      calc_->Execute();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
    // A script that never sets r answers "Empty:", which is how the tests recognize that a snippet
    // of writes alone ran through without an error.
    return TraceValueText(calc_->Scripter().GetVariable("r"));
  }

  struct Case {
    const char* source;
    const char* expected;  // the value of r, or the start of "error: ..."
  };
  // Runs the cases in order on the same fixture objects, so a case that changes something must
  // stand after those that need the old state. An expected text beginning with "error: " is
  // compared as a prefix, and the bare "error: " accepts any message; other results must match
  // exactly.
  void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const std::string got = Run(c.source);
      if (std::string(c.expected).starts_with("error: "))
        EXPECT_TRUE(got.starts_with(c.expected)) << c.source << "\n  got " << got;
      else
        EXPECT_EQ(got, c.expected) << c.source;
    }
  }

  SheetHost host;
  TRVProductDataGrid product;
  TRVXLDefinitions excel;
  TRVAddressList companies;
  TRVCategoryDataGrid categories;
  // Declared last and so destroyed first, while the host, grids and lists it was given by address
  // still exist.
  std::unique_ptr<TRVInternalCalculator> calc_;
};

// The order of the cases matters: Font.Size must be read as 8 and AllowTyping as 1 before later
// cases set them to 12 and False. The edits keep those values for the rest of the test, since each
// script works on the same form.
TEST_F(CalcLibraryTest, SheetMembers) {
  RunCases({
      {"Set L = RVForm.Link(\"price\", 0)\r\nr = L.Data", "String:12.5"},
      {"Set L = RVForm.Link(\"Colour\", -1)\r\nr = L.Data", "String:Red"},
      {"r = (RVForm.Link(\"Colour\", 1) Is Nothing)", "Boolean:True"},
      {"r = (RVForm.Link(\"Nope\", 0) = 0)", "Boolean:True"},
      {"r = RVForm.GetControlProperty(\"EDNAME\", \"RVLink.DataName\")", "String:Name"},
      {"r = RVForm.GetControlProperty(\"edName\", \"Font.Size\")", "Integer:8"},
      {"r = RVForm.GetControlProperty(\"edName\", \" Font . Style \")", "Integer:0"},
      {"r = RVForm.GetControlProperty(\"edName\", \"FormatDirection\")", "Integer:0"},
      {"r = RVForm.GetControlProperty(\"edName\", \"AllowTyping\")", "Integer:1"},
      // Unknown controls and paths, objects on the way and at the end,
      // and what is no published property answer 1.
      {"r = RVForm.GetControlProperty(\"edNone\", \"Left\")", "Integer:1"},
      {"r = RVForm.GetControlProperty(\"edName\", \"Font.Nope\")", "Integer:1"},
      {"r = RVForm.GetControlProperty(\"edName\", \"Left.Top\")", "Integer:1"},
      {"r = RVForm.GetControlProperty(\"edName\", \"Font\")", "Integer:1"},
      {"r = RVForm.GetControlProperty(\"edName\", \"Name\")", "Integer:1"},
      {"r = RVForm.GetControlProperty(\"edName\", \"Owner\")", "Integer:1"},
      {"r = RVForm.GetControlProperty(\"edName\", \"OnChangeData\")", "Integer:1"},
      {"RVForm.SetControlProperty \"edName\", \"Font.Size\", 12\r\n"
       "r = RVForm.GetControlProperty(\"edName\", \"Font.Size\")",
       "Integer:12"},
      {"RVForm.SetControlProperty \"edName\", \"FormatDirection\", \"fmtReverse\"\r\n"
       "r = RVForm.GetControlProperty(\"edName\", \"FormatDirection\")",
       "Integer:1"},
      {"RVForm.SetControlProperty \"edName\", \"AllowTyping\", False\r\n"
       "r = RVForm.GetControlProperty(\"edName\", \"AllowTyping\")",
       "Integer:0"},
      {"RVForm.SetControlProperty \"edName\", \"Font.Style\", 3\r\n"
       "r = RVForm.GetControlProperty(\"edName\", \"Font.Style\")",
       "Integer:3"},
      {"RVForm.SetControlProperty \"edName\", \"Hint\", 42\r\n"
       "r = RVForm.GetControlProperty(\"edName\", \"Hint\")",
       "String:42"},
      {"RVForm.SetControlProperty \"edNone\", \"Hint\", 1\r\n"
       "RVForm.SetControlProperty \"edName\", \"Nope.Deeper\", 1\r\n"
       "RVForm.SetControlProperty \"edName\", \"Name\", \"edOther\"\r\n"
       "r = RVForm.GetControlProperty(\"edOther\", \"Left\")",
       "Integer:1"},
      {"RVForm.SetControlProperty \"edName\", \"FormatDirection\", \"sideways\"",
       "error: Invalid value 'sideways' for property FormatDirection"},
      {"RVForm.SetRequired \"name\", True\r\n"
       "r = RVForm.GetControlProperty(\"edName\", \"RVLink.Required\")",
       "Integer:1"},
      {"r = Q.XMLTag(\"Name\")", "String:ProductName"},
      {"r = Q.XMLTag(\"Nope\")", "error: Field Nope.0 not found."},
      {"r = RVForm.Link(\"Name\", 0).FormatData(\"abc\")", "String:abc"},
      {"r = Header.Title", "String:X : Y"},
      {"r = Header.MainTable()", "String:Retail_A"},
      {"Set C = XLDefs.Command(0, 0)\r\nC.Data = 7\r\nr = XLDefs.Command(0, 0).Data", "String:7"},
      // A command the definitions lack reads as no value and takes no writes.
      {"r = XLDefs.Command(0, 1).Data", "Empty:"},
      {"XLDefs.Command(3, 0).Data = \"x\"\r\nr = XLDefs.Command(3, 0).Data", "Empty:"},
      // Null is the text the Excel output leaves a target alone for.
      {"XLDefs.Command(0, 0).Data = Null\r\nr = XLDefs.Command(0, 0).Data", "String:NULL"},
  });
  // The script could only ask for a control called edOther; this looks at the control itself and
  // shows that writing Name left it alone.
  EXPECT_EQ(host.name->Name, "edName");
}

// Follows the answer of WriteScriptProperty through to the sheet: only a write that really changed
// something may set off a refresh of the links.
TEST_F(CalcLibraryTest, PropertyWritesRefreshTheLinksOnlyWhenAValueChanges) {
  int refreshes = 0;
  // Hung on the price link although the scripts write to edName, so a count above 0 proves that
  // the refresh reaches other links than that of the control written.
  host.price->RVLink().OnCompareStateChange = [&](TRVLink*, std::uint8_t) { ++refreshes; };
  host.price->RVLink().SetMasterData("1");  // so that a refresh has a state to report
  // Setting the master data may itself have reported a state, so counting starts again here.
  refreshes = 0;
  // An empty Hint and, below, a font size of 8 are the values the edit already has, so neither
  // write may cause a refresh.
  EXPECT_EQ(Run("RVForm.SetControlProperty \"edName\", \"Hint\", \"\""), "Empty:");
  EXPECT_EQ(Run("RVForm.SetControlProperty \"edName\", \"Font.Size\", 8"), "Empty:");
  EXPECT_EQ(refreshes, 0);
  // Required goes from False to True, a real change. The value is passed as the text "True"
  // because Booleans are written by member name.
  EXPECT_EQ(Run("RVForm.SetControlProperty \"edName\", \"RVLink.Required\", \"True\""), "Empty:");
  EXPECT_TRUE(host.name->RVLink().Required);
  EXPECT_GT(refreshes, 0);
  // The field is required but holds Widget, so it still shows as an ordinary value; only emptying
  // it below turns the state into a missing required one.
  EXPECT_EQ(host.name->RVLink().CompareState(), rcsValue);
  host.name->RVLink().SetData("");
  EXPECT_EQ(host.name->RVLink().CompareState(), rcsRequiredMissing);
}

// The switch decides which text of a link the script's Data means: the master data while it is on,
// the link's own data while it is off. Writes follow it as well, so storing Older with the switch
// on must leave Widget untouched.
TEST_F(CalcLibraryTest, LinkDataFollowsUseAltData) {
  host.name->RVLink().SetMasterData("Old");
  RunCases({
      {"SetUseAltData False\r\nr = RVForm.Link(\"Name\", 0).Data", "String:Widget"},
      {"SetUseAltData True\r\nr = RVForm.Link(\"Name\", 0).Data", "String:Old"},
      {"SetUseAltData True\r\nRVForm.Link(\"Name\", 0).Data = \"Older\"\r\nSetUseAltData False\r\n"
       "r = RVForm.Link(\"Name\", 0).Data",
       "String:Widget"},
  });
  EXPECT_EQ(host.name->RVLink().MasterData(), "Older");
  // This script does not turn the switch on, so its write has to land in the link's own data.
  EXPECT_EQ(Run("RVForm.Link(\"Name\", 0).Data = \"Gadget\""), "Empty:");
  EXPECT_EQ(host.name->RVLink().GetDataString(), "Gadget");
}

// Node names and abbreviations are found whatever their case. A named second argument limits the
// third to that node's children, and an empty third takes the node's own rate, 5.5 for EU.
// EmptyParam instead searches the section at both levels: Shoes gives 8 from below Europe, asia
// gives 3 from the top. What is not found answers 0 or an empty text, never an error.
TEST_F(CalcLibraryTest, FixedRates) {
  RunCases({
      {"r = FixedRates.Title(\"duty\")", "String:2026-01-01"},
      {"r = FixedRates.Title(\"None\")", "String:"},
      {"r = FixedRates.Rate(\"Duty\", \"EU\", \"\")", "Double:5.5"},
      {"r = FixedRates.Rate(\"Duty\", \"eu\", \"toys\")", "Double:2.25"},
      {"r = FixedRates.Rate(\"Duty\", \"EmptyParam\", \"Shoes\")", "Double:8"},
      {"r = FixedRates.Rate(\"Duty\", \"EMPTYPARAM\", \"asia\")", "Double:3"},
      {"r = FixedRates.Rate(\"Duty\", \"emptyparam\", \"Nope\")", "Double:0"},
      {"r = FixedRates.Rate(\"Duty\", \"EU\", \"Nope\")", "Double:0"},
      {"r = FixedRates.Rate(\"Duty\", \"XX\", \"\")", "Double:0"},
      {"r = FixedRates.Rate(\"Nope\", \"EU\", \"\")", "Double:0"},
      {"r = FixedRates.Text(\"Duty\", \"EU\", \"Shoes\")", "String:8"},
      {"r = FixedRates.Text(\"Duty\", \"XX\", \"\")", "String:"},
      {"r = FixedRates.FullName(\"Duty\", \"TY\")", "String:Toys"},
      {"r = FixedRates.FullName(\"Duty\", \"XX\")", "String:"},
      {"r = FixedRates.Abbr(\"Duty\", \"Shoes\")", "String:SH"},
      {"r = FixedRates.Abbr(\"Nope\", \"Shoes\")", "String:"},
  });
}

// TryDateToStr counts days from 30 December 1899: 36526 is 1 January 2000, and 335 days more make
// 36861, 1 December 2000. Text that is no number comes back unchanged. CountItemsInStr lets a
// closing separator end the last item, so "a,b," has two items and not three; blank text or an
// empty separator gives 0.
TEST_F(CalcLibraryTest, GlobalFunctions) {
  TRVPictureInfo found;
  // The sole difference between the two pictures: PicInStr must answer True for the one with a
  // found step and False for the one left at its defaults.
  found.FoundStep = 1;
  TRVPictureInfo missing;
  product.AddColumn("Retail_A", "Pic", dtString);
  // Looked up only after the column is added, because the grid keeps its columns sorted and an
  // added one can shift the others.
  const int pic = product.IndexOfColumn("Retail_A", "Pic");
  product.SetCell(pic, 0, found.SaveToString());
  product.SetCell(pic, 1, missing.SaveToString());
  RunCases({
      {"r = ConvertUnits(\"cm\", \"in\")", "Double:2.54"},
      {"r = TryDateToStr(\"36861\")", "String:01-Dec-00"},
      {"r = TryDateToStr(\"soon\")", "String:soon"},
      {"r = CountItemsInStr(\"a\" & Chr(182) & \"b\" & Chr(182), Chr(182))", "Integer:2"},
      {"r = CountItemsInStr(\"single\", \",\")", "Integer:1"},
      {"r = CountItemsInStr(\"   \", \",\")", "Integer:0"},
      {"r = CountItemsInStr(\"a,b,\", \",\")", "Integer:2"},
      {"r = CountItemsInStr(\"a,b\", \"\")", "Integer:0"},
      {"r = PicInStr(M.GetData(0, \"Pic\", 0))", "Boolean:True"},
      {"r = PicInStr(M.GetData(1, \"Pic\", 0))", "Boolean:False"},
      {"r = PicInStr(\"not a picture\")", "Boolean:False"},
      {"r = PicInStr(\"\")", "Boolean:False"},
  });
}

// Global functions have their argument counts checked while compiling, members of objects only
// when the call runs, so the two groups need different checks.
TEST_F(CalcLibraryTest, WrongArgumentCountsFailTheCompile) {
  for (const char* source : {"r = ConvertUnits(\"cm\")", "r = TryDateToStr()", "SetUseAltData 1, 2",
                             "SavePictureAsJpeg \"a\", \"b\"", "r = CountItemsInStr(\"a\")", "r = PicInStr()",
                             "r = CreateDataGrid(1)", "FreeDataGrid", "r = CreateStringList(1)",
                             "FreeStringList 1, 2"}) {
    // Uses Make directly instead of Run, which turns exceptions into text and would hide whether
    // Compile or Execute raised. Nothing is executed here, so the error can come from the compile
    // alone.
    auto calc = Make();
    EXPECT_THROW(calc->Compile(source, {.RaiseErrors = true}), ERVCompileError) << source;
  }
  // Members are checked when called.
  RunCases({
      {"r = RVForm.Link(\"Name\")", "error: "},
      {"r = FixedRates.Rate(\"Duty\", \"EU\")", "error: "},
      {"r = M.GetData(0, \"Town\")", "error: "},
      {"r = Header.Title(1)", "error: "},
  });
}

// The scripts share one product grid. SortByCustomIndex puts M-2 into row 0, so the cases that
// read M by row number have to come before it.
TEST_F(CalcLibraryTest, GridMembers) {
  categories.AddColumn("", "CategoryName", dtString);
  TGUID id;
  ASSERT_TRUE(TryStringToGUID("{11111111-2222-3333-4444-555555555555}", id));
  // The id is parsed and written out again, so the cell holds the library's own spelling of it;
  // the lookup with blanks around the id must still find the row.
  categories.AddRow({GUIDToString(id), "Toys"});
  RunCases({
      {"r = M.GetData(0, \"Town\", 0)", "String:Paris"},
      {"r = M.GetData(0, \"Sizes\", 2)", "String:M"},
      {"r = M.GetData(0, \"Nope\", 0)", "String:"},
      {"M.SetData 1, \"Sizes\", 2, \"XL\"\r\nr = M.GetData(1, \"Sizes\", 2)", "String:XL"},
      {"M.SetData 1, \"Nope\", 0, \"x\"", "error: SetData: the grid has no column Nope"},
      {"r = M.GetDataInCol(0, 3, 0)", "String:Paris"},  // columns in sorted order
      {"r = M.RowCount", "Integer:2"},
      {"r = M.ColumnCount()", "Integer:4"},
      {"r = M.NumItemsInString(\"a\" & Chr(182) & \"b\" & Chr(182) & Chr(182))", "Integer:2"},
      {"r = M.StrInPosition(\"a\" & Chr(182) & \"b\" & Chr(182), 2)", "String:b"},
      {"r = M.ModelNumber(1)", "String:M-2"},
      {"r = M.DashCode(0)", "String:A"},
      {"r = M.ModelDash(1)", "String:M-2 (B)"},
      // Without a row they stay the product's own fields.
      {"r = M.ModelNumber & \"/\" & M.DashCode", "String:M-1/A"},
      {"r = Categories.GetCategoryName(\" {11111111-2222-3333-4444-555555555555} \")", "String:Toys"},
      {"r = Categories.GetCategoryName(\"{11111111-2222-3333-4444-000000000000}\")", "String:"},
      {"r = Categories.GetCategoryName(\"not a guid\")", "String:"},
      {"r = M.GetCategoryName(\"{11111111-2222-3333-4444-555555555555}\")", "String:"},
      {"M.SortByCustomIndex Array(\"Retail_A.Sizes\")\r\nr = M.ModelNumber(0)", "String:M-2"},
      {"M.SortByCustomIndex \"Town\"",
       "error: RVReportLib.SortOnCustomIndex function expects second argument as a variant vector"},
      {"M.SortByCustomIndex Array(\"Town\", 3)", "error: Illegal argument to RVReportLib.SortOnCustomIndex function"},
      {"r = Companies.GetValueByName(\"Name\", \"\")", "String:"},
      {"r = Companies.GetValueByName(\"Name\", \"{11111111-2222-3333-4444-555555555555}\")", "String:"},
      {"r = Companies.GetValueByName(\"Name\", \"nope\")", "error: GetValueByName: 'nope' is not a valid GUID"},
  });
}

// Checks who may free what: a script frees the grids and lists it created, once, while M, dgMaster
// and Categories stay the program's. H is a second reference to G, and reading it after
// FreeDataGrid G must raise an error instead of reaching a freed object. The kind is checked too,
// so a string list does not pass as a grid.
TEST_F(CalcLibraryTest, ScriptGridsAndListsAreFreedOnlyByTheirScript) {
  RunCases({
      {"Set G = CreateDataGrid\r\nr = G.RowCount\r\nFreeDataGrid G", "Integer:0"},
      {"Set L = CreateStringList\r\nL.Add \"a\"\r\nr = L.Count\r\nFreeStringList L", "Integer:1"},
      {"FreeDataGrid M", "error: FreeDataGrid: the object belongs to the program"},
      {"FreeDataGrid dgMaster", "error: FreeDataGrid: the object belongs to the program"},
      {"FreeDataGrid Categories", "error: FreeDataGrid: the object belongs to the program"},
      {"Set G = CreateDataGrid\r\nFreeDataGrid G\r\nFreeDataGrid G", "error: FreeDataGrid: the object is already freed"},
      {"Set G = CreateDataGrid\r\nSet H = G\r\nFreeDataGrid G\r\nr = H.RowCount", "error: "},
      {"Set L = CreateStringList\r\nFreeDataGrid L", "error: FreeDataGrid expects a TRVDataGrid, not a TStringList"},
      {"FreeStringList 5", "error: FreeStringList expects an object"},
      // Without a Free the last reference frees them.
      {"Set G = CreateDataGrid\r\nSet G = Nothing\r\nr = 1", "Integer:1"},
  });
}

class SavePictureTest : public CalcLibraryTest {
protected:
  void SetUp() override {
    // The base fixture has to come first: it fills the product rows, and the picture below is
    // written into row 0.
    CalcLibraryTest::SetUp();
    host.pictureFolder = temp_.path() + "/out";
    std::filesystem::create_directories(host.pictureFolder);
    QImage image(64, 48, QImage::Format_RGB32);
    // A pattern that varies in all three colours. For 64 by 48 pixels x * 4 reaches 252 and y * 5
    // reaches 235, so these two stay within a byte without wrapping; the product of x and y needs
    // the remainder.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    TRVPictureInfo info;
    info.FoundStep = 1;
    product.AddColumn("Retail_A", "Pic", dtString);
    product.SetCell(product.IndexOfColumn("Retail_A", "Pic"), 0, PackPicture(info, EncodeJPEG(image, 90)));
  }

  // The file's luminance quantization table, as PIL reads it.
  std::string Quantization(const std::string& file) {
    // Needs python3 with PIL at this path. The file name is quoted for the shell, and error output
    // is joined to the normal output so that a failure shows its cause. The answer holds format,
    // size and the first four table entries, which is enough to compare two files.
    auto r = test::RunCommand("/usr/bin/python3 -c 'import sys; from PIL import Image; "
                              "im = Image.open(sys.argv[1]); print(im.format, im.size, list(im.quantization[0])[:4])' " +
                              test::ShellQuote(file) + " 2>&1");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return test::TrimLineBreaks(r.output);
  }

  test::TempFolder temp_{"rvsavejpeg"};
};

// One script saves the same picture at several qualities, and reaching r = 1 shows that the text
// without a picture was passed over without an error. SetUp creates only the out folder, so the
// sub folder has to come from the save itself.
TEST_F(SavePictureTest, QualitiesAreCheckedByAnOutsideReader) {
  EXPECT_EQ(Run("SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"q250.jpg\", 250\r\n"
                "SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"q100.jpg\", 100\r\n"
                "SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"sub/q10.jpg\", 10\r\n"
                "SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"q0.jpg\", 0\r\n"
                "SavePictureAsJpeg \"no picture\", \"none.jpg\", 50\r\n"
                "r = 1"),
            "Integer:1");
  const std::string out = host.pictureFolder + "/";
  // A quality above 100 counts as 100: entries of 1 are the finest steps a table can hold, and the
  // next check demands the same result from q100.jpg.
  EXPECT_EQ(Quantization(out + "q250.jpg"), "JPEG (64, 48) [1, 1, 1, 1]");
  EXPECT_EQ(Quantization(out + "q100.jpg"), Quantization(out + "q250.jpg"));
  const std::string q10 = Quantization(out + "sub/q10.jpg");
  EXPECT_NE(q10, Quantization(out + "q100.jpg"));
  EXPECT_TRUE(q10.starts_with("JPEG (64, 48)")) << q10;
  // Quality 0 keeps the picture as it loads.
  std::string loaded;
  LoadJPEGFromPackedData(product.GetCell(product.IndexOfColumn("Retail_A", "Pic"), 0), loaded, "", "");
  std::ifstream in(out + "q0.jpg", std::ios::binary);
  // Compared byte for byte with what the loader gives, since encoding the picture again could
  // change the bytes even where it looks the same.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), loaded);
  EXPECT_FALSE(std::filesystem::exists(out + "none.jpg"));
}

TEST_F(SavePictureTest, NamesOutsideTheFolderAreRefusedAndNothingIsWritten) {
  // Covers climbing out directly and by way of a subfolder, absolute paths, a drive letter and an
  // empty name. From the out folder, "sub/../../escape.jpg" ends in the temporary folder beside
  // it, the same place as "../escape.jpg", and that is where the file is looked for below.
  for (const std::string name : {"../escape.jpg", "/tmp/abs.jpg", "sub/../../escape.jpg", "C:\\x.jpg", ""}) {
    const std::string got = Run("SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"" + name + "\", 80");
    EXPECT_TRUE(got.starts_with("error: SavePictureAsJpeg: the file name")) << name << ": " << got;
  }
  EXPECT_FALSE(std::filesystem::exists(temp_.path() + "/escape.jpg"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/abs.jpg"));
  // Without a folder there is nothing to resolve a name against, so even the plain a.jpg must be
  // refused.
  host.pictureFolder.clear();
  EXPECT_TRUE(Run("SavePictureAsJpeg M.GetData(0, \"Pic\", 0), \"a.jpg\", 80").starts_with(
      "error: SavePictureAsJpeg: this script has no folder"));
}

}  // namespace
}  // namespace rv
