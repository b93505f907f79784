/*
 * Fills lists of calculation blocks by hand and checks what comes out of them: the Basic program,
 * the expanded text of one block, and the XML form read back into a second list. Blocks are found
 * by the index that the order of the Add calls gives them, and the calls in the program's main
 * block follow the same order. Each test builds its own lists, so no state passes from one to the
 * next. The round trip also runs xmllint on the written file, so that tool must be installed where
 * the tests run.
 */
#include "sheets/definitions/RVCalcBlocks.h"

#include <gtest/gtest.h>

#include "core/xml/Properties.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;

// Ends every element with CR LF, the last one included, so an empty string stands for a blank
// line: {"a", ""} gives "a\r\n\r\n".
std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* line : lines) s += std::string(line) + "\r\n";
  return s;
}

TEST(CalcBlocksTest, TheWorkedProgramByteForByte) {
  TRVCalcBlockList list;
  list.Add("ForwardCalcs", "Q.X = 2", cdirForward);
  list.Add("ReverseCalcs", "", cdirReverse);
  list.Add("Translations", "a = 1", cdirTranslation);
  // ReverseCalcs has no text, yet its function is still written, with the SetUseAltData line and
  // the blank line that precedes END FUNCTION.
  EXPECT_EQ(list.BuildScript(),
            Lines({"FUNCTION ForwardCalcs", "SetUseAltData(bUseAltData)", "Q.X = 2", "", "END FUNCTION", "",
                   "FUNCTION ReverseCalcs", "SetUseAltData(bUseAltData)", "", "END FUNCTION", "",
                   "FUNCTION Translations", "SetUseAltData(bUseAltData)", "a = 1", "", "END FUNCTION", "",
                   "ForwardCalcs"}));
}

TEST(CalcBlocksTest, EveryDirectionFindsItsPlace) {
  TRVCalcBlockList list;
  list.Add("First", "x = 1", cdirForward);
  list.Add("Shared", "y = 2", cdirAll);
  list.Add("Back", "z = 3", cdirReverse);
  list.Add("Helper", "w = 4", cdirSubRoutine);
  list.Add("Second", "v = 5", cdirForward);
  const std::string program = list.BuildScript();
  // The CR LF after the name makes the match exact; a function whose name merely starts with
  // "First" would not pass.
  for (const char* name : {"First", "Shared", "Back", "Helper", "Second"})
    EXPECT_NE(program.find(std::string("FUNCTION ") + name + "\r\n"), std::string::npos) << name;
  EXPECT_EQ(program.find("FUNCTION Translations"), std::string::npos);
  // Only forward blocks are called by the main block, in block order.
  EXPECT_TRUE(program.ends_with("END FUNCTION\r\n\r\nFirst\r\nSecond\r\n")) << program;
  // Two translation blocks share one function, in block order.
  list.Add("T1", "t = 1", cdirTranslation);
  list.Add("T2", "t = 2", cdirTranslation);
  // The function is called Translations whatever the blocks are named, and a blank line follows
  // the text of each block, hence the empty strings after t = 1 and t = 2.
  EXPECT_NE(list.BuildScript().find(Lines({"FUNCTION Translations", "SetUseAltData(bUseAltData)", "t = 1", "",
                                           "t = 2", "", "END FUNCTION"})),
            std::string::npos);
}

TEST(CalcBlocksTest, GosubLines) {
  struct Case {
    const char* line;
    const char* expanded;  // the block's expanded text
  } cases[] = {
      {"GOSUB Common", "a = 1\r\nc = 1\r\nb = 1\r\n"},
      {"gosub common", "a = 1\r\nc = 1\r\nb = 1\r\n"},
      {"   GoSub COMMON  ", "a = 1\r\nc = 1\r\nb = 1\r\n"},
      {"GOSUB  Common", "a = 1\r\nb = 1\r\n"},   // the name would begin with a blank
      {"GOSUB Unknown", "a = 1\r\nb = 1\r\n"},   // no such block: dropped
      {"GOSUB", "a = 1\r\nGOSUB\r\nb = 1\r\n"},  // no blank after the keyword: no GOSUB
      {"GOSUBCommon", "a = 1\r\nGOSUBCommon\r\nb = 1\r\n"},
  };
  for (const Case& c : cases) {
    TRVCalcBlockList list;
    // The tested line stands between a = 1 and b = 1, so the result shows whether it was replaced,
    // dropped or kept. Common is added after Main, so a GOSUB must also find blocks further down
    // the list.
    list.Add("Main", std::string("a = 1\r\n") + c.line + "\r\nb = 1", cdirForward);
    list.Add("Common", "c = 1", cdirSubRoutine);
    EXPECT_EQ(list.GetBlockText(0), c.expanded) << c.line;
  }
}

