/*
 * Loads report definitions from XML into a TRVReportList and checks which of them survive, in what
 * order, and how their fields are read. ListXml and Def build the text, and the fixture writes it
 * to a temporary folder and loads it into one list per test. Definitions with the same title and
 * first type compete, ignoring case: the higher priority wins, and on a tie the one loaded later.
 * The last tests read single definitions from a stream instead.
 */
#include "output/reports/RVReports.h"

#include <gtest/gtest.h>

#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

// The version is a string so that tests can pass one that is no number. Both arguments are pasted
// in unescaped, so they must already be valid XML.
std::string ListXml(const std::string& version, const std::string& reports) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TRVReportList Version=\"" + version + "\">" + reports +
         "</TRVReportList>";
}

// The body goes between the tags as raw child elements, such as a Script that tells two otherwise
// equal definitions apart.
std::string Def(const std::string& title, const std::string& type, int priority, const std::string& body = {}) {
  return "<TRVReport Title=\"" + title + "\" Type=\"" + type + "\" Priority=\"" + std::to_string(priority) + "\">" +
         body + "</TRVReport>";
}

class ReportListTest : public ::testing::Test {
protected:
  void Write(const std::string& name, const std::string& xml) { WriteFileAtomic(dir_ / name, xml); }
  // Appends unless told otherwise, so successive loads in a test merge into the same list_.
  void Load(const std::string& name, bool append = true) { list_.LoadFromFile(dir_ / name, append); }

  test::TempFolder dir_;
  TRVReportList list_;
};

TEST_F(ReportListTest, HighestPriorityWinsInEitherLoadOrder) {
  Write("one.rvr", ListXml("1", Def("Sales", "Summary", 1, "<Script>v1</Script>")));
  Write("two.rvr", ListXml("2", Def("sales", "summary", 2, "<Script>v2</Script>")));
  for (const auto& order : {std::pair{"one.rvr", "two.rvr"}, std::pair{"two.rvr", "one.rvr"}}) {
    // Both rounds share list_, so without this the second order would start with the first round's
    // winner.
    list_.Clear();
    Load(order.first);
    Load(order.second);
    ASSERT_EQ(list_.Count(), 1) << order.first;
    EXPECT_EQ(list_.GetReport(0).Priority, 2);
    EXPECT_EQ(list_.GetReport(0).Script, std::vector<std::string>{"v2"});
  }
}

TEST_F(ReportListTest, EqualPriorityKeepsTheDefinitionLoadedLater) {
  Write("a.rvr", ListXml("1", Def("Sales", "Summary", 1, "<Script>first</Script>")));
  Write("b.rvr", ListXml("1", Def("Sales", "Summary", 1, "<Script>second</Script>")));
  Load("a.rvr");
  Load("b.rvr");
  ASSERT_EQ(list_.Count(), 1);
  // There is one entry either way; its script is what shows that the later definition replaced the
  // earlier one.
  EXPECT_EQ(list_.GetReport(0).Script, std::vector<std::string>{"second"});
}

TEST_F(ReportListTest, UntypedReportIsNeverRemovedAgainstATypedOne) {
  // The untyped priority lies between the two typed ones: the typed pair
  // must still meet and keep only its Priority 3.
  Write("a.rvr", ListXml("1", Def("Sales", "Summary", 1) + Def("Sales", "", 2) + Def("Other", "Summary", 0) +
                                  Def("Sales", "Summary", 3)));
  Load("a.rvr");
  // Of the four, just Sales/Summary with priority 1 drops out, beaten by priority 3. The order is
  // by first type and then by title: the untyped Sales comes first, and Other precedes Sales
  // within Summary.
  ASSERT_EQ(list_.Count(), 3);
  EXPECT_TRUE(list_.GetReport(0).ReportTypes.empty());
  EXPECT_EQ(list_.GetReport(0).Priority, 2);
  EXPECT_EQ(list_.GetReport(1).Title, "Other");
  EXPECT_EQ(list_.GetReport(2).Title, "Sales");
  EXPECT_EQ(list_.GetReport(2).Priority, 3);
}

