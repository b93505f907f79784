// The Excel mapping: its program byte for byte, the XLCmd rewrite, column
// letters, its XML both ways and the control positions.
#include <gtest/gtest.h>

#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/ConvertError.h"
#include "sheets/definitions/RVXLCommands.h"

namespace rv {
namespace {

// The pointer is empty once the cell has moved into the page, so ref is taken first. The page then
// owns the cell, and the returned reference holds only while the page keeps it; a test may use it
// to set further fields, as the round trip does with IsMultiline.
TRVXLCellCommand& AddCell(TRVXLPage& page, const std::string& column, int row, const std::string& translation) {
  auto cell = std::make_unique<TRVXLCellCommand>();
  cell->Column = column;
  cell->Row = row;
  cell->Translation = translation;
  auto& ref = *cell;
  page.AddCommand(std::move(cell));
  return ref;
}

std::string WriteDefinitions(const TRVXLDefinitions& defs) {
  TNorvXMLWriter writer;
  defs.WriteXML(writer);
  return writer.GetXMLText();
}

// Reads the ExcelDefinitions element of the XML text into defs.
void ReadDefinitions(const std::string& xml, TRVXLDefinitions& defs) {
  // The node handed to LoadFromNode belongs to this local reader, so defs has to copy what it
  // keeps: the DOM is gone when the function returns.
  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.DomOptions = roIncludeEmptyTags;  // as the sheet reads
  reader.ParseString(xml);
  defs.LoadFromNode(*reader.Dom().DocumentElement());
}

// The two numbers in Command(0,0) are the page index and the command's index on that page, both
// from 0. They are not a cell position: column B and row 4 appear nowhere in the program.
TEST(XLDefinitions, OneCellProgramIsExact) {
  TRVXLDefinitions defs;
  AddCell(defs.GetPage(defs.AddPage("Quote")), "B", 4, "M.Price * 2");
  // The globals are followed by two line breaks even when they are empty, which is why the text
  // starts with a blank pair.
  EXPECT_EQ(defs.BuildScript(),
            "\r\n\r\nFUNCTION Page0\r\nXLDefs.Command(0,0).Data = M.Price * 2\r\nEND FUNCTION\r\n\r\nPage0\r\n");
}

// The order is globals, the open and close routines, then for each page its own routine followed
// by its three hooks, and last the calls. Only the PageN routines are called at the end; the hooks
// are just defined there for others to call.
TEST(XLDefinitions, FullProgramHasEveryRoutineInOrder) {
  TRVXLDefinitions defs;
  defs.GlobalVariables = "Dim Total";
  defs.OnAfterOpenScript = "Total = 0";
  defs.OnBeforeCloseScript = "Total = 1";
  TRVXLPage& first = defs.GetPage(defs.AddPage("A"));
  AddCell(first, "A", 1, "Q.Name");
  // This text names XLCmd, so it becomes a statement of its own with the target put in place. The
  // cell before it has no XLCmd and is written as the right side of an assignment.
  AddCell(first, "B", 2, "If Q.X = 1 Then XLCmd = 5");
  first.MultiLineScript = "Row = Row + 1";
  first.OnBeforeDataScript = "Total = Total + 1";
  first.OnAfterDataScript = "Total = Total - 1";
  // A page without commands or scripts still gets a routine and a call, so routine numbers stay
  // equal to page indexes.
  defs.AddPage("Empty");
  EXPECT_EQ(defs.BuildScript(),
            "Dim Total\r\n\r\n"
            "FUNCTION OnAfterOpen\r\nTotal = 0\r\nEND FUNCTION\r\n\r\n"
            "FUNCTION OnBeforeClose\r\nTotal = 1\r\nEND FUNCTION\r\n\r\n"
            "FUNCTION Page0\r\n"
            "XLDefs.Command(0,0).Data = Q.Name\r\n"
            "If Q.X = 1 Then XLDefs.Command(0,1).Data = 5\r\n"
            "END FUNCTION\r\n\r\n"
            "FUNCTION MultiLineOffset_Page0\r\nRow = Row + 1\r\nEND FUNCTION\r\n\r\n"
            "FUNCTION OnBeforeData_Page0\r\nTotal = Total + 1\r\nEND FUNCTION\r\n\r\n"
            "FUNCTION OnAfterData_Page0\r\nTotal = Total - 1\r\nEND FUNCTION\r\n\r\n"
            "FUNCTION Page1\r\nEND FUNCTION\r\n\r\n"
            "Page0\r\nPage1\r\n");
}

// A translation with XLCmd in that exact spelling is taken as a whole statement; without it the
// text is assigned to the command's data. So the third case, with only xlcmd, goes unchanged
// behind the assignment, and an empty translation leaves an empty right side.
TEST(XLDefinitions, CommandLineRewritesXLCmdOnlyWhenSpeltExactly) {
  struct Case {
    const char* translation;
    const char* line;
  } cases[] = {
      {"If Q.X = 1 Then XLCmd = 5", "If Q.X = 1 Then XLDefs.Command(2,3).Data = 5"},
      // Detected case-sensitively, then every spelling is replaced.
      {"XLCmd = 1: xlcmd = xlCMD + 1", "XLDefs.Command(2,3).Data = 1: XLDefs.Command(2,3).Data = XLDefs.Command(2,3).Data + 1"},
      {"If Q.X = 1 Then xlcmd = 5", "XLDefs.Command(2,3).Data = If Q.X = 1 Then xlcmd = 5"},
      {"", "XLDefs.Command(2,3).Data = "},
  };
  for (const auto& c : cases) {
    TRVXLDefinitions defs;
    // Three pages and three filler cells put the tested cell at page 2, command 3. Two different
    // indexes, neither of them 0, show up a swap of page and command in the line.
    for (int p = 0; p < 3; ++p) defs.AddPage("P" + std::to_string(p));
    TRVXLPage& page = defs.GetPage(2);
    for (int i = 0; i < 3; ++i) AddCell(page, "A", 1, "0");
    AddCell(page, "A", 1, c.translation);
    EXPECT_EQ(defs.GetCommandLine(2, 3), c.line) << c.translation;
  }
}

// The letters count in base 26 with digits 1 to 26 and no zero, so Z (26) is followed by AA (27).
// XFD is 24 * 676 + 6 * 26 + 4 = 16384.
TEST(XLDefinitions, ColumnLetters) {
  struct Case {
    int number;
    const char* letters;
  } cases[] = {{1, "A"},     {26, "Z"},     {27, "AA"},    {52, "AZ"},   {53, "BA"},
               {702, "ZZ"},  {703, "AAA"},  {728, "AAZ"},  {729, "ABA"}, {16384, "XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnNumberToLetters(c.number), c.letters) << c.number;
    EXPECT_EQ(ColumnLettersToNumber(c.letters), c.number) << c.letters;
  }
  // ASSERT ends the test at the first number that does not come back, instead of reporting
  // thousands of failures.
  for (int n = 1; n <= 16384; ++n) ASSERT_EQ(ColumnLettersToNumber(ColumnNumberToLetters(n)), n) << n;
  // Beyond the last worksheet column and below the first: no letters.
  for (int n : {0, -1, 16385, 1 << 30}) EXPECT_EQ(ColumnNumberToLetters(n), "") << n;
  // Lower and mixed case are read too, although letters are written as capitals: aZ is 1 * 26 + 26
  // = 52.
  EXPECT_EQ(ColumnLettersToNumber("xfd"), 16384);
  EXPECT_EQ(ColumnLettersToNumber("aZ"), 52);
  // 0 is the answer for text that is no column, which is free for this because columns start at 1.
  // Ten letters are in the list because their value, over five million million, does not fit a
  // 32-bit int.
  for (const char* bad : {"", "A1", "$A", " A", "AAAAAAAAAA"}) EXPECT_EQ(ColumnLettersToNumber(bad), 0) << bad;
}

// An Open XML template passes on its extension as spelt, capitals included; the other names here
// give .xls, even .xlt and an empty name. In the last case the dot belongs to the folder, so the
// file itself has no extension.
TEST(XLDefinitions, OutputExtensions) {
  struct Case {
    const char* original;
    bool openXML;
    const char* extension;
  } cases[] = {{"Quote.XLSM", true, ".XLSM"}, {"Quote.xlsx", true, ".xlsx"}, {"Quote.xlt", false, ".xls"},
               {"Quote.xls", false, ".xls"},  {"", false, ".xls"},          {"forms.xlsx/Quote", false, ".xls"}};
  for (const auto& c : cases) {
    TRVXLDefinitions defs;
    defs.OriginalFilename = c.original;
    EXPECT_EQ(defs.IsOpenXMLTemplate(), c.openXML) << c.original;
    EXPECT_EQ(defs.GetOutputExtension(), c.extension) << c.original;
  }
}

TEST(XLDefinitions, XmlRoundTripKeepsEveryCommandKind) {
  TRVXLDefinitions defs;
  defs.RenamePages = false;
  defs.MaxQuotesPerFile = 3;
  defs.GlobalVariables = "Dim A";
  defs.OnAfterOpenScript = "A = 1";
  defs.OnBeforeCloseScript = "A = 2";
  // The ampersand and angle brackets here, and the quotes in the page name, must be escaped when
  // written and restored when read.
  defs.OriginalFilename = "R&D <Quote>.xlsx";
  // An empty set differs from the default, which is written as [xdoDisableEvents]. It must
  // therefore be read back as 0 and not fall back to the default.
  defs.Options = 0;
  TRVXLPage& page = defs.GetPage(defs.AddPage("Costs & \"Prices\"", 3, 2, 5, 40));
  // The numbers are ColCount, RowCount, ColOffset and RowOffset in that order. They all differ, so
  // two fields swapped in the XML would fail the checks below.
  page.OnBeforeDataScript = "A = A + 1";
  AddCell(page, "AB", 12, "Q.Price < 5 & Q.Cost > 1").IsMultiline = true;
  auto picture = std::make_unique<TRVXLPictureCommand>();
  picture->TopLeftColumn = "C";
  picture->TopLeftRow = 3;
  picture->BottomRightColumn = "F";
  picture->BottomRightRow = 9;
  picture->Translation = "M.MainPicture";
  page.AddCommand(std::move(picture));
  // CreateXLCommand picks the class by element name. These six form controls follow the cell and
  // the picture, which makes the eight commands expected after the read.
  for (const char* element : {"CHECKBOX", "LISTBOX", "RADIOBUTTON", "RECTANGLE", "OLECOMBOBOX", "TEXTBOX"}) {
    auto command = CreateXLCommand(element);
    ASSERT_TRUE(command) << element;
    auto* form = dynamic_cast<TRVXLFormControlCommand*>(command.get());
    ASSERT_TRUE(form) << element;
    // The description shows only the first name, so the second one is checked through
    // ControlNames.
    form->ControlNames = {std::string("Box1_") + element, "Second"};
    form->Translation = element;
    page.AddCommand(std::move(command));
  }
  defs.AddPage("Blank");  // written nowhere

  const std::string xml = WriteDefinitions(defs);
  TRVXLDefinitions back;
  ReadDefinitions(xml, back);
  EXPECT_FALSE(back.RenamePages);
  EXPECT_EQ(back.MaxQuotesPerFile, 3);
  EXPECT_EQ(back.GlobalVariables, "Dim A");
  EXPECT_EQ(back.OnAfterOpenScript, "A = 1");
  EXPECT_EQ(back.OnBeforeCloseScript, "A = 2");
  EXPECT_EQ(back.OriginalFilename, "R&D <Quote>.xlsx");
  EXPECT_EQ(back.Options, 0u);
  ASSERT_EQ(back.GetPageCount(), 1);
  const TRVXLPage& p = back.GetPage(0);
  EXPECT_EQ(p.Name, "Costs & \"Prices\"");
  EXPECT_EQ(p.ColCount, 3);
  EXPECT_EQ(p.RowCount, 2);
  EXPECT_EQ(p.ColOffset, 5);
  EXPECT_EQ(p.RowOffset, 40);
  EXPECT_EQ(p.OnBeforeDataScript, "A = A + 1");
  // ASSERT guards the fixed indexes and casts below, which would be out of range on a shorter
  // list.
  ASSERT_EQ(p.GetCommandCount(), 8);
  // page was taken before Blank was added and is still used here, so the test also needs AddPage
  // to leave existing pages where they are.
  for (int i = 0; i < p.GetCommandCount(); ++i)
    EXPECT_EQ(p.GetCommand(i).GetDescription(), page.GetCommand(i).GetDescription()) << i;
  auto& cell = dynamic_cast<TRVXLCellCommand&>(p.GetCommand(0));
  EXPECT_EQ(cell.Column, "AB");
  EXPECT_EQ(cell.Row, 12);
  EXPECT_EQ(cell.Translation, "Q.Price < 5 & Q.Cost > 1");
  EXPECT_TRUE(cell.IsMultiline);
  auto& pic = dynamic_cast<TRVXLPictureCommand&>(p.GetCommand(1));
  EXPECT_EQ(pic.GetDescription(), "Picture : C-F");
  EXPECT_EQ(pic.TopLeftRow, 3);
  EXPECT_EQ(pic.BottomRightRow, 9);
  // Index 4 is the radio button: cell 0, picture 1, check box 2, list box 3.
  auto& radio = dynamic_cast<TRVXLRadioButtonCommand&>(p.GetCommand(4));
  EXPECT_EQ(radio.ControlNames, (std::vector<std::string>{"Box1_RADIOBUTTON", "Second"}));
  EXPECT_EQ(radio.GetDescription(), "RadioButton : Box1_RADIOBUTTON");
  EXPECT_FALSE(radio.IsMultiline);
  // Written again, the XML is the same bytes.
  EXPECT_EQ(WriteDefinitions(back), xml);
}

// Settings that hold their default are left out, yet OriginalFilename and Options are written even
// then, the first as an empty element.
TEST(XLDefinitions, DefaultsWriteTheLeastXml) {
  TRVXLDefinitions defs;
  AddCell(defs.GetPage(defs.AddPage("Q")), "A", 1, "1");
  const std::string xml = WriteDefinitions(defs);
  EXPECT_EQ(xml.find("RenamePages"), std::string::npos);
  EXPECT_EQ(xml.find("MaxQuotesPerFile"), std::string::npos);
  EXPECT_EQ(xml.find("ColCount"), std::string::npos);
  EXPECT_EQ(xml.find("IsMultiline"), std::string::npos);
  EXPECT_NE(xml.find("<OriginalFilename />"), std::string::npos);
  EXPECT_NE(xml.find("<Options>[xdoDisableEvents]</Options>"), std::string::npos);
}

// SingleItemPerFile has no text and counts by being there: it sets MaxQuotesPerFile to 1. Blanks
// around true are ignored, and an unknown option or an unknown element in a page is skipped
// without an error.
TEST(XLDefinitions, OlderSpellingsRead) {
  TRVXLDefinitions defs;
  ReadDefinitions(
      "<ExcelDefinitions><SingleItemPerFile/><RenamePages> true </RenamePages>"
      "<Options>[xdoDisableEvents,xdoSomethingNewer]</Options>"
      "<PAGE Name=\"A\"><CELL Column=\"B\" Row=\"2\"><Translation>1</Translation>"
      "<IsMultiline>true</IsMultiline></CELL><UNKNOWN/></PAGE></ExcelDefinitions>",
      defs);
  EXPECT_EQ(defs.MaxQuotesPerFile, 1);
  EXPECT_TRUE(defs.RenamePages);
  EXPECT_EQ(defs.Options, 1u << xdoDisableEvents);
  ASSERT_EQ(defs.GetPageCount(), 1);
  ASSERT_EQ(defs.GetPage(0).GetCommandCount(), 1);
  // Only a capital T counts.
  EXPECT_FALSE(defs.GetPage(0).GetCommand(0).IsMultiline);
  // Written back as the number.
  const std::string xml = WriteDefinitions(defs);
  EXPECT_NE(xml.find("<MaxQuotesPerFile>1</MaxQuotesPerFile>"), std::string::npos);
  EXPECT_EQ(xml.find("SingleItemPerFile"), std::string::npos);
}

// In the second and third text a good number comes before the bad one, so the error must come from
// the later attribute. An empty row attribute is an error as well, not a zero.
TEST(XLDefinitions, BadNumbersFailTheRead) {
  for (const char* xml : {
           "<ExcelDefinitions><PAGE Name=\"A\"><CELL Column=\"B\" Row=\"two\"/></PAGE></ExcelDefinitions>",
           "<ExcelDefinitions><PAGE Name=\"A\" ColCount=\"2\" ColOffset=\"x\"/></ExcelDefinitions>",
           "<ExcelDefinitions><PAGE Name=\"A\"><PICTURE TopLeftRow=\"1\" BottomRightRow=\"\"/></PAGE></ExcelDefinitions>",
           "<ExcelDefinitions><MaxQuotesPerFile>many</MaxQuotesPerFile></ExcelDefinitions>",
           "<ExcelDefinitions><RenamePages>perhaps</RenamePages></ExcelDefinitions>",
       }) {
    TRVXLDefinitions defs;
    EXPECT_THROW(ReadDefinitions(xml, defs), EConvertError) << xml;
  }
}

// Between two cells Assign copies the definition, here column, row, translation and the multiline
// flag, but leaves out Data, the computed result.
TEST(XLDefinitions, CommandsAssignAndDescribe) {
  TRVXLCellCommand cell;
  cell.Column = "C";
  cell.Row = 7;
  cell.Translation = "1";
  cell.IsMultiline = true;
  cell.Data = "computed";
  TRVXLCellCommand copy;
  copy.Assign(cell);
  EXPECT_EQ(copy.GetDescription(), "Cell : C7");
  EXPECT_TRUE(copy.IsMultiline);
  EXPECT_EQ(copy.Data, "");
  // Another class takes only the shared fields.
  TRVXLCheckboxCommand box;
  box.ControlNames = {"Check 1"};
  box.Assign(cell);
  EXPECT_EQ(box.Translation, "1");
  EXPECT_EQ(box.ControlNames, std::vector<std::string>{"Check 1"});
  // Both classes are form controls with names of their own, yet they count as different classes,
  // so the names stay behind.
  TRVXLListboxCommand list;
  list.Assign(box);
  EXPECT_TRUE(list.ControlNames.empty());
  EXPECT_EQ(list.GetDescription(), "Listbox : ");

  TNorvXMLAttributeList attrs;
  cell.AddXMLAttributes(attrs);
  EXPECT_EQ(attrs.GetValue("type"), "Cell");
  EXPECT_EQ(attrs.GetValue("data"), "computed");
  EXPECT_EQ(attrs.GetValue("r"), "7");
  EXPECT_EQ(attrs.GetValue("c"), "C");
  TNorvXMLAttributeList boxAttrs;
  box.AddXMLAttributes(boxAttrs);
  EXPECT_EQ(boxAttrs.Count(), 2);
  EXPECT_EQ(boxAttrs.GetValue("type"), "Checkbox");
}

// Clear drops the pages and sets MaxQuotesPerFile back to -1 but leaves Options as the caller set
// it. A page repeats when it has more than one place, here 1 column by 4 rows.
TEST(XLDefinitions, ClearKeepsOptionsAndPagesReportRepeats) {
  TRVXLDefinitions defs;
  defs.Options = 0;
  defs.AddPage("A");
  EXPECT_FALSE(defs.HasRepeatedPages());
  defs.AddPage("B", 1, 4, 0, 20);
  EXPECT_TRUE(defs.HasRepeatedPages());
  EXPECT_TRUE(defs.GetPage(0).IsEmpty());
  // A script of blanks and line breaks counts as no script.
  defs.GetPage(0).MultiLineScript = "  \r\n ";
  EXPECT_TRUE(defs.GetPage(0).IsEmpty());
  defs.Clear();
  EXPECT_EQ(defs.GetPageCount(), 0);
  EXPECT_EQ(defs.Options, 0u);
  EXPECT_EQ(defs.MaxQuotesPerFile, -1);
}

// Names that differ only in case may both be added; the search returns the earlier one, as Left
// 10.5 shows. 10.5 has an exact binary form, so comparing floats for equality works here.
TEST(XLDefinitions, ControlPositionsFindByNameIgnoringCase) {
  TRVXLControlPositionList list;
  EXPECT_EQ(list.AddPosition("Check 1", 10.5f, 20, 30, 40), 0);
  EXPECT_EQ(list.AddPosition("check 1", 1, 2, 3, 4), 1);
  TRVXLControlPosition* found = list.FindByName("CHECK 1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Left, 10.5f);
  EXPECT_TRUE(found->SameRange(10.5f, 20, 30, 40));
  EXPECT_FALSE(found->SameRange(10.5f, 20, 30, 41));
  EXPECT_EQ(list.FindByName("Check 2"), nullptr);
}

}  // namespace
}  // namespace rv
