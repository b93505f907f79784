/*
 * Checks the text form of sheet controls in both directions, and the creation of controls by class
 * name. ComponentToDFMText turns a control into an object header and indented property lines
 * ending in CR LF; ReadComponentText builds a control from such text. The tests cover which
 * defaults are written, a full round trip, text laid out by hand with properties the control
 * lacks, and the class list. Reading needs the control classes registered first, which the fixture
 * does.
 */
#include "core/xml/ComponentText.h"

#include <gtest/gtest.h>

#include "sheets/RVControlRegistry.h"
#include "sheets/RVControls.h"

namespace rv {
namespace {

class ComponentTextTest : public ::testing::Test {
protected:
  // Runs before every test, so within one process the registration is repeated and must bear that.
  void SetUp() override { RegisterSheetControlClasses(); }
  static TComponentTextOptions Skipping() {
    TComponentTextOptions o;
    o.SkipUnknownProperties = true;
    return o;
  }
  // Matches a whole line: the line break and two spaces in front keep "Left = 0" from matching
  // "Margins.Left = 0", and the break behind keeps "Width = 120" from matching "Width = 1200".
  static bool Has(const std::string& text, const std::string& line) {
    return text.find("\r\n  " + line + "\r\n") != std::string::npos;
  }
};

TEST_F(ComponentTextTest, DefaultsAreLeftOutAndAlwaysWrittenOnesAreNot) {
  TRvcEdit edit;
  edit.Name = "Edit1";
  const std::string text = ComponentToDFMText(edit);
  for (const char* line : {"Left = 0", "Top = 0", "Width = 120", "Height = 21", "InputType = inAnyChar",
                           "FormatDirection = fmtForward", "AllowTyping = True", "Options = [soVisible]",
                           "UserType = utVendor", "BorderStyle = bsNone", "ParentShowHint = False", "ShowHint = False",
                           "ParentColor = False"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  // Searched as bare substrings, so these names may not occur anywhere in the text, whatever their
  // value. The dot in "Font." keeps it from matching a name such as ParentFont.
  for (const char* name : {"RVLink.", "Formatting", "AllowDefaults", "TabOrder", "TabStop", "Font.", "Cursor",
                           "HelpType", "Margins.", "Tag", "Alignment", "HideSelection", "WantTabs", "RVHint"})
    EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
  EXPECT_EQ(text.rfind("object Edit1: TRvcEdit\r\n", 0), 0u);
}

TEST_F(ComponentTextTest, EditWithChangedPropertiesRoundTrips) {
  TRvcEdit edit;
  edit.Name = "edPrice";
  edit.Tag = 3;
  edit.Left = 10;
  edit.Top = 20;
  edit.Cursor = -21;
  edit.Margins.Left = 1;
  edit.RVLink().SetDataTable("Product");
  edit.RVLink().SetDataName("Price");
  edit.RVLink().SetDataType(dtFloat);
  edit.RVLink().SetDataPosition(2);
  edit.RVLink().Required = true;
  edit.RVLink().AllowCompareState = false;
  edit.RVLink().CalcProc = "Calc'1";
  edit.RVLink().SetDefaultString("1.5");
  edit.InputType = inFloat;
  // The plain space is stored as the single byte A0, a no-break space, and is written and read
  // back as that. In the literals below the escape ends at the X, which is no hex digit.
  edit.SetFormatting("XX X");
  edit.SetFormatWhileTyping(true);
  edit.FormatDirection = fmtReverse;
  edit.SetOptions(soVisible | soReadOnly);
  edit.SetUserType(utBoth);
  edit.AllowDefaults = false;
  edit.SetRVHint("Line one\r\nline two");
  edit.Alignment = TRvcAlignment::RightJustify;
  edit.ParentFont = false;
  edit.Font.Name = "Arial";
  // The text holds the height, not the size: 10 points at 96 dots per inch is 10 * 96 / 72 = 13.3,
  // written as -13. Going back, 13 * 72 / 96 = 9.75 rounds to 10.
  edit.Font.SetSize(10);
  edit.Font.Style = fsBold | fsItalic;
  edit.TabOrder = 4;
  const std::string text = ComponentToDFMText(edit);
  EXPECT_TRUE(Has(text, "Cursor = crHandPoint")) << text;
  EXPECT_TRUE(Has(text, "Font.Color = clWindowText")) << text;
  EXPECT_TRUE(Has(text, "Font.Charset = DEFAULT_CHARSET")) << text;
  EXPECT_TRUE(Has(text, "Font.Height = -13")) << text;
  EXPECT_TRUE(Has(text, "RVLink.DataType = dtFloat")) << text;
  EXPECT_TRUE(Has(text, "Formatting = 'XX\xA0X'")) << text;

  // Read with the default options, so a written property that the reader did not know would throw
  // here.
  auto back = ReadComponentText(text);
  auto* e = dynamic_cast<TRvcEdit*>(back.get());
  ASSERT_NE(e, nullptr);
  // Equal text covers every written property at once; the checks below look at the object itself,
  // as a mistake made alike in writing and reading would leave the text equal.
  EXPECT_EQ(ComponentToDFMText(*e), text);
  EXPECT_EQ(e->Name, "edPrice");
  EXPECT_EQ(e->RVLink().DataName(), "Price");
  EXPECT_EQ(e->RVLink().DataPosition(), 2);
  EXPECT_EQ(e->RVLink().DataSize(), 3);
  EXPECT_EQ(e->RVLink().CalcProc, "Calc'1");
  EXPECT_EQ(e->Formatting(), "XX\xA0X");
  EXPECT_EQ(e->RVHint(), "Line one\r\nline two");
  EXPECT_EQ(e->Font.Size(), 10);
  EXPECT_EQ(e->Font.Style, static_cast<std::uint32_t>(fsBold | fsItalic));
  EXPECT_TRUE(e->ReadOnly);
  EXPECT_FALSE(e->Visible);  // utBoth is hidden for the vendor
  EXPECT_EQ(e->Margins.Left, 1);
  EXPECT_EQ(e->Margins.Top, 3);
}

TEST_F(ComponentTextTest, HandWrittenPageTextReads) {
  // The Hint joins quoted pieces, character codes (#39 is an apostrophe, #13#10 a line break) and
  // a "+" that carries it onto the next line. The bracketed Lines and Glyph values also span lines
  // and must be passed over whole, or Options and the properties after them would be misread.
  const char* text =
      "object edName: TRvcEdit\r\n"
      "  Left = 8\r\n"
      "  Top = 16\r\n"
      "  Width = 200\r\n"
      "  Height = 19\r\n"
      "  Hint = 'The '#39'name'#39' of the'#13#10 +\r\n"
      "    ' product'\r\n"
      "  ExplicitLeft = 8\r\n"
      "  RVLink.DataName = 'stdProductName'\r\n"
      "  RVLink.DataTable = 'Product'\r\n"
      "  RVLink.DataSize = 40\r\n"
      "  RVLink.Unknown = 1\r\n"
      "  Color = clInfoBk\r\n"
      "  Font.Charset = ANSI_CHARSET\r\n"
      "  Font.Color = clNavy\r\n"
      "  Font.Height = -11\r\n"
      "  Font.Name = 'Tahoma'\r\n"
      "  Font.Style = [fsBold, fsUnderline]\r\n"
      "  Lines.Strings = (\r\n"
      "    'edName')\r\n"
      "  Glyph.Data = {\r\n"
      "    07544269746D6170}\r\n"
      "  Options = [soVisible, soReadOnly]\r\n"
      "  UserType = utVendor\r\n"
      "  InputType = inText\r\n"
      "  ParentFont = False\r\n"
      "  TabOrder = 2\r\n"
      "end\r\n";
  auto back = ReadComponentText(text, Skipping());
  auto* e = dynamic_cast<TRvcEdit*>(back.get());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Hint, "The 'name' of the\r\n product");
  EXPECT_EQ(e->RVLink().DataName(), "stdProductName");
  EXPECT_EQ(e->RVLink().DataSize(), 40);
  EXPECT_EQ(e->Font.Charset, 0);
  EXPECT_EQ(e->Font.Color, clNavy);
  EXPECT_EQ(e->Font.Style, static_cast<std::uint32_t>(fsBold | fsUnderline));
  EXPECT_EQ(e->InputType, inText);
  EXPECT_TRUE(e->ReadOnly);
  EXPECT_TRUE(e->Visible);
  EXPECT_EQ(e->TabOrder, 2);
  // Without skipping, the unknown property is an error naming its line.
  try {
    ReadComponentText(text);
    FAIL();
  } catch (const EPropertyError& err) {
    EXPECT_NE(std::string(err.what()).find("line 8"), std::string::npos) << err.what();
  }
}

TEST_F(ComponentTextTest, ControlClassesByName) {
  ASSERT_EQ(kSheetControlClassNames.size(), 26u);
  EXPECT_EQ(kSheetControlClassNames.front(), "TRvcEdit");
  EXPECT_EQ(kSheetControlClassNames.back(), "TRvcPointFormEdit");
  // The lookup ignores case, but the control reports its class in the registered spelling. A name
  // that cannot be created gives null, not an exception.
  auto edit = CreateSheetControl("trvcedit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetClassInfo().Name, "TRvcEdit");
  EXPECT_EQ(dynamic_cast<TRvcEdit&>(*edit).Width, 120);
  EXPECT_EQ(CreateSheetControl("TRvcFloatEdit"), nullptr);  // its class comes with the number edits
  EXPECT_EQ(CreateSheetControl("TButton"), nullptr);
  EXPECT_NE(FindClass("TRvcEdit"), nullptr);
}

}  // namespace
}  // namespace rv