TEST_F(ReportListTest, DifferentFirstTypesAreKeptAndSorted) {
  // The first Sales also lists Alpha, but as its second type. Just the first type counts for
  // duplicates, Zeta against alpha, so both are kept.
  Write("a.rvr", ListXml("3", Def("Sales", "Zeta;Alpha", 1) + Def("Sales", "alpha", 0) + Def("Costs", "Alpha", 0)));
  Load("a.rvr");
  EXPECT_EQ(list_.Version, 3);
  ASSERT_EQ(list_.Count(), 3);
  EXPECT_EQ(list_.GetReport(0).Title, "Costs");
  EXPECT_EQ(list_.GetReport(1).Title, "Sales");
  EXPECT_EQ(list_.GetReport(1).ReportTypes.front(), "alpha");
  // The types keep the order of the file; sorting them would change the first type and with it the
  // entry's place and its rivals.
  EXPECT_EQ(list_.GetReport(2).ReportTypes, (std::vector<std::string>{"Zeta", "Alpha"}));
}

TEST_F(ReportListTest, WithoutAppendTheListStartsOver) {
  Write("a.rvr", ListXml("1", Def("A", "T", 0)));
  Write("b.rvr", ListXml("1", Def("B", "T", 0)));
  Load("a.rvr");
  Load("b.rvr", false);
  ASSERT_EQ(list_.Count(), 1);
  EXPECT_EQ(list_.GetReport(0).Title, "B");
}

TEST_F(ReportListTest, FindsByDisplayTitleThenByTitle) {
  Write("a.rvr", ListXml("1", "<TRVReport Title=\"Cost Sheet\" DisplayTitle=\"Costs (all)\"/>"
                              "<TRVReport Title=\"Costs (all)x\"/><Other Title=\"ignored\"/>"));
  Load("a.rvr");
  ASSERT_EQ(list_.Count(), 2);
  // The display title is matched whole and without regard to case, so "Costs (all)x" is no match.
  // The Other element in the file was skipped, which is why the count is 2.
  EXPECT_EQ(list_.GetReport(list_.IndexOfName("costs (ALL)")).Title, "Cost Sheet");
  EXPECT_EQ(list_.GetReport(list_.IndexOfName("cost sheet")).Title, "Cost Sheet");
  EXPECT_EQ(list_.IndexOfName("missing"), -1);
  // IndexOfTitle looks at Title alone, so a text that occurs just as a display title is not found.
  EXPECT_EQ(list_.IndexOfTitle("Costs (all)"), -1);
}

TEST_F(ReportListTest, BadVersionOrMissingFileRaisesAndKeepsWhatWasLoaded) {
  Write("a.rvr", ListXml("1", Def("A", "T", 0)));
  Write("bad.rvr", ListXml("x1", Def("B", "T", 0)));
  Load("a.rvr");
  EXPECT_ANY_THROW(Load("bad.rvr"));
  // Loading without append would empty the list, yet A must still be there afterwards: a file that
  // cannot be read has to raise before anything is cleared.
  EXPECT_ANY_THROW(Load("missing.rvr", false));
  ASSERT_GE(list_.Count(), 1);
  EXPECT_EQ(list_.GetReport(0).Title, "A");
}

TEST_F(ReportListTest, ReadFileVersionOfTwoRoots) {
  Write("a.rvr", ListXml("9", ""));
  Write("b.xml", "<RVCustomReport rvx=\"s.rvx\" title=\"t\"/>");
  // The version comes back as text, without being converted to a number. A root element without a
  // Version attribute gives an empty string, not an error.
  EXPECT_EQ(TRVReportList::ReadFileVersion(dir_ / "a.rvr"), "9");
  EXPECT_EQ(TRVReportList::ReadFileVersion(dir_ / "b.xml"), "");
}

