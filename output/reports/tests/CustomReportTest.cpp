/*
 * Checks custom reports from three sides: the Basic script that BuildScript writes, the rules for
 * columns and groups, and the XML file a report is saved to and loaded from. The script tests set
 * up a report, build it and then compare whole lines or search the joined text. Scripts are parsed
 * at most, not run, so no data grid is needed. The file tests work in a temporary folder.
 */
#include "output/reports/RVCustomReports.h"

#include <gtest/gtest.h>

#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/script/Parser.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/DateTime.h"
#include "sheets/controls/RVLink.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Each line ends with LF, so a search text with \n in it can check that two script lines follow
// each other.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void ExpectParses(const std::vector<std::string>& script) {
  std::vector<script::Diagnostic> errors;
  script::ParseProgram(Joined(script), errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front().message) << "\n" << Joined(script);
}

const TDateTime kToday = EncodeDate(2026, 3, 5);

// ModelNumber (linked, right), a group Color+Size joined by "/", a
// disabled column and a header with both kinds of marker.
class CustomReportFixture : public ::testing::Test {
protected:
  // The indexes used in the tests come from this order: ModelNumber 0, Color 1, Size 2 and
  // stdNotes 3, with group 0 over columns 1 to 2.
  void SetUp() override {
    report_.Title = "Toys Custom Report";
    report_.SheetFile = "toys.rvx";
    TRVCustomReportColumn& model = report_.AddColumn("ModelNumber", "@");
    model.Link = &link_;
    model.Alignment = taRightJustify;
    report_.AddColumn("Color", "");
    report_.AddColumn("Size", "0.0").GroupSeparator = "/";
    report_.AddColumn("stdNotes", "").Enabled = false;
    report_.AddGroup(1, 2, "Color & Size");
    report_.HeaderText = "Items: {%Report.RowCount%}\r\nFor {{ stdBuyer }}";
  }

  // The ModelNumber column holds the address of this link; declared before report_, it is
  // destroyed after it.
  TRVLink link_;
  TRVCustomReport report_;
};

// Fixes the script line for line: columns, title texts, then the row loop. The disabled stdNotes
// leaves no trace, and the group counts as one report column, so its data goes to index 1. Color
// starts szGroupData with an empty separator and Size adds its own "/".
TEST_F(CustomReportFixture, BuildsTheGoldenScript) {
  report_.BuildScript(kToday);
  // In the header the {% %} marker goes in as an expression, the {{ }} marker becomes a read from
  // row InputRow with the blanks around the name gone, and the line break turns into _CR. The two
  // literals there without a comma between them are one script line.
  const std::vector<std::string> expected = {
      "iCol = Report.AddColumn(\"Model Number\", 1.0, taRightJustify,\"@\")",
      "Report.SetColumnLink(iCol,RVForm.Link(\"ModelNumber\",0))",
      "iCol = Report.AddColumn(\"Color & Size\", 1.0, taLeftJustify,\"\")",
      "Report.AddReportText(rsTitle, \"Items: \" + Report.RowCount+ \"\" + _CR + \"For \"+ "
      "dgData.GetData(InputRow,\"stdBuyer\",0) +\"\", 0, \"Arial\",10,0)",
      "Report.AddReportText(rsTitle, \"Date: Mar 5, 2026\",DT_RIGHT, \"Arial\",10,0)",
      "RowCount = dgData.RowCount",
      "for iRow = 0 to RowCount-1",
      "Report.AddRow",
      "Report.SetDataByIndex(0,dgData.GetData(iRow,\"ModelNumber\",0))",
      "szData = RVForm.Link(\"Color\",0).FormatData(dgData.GetData(iRow,\"Color\",0))",
      "szGroupData = AppendString(\"\",szData,\"\")",
      "szData = RVForm.Link(\"Size\",0).FormatData(dgData.GetData(iRow,\"Size\",0))",
      "szGroupData = AppendString(szGroupData, szData,\"/\")",
      "Report.SetDataByIndex(1, szGroupData)",
      "Next",
      "Report.DeleteBlankColumns",
  };
  EXPECT_EQ(report_.Script, expected);
  ExpectParses(report_.Script);
}

