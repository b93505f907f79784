// The texts of the errors the foundation and the data model raise, each as
// callers and logs expect to match it, in one table.  A case runs what
// fails and compares the whole message.
#include <gtest/gtest.h>

#include "testsupport/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/base/FileCopy.h"
#include "core/base/FileTime.h"
#include "core/base/NumberUtils.h"
#include "core/codec/NorvRLE.h"
#include "core/codec/QuickCompress.h"
#include "core/codec/RVCompression.h"
#include "core/data/Addresses.h"
#include "core/data/BatchFiles.h"
#include "core/data/QuoteInfo.h"
#include "core/data/SheetList.h"
#include "core/settings/FolderRegistry.h"
#include "core/xml/XmlAttributes.h"
#include "core/xml/XmlParser.h"
#include "core/xml/XmlReader.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

namespace fs = std::filesystem;

// Supplies a temporary folder and small helpers that each run one operation to its failure.
// Helpers that produce output drop it, since only the message matters.
class MessageTexts : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return (fs::path(folder_.path()) / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  // The message of what run raises; a marker when it raises nothing.
  static std::string Raised(const std::function<void()>& run) {
    // Only exceptions derived from std::exception become text; anything else leaves the helper and
    // fails the test by itself.
    try {
      run();
    } catch (const std::exception& e) {
      return e.what();
    }
    // Returned as ordinary text, so a case that raises nothing fails the comparison and shows why.
    return "(nothing raised)";
  }
  // Gives real compressed bytes, which the test then alters in single places of the header.
  static std::string Rle(const std::string& input) {
    TMemoryStream source(input), target;
    TNorvRLE().CompressStream(target, source);
    return target.Bytes();
  }
  static void Expand(const std::string& packed) {
    TMemoryStream source(packed), target;
    TNorvRLE().ExpandStream(target, source);
  }
  // Takes tokens until the end of the data, so an error anywhere in the text comes out. The
  // messages give the line number and, in parentheses, the text from the offending character
  // onward: for the comment lacking its second dash that is the x and all that follows. When the
  // input has run out the parentheses are empty.
  static void Lex(const std::string& text) {
    TMemoryStream stream(text);
    TNorvXMLParser parser(stream, 0);
    while (parser.TokenType() != xtEndOfData) parser.NextToken();
  }
  // Used where the parser alone sees nothing wrong: matching an end tag with its start tag is left
  // to the reader, which keeps track of open elements.
  static void Read(const std::string& text) {
    TNorvXMLReader reader;
    reader.BuildDom = true;
    reader.ParseString(text);
  }

  test::TempFolder folder_{"rv_messages_"};
};

