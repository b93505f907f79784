/*
 * Runs small Basic scripts against the XML writer library and checks the files they leave, the
 * variables they set and the error text they raise. The fixture opens two temporary folders to the
 * library and registers it with an engine; Run then turns a script's failure into a string a test
 * can compare. Successful output is also given to xmllint, so that an independent parser judges
 * nesting and escaping.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "output/export/NorvXMLScriptLibrary.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

using script::Engine;
using script::RuntimeError;

// The engine and the library live for a whole test, so a later Run meets what the earlier one
// left. Members are destroyed in reverse order, which removes the two folders after the engine.
class NorvXMLLibrary : public ::testing::Test {
protected:
  NorvXMLLibrary() {
    // The first argument is an export file's name, and it is its folder that is opened; the file
    // itself need not exist.
    lib->AllowExportFolders(dir / "export.xml", temp.path());
    e.AddLibrary(lib);
  }

  // "" or "error: <message>".
  std::string Run(const std::string& source) {
    // Only RuntimeError becomes text. Any other exception leaves Run and fails the test.
    e.SetSource(source);
    try {
      e.Run();
    } catch (const RuntimeError& err) {
      return std::string("error: ") + err.what();
    }
    return {};
  }

  // Judged by the exit code alone, so a machine without xmllint gives false here.
  static bool WellFormed(const std::string& file) {
    return test::RunCommand("xmllint --noout " + test::ShellQuote(file) + " 2>&1").exitCode == 0;
  }

  test::TempFolder dir{"xmlexport"};
  test::TempFolder temp{"xmltemp"};
  Engine e;
  std::shared_ptr<TNorvXMLScriptLibrary> lib = std::make_shared<TNorvXMLScriptLibrary>();
};

TEST_F(NorvXMLLibrary, MemoryWriterSavesAnIndentedEscapedDocument) {
  // CloseElement ends "item" only; "items" is still open and is ended by Close, without which the
  // document would be incomplete.
  ASSERT_EQ(Run("Set w = TNorvXMLWriter.Create\r\n"
                "w.OpenElementWithAttributes(\"items\", Array(makeAttr(\"by\", \"Caf\" & Chr(233) & \" & Co\")))\r\n"
                "w.CreateElement(\"item\")\r\n"
                "w.WriteFullElement(\"name\", \"A < B\")\r\n"
                "w.WriteFullElementWithAttributes(\"price\", Array(\"unit=\"\"EUR\"\"\"), \"1.5\")\r\n"
                "w.CloseElement\r\n"
                "w.WriteComment(\"done\")\r\n"
                "w.Close\r\n"
                "w.SaveToFile(\"out.xml\")\r\n"
                "w.Destroy"),
            "");
  const std::string file = dir / "out.xml";
  EXPECT_TRUE(WellFormed(file));
  const std::string text = ReadWholeFile(file);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", 0), 0u);
  EXPECT_NE(text.find("<items by=\"Caf\xC3\xA9 &amp; Co\">"), std::string::npos) << text;
  // Two tabs because "name" lies inside "item" inside "items": one tab for each open element.
  EXPECT_NE(text.find("\r\n\t\t<name>A &lt; B</name>\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<price unit=\"EUR\">1.5</price>"), std::string::npos) << text;
}

TEST_F(NorvXMLLibrary, FileWriterAndIndentProperty) {
  // In C++ "/" binds before "+", so the folder and file name are joined before the script text is
  // put around them.
  ASSERT_EQ(Run("Set w = TNorvXMLWriter.CreateWithFilename(\"" + dir / "sub.xml" + "\")\r\n"
                "r = w.Indent\r\n"
                "w.Indent = False\r\n"
                "w.OpenElement(\"a\")\r\n"
                "w.WriteFullElement(\"b\", \"x\")\r\n"
                "w.Close"),
            "");
  EXPECT_TRUE(e.GetVariable("r").ToBool());
  const std::string text = ReadWholeFile(dir / "sub.xml");
  // Without Indent the tabs go but the line breaks stay. The script never closes "a" itself, so
  // the end tag comes from Close.
  EXPECT_NE(text.find("\r\n<b>x</b>\r\n</a>"), std::string::npos) << text;
  EXPECT_TRUE(WellFormed(dir / "sub.xml"));

  // The temporary folder is open too; Destroy keeps what was written.
  ASSERT_EQ(Run("Set w = TNorvXMLWriter.CreateWithFilename(\"" + temp / "t.xml" + "\")\r\n"
                "w.WriteFullElement(\"only\", \"1\")\r\nw.Destroy"),
            "");
  EXPECT_TRUE(WellFormed(temp / "t.xml"));
  EXPECT_EQ(Run("Set w = TNorvXMLWriter.Create\r\nw.Destroy\r\nw.OpenElement(\"a\")"),
            "error: The TNorvXMLWriter has been destroyed");
}

TEST_F(NorvXMLLibrary, FilesOutsideTheOpenFoldersAreRefused) {
  // In "sub/../../x.xml" the first ".." only undoes "sub" and the second leaves the folder, so a
  // check of the name's beginning would not be enough. Both ways of naming a file, at creation and
  // at saving, must refuse each name.
  for (const std::string& name : {std::string("../x.xml"), std::string("/etc/rv-x.xml"), std::string("sub/../../x.xml"),
                                 std::string("C:\\x.xml"), dir.path() + "/../x.xml", std::string("")}) {
    EXPECT_EQ(Run("Set w = TNorvXMLWriter.CreateWithFilename(\"" + name + "\")").rfind("error: The file", 0), 0u)
        << name;
    EXPECT_EQ(Run("Set w = TNorvXMLWriter.Create\r\nw.SaveToFile(\"" + name + "\")").rfind("error: The file", 0), 0u)
        << name;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() / "x.xml"));
  // A relative name lands in the export file's folder.
  EXPECT_EQ(lib->ResolveFile("a\\b.xml"), dir / "a/b.xml");
}

TEST_F(NorvXMLLibrary, AFailedRunLeavesTheTargetAsItWas) {
  WriteFileAtomic(dir / "keep.xml", "old");
  // The blanks make "not a name" an invalid element name, so the script stops while its writer is
  // still open on keep.xml.
  const std::string out = Run("Set w = TNorvXMLWriter.CreateWithFilename(\"keep.xml\")\r\n"
                              "w.OpenElement(\"a\")\r\n"
                              "w.OpenElement(\"not a name\")");
  EXPECT_EQ(out.rfind("error: ", 0), 0u);
  e.SetSource("x = 1");  // drops the script's writer
  e.Run();
  // Neither the failure nor the release of the unfinished writer may replace the old content.
  EXPECT_EQ(ReadWholeFile(dir / "keep.xml"), "old");
}

TEST_F(NorvXMLLibrary, AttributesMustBeAnArray) {
  EXPECT_EQ(Run("Set w = TNorvXMLWriter.Create\r\nw.OpenElementWithAttributes(\"a\", \"k=1\")"),
            "error: cannot convert variant to array of strings");
  // makeAttr returns the finished name="value" text with the value already escaped, quotation
  // marks included.
  EXPECT_EQ(Run("r = makeAttr(\"k\", \"<\" & Chr(34) & \">\")"), "");
  EXPECT_EQ(e.GetVariable("r").ToString(), "k=\"&lt;&quot;&gt;\"");
}

}  // namespace
}  // namespace rv
