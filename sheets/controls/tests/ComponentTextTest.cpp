/*
 * Checks that sheet controls survive the trip to form text and back. ComponentToDFMText writes a
 * control's properties, leaving out some that have their default value, and ReadComponentText
 * builds a new control from such text through the registered classes. The round-trip tests change
 * a control, write it, read it and write it again, then compare the two texts, so a property lost
 * on either side shows up. Other tests read hand-written text, look up classes by name and pin
 * down which defaults are written.
 */
#include "core/xml/ComponentText.h"

#include <gtest/gtest.h>

#include <functional>

#include "sheets/controls/RVControlRegistry.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace rv {
namespace {

class ComponentTextTest : public ::testing::Test {
protected:
  // Reading text needs the classes registered. gtest runs SetUp before each test, so the
  // registration must stand being repeated in one process.
  void SetUp() override { RegisterSheetControlClasses(); }
  static TComponentTextOptions Skipping() {
    TComponentTextOptions o;
    o.SkipUnknownProperties = true;
    return o;
  }
  // Matches a complete line at the first indentation level, from line break to line break. This
  // keeps "Left = 0" from being found inside "ExplicitLeft = 0" or "Left = 05". A property line
  // has a break before it because the object header comes first.
  static bool Has(const std::string& text, const std::string& line) {
    return text.find("\r\n  " + line + "\r\n") != std::string::npos;
  }
};

// A new edit shows two kinds of property: those written even when unchanged, and those left out
// until they differ from their default.
TEST_F(ComponentTextTest, DefaultsAreLeftOutAndAlwaysWrittenOnesAreNot) {
  TRvcEdit edit;
  edit.Name = "Edit1";
  const std::string text = ComponentToDFMText(edit);
  for (const char* line : {"Left = 0", "Top = 0", "Width = 120", "Height = 21", "InputType = inAnyChar",
                           "FormatDirection = fmtForward", "AllowTyping = True", "Options = [soVisible]",
                           "UserType = utVendor", "BorderStyle = bsNone", "ParentShowHint = False", "ShowHint = False",
                           "ParentColor = False"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  // These are searched as plain substrings anywhere in the text, so a name added here must not be
  // part of a line that is written. "Hint", for instance, would be found in "ShowHint = False".
  for (const char* name : {"RVLink.", "Formatting", "AllowDefaults", "TabOrder", "TabStop", "Font.", "Cursor",
                           "HelpType", "Margins.", "Tag", "Alignment", "HideSelection", "WantTabs", "RVHint"})
    EXPECT_EQ(text.find(name), std::string::npos) << name << "\n" << text;
  EXPECT_EQ(text.rfind("object Edit1: TRvcEdit\r\n", 0), 0u);
}

// Changes properties of many kinds, among them sets, nested objects, an embedded quote and a line
// break, then demands identical text after reading and writing again. The single getters
// afterwards catch a value that would be wrong in the same way in both texts.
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
  // The blank in the mask is stored as a non-breaking space (0xA0), and the three X give the data
  // size of 3 checked below.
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
  edit.Font.SetSize(10);
  edit.Font.Style = fsBold | fsItalic;
  edit.TabOrder = 4;
  const std::string text = ComponentToDFMText(edit);
  EXPECT_TRUE(Has(text, "Cursor = crHandPoint")) << text;
  // Colour and charset were not touched, yet they are written along with the changed font parts,
  // while the new edit in the test above has no Font line at all.
  EXPECT_TRUE(Has(text, "Font.Color = clWindowText")) << text;
  EXPECT_TRUE(Has(text, "Font.Charset = DEFAULT_CHARSET")) << text;
  // A size of 10 points at 96 pixels per inch is 10 * 96 / 72 = 13.3 pixels, stored as a negative
  // height of 13.
  EXPECT_TRUE(Has(text, "Font.Height = -13")) << text;
  EXPECT_TRUE(Has(text, "RVLink.DataType = dtFloat")) << text;
  EXPECT_TRUE(Has(text, "Formatting = 'XX\xA0X'")) << text;

  auto back = ReadComponentText(text);
  auto* e = dynamic_cast<TRvcEdit*>(back.get());
  ASSERT_NE(e, nullptr);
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
  // Left alone was changed, so Top must still have its default after reading.
  EXPECT_EQ(e->Margins.Top, 3);
}

// Covers syntax the writer's own output need not contain: character codes such as #39, a string
// continued with a plus sign, a string list and a binary block. The skipping option lets the
// reader pass over names the edit doesn't know, including multi-line values, and still read what
// follows them.
TEST_F(ComponentTextTest, HandWrittenPageTextReads) {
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
  // The pieces join without separators: #39 is a quote, #13#10 a line break, and the blank before
  // "product" comes from the continued string.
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

// The name table and the factory must agree: a class added to one without the other fails here, as
// does a changed table size. Lookup ignores case, and an unlisted name gives null, not an
// exception.
TEST_F(ComponentTextTest, ControlClassesByName) {
  ASSERT_EQ(kSheetControlClassNames.size(), 26u);
  EXPECT_EQ(kSheetControlClassNames.front(), "TRvcEdit");
  EXPECT_EQ(kSheetControlClassNames.back(), "TRvcPointFormEdit");
  auto edit = CreateSheetControl("trvcedit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->GetClassInfo().Name, "TRvcEdit");
  EXPECT_EQ(dynamic_cast<TRvcEdit&>(*edit).Width, 120);
  // Every slot is filled: each name makes a control of that class.
  for (std::string_view name : kSheetControlClassNames) {
    auto control = CreateSheetControl(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->GetClassInfo().Name, name);
  }
  EXPECT_EQ(CreateSheetControl("TButton"), nullptr);
  EXPECT_NE(FindClass("TRvcEdit"), nullptr);
}

// Each value-edit class with values other than its constructor's: written,
// read back and written again gives the same text; the lines listed must be
// in it (stream defaults that differ from the constructor included).
struct RoundTripCase {
  const char* className;
  // Receives the new control before it is written. The casts inside are to references, so a
  // control of the wrong class throws instead of being skipped.
  std::function<void(TComponent&)> change;
  std::vector<std::string> lines;
  // Extra checks on the control that was read back; may be null.
  std::function<void(const TComponent&)> check;
};

// Creates each listed class through the factory, as a reader of page text would, and not by its
// constructor. A new value-edit class gets a row here with at least one changed property.
TEST_F(ComponentTextTest, ValueEditClassesRoundTrip) {
  using Lines = std::vector<std::string>;
  const RoundTripCase cases[] = {
      {"TRvcFloatEdit",
       [](TComponent& c) {
         auto& e = dynamic_cast<TRvcFloatEdit&>(c);
         e.RndVisible = 3;
         e.RndData = -1;
         e.DisplayVisibleRnd = false;
         e.RateName = "Freight";
         e.RateDefault = 1.5;
         e.CurrencySymbol = "$";
       },
       {"RndVisible = 3", "RndData = -1", "DisplayVisibleRnd = False", "RateName = 'Freight'", "RateDefault = 1.5",
        "CurrencySymbol = '$'"},
       [](const TComponent& c) {
         auto& e = dynamic_cast<const TRvcFloatEdit&>(c);
         EXPECT_EQ(e.Alignment, TRvcAlignment::RightJustify);
         EXPECT_EQ(e.RVLink().DataType(), dtFloat);
       }},
      {"TRvcIntEdit", [](TComponent& c) { dynamic_cast<TRvcIntEdit&>(c).Alignment = TRvcAlignment::Center; },
       {"MinValue = 0", "Alignment = taCenter"}, nullptr},
      {"TRvcMemoEdit",
       [](TComponent& c) {
         // MultilineControl is expected in the text although it isn't set here, so it comes from
         // the class itself.
         auto& e = dynamic_cast<TRvcMemoEdit&>(c);
         e.Scrollbars = TRvcScrollStyle::Vertical;
         e.WordWrap = false;
         e.WantReturns = false;
         e.WantTabs = true;
       },
       {"Scrollbars = ssVertical", "WordWrap = False", "WantReturns = False", "WantTabs = True",
        "MultilineControl = True"},
       nullptr},
      {"TRvcPopupListEdit",
       [](TComponent& c) {
         auto& e = dynamic_cast<TRvcPopupListEdit&>(c);
         // The part before the equals sign becomes the menu caption. The ampersand in the second
         // entry must come through unchanged, as the check on the menu shows.
         e.SetOptionList({"Red=R", "Blue & Green=BG"});
         e.ShowFullText = true;
         e.UseAbbreviations = false;
         e.QuickKeyIndex = 2;
       },
       {"QuickKey = False", "QuickKeyIndex = 2", "SortMenus = False", "ShowFullText = True",
        "UseAbbreviations = False", "OptionList.Strings = ("},
       [](const TComponent& c) {
         auto& e = dynamic_cast<const TRvcPopupListEdit&>(c);
         EXPECT_EQ(e.ChoiceMenu().size(), 2u);
         EXPECT_EQ(e.ChoiceMenu()[1].Caption, "Blue & Green");
       }},
      {"TrvcSelfCalcPopupListEdit",
       [](TComponent& c) {
         auto& e = dynamic_cast<TrvcSelfCalcPopupListEdit&>(c);
         e.AffectedFields = {"Width", "Height"};
         e.SetSortMenus(true);
       },
       {"SortMenus = True", "AffectedFields.Strings = ("}, nullptr},
      {"TRvcUOMEdit", [](TComponent& c) { dynamic_cast<TRvcUOMEdit&>(c).AffectedFields = {"Depth"}; },
       {"QuickKey = True", "QuickKeyIndex = 1"},
       [](const TComponent& c) {
         auto& e = dynamic_cast<const TRvcUOMEdit&>(c);
         // The row adds no options, so the five entries are the class's own.
         EXPECT_EQ(e.OptionList().size(), 5u);
         EXPECT_EQ(e.AffectedFields, (Lines{"Depth"}));
       }},
      {"TRvcWeightUOMEdit", [](TComponent& c) { dynamic_cast<TRvcWeightUOMEdit&>(c).ShowFullText = true; },
       {"ShowFullText = True"}, nullptr},
      {"TRvcCubeUOMEdit", [](TComponent& c) { dynamic_cast<TRvcCubeUOMEdit&>(c).UseAbbreviations = false; },
       {"QuickKeyIndex = 2"}, nullptr},
      {"TRvcBarcodeEdit",
       [](TComponent& c) {
         auto& e = dynamic_cast<TRvcBarcodeEdit&>(c);
         // The EAN mask is changed before the type is selected. After reading, the active
         // formatting must be this mask and the data size 13, so the type has to bring both with
         // it.
         e.SetFormatEAN13("XXXXXXXXXXXXX");
         e.SetBarcodeType(bcEAN);
       },
       {"BarcodeType = bcEAN", "FormatEAN13 = 'XXXXXXXXXXXXX'", "FormatUPC12 = 'X-XXXXX-XXXXX-X'"},
       [](const TComponent& c) {
         auto& e = dynamic_cast<const TRvcBarcodeEdit&>(c);
         EXPECT_EQ(e.BarcodeType(), bcEAN);
         EXPECT_EQ(e.Formatting(), "XXXXXXXXXXXXX");
         EXPECT_EQ(e.RVLink().DataSize(), 13);
       }},
      {"TRvcSKNEdit", [](TComponent& c) { dynamic_cast<TRvcSKNEdit&>(c).RVLink().Required = true; },
       {"Formatting = 'XXXXXX'", "FormatWhileTyping = True"}, nullptr},
      {"TRvcCalendarEdit", [](TComponent& c) { dynamic_cast<TRvcCalendarEdit&>(c).DateFormat = "mm.dd.yyyy"; },
       {"DateFormat = 'mm.dd.yyyy'", "AllowTyping = False", "RVLink.DataType = dtDateTime"}, nullptr},
      {"TrvcCategoryEdit", [](TComponent& c) { dynamic_cast<TrvcCategoryEdit&>(c).RVLink().SetDataName("Cat"); },
       {"RVLink.DataType = dtGUID"}, nullptr},
      {"TRvcCalendarStringEdit",
       [](TComponent& c) { dynamic_cast<TRvcCalendarStringEdit&>(c).DateFormat = "yyyy-mm-dd"; },
       {"DateFormat = 'yyyy-mm-dd'"}, nullptr},
      {"TrvcProductPopupListEdit",
       [](TComponent& c) { dynamic_cast<TrvcProductPopupListEdit&>(c).SetRateSection("Products"); },
       {"RateSection = 'Products'"},
       [](const TComponent& c) {
         EXPECT_TRUE(dynamic_cast<const TrvcProductPopupListEdit&>(c).OptionList().empty());
       }},
      {"TRvcISBNEdit", [](TComponent& c) { dynamic_cast<TRvcISBNEdit&>(c).SetBarcodeType(bcISBN13); },
       {"BarcodeType = bcISBN13"},
       [](const TComponent& c) {
         // Written, so an ISBN-13 edit no longer reads back as auto.
         EXPECT_EQ(dynamic_cast<const TRvcISBNEdit&>(c).BarcodeType(), bcISBN13);
       }},
      {"TRvcMultiSelectEdit",
       [](TComponent& c) {
         auto& e = dynamic_cast<TRvcMultiSelectEdit&>(c);
         e.SetOptionList({"Red=R", "Blue=B"});
         e.Delimiter = ";";
         e.MaxVisibleRows = 12;
         e.ShowFullText = false;
       },
       {"ShowFullText = False", "UseAbbreviations = True", "MaxVisibleRows = 12", "Delimiter = ';'",
        "OptionList.Strings = ("},
       [](const TComponent& c) {
         auto& e = dynamic_cast<const TRvcMultiSelectEdit&>(c);
         EXPECT_EQ(e.OptionList(), (Lines{"Red=R", "Blue=B"}));
       }},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.className);
    std::unique_ptr<TComponent> made = CreateSheetControl(c.className);
    ASSERT_NE(made, nullptr);
    made->Name = "ed1";
    c.change(*made);
    const std::string text = ComponentToDFMText(*made);
    // Unlike in Has, the end of the line isn't compared, so more text may follow.
    for (const std::string& line : c.lines)
      EXPECT_NE(text.find("\r\n  " + line), std::string::npos) << line << "\n" << text;
    // Read without the skipping option: a property that the writer emits and the reader doesn't
    // know makes the test fail.
    auto back = ReadComponentText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetClassInfo().Name, c.className);
    // Comparing the whole text also covers properties that the row doesn't list.
    EXPECT_EQ(ComponentToDFMText(*back), text);
    if (c.check) c.check(*back);
  }
}

TEST_F(ComponentTextTest, ValueEditStreamDefaults) {
  // Stream defaults as the page files have them: a new float edit writes no
  // MinValue and no Alignment; a unit edit writes no option list; an ISBN
  // edit without BarcodeType is auto.
  TRvcFloatEdit f;
  f.Name = "f";
  const std::string floatText = ComponentToDFMText(f);
  for (const char* name : {"MinValue", "Alignment", "RndVisible", "RateDefault"})
    EXPECT_EQ(floatText.find(name), std::string::npos) << name << "\n" << floatText;
  // A float edit accepts MinValue when reading, even in strict mode, but doesn't write it again.
  // Old text stays readable, and the value disappears with the next write.
  auto read = ReadComponentText("object f: TRvcFloatEdit\r\n  MinValue = 5\r\nend\r\n");
  EXPECT_EQ(ComponentToDFMText(*read).find("MinValue"), std::string::npos);
  TRvcCubeUOMEdit cube;
  cube.Name = "u";
  EXPECT_EQ(ComponentToDFMText(cube).find("OptionList"), std::string::npos);
  auto isbn = ReadComponentText("object i: TRvcISBNEdit\r\nend\r\n");
  EXPECT_EQ(dynamic_cast<TRvcISBNEdit&>(*isbn).BarcodeType(), bcISBNAuto);
  TRvcMultiSelectEdit multi;
  multi.Name = "m";
  const std::string multiText = ComponentToDFMText(multi);
  EXPECT_EQ(multiText.find("OptionList"), std::string::npos);
  // These two are written even at their defaults, while the empty option list above is left out.
  EXPECT_NE(multiText.find("ShowFullText = True"), std::string::npos);
  EXPECT_NE(multiText.find("MaxVisibleRows = 8"), std::string::npos);
}

}  // namespace
}  // namespace rv
