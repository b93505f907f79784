// The text-file and web export definitions: what a new sheet writes (read
// back by xmllint), tolerant numbers, joined subroutines, check states kept
// through a save, unknown type names and web sources that hold "]]>".
#include <gtest/gtest.h>

#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/Stream.h"
#include "platform/win/TraceSink.h"
#include "sheets/definitions/RVTextFileDefs.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// Takes any definitions class with a SaveToXML method. Each call uses a fresh writer with the same
// indent, so two results can be compared as whole strings.
template <class Defs>
std::string Written(Defs& defs) {
  TNorvXMLWriter writer;
  writer.Indent = 2;
  defs.SaveToXML(writer);
  return writer.GetXMLText();
}

// The document element of the XML text; the reader lives as long as the
// fixture object.
class ReadBack {
public:
  // Both DOM settings have to be in place before ParseString, which builds the tree. The result is
  // a reference into the reader's own DOM, so finish with it before calling Parse again on the
  // same object.
  const TNorvXMLNode& Parse(const std::string& xml) {
    reader_.BuildDom = true;
    reader_.DomOptions = roIncludeEmptyTags;
    reader_.ParseString(xml);
    return *reader_.Dom().DocumentElement();
  }

private:
  TNorvXMLReader reader_;
};

// Suited to expressions that give a string or a number, such as string(...) and count(...). A
// failing command is recorded but does not stop the test, and whatever was printed is still
// returned. The line break that xmllint prints after the value is cut so that it compares equal to
// a plain literal.
std::string XPath(const std::string& file, const std::string& expression) {
  const auto r = test::RunCommand("xmllint --xpath " + test::ShellQuote(expression) + " " + test::ShellQuote(file));
  EXPECT_EQ(r.exitCode, 0) << expression;
  return test::TrimLineBreaks(r.output);
}

TEST(ExportDefinitions, NewSheetWritesTheDefaults) {
  TRVTextFileDefs2009 defs;
  const test::TempFolder folder("rv_export_");
  const std::string file = folder / "defs.xml";
  WriteFileAtomic(file, Written(defs));
  // A fatal check, because the XPath queries below mean nothing on a file that is not well formed.
  ASSERT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(file) + " 2>&1").exitCode, 0);
  struct Case {
    const char* xpath;
    const char* value;
  } cases[] = {
      {"string(/TextFileExportDefs2009/@askForPics)", "False"},
      {"string(/TextFileExportDefs2009/@outputType)", "file"},
      {"string(/TextFileExportDefs2009/@title)", "Special"},
      {"string(/TextFileExportDefs2009/@extension)", ".txt"},
      {"string(/TextFileExportDefs2009/@filter)", "Text Files (*.txt)|*.txt"},
      {"count(/TextFileExportDefs2009/Checkbox)", "0"},
      {"count(/TextFileExportDefs2009/TRVCalcBlockList/*)", "3"},
  };
  // An absent attribute reads as an empty string in XPath. Every expected value here is non-empty,
  // so a missing attribute fails the comparison.
  for (const auto& c : cases) EXPECT_EQ(XPath(file, c.xpath), c.value) << c.xpath;
  const std::string xml = Written(defs);
  // These texts hold no characters that XML has to escape, so they can be searched for in the raw
  // output without parsing it.
  for (const char* text : {"Initialize", "ExportProduct", "Finalize",
                           "// This is called before any products are exported.  Open any files here.",
                           "// This is called for each product.",
                           "// This is called when all products are exported.  Close the files here."})
    EXPECT_NE(xml.find(text), std::string::npos) << text;
}

