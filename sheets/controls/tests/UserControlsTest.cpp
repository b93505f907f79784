/*
 * Tests user-defined choice controls and the manager that builds them from XML definitions. A
 * definition reaches the manager either as a parsed node through AddFromNode or as a .rvuc file in
 * the folder given to SetFolder. The resulting controls are inspected directly or saved through an
 * XML writer, whose text is read back or handed to xmllint. Text is UTF-8 in the files and
 * single-byte in memory, so several checks compare both forms.
 */
#include "sheets/controls/RVUserControls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/ListError.h"
#include "core/xml/XmlEntities.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"
#include "platform/stream/Stream.h"
#include "platform/win/TraceSink.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using test::RunCommand;
using test::ShellQuote;
using test::TempFolder;
using test::TrimLineBreaks;

void WriteFile(const std::string& path, const std::string& text) {
  TMemoryStream s(text);
  s.SaveToFile(path);
}

// The attributes and children are inserted as they are, so a caller must escape special characters
// itself.
std::string Definition(const std::string& attrs, const std::string& children = {}) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RavlenUserControlDefinition " + attrs + ">" + children +
         "</RavlenUserControlDefinition>\r\n";
}

// The manager's answer for one definition given as XML text.
class NodeFixture {
public:
  explicit NodeFixture(const std::string& xml) {
    reader_.BuildDom = true;
    reader_.ParseString(xml);
  }
  // The reference points into the reader's tree and is valid just as long as this fixture lives.
  const TNorvXMLNode& Root() const { return *reader_.Dom().DocumentElement(); }

private:
  TNorvXMLReader reader_;
};

// The parsed tree is gone when this returns, so the control must hold its own copies. The manager
// keeps the control; the result is null if the manager ignored the definition, since dynamic_cast
// passes null through.
TRVUserChoiceControl* AddChoiceControl(TRVUserControlManager& manager, const std::string& xml) {
  NodeFixture node(xml);
  return dynamic_cast<TRVUserChoiceControl*>(manager.AddFromNode(node.Root()));
}

// Reads the texts in the control's current order, so it shows the effect of sorting.
std::vector<std::string> ShownTexts(const TRVUserChoiceControl& control) {
  std::vector<std::string> texts;
  for (int i = 0; i < control.ChoiceCount(); ++i) texts.push_back(control.GetDisplayText(i));
  return texts;
}

std::string Body(const TRVUserControlManager& manager) {
  TNorvXMLWriter writer;
  manager.SaveToXML(writer);
  return writer.GetXMLBody();
}

TEST(UserControlsTest, AttributesReadAsTheFileFormSays) {
  struct Case {
    const char* attrs;
    bool allowEdit;
    bool sort;
  };
  // The two flags are read by different rules. A missing allowedit means true, but once present
  // just "true" in any letter case counts, so "yes" and the empty string turn it off. A missing or
  // empty sort means false, and yes, y, T and 1 all turn it on.
  const Case cases[] = {
      {"type=\"choice\"", true, false},
      {"type=\"choice\" allowedit=\"TRUE\" sort=\"yes\"", true, true},
      {"type=\"choice\" allowedit=\"yes\" sort=\"1\"", false, true},
      {"type=\"choice\" allowedit=\"False\" sort=\"T\"", false, true},
      {"type=\"choice\" allowedit=\"\" sort=\"y\"", false, true},
      {"type=\"CHOICE\" sort=\"no\"", true, false},
      {"type=\"Choice\" sort=\"\"", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    TRVUserControlManager manager;
    TRVUserChoiceControl* control = AddChoiceControl(manager, Definition(c.attrs));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->AllowEdit, c.allowEdit);
    EXPECT_EQ(control->Sort, c.sort);
    EXPECT_FALSE(control->Loading);
    EXPECT_EQ(manager.Count(), 1);
  }
}

TEST(UserControlsTest, UnknownOrMissingTypesAreIgnored) {
  // "choices" shows that the whole type name has to match, not just its beginning.
  for (const char* attrs : {"type=\"list\"", "field=\"Color\"", "type=\"choices\""}) {
    SCOPED_TRACE(attrs);
    TRVUserControlManager manager;
    NodeFixture node(Definition(attrs, "<Choice value=\"A\"/>"));
    EXPECT_EQ(manager.AddFromNode(node.Root()), nullptr);
    EXPECT_EQ(manager.Count(), 0);
  }
}

