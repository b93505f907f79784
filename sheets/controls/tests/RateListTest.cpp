/*
 * Loads rate lists from XML text or files, queries them and writes them back. The fixture hands
 * each test a temporary folder and an empty list; Load parses a string into that list, and Written
 * returns the XML the list produces. Tests then look rates up by path, name or abbreviation, or
 * reload the written text and compare. External files resolve against the temporary folder, so a
 * test has to create them before it calls Load.
 */
#include "sheets/controls/RVRateList.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/Stream.h"
#include "platform/text/ConvertError.h"
#include "platform/text/PathGuard.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TempFolder;

void WriteFile(const std::string& path, const std::string& text) {
  TMemoryStream s(text);
  s.SaveToFile(path);
}

class RateListTest : public ::testing::Test {
protected:
  // BuildDom is set before parsing because LoadFromXML walks the parsed tree, and Folder is set
  // before LoadFromXML because external file names are resolved during the load. The reader dies
  // on return, so the list must not depend on its nodes afterwards.
  void Load(const std::string& xml) {
    TNorvXMLReader reader;
    reader.BuildDom = true;
    reader.ParseString(xml);
    list.Folder = dir.path();
    list.LoadFromXML(*reader.Dom().DocumentElement());
  }
  // Writing also changes the list: it puts a new FileVersion on it, which the round-trip test
  // relies on.
  std::string Written() {
    TNorvXMLWriter writer;
    list.WriteXML(writer);
    return writer.GetXMLBody();
  }
  TempFolder dir;
  TRVInternalRateList list;
};

// Covers the awkward cases in one tree: Coats has children but neither text nor abbreviation,
// Wool's abbreviation needs escaping, and Down uses a comma as decimal separator.
constexpr const char* kDuty =
    "<RateList FileVersion=\"0A1BB0D9\">"
    "<RateSection Name=\"Duty\" Date=\"2024-01-02\">"
    "<Rate Name=\"Apparel\" Abbr=\"APP\">"
    "<Rate Name=\"Shirts\" Abbr=\"SH\">5.5</Rate>"
    "<Rate Name=\"Coats\"><Rate Name=\"Wool\" Abbr=\"W&quot;1&amp;\">12</Rate><Rate Name=\"Down\">8,5</Rate></Rate>"
    "</Rate>"
    "<Rate Name=\"Toys\">3</Rate>"
    "</RateSection>"
    "</RateList>";

TEST_F(RateListTest, NestedRatesAreFoundByPathNameAndAbbr) {
  Load(kDuty);
  EXPECT_EQ(list.FileVersion, 0x0A1BB0D9u);
  ASSERT_EQ(list.SectionCount(), 1);
  TRVRateSection* duty = list.FindSection("DUTY");
  ASSERT_NE(duty, nullptr);
  EXPECT_EQ(duty->Date, "2024-01-02");
  // The first path part names the section and the rest descend through the rates; letter case and
  // outer blanks don't matter. An unknown section and an unknown rate both give null.
  EXPECT_EQ(list.FindNode(" duty/apparel/coats/wool ")->AsFloat(), 12.0);
  EXPECT_EQ(list.FindNode("Duty/Apparel/Nothing"), nullptr);
  EXPECT_EQ(list.FindNode("Freight/Apparel"), nullptr);
  // The abbreviation is compared after its entities are decoded, ignoring case, and the search
  // reaches rates two levels down.
  EXPECT_EQ(duty->FindByAbbr("w\"1&")->Name, "Wool");
  EXPECT_EQ(duty->FindByName("down")->AsFloat(), 8.5);
  EXPECT_EQ(duty->FindByName("Apparel")->Abbr, "APP");
  // Coats has no text of its own, and that reads as 0 instead of raising an error.
  EXPECT_EQ(duty->FindByName("Coats")->AsFloat(), 0.0);
  EXPECT_EQ(duty->FindByAbbr("none"), nullptr);

  std::vector<std::string> items;
  // With true, a rate with a value is listed as Name=Text, using the raw text, so Down keeps its
  // comma. A rate with children is listed by name, followed by its children between the two
  // SUBMENU markers.
  EXPECT_EQ(list.GetRateSectionItems("Duty/Apparel", true, items), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"Shirts=5.5", "Coats", "SUBMENU_START", "Wool=12", "Down=8,5",
                                             "SUBMENU_END"}));
  items.clear();
  list.GetRateSectionItems("Duty", false, items);
  EXPECT_EQ(items.front(), "Apparel");
  // Toys has the value 3, but with false the item is the bare name.
  EXPECT_EQ(items.back(), "Toys");
}