TEST(ExportDefinitions, CheckBoxesKeepTheirDesignedState) {
  TRVTextFileDefs2009 defs;
  defs.AskForPics = true;
  defs.OutputToFolder = true;
  defs.Title = "Retailer \"A&B\"";
  struct Box {
    const char* name;
    bool checked, defaultChecked;
  } boxes[] = {{"Prices", false, true}, {"Pictures", true, false}, {"Notes", true, true}, {"Costs", false, false}};
  // The table holds all four combinations of the two flags. Prices (false, true) and Pictures
  // (true, false) are the telling rows: writing Checked in place of DefaultChecked would swap
  // their results.
  for (const auto& b : boxes) {
    TRVTextFileCheckBox& box = defs.CheckBoxes.Add();
    box.Name = b.name;
    box.DisplayText = std::string("Include ") + b.name + " <all>";
    box.Checked = b.checked;
    box.DefaultChecked = b.defaultChecked;
  }
  ReadBack r;
  TRVTextFileDefs2009 back;
  back.LoadFromXML(r.Parse(Written(defs)));
  EXPECT_TRUE(back.AskForPics);
  EXPECT_TRUE(back.OutputToFolder);
  EXPECT_EQ(back.Title, "Retailer \"A&B\"");
  ASSERT_EQ(back.CheckBoxes.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TRVTextFileCheckBox& box = back.CheckBoxes.GetItem(i);
    EXPECT_EQ(box.Name, boxes[i].name);
    EXPECT_EQ(box.DisplayText, std::string("Include ") + boxes[i].name + " <all>");
    // The designed state survives whatever the last export chose.
    EXPECT_EQ(box.DefaultChecked, boxes[i].defaultChecked) << box.Name;
    // Checked is not carried through the file: Pictures and Notes were saved with it set and still
    // come back with it off.
    EXPECT_FALSE(box.Checked);
  }
  // A new object already has three blocks, so a load that appended the saved ones would give 6
  // here.
  EXPECT_EQ(back.Blocks.GetCount(), 3);
}

TEST(ExportDefinitions, ReadingIsTolerant) {
  ReadBack r;
  TRVTextFileDefs2009 defs2009;
  // The three default blocks give way to one recognisable block, so that the check after loading
  // can tell the sheet's own blocks from the defaults.
  defs2009.Blocks.Clear();
  defs2009.Blocks.Add("Mine", "x = 1", cdirAll);
  // Element names and values differ in case on purpose, and title and extension are left out, so
  // both keep their defaults. The empty Checkbox still counts as a box, with an empty name.
  defs2009.LoadFromXML(r.Parse("<TextFileExportDefs2009 askForPics=\"true\" outputType=\"FOLDER\">"
                               "<checkbox name=\"A\" checked=\"TRUE\"/><Checkbox/></TextFileExportDefs2009>"));
  EXPECT_TRUE(defs2009.AskForPics);
  EXPECT_TRUE(defs2009.OutputToFolder);
  EXPECT_EQ(defs2009.Title, "Special");
  EXPECT_EQ(defs2009.Extension, ".txt");
  ASSERT_EQ(defs2009.CheckBoxes.Count(), 2);
  EXPECT_TRUE(defs2009.CheckBoxes.GetItem(0).DefaultChecked);
  EXPECT_EQ(defs2009.CheckBoxes.GetItem(1).Name, "");
  // Without blocks in the element the sheet's own stay.
  ASSERT_EQ(defs2009.Blocks.GetCount(), 1);
  EXPECT_EQ(defs2009.Blocks.GetBlock(0).Name, "Mine");

  std::vector<std::string> traces;
  // Must exist before LoadFromXML runs, or the reports would be missed. It is declared after
  // traces, which its callback writes to, and is therefore destroyed first.
  TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
  TRVTextFileDefs defs;
  defs.LoadFromXML(r.Parse(
      "<TextFileExportDefs defaultSize=\"abc\" defaultDecimals=\"\">"
      "<Subroutine> first </Subroutine><File name=\"out\" type=\"tftFixedWidth\">"
      "<Field title=\"Price\" type=\"tfftFloat\" size=\"x\" decimalplaces=\"3\"> M.Price </Field>"
      "<Field type=\"tfftNewer\" size=\" 7 \"/></File>"
      "<subroutine>second</subroutine><File type=\"tftSomethingElse\"/></TextFileExportDefs>"));
  // Numbers that cannot be read fall back to a default that depends on the place: "abc" gives 18
  // and "" gives 2 for the whole definition, while size "x" of a field gives 0. Blanks around a
  // number are accepted, so " 7 " is read as 7.
  EXPECT_EQ(defs.DefaultSize, 18);
  EXPECT_EQ(defs.DefaultDecimals, 2);
  EXPECT_EQ(defs.DateFormat, "");
  // Each Subroutine text is trimmed and then joined to the one before with nothing between them,
  // even though a File element stands between the two.
  EXPECT_EQ(defs.Subroutine, "firstsecond");
  ASSERT_EQ(defs.Count(), 2);
  const TRVTextFileDef& file = defs.GetItem(0);
  EXPECT_EQ(file.Name, "out");
  EXPECT_EQ(file.Delimiter, "");
  EXPECT_EQ(file.FileType, tftFixedWidth);
  ASSERT_EQ(file.FieldCount(), 2);
  EXPECT_EQ(file.GetField(0).Title, "Price");
  EXPECT_EQ(file.GetField(0).FieldType, tfftFloat);
  EXPECT_EQ(file.GetField(0).Size, 0);
  EXPECT_EQ(file.GetField(0).DecimalPlaces, 3);
  EXPECT_EQ(file.GetField(0).Text, "M.Price");
  // Unknown type names keep the default and say so.
  EXPECT_EQ(file.GetField(1).FieldType, tfftChar);
  EXPECT_EQ(file.GetField(1).Size, 7);
  EXPECT_EQ(defs.GetItem(1).FileType, tftDelimited);
  // Exactly two reports, in document order: the unknown type names are traced, but the unreadable
  // numbers above fall back without a trace.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].find("tfftNewer"), std::string::npos);
  EXPECT_NE(traces[1].find("tftSomethingElse"), std::string::npos);
}