TEST(ScriptableReportDefinition, ReadsTheDefinitionElement) {
  const std::string xml = ListXml(
      "1",
      "<TRVReport Title=\"Costs\" ShortTitle=\" \" Type=\" A ; ;B \" Priority=\" 4 \">"
      "<Font Type=\"Headings\"><Name>Times</Name><Size>12</Size><Style>[fsBold, fsItalic]</Style></Font>"
      "<Font Type=\"Other\"><Size>99</Size></Font>"
      "<SectionHeight Section=\"rsHeader\">0,75</SectionHeight>"
      "<SectionHeight Section=\"rsNowhere\">9</SectionHeight>"
      "<PageWidth>11</PageWidth><RowHeight>0.3</RowHeight><Margins Side=\"Left\">1.25</Margins>"
      "<Options>[roPortrait,roShowHeadings]</Options><RowVertAlign>hvaCenter</RowVertAlign>"
      "<PageNumPosition> 6 </PageNumPosition>"
      "<DataNames>FIELD_MODELNUMBER;;stdNotes; </DataNames>"
      "<Column Caption=\"Price\" Format=\"0.00\" Width=\"1.5\" Alignment=\"taRightJustify\" DataFunction=\"f\"/>"
      "<Column Caption=\"Name\"/>"
      "<Script>  Dim a\r\n  a = 1</Script></TRVReport>");
  TMemoryStream stream(xml);
  TRVReportList list;
  list.LoadFromStream(stream);
  ASSERT_EQ(list.Count(), 1);
  const TRVScriptableReport& r = list.GetReport(0);
  // A ShortTitle of blanks counts as missing and falls back to Title, as does the absent
  // DisplayTitle.
  EXPECT_EQ(r.ShortTitle, "Costs");
  EXPECT_EQ(r.DisplayTitle, "Costs");
  // The type list is split at semicolons, each part is trimmed and blank parts are dropped, so " A
  // ; ;B " gives two types.
  EXPECT_EQ(r.ReportTypes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(r.Priority, 4);
  EXPECT_EQ(r.HeaderFont, (TRVReportFont{"Times", 12, fsBold | fsItalic}));
  // The element with the font type "Other" is ignored, so its size 99 reaches no font and the body
  // font keeps its default.
  EXPECT_EQ(r.BodyFont, TRVReportFont{});
  // The file says "0,75", so a decimal comma is accepted besides the point. The height for the
  // unknown section rsNowhere is passed over, and title and footer keep their defaults.
  EXPECT_DOUBLE_EQ(r.HeaderHeight, 0.75);
  EXPECT_DOUBLE_EQ(r.TitleHeight, 0.75);
  EXPECT_DOUBLE_EQ(r.FooterHeight, 0.5);
  EXPECT_DOUBLE_EQ(r.PageWidth, 11);
  EXPECT_DOUBLE_EQ(r.MinRowHeight, 0.3);
  EXPECT_DOUBLE_EQ(r.LeftMargin, 1.25);
  // The option list replaces the defaults instead of adding to them, so exactly the two named bits
  // are set.
  EXPECT_EQ(r.Options, ReportOptionBit(roPortrait) | ReportOptionBit(roShowHeadings));
  EXPECT_EQ(r.RowVertAlign, hvaCenter);
  EXPECT_EQ(r.PageNumPosition, 6);
  // FIELD_MODELNUMBER is turned into the field name ModelNumber, while stdNotes is taken as it
  // stands; empty and blank entries are dropped.
  EXPECT_EQ(r.DataNames, (std::vector<std::string>{"ModelNumber", "stdNotes"}));
  ASSERT_EQ(r.Columns.size(), 2u);
  EXPECT_EQ(r.Columns[0].Caption, "Price");
  EXPECT_DOUBLE_EQ(r.Columns[0].Width, 1.5);
  EXPECT_EQ(r.Columns[0].Alignment, taRightJustify);
  EXPECT_EQ(r.Columns[0].DataFunction, "f");
  // The second column gives no width and gets 1 inch.
  EXPECT_DOUBLE_EQ(r.Columns[1].Width, 1.0);
  // The reader trims an element's text as a whole; inner lines keep their indent.
  EXPECT_EQ(r.Script, (std::vector<std::string>{"Dim a", "  a = 1"}));
  // The definition lists no constants, so these 13 are present in a report without the file's
  // help.
  EXPECT_EQ(r.FieldConstants.size(), 13u);
}

TEST(ScriptableReportDefinition, ConversionErrorsPropagate) {
  // Each body holds one value that cannot be converted: a priority, a position, a font size and an
  // option name. Unlike an unknown font type or section, which is skipped, such a value must end
  // the load with an exception.
  const char* bodies[] = {
      "<TRVReport Title=\"a\" Priority=\"high\"/>",
      "<TRVReport Title=\"a\"><PageNumPosition>x</PageNumPosition></TRVReport>",
      "<TRVReport Title=\"a\"><Font Type=\"Body\"><Size>big</Size></Font></TRVReport>",
      "<TRVReport Title=\"a\"><Options>[roNoSuchOption]</Options></TRVReport>",
  };
  for (const char* body : bodies) {
    TMemoryStream stream(ListXml("1", body));
    TRVReportList list;
    EXPECT_ANY_THROW(list.LoadFromStream(stream)) << body;
  }
}

}  // namespace
}  // namespace rv