// With Color disabled, Size opens the group: its format 0.0 goes to the group's column, and its
// separator is not written, since the first enabled member starts from an empty one.
TEST_F(CustomReportFixture, GroupStartsAtItsFirstEnabledColumn) {
  report_.CustomColumns[1].Enabled = false;
  report_.CustomColumns[2].GroupSeparator = "\xB6";
  report_.HeaderText.clear();
  report_.HideBlankColumns = false;
  report_.BuildScript(kToday);
  const std::string script = Joined(report_.Script);
  EXPECT_NE(script.find("iCol = Report.AddColumn(\"Color & Size\", 1.0, taLeftJustify,\"0.0\")"), std::string::npos);
  // The closing quote matters: the group title "Color & Size" stays in the script, but no call may
  // name the field Color.
  EXPECT_EQ(script.find("\"Color\""), std::string::npos);
  EXPECT_NE(script.find("szGroupData = AppendString(\"\",szData,\"\")\nReport.SetDataByIndex(1, szGroupData)"),
            std::string::npos);
  EXPECT_EQ(script.find("DeleteBlankColumns"), std::string::npos);
  EXPECT_EQ(script.find("AddReportText(rsTitle, \"\""), std::string::npos);
}

// Both edits leave the group without a usable column, so ModelNumber is the only report column and
// index 1 must not be filled. The unary plus turns each lambda into a plain function pointer,
// which gives the list one element type.
TEST_F(CustomReportFixture, GroupWithoutEnabledOrValidColumnsAddsNothing) {
  // No enabled column, then a group whose First lies after its Last (the
  // editor can leave that).
  for (auto edit : {+[](TRVCustomReport& r) { r.CustomColumns[1].Enabled = r.CustomColumns[2].Enabled = false; },
                    +[](TRVCustomReport& r) { r.Groups[0].First = 2, r.Groups[0].Last = 1; }}) {
    // SetUp adds the same field names again, which AddColumn would refuse without the Clear.
    report_.Clear();
    SetUp();
    report_.CustomColumns.erase(report_.CustomColumns.begin() + 3);
    edit(report_);
    report_.BuildScript(kToday);
    const std::string script = Joined(report_.Script);
    EXPECT_EQ(script.find("Color & Size"), std::string::npos) << script;
    EXPECT_EQ(script.find("szGroupData"), std::string::npos) << script;
    EXPECT_EQ(script.find("SetDataByIndex(1"), std::string::npos) << script;
    ExpectParses(report_.Script);
  }
  // A group reaching past the last column takes the columns that exist.
  report_.Groups[0].First = 1;
  // The report is still the one from the second pass, with three columns, so 1 to 9 comes down to
  // Color and Size.
  report_.Groups[0].Last = 9;
  report_.BuildScript(kToday);
  const std::string script = Joined(report_.Script);
  EXPECT_NE(script.find("AddColumn(\"Color & Size\""), std::string::npos) << script;
  EXPECT_NE(script.find("Report.SetDataByIndex(1, szGroupData)"), std::string::npos) << script;
}

// Each text is a Basic string expression. A marker closes the literal before it and opens a new
// one after it, so a marker at either end leaves an empty "". A quote in plain text is doubled,
// and {% without its %} stays plain text.
TEST(CustomReportScript, HeaderTextCases) {
  struct Case {
    const char* header;
    const char* text;  // what stands between AddReportText(rsTitle, and , 0,
  };
  const Case cases[] = {
      {"Rows {%Report.RowCount%}", "\"Rows \" + Report.RowCount+ \"\""},
      {"{%Report.RowCount%} rows", "\"\" + Report.RowCount+ \" rows\""},
      {"a{%Report.RowCount%}b", "\"a\" + Report.RowCount+ \"b\""},
      {"a\r\nb", "\"a\" + _CR + \"b\""},
      {"12\" Doll {{ModelNumber}}", "\"12\"\" Doll \"+ dgData.GetData(InputRow,\"ModelNumber\",0) +\"\""},
      {"{{a}}{%1+2%}{{b}}", "\"\"+ dgData.GetData(InputRow,\"a\",0) +\"\" + 1+2+ \"\"+ dgData.GetData(InputRow,\"b\",0) +\"\""},
      {"open {% only", "\"open {% only\""},
  };
  for (const Case& c : cases) {
    TRVCustomReport report;
    report.HeaderText = c.header;
    report.BuildScript(kToday);
    ASSERT_GE(report.Script.size(), 1u);
    EXPECT_EQ(report.Script[0], std::string("Report.AddReportText(rsTitle, ") + c.text + ", 0, \"Arial\",10,0)")
        << c.header;
    ExpectParses(report.Script);
  }
}