TEST_F(RateListTest, WritingReadsBackUnchangedAndIsWellFormed) {
  Load(kDuty);
  const std::string xml = Written();
  WriteFile(dir / "out.xml", xml);
  // xmllint exits with 0 for a well-formed file; 2>&1 brings its complaints into the output that a
  // failure prints.
  const auto lint = test::RunCommand("xmllint --noout " + test::ShellQuote(dir / "out.xml") + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  TRVInternalRateList back;
  back.LoadFromFile(dir / "out.xml");
  EXPECT_EQ(back.FindSection("Duty")->FindByAbbr("W\"1&")->Text, "12");
  std::vector<std::string> a, b;
  list.GetRateSectionItems("Duty", true, a);
  back.GetRateSectionItems("Duty", true, b);
  EXPECT_EQ(a, b);
  // A fresh stamp: today's day number in the low half.
  EXPECT_NE(back.FileVersion, 0x0A1BB0D9u);
  // The stamp written to the file is also kept in the list that wrote it, so both sides agree.
  EXPECT_EQ(back.FileVersion, list.FileVersion);
  // No Abbr attribute for an empty abbreviation.
  EXPECT_EQ(xml.find("Name=\"Toys\" Abbr"), std::string::npos);
  EXPECT_NE(xml.find("<Rate Name=\"Toys\">3</Rate>"), std::string::npos) << xml;
}

TEST_F(RateListTest, ASectionOfTheSameNameReplacesTheOldAtTheEnd) {
  // Section names match without regard to case: A and B are added, then "a" drops the first A and
  // goes to the end, leaving B, a.
  Load(
      "<RateList><RateSection Name=\"A\"><Rate Name=\"x\">1</Rate></RateSection>"
      "<RateSection Name=\"B\"/><RateSection Name=\"a\"><Rate Name=\"y\">2</Rate></RateSection></RateList>");
  ASSERT_EQ(list.SectionCount(), 2);
  EXPECT_EQ(list.GetSection(0)->Name, "B");
  EXPECT_EQ(list.GetSection(1)->Name, "a");
  EXPECT_EQ(list.FindNode("A/x"), nullptr);
  EXPECT_EQ(list.FindNode("A/y")->Text, "2");
  EXPECT_EQ(list.FileVersion, 0u);
}

TEST_F(RateListTest, ExternalFilesAreReadOnceAndWrittenAsOneElement) {
  // The file on disk is spelled Freight.XML and also names itself, so this covers a lookup that
  // ignores case as well as a reference back to a file already being read.
  WriteFile(dir / "Freight.XML",
            "<?xml version=\"1.0\"?><RateList><RateSection Name=\"Sea\"><Rate Name=\"TEU\">1500</Rate></RateSection>"
            "<RateSection Name=\"Air\"><Rate Name=\"kg\">4</Rate></RateSection>"
            "<ExternalFile>freight.xml</ExternalFile></RateList>");
  Load(
      "<RateList><ExternalFile>freight.xml</ExternalFile><ExternalFile>FREIGHT.xml</ExternalFile>"
      "</RateList>");
  ASSERT_EQ(list.SectionCount(), 2);
  EXPECT_EQ(list.ExternalFiles, (std::vector<std::string>{"freight.xml"}));
  EXPECT_TRUE(list.GetSection(1)->IsExternal);
  EXPECT_EQ(list.GetSection(1)->ExternalFile, "freight.xml");
  EXPECT_FALSE(list.Loading);
  EXPECT_EQ(list.FindNode("Sea/TEU")->AsFloat(), 1500.0);
  const std::string xml = Written();
  EXPECT_NE(xml.find("<ExternalFile>freight.xml</ExternalFile>"), std::string::npos) << xml;
  // Searching from one past the first match finds a second element if there is one; the check
  // above has already shown that the first exists.
  EXPECT_EQ(xml.find("<ExternalFile>", xml.find("<ExternalFile>") + 1), std::string::npos) << xml;
  EXPECT_EQ(xml.find("RateSection"), std::string::npos);
}

TEST_F(RateListTest, RefusedAndBrokenFilesFailTheLoadNamingTheFile) {
  WriteFile(dir / "other.xml", "<Products/>");
  struct Case {
    const char* xml;
    const char* named;
  } cases[] = {
      {"<RateList><ExternalFile>../outside.xml</ExternalFile></RateList>", "../outside.xml"},
      {"<RateList><ExternalFile>/etc/passwd</ExternalFile></RateList>", "/etc/passwd"},
      {"<RateList><ExternalFile>missing.xml</ExternalFile></RateList>", "missing.xml"},
      {"<RateList><ExternalFile>other.xml</ExternalFile></RateList>", "Invalid Rate XML File"},
  };
  for (const Case& c : cases) {
    TRVInternalRateList fresh;
    // Assigning a new list clears whatever the previous case left behind, while the temporary
    // folder with other.xml stays.
    list = std::move(fresh);
    try {
      Load(c.xml);
      ADD_FAILURE() << c.xml;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
    // The flag has to be reset even when the load ends in an exception.
    EXPECT_FALSE(list.Loading);
  }
  EXPECT_THROW(Load("<RateList FileVersion=\"12XY\"/>"), EConvertError);
}

TEST_F(RateListTest, FileVersionsWithoutLoading) {
  struct Case {
    const char* file;
    const char* version;
    double number;
  } cases[] = {
      {"<?xml version=\"1.0\"?><!-- x --><RateList FileVersion=\"0A1BB0D9\"><RateSection/></RateList>", "B0D90A1B",
       45273 + 2587 / 65535.0},
      {"<ratelist Other=\"1\" FileVersion=\"00000010\"/>", "00100000", 16},
      {"<RateList/>", "", 0},
      {"<Other FileVersion=\"0A1BB0D9\"/>", "", 0},
      {"<RateList FileVersion=\"ZZZZ0001\"/>", "0001ZZZZ", 1},
  };
  for (const Case& c : cases) {
    WriteFile(dir / "v.xml", c.file);
    EXPECT_EQ(TRVInternalRateList::ReadFileVersion(dir / "v.xml"), c.version) << c.file;
    EXPECT_NEAR(TRVInternalRateList::GetFileVersionNumber(dir / "v.xml"), c.number, 1e-9) << c.file;
  }
}

TEST_F(RateListTest, AnEmptyListWritesNothing) {
  EXPECT_EQ(Written(), "");
  list.AddSection("Only", "", false)->AddChild("r", "", "1");
  // An empty Date is still written as an attribute, unlike an empty Abbr.
  EXPECT_NE(Written().find("<RateSection Name=\"Only\" Date=\"\">"), std::string::npos);
}

}  // namespace
}  // namespace rv
