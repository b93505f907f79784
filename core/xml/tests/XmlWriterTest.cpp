/*
 * Builds documents with TNorvXMLWriter and compares the lines it keeps, its UTF-8 output and the
 * file it leaves with exact expected text. Most finished documents also go to xmllint, and one is
 * read back with TNorvXMLReader to show that data survives the round trip. Program text holds one
 * byte a character in code page 1252, so "\x80" is the euro sign until output turns it into UTF-8.
 * The tests share one temporary folder, so a file name there must belong to a single test. The
 * last test covers number helpers instead.
 */
#include "core/xml/XmlWriter.h"

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "core/xml/XmlReader.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"

namespace rv {
namespace {

using Lines = std::vector<std::string>;

// The body leaves the declaration out, while the full text ends each line with CR LF, the last one
// included.
TEST(XmlWriter, NewWriterHoldsOnlyTheDeclaration) {
  TNorvXMLWriter w;
  EXPECT_EQ(w.Lines(), Lines{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"});
  EXPECT_EQ(w.GetXMLBody(), "");
  EXPECT_EQ(w.GetXMLText(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
}

// Indent 0 pads nothing, 1 uses a tab and 2 uses two spaces, once per open element: B and C inside
// A get one pad, D inside C gets two. An empty value shortens the element to "<D />".
TEST(XmlWriter, ExactLinesForEachIndent) {
  struct Case {
    std::uint8_t indent;
    const char* pad;
  } cases[] = {{0, ""}, {1, "\t"}, {2, "  "}};
  for (const auto& c : cases) {
    TNorvXMLWriter w;
    w.Indent = c.indent;
    w.StartElement("A");
    w.WriteElement("B", "x<y");
    w.StartElementAttrs("C", {XMLFormatAttribute("k", "v&w")});
    w.WriteElement("D", "");
    w.WriteText("t > s");
    w.EndElement();
    w.EndElement();
    w.EndElement();  // nothing open: writes nothing
    const std::string p = c.pad;
    const Lines expected = {
        std::string(XMLDeclarationLine), "<A>", p + "<B>x&lt;y</B>", p + "<C k=\"v&amp;w\">", p + p + "<D />",
        p + p + "t &gt; s", p + "</C>", "</A>",
    };
    EXPECT_EQ(w.Lines(), expected) << int(c.indent);
    EXPECT_TRUE(xmltest::XmllintAccepts("indent" + std::to_string(c.indent) + ".xml", w.GetXMLText()));
  }
}

// Text escaping leaves both quote marks alone, attribute escaping does not. Neither looks for
// entities already present, so "&lt;" becomes "&amp;lt;". With a custom table the pair for "&"
// must come first, or it escapes the ampersands that earlier pairs put in.
TEST(XmlWriter, EscapingOfTextAndAttributes) {
  EXPECT_EQ(XMLEscapeText("a&b<c>d'e\"f"), "a&amp;b&lt;c&gt;d'e\"f");
  EXPECT_EQ(XMLEscape("a&b<c>d'e\"f"), "a&amp;b&lt;c&gt;d&apos;e&quot;f");
  EXPECT_EQ(XMLEscapeText("&lt;"), "&amp;lt;");
  EXPECT_EQ(XMLEncodeWithTable("a&<", {{"&amp;", '&'}, {"&lt;", '<'}}), "a&amp;&lt;");
  // A later pair rewrites what an earlier one produced.
  EXPECT_EQ(XMLEncodeWithTable("<", {{"&lt;", '<'}, {"&amp;", '&'}}), "&amp;lt;");
  // Decoding does not look again at its own result: "&amp;" yields "&", and the "quot;" behind it
  // stays plain text.
  EXPECT_EQ(XMLUnescape("&amp;quot;"), "&quot;");
  EXPECT_EQ(XMLUnescape("&lt;&gt;&quot;&apos;&amp;"), "<>\"'&");
}

// At each "&" the first table entry that fits wins, so the order of Add counts. In "&&amp" the
// first "&" fits nothing and stays, then "&am" gives "X" and "p" is left over. Unknown names and
// numeric references pass through unchanged.
TEST(XmlWriter, EntityDecodingFollowsTheTable) {
  TNorvXMLIdentityList table;
  table.LoadStandard();
  table.Add("&euro;", '\x80');
  table.Add("&am", 'X');  // after "&amp;": never reached for "&amp;"
  table.Add("", 'Z');     // an empty text matches nothing (and cannot loop)
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a &amp; b &lt;c&gt; &quot;&apos;", "a & b <c> \"'"},
      {"&amp;amp;", "&amp;"},  // one pass
      {"&euro;5 &nbsp; &#65; &", "\x80" "5 &nbsp; &#65; &"},
      {"&ams &am", "Xs X"},
      {"&&amp", "&Xp"},  // "&amp" without ";" is no "&amp;" but is "&am"
      {std::string(70, 'x') + "&gt;" + std::string(70, 'y') + "&lt;",
       std::string(70, 'x') + ">" + std::string(70, 'y') + "<"},
  };
  for (const auto& c : cases) EXPECT_EQ(XMLDecodeEntities(c.in, table), c.out) << c.in;
  std::string out = "kept ";
  // Without an entity the function answers false and appends nothing: "no entity" is missing from
  // the final text, so a caller must append the plain input itself.
  EXPECT_FALSE(AppendXMLDecodedEntities(out, "no entity", table));
  EXPECT_TRUE(AppendXMLDecodedEntities(out, "1 &lt; 2", table));
  EXPECT_EQ(out, "kept 1 < 2");
}

// References may be decimal or hexadecimal, with either case of "x". The result is a 1252 byte, or
// "?" where that code page lacks the character.
TEST(XmlWriter, CharacterReferences) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"&#66;", "B"},
      {"&#x41;&#X42;", "AB"},
      {"&#8364;", "\x80"},       // the euro sign has a 1252 byte
      {"&#x20AC;", "\x80"},
      {"&#x3A9;", "?"},          // omega has none
      {"&#12345;", "&#12345;"},  // five digits stay
      {"a&b", "a&b"},
  };
  for (const auto& c : cases) EXPECT_EQ(XMLDecodeCharRefs(c.in), c.out) << c.in;
  // A reference with bad digits or none at all is an error, unlike the five-digit one, which is
  // left as text.
  EXPECT_THROW(XMLDecodeCharRefs("&#zz;"), ENorvXMLError);
  EXPECT_THROW(XMLDecodeCharRefs("&#;"), ENorvXMLError);
}

// AddAttribute answers the new index, or -1 when the value equals the third argument. A skipped
// attribute takes no index, which is why "A" gets 1. Names are trimmed first, so " a " is found as
// "a" and a blank name is refused.
TEST(XmlWriter, AttributeLists) {
  TNorvXMLAttributeList list;
  EXPECT_EQ(list.AddAttribute(" a ", "1", "SKIP"), 0);
  EXPECT_EQ(list.AddAttribute("b", "skip", "SKIP"), -1);
  EXPECT_EQ(list.AddAttribute("A", "2"), 1);  // names may repeat
  EXPECT_EQ(list.GetValue("a"), "1");
  EXPECT_EQ(list.GetValue("z"), "");
  EXPECT_THROW(list.AddAttribute("  ", "x"), ENorvXMLError);

  std::unique_ptr<TNorvXMLAttributeList> parsed;
  TNorvXMLIdentityList entities;
  entities.LoadStandard();
  // The leading "t" is the tag name and is passed over. Spaces around "=" are allowed, but the
  // unquoted value of "three" ends the usable part: "four" is well quoted and still not in the
  // list, hence a count of 2.
  EXPECT_TRUE(CreateAttributeList(parsed, "t one='1 &lt; 2' two = \"x\" three=bare four=\"4\"", &entities));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->Count(), 2);
  EXPECT_EQ(parsed->GetItem(0).Value, "1 < 2");
  EXPECT_EQ(parsed->GetItem(1).Name, "two");
  EXPECT_THROW(CreateAttributeList(parsed, "t a='1'", nullptr), ENorvXMLError);
  std::unique_ptr<TNorvXMLAttributeList> none;
  EXPECT_FALSE(CreateAttributeList(none, "tag", nullptr));
  EXPECT_FALSE(none);
  EXPECT_EQ(entities.Add("&AMP;", '&'), -1);
}

