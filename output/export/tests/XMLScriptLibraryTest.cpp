/*
 * Runs one-line and two-line scripts against the XML script library and compares the text they
 * write. The library is added to the engine once per test and collects the output in a string,
 * which Run clears before each program and returns afterwards. Script errors come back as text
 * too, so a table can hold good and bad cases alike.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "core/base/CheckDigits.h"
#include "output/export/XMLCodeLists.h"
#include "output/export/XMLScriptLibrary.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/DateText.h"
#include "platform/text/DateTime.h"
#include "testsupport/TempFolder.h"

namespace rv::xmloutput {
namespace {

using script::Engine;
using script::RuntimeError;
using script::Value;

class XMLLibrary : public ::testing::Test {
protected:
  XMLLibrary() { e.AddLibrary(lib); }

  // What the program wrote, or "error: <message>".
  std::string Run(const std::string& source) {
    // The library outlives the run, so text left by the previous program has to go first.
    lib->Output.clear();
    e.SetSource(source);
    try {
      e.Run();
    } catch (const RuntimeError& err) {
      return std::string("error: ") + err.what();
    }
    return lib->Output;
  }
  std::string Eval(const std::string& expression) { return Run("xOut(" + expression + ")"); }

  Engine e;
  std::shared_ptr<TXMLScriptLibrary> lib = std::make_shared<TXMLScriptLibrary>();
};

// Attributes are split at the bars, and each one at its first equals sign, so a=x=y gives the
// value x=y; blank pieces are dropped. A tag with attributes keeps a space before its closing
// bracket. Tag and Attr escape markup characters, while xOut and XMLWrite pass the text through
// unchanged.
TEST_F(XMLLibrary, TagsAttributesAndRawText) {
  struct Case {
    const char* source;
    const char* output;
  } cases[] = {
      {"Tag(\"T\", \"a=1|b=2\", \"v\")", "<T a=\"1\" b=\"2\" >v</T>"},
      {"Tag(\"T\", \"\", \"v\")", "<T>v</T>"},
      {"Tag(\"T\", \" | a=x=y| \", \"\")", "<T a=\"x=y\" />"},
      {"Tag(\"T\", \"\", \"\")", "<T/>"},
      {"TagNE(\"T\", \"a=1\", \"\")", ""},
      {"TagNE(\"T\", \"\", \"v\")", "<T>v</T>"},
      {"Tag(\"T\", \"n=Caf\" & Chr(233) & \" & \"\"Co\"\"\", \"A & <B>\")",
       "<T n=\"Caf\xE9 &amp; &quot;Co&quot;\" >A &amp; &lt;B&gt;</T>"},
      {"Attr(\"a\", \"   \")", ""},
      {"Attr(\"a\", \"x & <y>\")", "a=\"x &amp; &lt;y&gt;\""},
      {"xOut(\"<raw a='1'>&amp;\")\r\nXMLWrite(\"&\")", "<raw a='1'>&amp;&"},
      {"xOutLn(\"a\")\r\nXMLWriteLn(2)", "a\r\n2\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.source), c.output) << c.source;
}

TEST_F(XMLLibrary, NamesThatAreNoXMLNamesStopTheScript) {
  for (const char* source : {"Tag(\"1x\", \"\", \"v\")", "TagNE(\"a b\", \"\", \"v\")", "Tag(\"T\", \"bad name=1\", \"\")",
                             "Attr(\"<x\", \"v\")"}) {
    const std::string out = Run(source);
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << source << " gave " << out;
  }
}

TEST_F(XMLLibrary, IdentifiersAndDates) {
  int y = 0, m = 0, d = 0;
  DecodeDate(Now(), y, m, d);
  char today[16];
  std::snprintf(today, sizeof today, "%04d%02d%02d", y, m, d);
  const std::string id = Eval("GDSNIdentifier");
  // Today's date as eight digits, then a version 4 UUID: its third group starts with 4 and its
  // fourth with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(id, std::regex(std::string(today) +
                                              "-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << id;
  const std::string guid = Eval("GUIDString");
  EXPECT_TRUE(std::regex_match(guid, std::regex("\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}"))) << guid;
  EXPECT_NE(Eval("GUIDString"), guid);

  EXPECT_EQ(Eval("sqlFormatDate(DateSerial(2024, 2, 29))"), "2024-02-29");
  // The fraction 0.75 is 18:00 on the same day; only the date is written.
  EXPECT_EQ(Eval("sqlFormatDate(DateSerial(1999, 12, 31) + 0.75)"), "1999-12-31");
}

// Valid codes are padded on the left with zeros to 14 digits, so the 12 digits of 036000291452 get
// two. Blanks around a code are ignored, and an empty code stays empty.
TEST_F(XMLLibrary, MakeGTIN) {
  struct Case {
    const char *code, *result;
  } cases[] = {
      {"036000291452", "00036000291452"},    // UPC-A
      {"4006381333931", "04006381333931"},   // EAN-13
      {"96385074", "00000096385074"},        // GTIN-8
      {"10036000291459", "10036000291459"},  // GTIN-14
      {" 036000291452 ", "00036000291452"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(std::string("MakeGTIN(\"") + c.code + "\")"), c.result) << c.code;
  // The first is the valid UPC-A code with its check digit 2 raised to 3. The others hold letters
  // or a hyphen, or have 5 or 15 digits, which is no GTIN length.
  for (const char* bad : {"036000291453", "abc", "12345", "0360-0029145", "123456789012345"}) {
    const std::string out = Eval(std::string("MakeGTIN(\"") + bad + "\")");
    EXPECT_EQ(out.rfind("error: MakeGTIN: ", 0), 0u) << bad << " gave " << out;
  }
  // Whatever the check digit routine makes of a 13-digit body is accepted.
  const std::string made = SetGTIN14CheckDigit("1234567890123");
  EXPECT_EQ(MakeGTIN14(made), made);
}

TEST_F(XMLLibrary, CodeListLookups) {
  test::TempFolder dir("codes");
  LoadXMLCodeLists(dir.path());  // no files: empty lists
  EXPECT_EQ(Eval("CountryToISO(\"France\") & \"|\" & GPCName(\"10000001\")"), "|");

  // The quoted fields hold commas, so a plain split at commas would cut the country name and the
  // definition short.
  WriteFileAtomic(dir / "ISO3166.csv", "RVName,Code\r\n\"Bolivia, Plurinational State of\",068\r\nFrance,250\r\n");
  WriteFileAtomic(dir / "GPC.csv", "GPC,name,definition\r\n10000001,Shoes,\"Footwear, all kinds\"\r\n");
  LoadXMLCodeLists(dir.path());
  struct Case {
    const char *expression, *result;
  } cases[] = {
      {"CountryToISO(\"France\")", "250"},
      {"CountryToISO(\"FRANCE\")", "250"},
      {"CountryToISO(\"Bolivia, Plurinational State of\")", "068"},
      {"CountryToISO(\"Atlantis\")", ""},
      {"CountryToISO(\"\")", ""},
      {"GPCName(\"10000001\")", "Shoes"},
      {"GPCDefinition(\"10000001\")", "Footwear, all kinds"},
      {"GPCName(\"99\")", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
  // The lists are shared by the whole program. Loading from a folder that does not exist empties
  // them again, so that later tests do not see these rows.
  LoadXMLCodeLists(dir.path() + "/none");
}

}  // namespace
}  // namespace rv::xmloutput