TEST(UserControlsTest, ChoicesSortByShownTextIgnoringCase) {
  TRVUserControlManager manager;
  TRVUserChoiceControl* control = AddChoiceControl(
      manager, Definition("type=\"choice\" sort=\"yes\" field=\"Color\"",
                          "<Choice value=\"2\" display=\"B\"/><Choice value=\"1\" display=\"a\"/>"
                          "<Choice value=\"C\"/><Choice value=\"0\" display=\"b\"/>"));
  ASSERT_NE(control, nullptr);
  // Values move together with their texts: "a" carries 1 and comes first. B and b differ just in
  // case and stand in the order the file gave them.
  EXPECT_EQ(ShownTexts(*control), (std::vector<std::string>{"a", "B", "b", "C"}));
  EXPECT_EQ(control->GetValue(0), "1");
  EXPECT_EQ(control->GetValue(3), "C") << "a choice without display shows its value";

  // The arguments are value, then display text. "Aa" lands between "a" and "B", at index 1.
  control->AddChoice("9", "Aa");
  EXPECT_EQ(control->GetDisplayText(1), "Aa") << "a choice added later is sorted in";
  // Turning sorting off makes the next choice go to the end: five choices exist, so "A" gets index
  // 5. Index 6 equals the count and is therefore already out of range.
  control->Sort = false;
  control->AddChoice("8", "A");
  EXPECT_EQ(control->GetDisplayText(5), "A");
  EXPECT_THROW(control->GetChoice(6), EListError);
  EXPECT_THROW(control->GetChoice(-1), EListError);

  TRVUserChoiceControl* unsorted = AddChoiceControl(
      manager, Definition("type=\"choice\"", "<Choice value=\"z\"/><Choice value=\"y\"/>"));
  ASSERT_NE(unsorted, nullptr);
  EXPECT_EQ(ShownTexts(*unsorted), (std::vector<std::string>{"z", "y"}));
}

TEST(UserControlsTest, WritesTheFileFormWithEscapedValues) {
  TRVUserControlManager manager;
  TRVUserChoiceControl* control = AddChoiceControl(
      manager, Definition("type=\"choice\" field=\"Fit &amp; &quot;Cut&quot;\" name=\"&lt;Fits&gt;\"",
                          "<Choice value=\"X\"/><Choice value=\"R&amp;D\" display=\"Caf\xC3\xA9 'L'\"/>"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->Field, "Fit & \"Cut\"");
  // The two UTF-8 bytes C3 A9 in the definition become the single byte E9 in memory.
  EXPECT_EQ(control->GetDisplayText(1), "Caf\xE9 'L'");

  const std::string body = Body(manager);
  // Attributes come out in a fixed order. Both flags are written even at their defaults, while the
  // empty database, template and override are left out.
  EXPECT_NE(body.find("<RavlenUserControlDefinition field=\"Fit &amp; &quot;Cut&quot;\" allowedit=\"True\" "
                      "name=\"&lt;Fits&gt;\" sort=\"False\" type=\"choice\">"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find("<Choice value=\"X\" />"), std::string::npos) << "no display attribute: " << body;
  // The byte E9 is written as UTF-8 again. The search text stops before the apostrophes, so this
  // check doesn't depend on how they are escaped.
  EXPECT_NE(body.find("display=\"Caf\xC3\xA9"), std::string::npos) << body;

  // What was written reads back the same.
  TNorvXMLWriter writer;
  control->WriteXML(writer);
  TRVUserControlManager again;
  TRVUserChoiceControl* copy = AddChoiceControl(again, writer.GetXMLText());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Field, control->Field);
  EXPECT_EQ(copy->Name, control->Name);
  EXPECT_TRUE(copy->AllowEdit);
  EXPECT_EQ(ShownTexts(*copy), ShownTexts(*control));
  EXPECT_EQ(copy->GetValue(1), "R&D");
  // Display stays empty after the round trip although GetDisplayText shows the value; storing the
  // fallback text would add a display attribute on the next save.
  EXPECT_EQ(copy->GetChoice(0).Display, "");
}

// Provides a controls folder several levels inside a temporary one, and a manager that isn't told
// about it until Load runs.
class UserControlFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = dir.path() + "/Admin/Custom/Controls";
    std::filesystem::create_directories(folder);
  }
  void Write(const std::string& name, const std::string& text) { WriteFile(folder + "/" + name, text); }
  // The folder loaded, with the trace lines it gave.
  std::vector<std::string> Load() {
    std::vector<std::string> traces;
    // The capture must exist before SetFolder, since that call reads the files and reports the
    // broken ones.
    TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
    manager.SetFolder(folder);
    return traces;
  }
  std::vector<std::string> Fields() const {
    std::vector<std::string> fields;
    for (int i = 0; i < manager.Count(); ++i) fields.push_back(manager.GetControl(i).Field);
    return fields;
  }
  TempFolder dir;
  std::string folder;
  TRVUserControlManager manager;
};