// Closing goes up to and including the named element, ignoring case: "B" ends c and b and leaves a
// open. A name that is not open closes everything.
TEST(XmlWriter, EndElementsTo) {
  TNorvXMLWriter w;
  w.StartElement("a");
  w.StartElement("b");
  w.StartElement("c");
  w.EndElementsTo("B");
  EXPECT_EQ(w.CurrentElement(), "a");
  w.StartElement("d");
  w.EndElementsTo("none");
  EXPECT_EQ(w.OpenElementCount(), 0);
  EXPECT_TRUE(xmltest::XmllintAccepts("ends.xml", w.GetXMLText()));
}

TEST(XmlWriter, DataCannotBreakTheDocument) {
  TNorvXMLWriter w;
  w.StartElement("doc");
  // CDATA cannot hold "]]>", so the section is closed between the brackets and the ">" and a new
  // one opened. The comment after it gets a space between neighbouring hyphens for the same
  // reason.
  w.WriteCDATA("a]]>b]]>");
  w.WriteComment("x--y---z-");
  w.WriteElementAttrs("e", {XMLFormatAttribute("q", "'\"<>&"), XMLFormatAttribute("n", 1.5)}, "&<>'\"");
  w.WriteElement("u", "M\xFCller \x80 \xB6");
  w.EndElement();
  EXPECT_EQ(w.Lines()[2], "<![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]>");
  EXPECT_EQ(w.Lines()[3], "<!-- x- -y- - -z- -->");
  const std::string doc = w.GetXMLText();
  EXPECT_NE(doc.find("M\xC3\xBCller \xE2\x82\xAC \xC2\xB6"), std::string::npos);  // real UTF-8
  EXPECT_TRUE(xmltest::XmllintAccepts("data.xml", doc));

  // The reader gives back exactly what was written.
  TNorvXMLReader r;
  // BuildDom has to be set before parsing, as the tree is built while the document is read.
  r.BuildDom = true;
  r.ParseString(doc);
  const TNorvXMLNode* root = r.Dom().DocumentElement();
  ASSERT_TRUE(root);
  // The split CDATA sections join into one text again, and the line breaks between the written
  // lines do not count as content.
  EXPECT_EQ(root->Text, "a]]>b]]>");
  EXPECT_EQ(root->FindChild("e")->GetAttribute("q"), "'\"<>&");
  EXPECT_EQ(root->FindChild("e")->Text, "&<>'\"");
  EXPECT_EQ(root->FindChild("u")->Text, "M\xFCller \x80 \xB6");

  // Refused are an empty name, a leading digit, a space, markup, and a 1252 quotation mark. The
  // name below shows that accented letters, a colon, a hyphen, digits and a dot are fine after a
  // valid start.
  for (const char* bad : {"", "1a", "a b", "a<b", "\x93q"})
    EXPECT_THROW(w.StartElement(bad), ENorvXMLError) << bad;
  EXPECT_NO_THROW(w.WriteElement("x:\xE9t\xE9-1.2", ""));
  EXPECT_THROW(XMLFormatAttribute("a b", "v"), ENorvXMLError);
  EXPECT_EQ(XMLFormatAttribute("v", TVariant()), "v=\"\"");
  EXPECT_EQ(XMLFormatAttribute("v", TVariant(true)), "v=\"True\"");
  EXPECT_EQ(XMLFormatAttribute("v", TVariant(0.1)), "v=\"0.1\"");
  EXPECT_EQ(XMLFormatAttribute("v", TVariant(std::string("<'>"))), "v=\"&lt;&apos;&gt;\"");
  EXPECT_THROW(w.WriteElement("t", std::string("a\x01", 2)), ENorvXMLError);
  EXPECT_NO_THROW(w.WriteElement("t", "tab\tcr\rlf\n"));
  // A line refused half-way leaves nothing of itself behind.
  const std::string before = w.GetXMLText();
  TNorvXMLAttributeList badName;
  badName.AddAttribute("ok", "1");
  badName.AddAttribute("not ok", "2");
  EXPECT_THROW(w.WriteElementList("e", badName, "x"), ENorvXMLError);
  EXPECT_THROW(w.WriteText(std::string("a\x02b", 3)), ENorvXMLError);
  EXPECT_EQ(w.GetXMLText(), before);
  // The writer stays usable after the refusals above.
  w.WriteElement("after", "y");
  EXPECT_EQ(w.Lines().back(), "<after>y</after>");
}