// The text of a {% %} marker enters the script as code, so BuildScript raises unless it is exactly
// one expression. Here one closes the call and appends statements, one lacks its second operand,
// one is split by a line break and one is empty.
TEST(CustomReportScript, HeaderMarkerThatIsNoSingleExpressionIsRefused) {
  const char* headers[] = {
      "x {%\"\") : Kill(\"a\") : x = (\"%}",
      "{%1 +%}",
      "{%a\r\nb%}",
      "{%%}",
  };
  for (const char* header : headers) {
    TRVCustomReport report;
    report.HeaderText = header;
    try {
      report.BuildScript(kToday);
      ADD_FAILURE() << "accepted: " << header;
    } catch (const ERVCustomReportError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a single expression"), std::string::npos) << e.what();
    }
  }
}

// The column title carries quotes, a bracket and a line break that would end the call if copied as
// they are. Doubling each quote keeps them inside one literal: 12" Doll becomes 12"" Doll, and the
// format 0"0 becomes 0""0.
TEST(CustomReportScript, QuotesInEveryLiteralAreDoubled) {
  TRVCustomReport report;
  report.Title = "12\" Doll";
  TRVCustomReportColumn& c = report.AddColumn("Size", "0\"0");
  c.Title = "12\" Doll\")\r\nShell(\"x";
  report.AddColumn("Color", "").GroupSeparator = "\" & \"";
  report.AddColumn("Shape", "");
  report.AddGroup(1, 2, "G\"1");
  report.BuildScript(kToday);
  EXPECT_EQ(report.Script[0], "iCol = Report.AddColumn(\"12\"\" Doll\"\")\r\nShell(\"\"x\", 1.0, taLeftJustify,\"0\"\"0\")");
  EXPECT_EQ(report.Script[1], "iCol = Report.AddColumn(\"G\"\"1\", 1.0, taLeftJustify,\"\")");
  const std::string script = Joined(report.Script);
  EXPECT_NE(script.find("AppendString(szGroupData, szData,\" \")"), std::string::npos);
  // A literal with a line break in it is still one literal.
  report.CustomColumns[0].Title = "12\" Doll";
  report.BuildScript(kToday);
  ExpectParses(report.Script);
}

// A default title drops the std prefix and parts the words. Names are compared regardless of case,
// and the number in the message is the index of the column already there: Cost_FOB is 1.
TEST(CustomReportColumns, AddColumnErrorsAndDefaults) {
  TRVCustomReport report;
  const TRVCustomReportColumn& c = report.AddColumn("stdLastAuthor", "");
  EXPECT_EQ(c.Title, "Last Author");
  EXPECT_TRUE(c.Enabled);
  EXPECT_EQ(c.Alignment, taLeftJustify);
  EXPECT_EQ(c.Link, nullptr);
  report.AddColumn("Cost_FOB", "");
  try {
    report.AddColumn("COST_fob", "");
    FAIL();
  } catch (const ERVCustomReportError& e) {
    EXPECT_STREQ(e.what(), "AddColumn: Column already exists (1).");
  }
  // A name that is empty, starts with a digit or holds a blank, quote, dot or bracket is refused,
  // and a refused name must not change the list.
  for (const char* bad : {"", "1abc", "a b", "a\"b", "a.b", "x)"})
    EXPECT_THROW(report.AddColumn(bad, ""), ERVCustomReportError) << bad;
  EXPECT_EQ(report.CustomColumns.size(), 2u);
}

