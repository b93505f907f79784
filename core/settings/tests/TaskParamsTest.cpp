/*
 * Checks a task's parameter list as XML text, as an XML file and as value files in a folder
 * registry. SampleList supplies the same parameters to most tests. XML describes the parameters in
 * full, so it is read into an empty list; value files hold values alone, so LoadValues needs a
 * list that already declares its parameters.
 */
#include "core/settings/TaskParams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

#include "core/base/ListError.h"
#include "platform/stream/Stream.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::TempFolder;

// Tests rely on the count of five and on positions such as index 3 for Empty, so new entries
// belong in the tests that need them. No argument marks ProxyPassword as secret, yet it is later
// expected to be.
TTaskParamList SampleList() {
  TTaskParamList list;
  list.Name = "Update";
  list.AddParam("Site", "http://a&b/<x>", tptString, true, "edSite", "Text");
  list.AddParam("Retries", "3", tptInteger, true);
  // An enum value is a zero-based index into the names: 2 is Socks4A.
  list.AddParam("Proxy", "2", tptEnum, true, {}, {}, "NoSocks;Socks4;Socks4A;Socks5");
  list.AddParam("Empty", "", tptString, false);
  list.AddParam("ProxyPassword", "s3cret", tptString, true);
  list.BeforeSetParams = {"x = 1", "y = 2"};
  return list;
}