TEST_F(UserControlFolderTest, LoadsMatchingFilesInNameOrderAndSkipsABrokenOne) {
  // Each file stands for one rule: the extension matches in any letter case, c has an unknown
  // type, d another root element, e a wrong end tag, f no end tag, and g and h other extensions.
  Write("b.rvuc", Definition("type=\"choice\" field=\"B\" sort=\"yes\"",
                             "<Choice display=\"B\"/><Choice display=\"a\"/><Choice display=\"C\"/>"));
  Write("A.RVUC", Definition("type=\"choice\" field=\"A\" database=\"Main\" template=\"Shirts\"",
                             "<Choice value=\"X\"/>"));
  Write("c.rvuc", Definition("type=\"list\" field=\"C\""));
  Write("d.RvUc", "<?xml version=\"1.0\"?><SomethingElse type=\"choice\" field=\"D\"/>");
  Write("e.rvuc", Definition("type=\"choice\" field=\"E\"", "<Choice value=\"1\"></Wrong>"));
  Write("f.rvuc", "<RavlenUserControlDefinition type=\"choice\" field=\"F\"><Choice value=\"1\"/>");
  Write("g.rvuc.bak", Definition("type=\"choice\" field=\"G\""));
  Write("h.xml", Definition("type=\"choice\" field=\"H\""));
  Write("z.rvuc", Definition("type=\"choice\" field=\"Z\" allowedit=\"false\""));
  // A directory whose name fits the pattern must be neither read as a file nor searched for files.
  std::filesystem::create_directories(folder + "/sub.rvuc");
  WriteFile(folder + "/sub.rvuc/y.rvuc", Definition("type=\"choice\" field=\"Y\""));

  const std::vector<std::string> traces = Load();
  EXPECT_EQ(Fields(), (std::vector<std::string>{"A", "B", "Z"}));
  // Casting to a reference throws if the control has another type, so no null check is needed
  // here.
  auto& a = dynamic_cast<TRVUserChoiceControl&>(manager.GetControl(0));
  EXPECT_EQ(a.Database, "Main");
  EXPECT_EQ(a.Template, "Shirts");
  EXPECT_EQ(ShownTexts(a), std::vector<std::string>{"X"});
  EXPECT_EQ(ShownTexts(dynamic_cast<TRVUserChoiceControl&>(manager.GetControl(1))),
            (std::vector<std::string>{"a", "B", "C"}));
  EXPECT_FALSE(manager.GetControl(2).AllowEdit);

  // Each broken file is named in a trace line of its own; the skipped kinds
  // (another element, another type) are silent.
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_NE(traces[0].find(folder + "/e.rvuc"), std::string::npos) << traces[0];
  EXPECT_NE(traces[1].find(folder + "/f.rvuc"), std::string::npos) << traces[1];
}

TEST_F(UserControlFolderTest, CombinedDocumentIsWellFormed) {
  Write("one.rvuc", Definition("type=\"choice\" field=\"Size\" override=\"x&lt;y\" name=\"Sizes &amp; fits\"",
                               "<Choice value=\"S\" display=\"Small &quot;S&quot;\"/><Choice value=\"M\"/>"));
  Write("two.rvuc", Definition("type=\"choice\" field=\"Colour\" sort=\"1\"",
                               "<Choice value=\"r\" display=\"R\xC3\xA9" "d\"/><Choice value=\"b\" display=\"Blue\"/>"));
  Load();
  ASSERT_EQ(manager.Count(), 2);

  TNorvXMLWriter writer;
  manager.SaveToXML(writer);
  const std::string file = dir.path() + "/controls.xml";
  writer.SaveToFile(file);

  const auto lint = RunCommand("xmllint --noout " + ShellQuote(file) + " 2>&1");
  EXPECT_EQ(lint.exitCode, 0) << lint.output;
  // xmllint ends its answer with a line break, which is trimmed so that the result can be compared
  // exactly. Error output isn't mixed in here, as it would become part of the value.
  const auto xpath = [&](const std::string& path) {
    return TrimLineBreaks(RunCommand("xmllint --xpath " + ShellQuote(path) + " " + ShellQuote(file)).output);
  };
  EXPECT_EQ(xpath("count(/RavlenUserControlDefinitions/RavlenUserControlDefinition)"), "2");
  EXPECT_EQ(xpath("string(/*/*[1]/@name)"), "Sizes & fits");
  EXPECT_EQ(xpath("string(/*/*[1]/@override)"), "x<y");
  EXPECT_EQ(xpath("string(/*/*[1]/Choice[1]/@display)"), "Small \"S\"");
  EXPECT_EQ(xpath("count(/*/*[1]/Choice[2]/@display)"), "0");
  // The accented choice comes first in two.rvuc, but sorting puts Blue ahead of it, so it is read
  // at position 2. The literal is split because the d would otherwise be taken as part of the hex
  // escape.
  EXPECT_EQ(xpath("string(/*/*[2]/Choice[2]/@display)"), "R\xC3\xA9" "d") << "sorted, and UTF-8 in the file";
  // The file said "1"; saving writes the flag in its standard spelling.
  EXPECT_EQ(xpath("string(/*/*[2]/@sort)"), "True");
  EXPECT_EQ(xpath("string(/*/*[2]/@allowedit)"), "True");
}