TEST_F(MessageTexts, EachErrorReadsAsSpecified) {
  const std::string missing = Path("missing.txt");
  const std::string packed = Rle(std::string(300, 'a') + "tail");
  std::string multi = packed, method = packed;
  // Byte 12 marks the stream as one of several parts and bytes 5 to 7 name the method. Both
  // changes keep the length, so the rest of the header stays where ExpandStream looks for it.
  multi[12] = 1;
  method.replace(5, 3, "LZW");
  // Three registry states: without a root, with a root but no open key, and further down with an
  // open key holding a value. Each case needs its own object, because opening a key would change
  // the error the next call raises.
  TNorvRegFolder noRoot, noKey;
  noKey.SetRootFolder(Path("reg"));
  TNorvRegFolder typed;
  typed.SetRootFolder(Path("reg"));
  ASSERT_TRUE(typed.OpenKey("K", true));
  // Stored as an integer so that ReadString on the same name meets the wrong type.
  typed.WriteInteger("N", 7);
  // Three cases use this object in table order: it is closed without ever having been opened, and
  // then fails to open a missing file and a foreign one.
  TRVCompression archive;

  // Each run is only stored here and called in the loop at the end, so the objects captured by
  // reference must live until then. The files made by Write inside a run also appear only at that
  // moment. Texts are compared whole, including their carriage returns, so a changed space or line
  // end counts as a difference.
  const struct {
    const char* what;
    std::function<void()> run;
    std::string text;
  } cases[] = {
      {"file time of a missing file", [&] { Norv_GetFileTime(missing); },
       "Norv_GetFileTime: File does not exist\r\n" + missing},
      {"copy of a missing file", [&] { Norv_CopyFile(missing, Path("copy.txt"), false); },
       "Norv_CopyFile: " + missing + " does not exist."},
      {"a text that is no number", [] { Norv_StrToFloat("12x"); }, "12x is not a valid floating point Value."},
      {"registry without a root", [&] { noRoot.OpenKey("K", true); }, "TNorvRegFolder.OpenKey: No Root Folder Set."},
      {"registry without a key", [&] { noKey.ReadString("V"); }, "TNorvRegFolder.ReadData: No Open Key."},
      {"registry blank key", [&] { noKey.OpenKey("  ", true); }, "TNorvRegFolder.OpenKey: Blank Key Requested."},
      {"registry type mismatch", [&] { typed.ReadString("N"); },
       "TNorvRegFolder.ReadData: Expected DataType ofrsdString found DataType of rsdInteger"},
      {"run-length stream of several parts", [&] { Expand(multi); },
       "Expand can't handle caMulti archive type in compressed header"},
      {"run-length stream of another method", [&] { Expand(method); }, "Not a RLE compressed stream"},
      {"archive closed twice", [&] { archive.CloseFile(); }, "CloseFile: No file in use."},
      {"archive that does not exist", [&] { archive.OpenFile(missing, kArchiveRead); },
       "OpenFile: " + missing + " does not exist."},
      {"archive of another kind", [&] { archive.OpenFile(Write("x.rvz", "PK\x03\x04 not ours"), kArchiveRead); },
       "OpenFile: File is not a valid RVCompression file."},
      {"quick-compressed stream without its magic",
       [] {
         // Thirty bytes give the check something to read, so the failure is about the magic and
         // not about an empty stream.
         TMemoryStream in(std::string(30, 'x')), out;
         QuickDecompressStream(in, out);
       },
       "Source stream has not been quick compressed"},
      {"a < inside a start tag", [] { Lex("<a <"); }, "Parsing Error on line 1:\r\n\r\nExpecting > but found < (<)"},
      {"a comment without its second -", [] { Lex("<!-x-->"); },
       "Parsing Error on line 1:\r\n\r\nInvalid Character after !- expected - (x-->)"},
      {"<! followed by anything else", [] { Lex("<!x>"); }, "Parsing Error on line 1:\r\n\r\nInvalid Character after ! (x>)"},
      {"<![ without CDATA[", [] { Lex("<![CDATX[a]]>"); },
       "Parsing Error on line 1:\r\n\r\nInvalid Characters after ![ expected CDATA[ (CDATX[a]]>)"},
      {"a document ending inside a text", [] { Lex("<a/>\nabc"); },
       "Parsing Error on line 2:\r\n\r\nPremature End of File... abc ()"},
      {"a mismatched end tag", [] { Read("<a>\n<b></c>"); },
       "Bad End Element Name.  Expected \"b\" found \"c\".\r\nLine: 2"},
      {"a blank attribute name",
       [] {
         // Two spaces rather than an empty string, which shows that a name is judged blank by its
         // content and not by its length.
         TNorvXMLAttributeList list;
         list.AddAttribute("  ", "v");
       },
       "Attribute Name cannot be blank"},
      {"an attribute list passed in",
       [] {
         // The pointer already owns a list, and CreateAttributeList raises instead of replacing
         // it. Callers have to pass an empty pointer.
         auto list = std::make_unique<TNorvXMLAttributeList>();
         CreateAttributeList(list, "a x=\"1\"", nullptr);
       },
       "Attribute Lists must be nil when passed into CreateAttributeList"},
      {"a form file whose second tag is not RVFM",
       [&] {
         // The first tag is right and the second differs only in case, so the tags are compared
         // exactly and both are checked.
         TRVQuoteInfo q;
         q.LoadFromFile(Write("Bad.rvx", std::string("RVFMrvfm") + std::string(20, '\0')));
       },
       "Invalid Ravlen Form File."},
      {"a sheet cache of another kind",
       [&] {
         // The file is well-formed XML, so it is refused for its root element. The message names
         // the file without its folder, which keeps the expected text free of the temporary path.
         TRVQuoteInfoList list;
         list.LoadFromXMLFile(Write("Other.xml", "<?xml version=\"1.0\"?>\r\n<Other/>\r\n"));
       },
       "Other.xml is not a QuoteInfoList file."},
      {"a batch file of another kind",
       [&] {
         // The same foreign document as for the sheet cache, but this message carries no file
         // name.
         TRVBatch batch;
         batch.LoadFromFile(Write("Other.rvb", "<?xml version=\"1.0\"?>\r\n<Other/>\r\n"));
       },
       "This is not a Ravlen Batch File."},
      {"the company type of a contact",
       [] {
         TRVAddressInfo contact;
         // The getter checks Kind before anything else is filled in: a contact has no company
         // type, and asking for one raises rather than giving an empty answer.
         contact.Kind = akContact;
         contact.GetCompanyType();
       },
       "Can only get CompanyType for Company Address Info."},
      {"the company type GUID of a contact",
       [] {
         // The GUID getter has a message of its own, so a log shows which of the two was called.
         TRVAddressInfo contact;
         contact.Kind = akContact;
         contact.GetCompanyTypeGUID();
       },
       "Can only get CompanyTypeGUID for Company Address Info."},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every wrong message with its
  // label.
  for (const auto& c : cases) EXPECT_EQ(Raised(c.run), c.text) << c.what;
}

}  // namespace
}  // namespace rv