// The later group is added first, so it is the sorting by First that makes early group 0 and late
// group 1 in the rest of the test.
TEST(CustomReportGroups, OverlapFindAndDragLimits) {
  TRVCustomReport report;
  for (const char* f : {"a", "b", "c", "d", "e", "f", "g", "h"}) report.AddColumn(f, "");
  report.AddGroup(5, 6, "late");
  report.AddGroup(1, 3, "early");
  ASSERT_EQ(report.Groups.size(), 2u);
  EXPECT_EQ(report.Groups[0].Title, "early");  // kept sorted by First

  struct Overlap {
    int first, last, group;
  };
  for (const Overlap& o : {Overlap{3, 4, 0}, Overlap{0, 1, 0}, Overlap{2, 2, 0}, Overlap{0, 7, 0}, Overlap{4, 5, 1}}) {
    try {
      report.AddGroup(o.first, o.last, "x");
      ADD_FAILURE() << o.first << ".." << o.last;
    } catch (const ERVCustomReportError& e) {
      EXPECT_EQ(std::string(e.what()), "AddGroup: New Group overlaps existing group (" + std::to_string(o.group) + ")");
    }
  }

  struct Place {
    int column, group;
    TRVGroupPosition position;
  };
  for (const Place& p : {Place{0, -1, gpNone}, Place{1, 0, gpFirst}, Place{2, 0, gpInside}, Place{3, 0, gpLast},
                         Place{4, -1, gpNone}, Place{5, 1, gpFirst}, Place{6, 1, gpLast}, Place{7, -1, gpNone}}) {
    const TRVGroupPlace found = report.FindGroup(p.column);
    EXPECT_EQ(found.Group, p.group) << p.column;
    EXPECT_EQ(found.Position, p.position) << p.column;
  }
  // The limits are one above the zero-based columns: group 0 can spread over columns 0 to 4,
  // giving 1 and 5, and group 1 over 4 to 7, giving 5 and 8.
  EXPECT_EQ(report.GroupDragLimits(0), std::make_pair(1, 5));
  EXPECT_EQ(report.GroupDragLimits(1), std::make_pair(5, 8));

  report.CustomColumns[1].Enabled = false;
  report.CustomColumns[3].Enabled = false;
  EXPECT_EQ(report.FirstEnabledInGroup(0), 2);
  EXPECT_EQ(report.LastEnabledInGroup(0), 2);
  EXPECT_EQ(report.FirstEnabledInGroup(7), -1);

  report.DeleteGroup(0);
  // Only late remains, now as group 0, and with no neighbour it can reach all eight columns.
  EXPECT_EQ(report.GroupDragLimits(0), std::make_pair(1, 8));
  // Column a goes to the end and the others move up one place; 8 is one past the last index and
  // raises.
  report.MoveColumn(0, 7);
  EXPECT_EQ(report.CustomColumns[7].FieldName, "a");
  EXPECT_EQ(report.CustomColumns[0].FieldName, "b");
  EXPECT_THROW(report.MoveColumn(0, 8), ERVCustomReportError);
}

class CustomReportFileTest : public CustomReportFixture {
protected:
  // Asks xmllint, a separate parser, so a mistake shared by the report's own writer and reader
  // still shows. Error output is merged in, so a failed query spoils the comparison and appears in
  // its message.
  std::string XPath(const std::string& file, const std::string& path) {
    return test::TrimLineBreaks(
        test::RunCommand("xmllint --xpath " + test::ShellQuote(path) + " " + test::ShellQuote(file) + " 2>&1").output);
  }
  test::TempFolder dir_;
};