TEST_F(UserControlFolderTest, EmptyOrMissingFolderGivesAnEmptyDocument) {
  Load();
  EXPECT_EQ(manager.Count(), 0);
  // Even without controls the root element is written with separate start and end tags, each on a
  // line ending in CR LF.
  EXPECT_EQ(Body(manager), "<RavlenUserControlDefinitions>\r\n</RavlenUserControlDefinitions>\r\n");

  TRVUserControlManager missing;
  missing.SetFolder(dir.path() + "/NoSuchFolder");
  EXPECT_EQ(missing.Count(), 0);

  TRVUserControlManager none;
  // The file goes one level above the controls folder, and the manager that has no folder must not
  // pick it up.
  Write("../stray.rvuc", Definition("type=\"choice\""));
  none.LoadFromFolder();
  EXPECT_EQ(none.Count(), 0) << "no folder set: nothing is searched";
}

TEST_F(UserControlFolderTest, SetFolderReloadsOnlyForAnotherFolder) {
  Write("a.rvuc", Definition("type=\"choice\" field=\"A\""));
  Load();
  EXPECT_EQ(manager.Folder(), folder + "/");
  ASSERT_EQ(manager.Count(), 1);

  Write("b.rvuc", Definition("type=\"choice\" field=\"B\""));
  // The stored folder ends in a slash, so both spellings compare equal and the new b.rvuc goes
  // unnoticed. An explicit LoadFromFolder reads again and replaces the old controls: the count
  // becomes 2, not 3.
  manager.SetFolder(folder + "/");
  EXPECT_EQ(manager.Count(), 1) << "the same folder is not read again";
  manager.LoadFromFolder();
  EXPECT_EQ(manager.Count(), 2);

  // A folder that arrives in Windows form is the same folder.
  std::string windowsForm = folder;
  for (char& c : windowsForm)
    if (c == '/') c = '\\';
  manager.SetFolder(windowsForm + "\\");
  EXPECT_EQ(manager.Folder(), folder + "/");

  // Moving to the top folder empties the list, as subfolders aren't searched. The next SetFolder
  // is then a real change and has to find the files through the path with backslashes.
  manager.SetFolder(dir.path());
  EXPECT_EQ(manager.Count(), 0);
  manager.SetFolder(windowsForm);
  EXPECT_EQ(Fields(), (std::vector<std::string>{"A", "B"}));
}

TEST(UserControlsTest, EndTagIsWrittenWhenAControlFails) {
  TRVUserControlManager manager;
  AddChoiceControl(manager, Definition("type=\"choice\" field=\"A\""));
  TRVUserChoiceControl* bad = AddChoiceControl(manager, Definition("type=\"choice\" field=\"B\""));
  ASSERT_NE(bad, nullptr);
  // Byte 07 isn't allowed in XML 1.0, so writing this choice must fail. The length 5 covers the
  // four letters and that byte.
  bad->AddChoice("ok", std::string("bell\x07", 5));

  TNorvXMLWriter writer;
  EXPECT_THROW(manager.SaveToXML(writer), ENorvXMLError);
  // No element may stay open after the exception, neither the failing control's nor the root, so
  // the writer remains balanced and its last line is the root's end tag.
  EXPECT_EQ(writer.OpenElementCount(), 0);
  const std::vector<std::string> lines = writer.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "</RavlenUserControlDefinitions>");
}

}  // namespace
}  // namespace rv