TEST(XmlWriter, FileModeReplacesTheFileOnlyOnClose) {
  const std::string path = (xmltest::TempDir() / "file-mode.xml").string();
  WriteFileAtomic(path, "old");
  {
    TNorvXMLWriter w(path);
    w.StartElement("r");
    w.WriteElement("v", "\xE4");
    w.EndElement();
    // In file mode the lines go to the file and are not kept in memory.
    EXPECT_TRUE(w.Lines().empty());
    EXPECT_EQ(ReadWholeFile(path), "old");  // nothing lost while writing
    w.Close();
  }
  EXPECT_EQ(ReadWholeFile(path), std::string(XMLDeclarationLine) + "\r\n<r>\r\n<v>\xC3\xA4</v>\r\n</r>\r\n");
  // The helper writes to this same path, which does no harm: the content is read first and the
  // same bytes go back.
  EXPECT_TRUE(xmltest::XmllintAccepts("file-mode.xml", ReadWholeFile(path)));
  {
    TNorvXMLWriter abandoned(path);
    abandoned.StartElement("half");
  }  // destroyed without Close: the old file stays
  EXPECT_EQ(ReadWholeFile(path).substr(0, 5), "<?xml");
  EXPECT_EQ(ReadWholeFile(path).find("half"), std::string::npos);
}