TEST(TaskParams, XmlLayoutAndRoundTrip) {
  const TTaskParamList list = SampleList();
  // The second argument brings in CompName and CompProp; with false they are left out, as checked
  // further down.
  const std::string xml = list.GetXML(false, true);
  EXPECT_NE(xml.find("<TaskParams Name=\"Update\" Version=\"1\">"), std::string::npos) << xml;
  EXPECT_NE(xml.find("  <Param Name=\"Site\" ParamType=\"tptString\" CompName=\"edSite\" CompProp=\"Text\" "
                     "SaveValue=\"True\">http://a&amp;b/&lt;x&gt;</Param>"),
            std::string::npos)
      << xml;
  // An empty value gives a self-closing element, and the empty attributes are still written.
  EXPECT_NE(xml.find("<Param Name=\"Empty\" ParamType=\"tptString\" CompName=\"\" CompProp=\"\" SaveValue=\"False\" />"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("Enums=\"NoSocks;Socks4;Socks4A;Socks5\""), std::string::npos);
  EXPECT_NE(xml.find("<Script type=\"BeforeSetParams\">"), std::string::npos);
  // A script with no lines gets no element.
  EXPECT_EQ(xml.find("AfterSetParams"), std::string::npos);
  EXPECT_EQ(list.GetXML(false, false).find("CompName"), std::string::npos);

  TTaskParamList back;
  back.LoadFromXML(xml);
  ASSERT_EQ(back.Count(), 5);
  EXPECT_EQ(back.Name, "Update");
  EXPECT_EQ(back.GetString("site", ""), "http://a&b/<x>");
  EXPECT_EQ(back.GetParam(0).CompProp, "Text");
  // The default is for missing parameters only; one that holds an empty value returns it.
  EXPECT_EQ(back.GetString("Empty", "?"), "");
  EXPECT_FALSE(back.GetParam(3).SaveValue);
  EXPECT_TRUE(back.Find("ProxyPassword")->Secret);
  EXPECT_EQ(back.BeforeSetParams, (std::vector<std::string>{"x = 1", "y = 2"}));
}

TEST(TaskParams, ReadingRules) {
  TTaskParamList list;
  list.Version = 7;
  list.LoadFromXML(
      "<TaskParams Name=\"T\"><Param Name=\"P\" ParamType=\"tptEnum\" Enums=\"NoSocks;Socks4;Socks4A;Socks5;\">Socks5</Param>"
      "<Param Name=\"Q\" ParamType=\"nonsense\" SaveValue=\"0\"> 2 </Param><Other/></TaskParams>");
  EXPECT_EQ(list.Version, 7);  // no Version attribute leaves it
  // The text is a name, so the number is its place in Enums: Socks5 is 3.
  EXPECT_EQ(list.GetInt("P", -9), 3);
  // The closing semicolon does not add a fifth, empty name.
  ASSERT_EQ(list.Find("P")->Enums.size(), 4u);
  // An unknown type is accepted as tptUnknown, while a bad SaveValue at the end of this test
  // throws.
  EXPECT_EQ(list.Find("Q")->ParamType, tptUnknown);
  EXPECT_FALSE(list.Find("Q")->SaveValue);
  // The blanks around 2 do not stop it from being read as a number.
  EXPECT_EQ(list.GetInt("Q", -9), 2);
  list.SetString("P", "2");
  EXPECT_EQ(list.GetInt("P", -9), 2);
  EXPECT_EQ(list.GetInt("Missing", -9), -9);
  EXPECT_THROW(list.LoadFromXML("<TaskParams><Param Name=\"X\" SaveValue=\"maybe\"/></TaskParams>"), std::exception);
}

TEST(TaskParams, GuiElementsBecomeLines) {
  TTaskParamList list;
  list.LoadFromXML("<TaskParams Name=\"G\"><GUI><Components><TEdit name=\"e1\">Left = 8</TEdit></Components></GUI></TaskParams>");
  ASSERT_FALSE(list.GUILines.empty());
  // The lines hold what is inside the GUI element; the element itself is put back on writing.
  EXPECT_EQ(list.GUILines.front(), "<Components>");
  const std::string xml = list.GetXML(true, false);
  EXPECT_NE(xml.find("<GUI>"), std::string::npos);
  EXPECT_NE(xml.find("<TEdit name=\"e1\">"), std::string::npos);
}

TEST(TaskParams, ValuesInTheFolderRegistry) {
  TempFolder tmp;
  TTaskParamList list = SampleList();
  // Dates are held as a day count from 30 December 1899, so 39448 is 1 January 2008.
  list.AddParam("When", "39448", tptDate, true);
  list.AddParam("Ratio", "1,5", tptFloat, true);
  list.AddParam("On", "true", tptBoolean, true);
  list.SaveValues(tmp.path());
  // The list's Name becomes the key, and an enum is stored by name: index 2 gives Socks4A, 7
  // characters.
  EXPECT_EQ(ReadWholeFile(tmp / "Update/Proxy.rgf"), "String\r\n7\r\nSocks4A\r\n");
  // Booleans are stored as strings, and "true" is written as "True".
  EXPECT_EQ(ReadWholeFile(tmp / "Update/On.rgf"), "String\r\n4\r\nTrue\r\n");
  EXPECT_EQ(ReadWholeFile(tmp / "Update/When.rgf"), "Date\r\n8\r\n01/01/2008 00:00:00\r\n");
  struct stat st {};
  ASSERT_EQ(::stat((tmp / "Update/ProxyPassword.rgf").c_str(), &st), 0);
  // A secret's file is open to its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(tmp / "Update/Empty.rgf"));

  TTaskParamList back = SampleList();
  back.AddParam("When", "", tptDate, true);
  back.AddParam("Ratio", "", tptFloat, true);
  // Changed from the sample's 3, so that the 3 expected below must come from the file.
  back.SetString("Retries", "0");
  back.LoadValues(tmp.path());
  EXPECT_EQ(back.GetString("When", ""), "39448");
  EXPECT_EQ(back.GetString("Ratio", ""), "1.5");
  EXPECT_EQ(back.GetString("Retries", ""), "3");
  EXPECT_EQ(back.GetString("Proxy", ""), "2");

  TTaskParamList missing = SampleList();
  missing.Name = "NoSuchKey";
  missing.SetString("Retries", "9");
  missing.LoadValues(tmp.path());
  // A key that does not exist leaves the values as they were.
  EXPECT_EQ(missing.GetString("Retries", ""), "9");

  TTaskParamList bad = SampleList();
  // Only indexes 0 to 3 have a name, so 17 cannot be stored.
  bad.SetString("Proxy", "17");
  EXPECT_THROW(bad.SaveValues(tmp.path()), EListError);
}

TEST(TaskParams, DocumentsPassXmllint) {
  TempFolder tmp;
  const std::string file = tmp / "params.xml";
  SampleList().SaveToFile(file, true, true);
  // Needs xmllint on the path; it returns 0 for a well-formed document.
  EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);
  TTaskParamList back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Count(), 5);
}

TEST(TaskParams, ValueFromStreamIsBase64InLines) {
  TMemoryStream s(std::string(100, 'z'));
  // The position must not matter. All 100 bytes give 136 Base64 characters, broken after 76; the
  // last 50 alone would give 68 and no break.
  s.SetPosition(50);
  TTaskParam p;
  p.SetValueFromStream(s);
  EXPECT_EQ(p.Value.find("\r\n"), 76u);
  EXPECT_EQ(p.Value.substr(0, 4), "enp6");
}

}  // namespace
}  // namespace rv