TEST(CalcBlocksTest, GosubNestsAndACycleIsDroppedAndReported) {
  TRVCalcBlockList list;
  list.Add("A", "a = 1\nGOSUB B\na = 2", cdirForward);
  list.Add("B", "b = 1\nGOSUB C", cdirSubRoutine);
  list.Add("C", "c = 1\nGOSUB A\nGOSUB B", cdirSubRoutine);
  std::vector<std::string> reports;
  const std::string text = list.GetBlockText(0, [&](const std::string& r) { reports.push_back(r); });
  // A expands B, which expands C. Both GOSUB lines in C name a block still being expanded, so each
  // is dropped with one report, and the text goes on with a = 2. The bare LF of the input comes
  // out as CR LF.
  EXPECT_EQ(text, "a = 1\r\nb = 1\r\nc = 1\r\na = 2\r\n");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[0].find("GOSUB A"), std::string::npos);
  // The same block may be expanded twice when it is not its own caller.
  TRVCalcBlockList twice;
  twice.Add("Main", "GOSUB X\nGOSUB X", cdirForward);
  twice.Add("X", "x = x + 1", cdirSubRoutine);
  EXPECT_EQ(twice.GetBlockText(0), "x = x + 1\r\nx = x + 1\r\n");
}

TEST(CalcBlocksTest, XmlRoundTripWithEscapedNamesIsWellFormed) {
  TRVCalcBlockList list;
  list.Add("Price & \"Cost\" <calc>", "If Q.A < 2 And Q.B > 1 Then\r\n  Q.C = \"x & y\"\r\nEnd If\r\n\r\n  \r\n",
           cdirReverse);
  list.Add("Plain", "a = 1", cdirForward);
  TNorvXMLWriter writer;
  list.WriteXML(writer);
  // Trailing blank lines leave the block itself.
  EXPECT_EQ(list.GetBlock(0).Calcs.size(), 3u);
  TempFolder dir;
  writer.SaveToFile(dir / "blocks.xml");
  const auto lint = RunCommand("xmllint --noout " + ShellQuote(dir / "blocks.xml") + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;

  TNorvXMLReader reader;
  reader.BuildDom = true;
  reader.ParseFile(dir / "blocks.xml");
  TRVCalcBlockList back;
  // Loading must replace the contents: if this block stayed, the count below would be 3.
  back.Add("stale", "", cdirAll);
  back.LoadFromNode(*reader.Dom().DocumentElement());
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetBlock(0).Name, "Price & \"Cost\" <calc>");
  EXPECT_EQ(back.GetBlock(0).Direction, cdirReverse);
  EXPECT_EQ(back.GetBlock(0).GetText(), list.GetBlock(0).GetText());
  EXPECT_EQ(back.GetBlock(1).Direction, cdirForward);
}

TEST(CalcBlocksTest, LoadingTakesEveryChildAndRefusesUnknownDirections) {
  TNorvXMLReader reader;
  reader.BuildDom = true;
  // The element name does not matter, blanks around the text are cut, and a missing or empty
  // Direction means forward.
  reader.ParseString(
      "<TRVCalcBlockList><Anything Direction=\"cdirSubRoutine\">  x = 1  </Anything>"
      "<TRVCalcBlock>y = 2</TRVCalcBlock><TRVCalcBlock Name=\"N\" Direction=\"\"/></TRVCalcBlockList>");
  TRVCalcBlockList list;
  list.LoadFromNode(*reader.Dom().DocumentElement());
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_EQ(list.GetBlock(0).Direction, cdirSubRoutine);
  EXPECT_EQ(list.GetBlock(0).GetText(), "x = 1\r\n");
  EXPECT_EQ(list.GetBlock(1).Name, "");
  EXPECT_EQ(list.GetBlock(1).Direction, cdirForward);
  EXPECT_EQ(list.GetBlock(2).Direction, cdirForward);
  EXPECT_EQ(list.IndexOf("n"), 2);

  // A direction that is given but unknown raises, unlike the missing and the empty one above.
  reader.ParseString("<TRVCalcBlockList><TRVCalcBlock Direction=\"cdirSideways\"/></TRVCalcBlockList>");
  EXPECT_THROW(list.LoadFromNode(*reader.Dom().DocumentElement()), EPropertyError);
  // Nothing at all for an empty list.
  TNorvXMLWriter empty;
  TRVCalcBlockList none;
  none.WriteXML(empty);
  EXPECT_EQ(empty.LineCount(), 1);  // the declaration only
}

}  // namespace
}  // namespace rv