// The test does not make sub/folder itself, so SaveToFile has to. The template name and the column
// title hold characters that need escaping in XML.
TEST_F(CustomReportFileTest, RoundTripsThroughItsXmlFile) {
  report_.ExcelTemplateFilename = "t <1>.xlsx";
  report_.CustomColumns[0].Title = "Item \"No\" & more";
  report_.AddColumn("Cost_FOB", "");
  report_.AddGroup(4, 4, "Cost");  // a one-column group
  const std::string file = dir_ / "sub/folder/toys.xml";
  report_.SaveToFile(file);

  EXPECT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(file) + " 2>&1").exitCode, 0);
  EXPECT_EQ(XPath(file, "string(/RVCustomReport/@rvx)"), "toys.rvx");
  // Columns sit below CustomColumns, so this path finds nothing and string() gives an empty text.
  EXPECT_EQ(XPath(file, "string(/RVCustomReport/Column[1]/Title)"), "");
  EXPECT_EQ(XPath(file, "string(/RVCustomReport/CustomColumns/Column[1]/Title)"), "Item \"No\" & more");
  EXPECT_EQ(XPath(file, "count(/RVCustomReport/CustomColumns/Group[@title='Color & Size']/Column)"), "2");
  EXPECT_EQ(XPath(file, "count(/RVCustomReport/CustomColumns/Group[@title='Cost']/Column)"), "1");
  EXPECT_EQ(XPath(file, "string(//Column[@fieldname='Size']/Format)"), "0.0");
  EXPECT_EQ(XPath(file, "count(//Column[@fieldname='ModelNumber']/Format)"), "0");  // "@" is not written
  EXPECT_EQ(XPath(file, "count(//Column[@fieldname='Color']/Title)"), "0");       // default title
  EXPECT_EQ(XPath(file, "string(//Column[@fieldname='stdNotes']/@enabled)"), "False");
  EXPECT_EQ(XPath(file, "string(/RVCustomReport/HideBlankColumns)"), "True");

  TRVCustomReport loaded;
  loaded.LoadFromFile(file, false);
  // The file keeps no alignment (the sheet gives it) and writes no "@".
  EXPECT_EQ(loaded.CustomColumns[0].Format, "");
  EXPECT_EQ(loaded.CustomColumns[0].Alignment, taLeftJustify);
  // Brings the original down to what the file can hold before comparing. The link is not in the
  // file either, but SameSettings does not compare links.
  report_.CustomColumns[0].Format.clear();
  report_.CustomColumns[0].Alignment = taLeftJustify;
  EXPECT_TRUE(loaded.SameSettings(report_));
  EXPECT_EQ(loaded.Title, report_.Title);
  EXPECT_EQ(loaded.ExcelTemplateFilename, report_.ExcelTemplateFilename);
  // An XML parser turns a raw CR LF into LF, so equality here also shows that the header's CR
  // survives the file.
  EXPECT_EQ(loaded.HeaderText, report_.HeaderText);
  EXPECT_EQ(loaded.FileName, file);
  ASSERT_EQ(loaded.Groups.size(), 2u);
  EXPECT_EQ(loaded.Groups[1].First, 4);
  EXPECT_EQ(loaded.Groups[1].Last, 4);
  EXPECT_EQ(loaded.CustomColumns[2].GroupSeparator, "/");

  const TRVCustomReportFileInfo info = TRVCustomReport::ReadCustomReportFileInfo(file);
  EXPECT_EQ(info.SheetFile, "toys.rvx");
  EXPECT_EQ(info.Title, "Toys Custom Report");
}

// The file gives the order and the sheet fills in the rest: size matches Size regardless of case
// and keeps the file's spelling, Gone stays though the sheet lacks it, and Color and stdNotes
// follow in their old order.
TEST_F(CustomReportFileTest, MergeKeepsSheetFieldsAtTheEnd) {
  const std::string file = dir_ / "saved.xml";
  WriteFileAtomic(file,
                  "<?xml version=\"1.0\"?><RVCustomReport rvx=\"toys.rvx\" title=\"Mine\"><HideBlankColumns>False"
                  "</HideBlankColumns><CustomColumns><Column fieldname=\"size\" enabled=\"False\"><Title>Sz</Title>"
                  "</Column><Column fieldname=\"ModelNumber\" enabled=\"True\"/><Column fieldname=\"Gone\" "
                  "enabled=\"True\"/></CustomColumns></RVCustomReport>");
  report_.LoadFromFile(file, true);
  std::vector<std::string> fields;
  for (const auto& c : report_.CustomColumns) fields.push_back(c.FieldName);
  EXPECT_EQ(fields, (std::vector<std::string>{"size", "ModelNumber", "Gone", "Color", "stdNotes"}));
  EXPECT_EQ(report_.CustomColumns[0].Title, "Sz");
  EXPECT_FALSE(report_.CustomColumns[0].Enabled);
  EXPECT_EQ(report_.CustomColumns[1].Link, &link_);  // the sheet's link and alignment
  EXPECT_EQ(report_.CustomColumns[1].Alignment, taRightJustify);
  EXPECT_FALSE(report_.HideBlankColumns);
  EXPECT_TRUE(report_.Groups.empty());  // the file decides the groups
  EXPECT_EQ(report_.Title, "Mine");
}