TEST(ExportDefinitions, DeclarativeDefinitionsRoundTrip) {
  TRVTextFileDefs defs;
  EXPECT_EQ(Written(defs).find("TextFileExportDefs"), std::string::npos);  // nothing without files
  // 12 and 4 differ from the defaults 18 and 2, so a value lost on the way cannot pass unnoticed.
  defs.DefaultSize = 12;
  defs.DefaultDecimals = 4;
  defs.DateFormat = "DD/MM/YYYY";
  defs.Subroutine = "If A < B Then C = \"x&y\"";
  TRVTextFileDef& file = defs.Add();
  file.Name = "items.txt";
  file.Delimiter = "|";
  file.FileType = tftFixedWidth;
  TRVTextFileField& field = file.AddField();
  field.Title = "Cost <net>";
  field.FieldType = tfftSubroutine;
  field.Size = 9;
  field.DecimalPlaces = 2;
  field.Text = "Q.Cost & \"<EUR>\"";
  // Only the type is set here, which checks that a field without title or text is still written
  // and read back.
  file.AddField().FieldType = tfftLineReturn;

  const std::string xml = Written(defs);
  ReadBack r;
  TRVTextFileDefs back;
  back.LoadFromXML(r.Parse(xml));
  EXPECT_EQ(back.DefaultSize, 12);
  EXPECT_EQ(back.DefaultDecimals, 4);
  EXPECT_EQ(back.DateFormat, "DD/MM/YYYY");
  EXPECT_EQ(back.Subroutine, defs.Subroutine);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.GetItem(0).Delimiter, "|");
  EXPECT_EQ(back.GetItem(0).FileType, tftFixedWidth);
  ASSERT_EQ(back.GetItem(0).FieldCount(), 2);
  const TRVTextFileField& f = back.GetItem(0).GetField(0);
  EXPECT_EQ(f.Title, "Cost <net>");
  EXPECT_EQ(f.FieldType, tfftSubroutine);
  EXPECT_EQ(f.Size, 9);
  EXPECT_EQ(f.DecimalPlaces, 2);
  EXPECT_EQ(f.Text, field.Text);
  EXPECT_EQ(back.GetItem(0).GetField(1).FieldType, tfftLineReturn);
  // Writing the loaded copy again must give the same text. This also covers what is not compared
  // one by one above, such as the file name "items.txt".
  EXPECT_EQ(Written(back), xml);
}

TEST(ExportDefinitions, WebSourceSurvivesCdataTerminators) {
  TRVWebDefinitions web;
  EXPECT_EQ(Written(web).find("WebDefinitions"), std::string::npos);
  web.SetSourceText("   \r\n  ");
  EXPECT_EQ(Written(web).find("WebDefinitions"), std::string::npos);  // blank source: nothing

  web.URL = "http://127.0.0.1/form?a=1&b=2";
  // The script part a[b[0]]>1 contains the three characters that end a CDATA section, so writing
  // the source unchanged into one section would cut it short there. The & in the URL tests
  // escaping as well.
  web.SetSourceText("<form>\r\n<script>if (a[b[0]]>1) x();</script>\r\n</form>");
  const std::string xml = Written(web);
  const test::TempFolder folder("rv_web_");
  WriteFileAtomic(folder / "web.xml", xml);
  EXPECT_EQ(test::RunCommand("xmllint --noout " + test::ShellQuote(folder / "web.xml") + " 2>&1").exitCode, 0);
  ReadBack r;
  TRVWebDefinitions back;
  back.LoadFromXML(r.Parse(xml));
  EXPECT_EQ(back.URL, web.URL);
  // Both sides go through SourceText, so the comparison is between texts put together from lines
  // in the same way.
  EXPECT_EQ(back.SourceText(), web.SourceText());
  back.Clear();
  EXPECT_TRUE(back.Source.empty());
  EXPECT_EQ(back.URL, "");
}

}  // namespace
}  // namespace rv