// CopyLinesTo hands out the 1252 text as the program holds it, while SaveToStream converts to
// UTF-8: the single byte E9 becomes C3 A9.
TEST(XmlWriter, SaveToStreamAndResetAndCopyLines) {
  TNorvXMLWriter w;
  w.WriteElement("a", "\xE9");
  Lines copy;
  w.CopyLinesTo(copy);
  EXPECT_EQ(copy[1], "<a>\xE9</a>");  // program text
  TMemoryStream s;
  w.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), std::string(XMLDeclarationLine) + "\r\n<a>\xC3\xA9</a>\r\n");
  EXPECT_TRUE(xmltest::XmllintAccepts("stream.xml", s.Bytes()));
  w.StartElement("open");
  // With false not even the declaration remains, and the element still open is forgotten without
  // an end tag.
  w.Reset(false);
  EXPECT_TRUE(w.Lines().empty());
  EXPECT_EQ(w.OpenElementCount(), 0);
}

}  // namespace
}  // namespace rv

#include "core/xml/XmlHelpers.h"

namespace rv {
namespace {

TEST(XmlHelpers, FloatToStrRoundedAndStrToIntDefTrim) {
  struct Case {
    int decimals;
    double value;
    const char* text;
  } cases[] = {
      {2, 1.005, "1"},     // 100.49999... rounds down
      {2, 2.345, "2.35"},  // 234.50000000000003 rounds up
      {0, 2.5, "2"},       // halves to even
      {0, 3.5, "4"},
      {1, -0.25, "-0.2"},
      {-1, 0.1 + 0.2, "0.3"},  // no rounding: the general form
      {3, 1e30, "1E30"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrRounded(c.decimals, c.value), c.text) << c.value;
  EXPECT_EQ(StrToIntDefTrim("  42 ", -1), 42);
  EXPECT_EQ(StrToIntDefTrim("", -1), -1);
  EXPECT_EQ(StrToIntDefTrim("4x", -1), -1);
}

}  // namespace
}  // namespace rv