TEST_F(CustomReportFileTest, LoadErrors) {
  struct Case {
    const char* xml;
    const char* message;  // empty: any error
  };
  const Case cases[] = {
      {"<RVCustomReport><CustomColumns><Column fieldname=\"a\" enabled=\"True\"/><Column fieldname=\"b\" "
       "enabled=\"True\"/><Column fieldname=\"A\" enabled=\"True\"/></CustomColumns></RVCustomReport>",
       "AddColumn: Column already exists (0)."},
      {"<Other/>", "TRVCustomReport.LoadFromXMLnode - <RVCustomReport> tag not found."},
      {"<RVCustomReport><CustomColumns><Col fieldname=\"a\" enabled=\"True\"/></CustomColumns></RVCustomReport>",
       "TRVCustomReportColumnList.AddFromXMLNode - not a <Column> node."},
      {"<RVCustomReport><CustomColumns><Column fieldname=\"a\"/></CustomColumns></RVCustomReport>",
       "'' is not a valid boolean value"},
      {"<RVCustomReport><CustomColumns><Column fieldname=\"a\" enabled=\"maybe\"/></CustomColumns></RVCustomReport>",
       "'maybe' is not a valid boolean value"},
      {"<RVCustomReport><CustomColumns><Column fieldname=\"a&quot;)\" enabled=\"True\"/></CustomColumns>"
       "</RVCustomReport>",
       "AddColumn: \"a\")\" is not a valid field name."},
      {"<RVCustomReport><CustomColumns><Group title=\"g\"><Column fieldname=\"a\" enabled=\"True\"/></Group>"
       "<Group title=\"h\"><Column fieldname=\"b\" enabled=\"True\"/></Group></CustomColumns></RVCustomReport>",
       nullptr},
      {"<RVCustomReport><CustomColumns><Column", ""},
  };
  for (const Case& c : cases) {
    const std::string file = dir_ / "bad.xml";
    WriteFileAtomic(file, c.xml);
    TRVCustomReport report;
    // A null message marks the one case that must load: two neighbouring groups of one column
    // each, which have to stay two.
    if (!c.message) {
      EXPECT_NO_THROW(report.LoadFromFile(file, false)) << c.xml;
      EXPECT_EQ(report.Groups.size(), 2u);
      continue;
    }
    try {
      report.LoadFromFile(file, false);
      ADD_FAILURE() << "loaded: " << c.xml;
    } catch (const std::exception& e) {
      if (*c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
  EXPECT_ANY_THROW(TRVCustomReport().LoadFromFile(dir_ / "missing.xml", false));
  // A well-formed file with another root element gives empty info here, where LoadFromFile raises.
  WriteFileAtomic(dir_ / "other.xml", "<TRVReportList Version=\"1\"/>");
  const TRVCustomReportFileInfo info = TRVCustomReport::ReadCustomReportFileInfo(dir_ / "other.xml");
  EXPECT_EQ(info.SheetFile, "");
  EXPECT_EQ(info.Title, "");
}

TEST_F(CustomReportFixture, AssignCopiesAndSameSettingsCompares) {
  report_.ExcelTemplateFilename = "x.xlsx";
  TRVCustomReport copy;
  copy.Assign(report_);
  EXPECT_TRUE(copy.SameSettings(report_));
  EXPECT_EQ(copy.ExcelTemplateFilename, "x.xlsx");
  EXPECT_EQ(copy.CustomColumns[0].Link, &link_);
  EXPECT_EQ(copy.CustomColumns[2].GroupSeparator, "/");

  copy.SheetFile = "TOYS.RVX";  // case alone is no change
  copy.CustomColumns[0].Title = "model number";
  EXPECT_TRUE(copy.SameSettings(report_));

  struct Change {
    const char* what;
    void (*apply)(TRVCustomReport&);
  };
  const Change changes[] = {
      {"alignment", [](TRVCustomReport& r) { r.CustomColumns[0].Alignment = taCenter; }},
      {"enabled", [](TRVCustomReport& r) { r.CustomColumns[3].Enabled = true; }},
      {"separator", [](TRVCustomReport& r) { r.CustomColumns[2].GroupSeparator = "-"; }},
      {"group", [](TRVCustomReport& r) { r.Groups[0].Last = 3; }},
      {"hide", [](TRVCustomReport& r) { r.HideBlankColumns = false; }},
      {"header", [](TRVCustomReport& r) { r.HeaderText += "!"; }},
      {"columns", [](TRVCustomReport& r) { r.AddColumn("Extra", ""); }},
  };
  for (const Change& c : changes) {
    // Each change goes to a fresh copy, so SameSettings has to notice it on its own.
    TRVCustomReport changed;
    changed.Assign(report_);
    c.apply(changed);
    EXPECT_FALSE(changed.SameSettings(report_)) << c.what;
  }
  report_.Clear();
  EXPECT_TRUE(report_.CustomColumns.empty());
  EXPECT_TRUE(report_.Groups.empty());
  EXPECT_EQ(report_.SheetFile, "");
  EXPECT_EQ(report_.HeaderText, "");
  EXPECT_EQ(report_.ExcelTemplateFilename, "");
  EXPECT_TRUE(report_.HideBlankColumns);
}

}  // namespace
}  // namespace rv
