#include "core/xml/XmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "XmlTestSupport.h"
#include "core/xml/XmlWriter.h"
#include "platform/text/CodePage.h"

namespace rv {
namespace {

// Records every event as one line.
struct Recorder {
  std::vector<std::string> events;
  void Attach(TNorvXMLReader& r) {
    r.OnStartDoc = [this](TNorvXMLReader&) { events.push_back("startdoc"); };
    r.OnEndDoc = [this](TNorvXMLReader&, bool&) { events.push_back("enddoc"); };
    r.OnHeader = [this](TNorvXMLReader&, const std::string& v, const std::string& e, bool s) {
      events.push_back("header " + v + " " + e + (s ? " standalone" : ""));
    };
    r.OnStartTag = [this](TNorvXMLReader& rd, const std::string& ns, const std::string& n,
                          const TNorvXMLAttributeList* a, bool empty) {
      std::string line = "start " + (ns.empty() ? "" : ns + ":") + n;
      if (a)
        for (const auto& at : a->Items()) line += " " + at.Name + "=" + at.Value;
      if (empty) line += " empty(current " + rd.CurrentElement() + ")";
      events.push_back(line);
    };
    r.OnEndTag = [this](TNorvXMLReader&, const std::string& ns, const std::string& n) {
      events.push_back("end " + (ns.empty() ? "" : ns + ":") + n);
    };
    r.OnText = [this](TNorvXMLReader&, std::string_view t) { events.push_back("text [" + std::string(t) + "]"); };
    r.OnComment = [this](TNorvXMLReader&, std::string_view t) { events.push_back("comment [" + std::string(t) + "]"); };
    r.OnProcessingInstruction = [this](TNorvXMLReader&, const std::string& t, const std::string& i) {
      events.push_back("pi " + t + "|" + i);
    };
  }
};

TEST(XmlReader, EventsInDocumentOrder) {
  TNorvXMLReader r;
  Recorder rec;
  rec.Attach(r);
  const std::string doc =
      "<?xml version=\"1.0\" standalone=\"YES\"?><!DOCTYPE r><x:r a=\"&lt;1&gt;\" b='&#65;'><!--c-->"
      "  t &amp; u  <b/><?go fast now?></x:r>";
  xmltest::Seed("events.xml", doc);
  r.ParseString(doc);
  const std::vector<std::string> expected = {
      "startdoc",
      "header 1.0 UTF-8 standalone",
      "start x:r a=<1> b=&#65;",
      "comment [c]",
      "text [t & u  ]",
      "start b empty(current b)",
      "pi go|fast now",
      "end x:r",
      "enddoc",
  };
  EXPECT_EQ(rec.events, expected);
  EXPECT_EQ(r.CurrentElement(), "");
  EXPECT_EQ(r.GetStreamPosition(), -1);
}

TEST(XmlReader, DeclarationValues) {
  TNorvXMLReader r;
  r.ParseString("<?xml version=\"1.1\" standalone=\"yes\"?><a/>");
  EXPECT_EQ(r.Dom().Version, "1.1");
  EXPECT_EQ(r.Dom().Encoding, "UTF-8");
  EXPECT_FALSE(r.Dom().Standalone);  // only "YES" counts
  r.ParseString("<a/>");  // no declaration: the previous values stay
  EXPECT_EQ(r.Dom().Version, "1.1");
}

TEST(XmlReader, DomOfTheCases) {
  TNorvXMLReader r;
  r.BuildDom = true;
  r.ParseString("<r>A<e/>B<f k=\"1\"/><g/><p:h>x</p:h><!--c--><?t i?></r>");
  const TNorvXMLNode* root = r.Dom().DocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(r.Dom().Name, "#doc");
  EXPECT_EQ(root->Text, "AB");
  ASSERT_EQ(root->ChildCount(), 2);  // empty tags without attributes, comments, PIs left out
  EXPECT_EQ(root->GetChildNode(0)->Name, "f");
  EXPECT_EQ(root->GetChildNode(1)->Name, "h");  // the prefix is dropped

  r.DomOptions = roIncludeEmptyTags | roIncludeComments | roIncludePIs;
  r.ParseString("<r><e/><!-- c --><?t i j?><![CDATA[ <raw> ]]></r>");
  root = r.Dom().DocumentElement();
  ASSERT_EQ(root->ChildCount(), 3);
  EXPECT_EQ(root->GetChildNode(0)->Name, "e");
  EXPECT_EQ(root->GetChildNode(1)->NodeType, ntComment);
  EXPECT_EQ(root->GetChildNode(1)->GetCommentText(), "c");
  EXPECT_EQ(root->GetChildNode(2)->NodeType, ntProcessing);
  EXPECT_EQ(root->GetChildNode(2)->Text, "t|i j");
  EXPECT_EQ(root->Text, " <raw> ");

  TNorvXMLReader plain;
  plain.ParseString("<r><a k='1'/></r>");
  EXPECT_EQ(plain.Dom().ChildCount(), 0);  // without BuildDom nothing is built
}

TEST(XmlReader, EndTagErrors) {
  TNorvXMLReader r;
  r.BuildDom = true;
  try {
    r.ParseString("<a>\n<b></B></a>");
    FAIL();
  } catch (const ENorvXMLParserException& e) {
    EXPECT_STREQ(e.what(), "Bad End Element Name.  Expected \"b\" found \"B\".\r\nLine: 2");
  }
  EXPECT_EQ(r.Dom().DocumentElement()->GetChildNode(0)->Name, "b");  // what was built stays
  EXPECT_THROW(r.ParseString("<a/></a>"), ENorvXMLParserException);

  TNorvXMLReader events;
  EXPECT_NO_THROW(events.ParseString("<a><b></B></a>"));  // case differs: fine without a DOM
  try {
    events.ParseString("</x>");
    FAIL();
  } catch (const ENorvXMLParserException& e) {
    EXPECT_NE(std::string(e.what()).find("Expected \"#doc\" found \"x\""), std::string::npos);
  }
  EXPECT_THROW(events.ParseString("<a =\"1\"/>"), ENorvXMLError);
}

// End tags close their elements by local name.  Without a DOM only the
// depth counts unless MatchEndTags is set; the name the event reports is
// the end tag's own local name either way.
TEST(XmlReader, EndTagsAreMatchedByLocalName) {
  enum TMode { Events, Matched, Dom };
  struct Case {
    const char* doc;
    TMode mode;
    const char* result;  // the end events, or the error's start
  } cases[] = {
      {"<p:a>x</p:a>", Events, "[p|a]"},
      {"<p:a>x</p:a>", Matched, "[p|a]"},
      {"<p:a>x</q:a>", Matched, "[q|a]"},
      {"<a><b></b></a>", Dom, "[|b][|a]"},
      {"<a><b></B></a>", Events, "[|B][|a]"},
      {"<a><b></B></a>", Matched, "Bad End Element Name.  Expected \"b\" found \"B\""},
      {"<a></b>", Events, "[|b]"},
      {"<a></b>", Matched, "Bad End Element Name.  Expected \"a\" found \"b\""},
      {"<a></b>", Dom, "Bad End Element Name.  Expected \"a\" found \"b\""},
      // A local name that keeps a ":" is closed only by the whole name.
      {"<x:b:c></x:b:c>", Matched, "[x|b:c]"},
      {"<x:b:c></b:c>", Events, "[b|c]"},
      {"<x:b:c></b:c>", Matched, "Bad End Element Name.  Expected \"b:c\" found \"c\""},
      {"</a>", Matched, "Bad End Element Name.  Expected \"#doc\" found \"a\""},
  };
  for (const auto& c : cases) {
    TNorvXMLReader r;
    r.BuildDom = c.mode == Dom;
    r.MatchEndTags = c.mode == Matched;
    std::string ends;
    r.OnEndTag = [&](TNorvXMLReader&, const std::string& ns, const std::string& n) { ends += "[" + ns + "|" + n + "]"; };
    try {
      r.ParseString(c.doc);
    } catch (const ENorvXMLParserException& e) {
      ends = e.what();
    }
    EXPECT_EQ(ends.substr(0, std::string(c.result).size()), c.result) << c.doc << " in mode " << c.mode;
  }
}

TEST(XmlReader, DepthIsLimited) {
  std::string ok, deep;
  for (int i = 0; i < MaxXMLDepth; ++i) ok += "<a>";
  for (int i = 0; i < MaxXMLDepth; ++i) ok += "</a>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (bool dom : {false, true}) {
    TNorvXMLReader r;
    r.BuildDom = dom;
    EXPECT_NO_THROW(r.ParseString(ok));
    EXPECT_THROW(r.ParseString(deep), ENorvXMLParserException);
  }
}

TEST(XmlReader, StopInTheRootsStartTag) {
  TNorvXMLReader r;
  int next = 0, ends = 0, starts = 0;
  r.OnStartTag = [&](TNorvXMLReader& rd, const std::string&, const std::string&, const TNorvXMLAttributeList*,
                     bool) {
    ++starts;
    rd.Stop();
  };
  r.OnNextToken = [&](TNorvXMLReader&, bool&) { ++next; };
  r.OnEndDoc = [&](TNorvXMLReader&, bool&) { ++ends; };
  r.ParseString("<root v='1'><a/><b/></root>");
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(next, 1);
  EXPECT_EQ(ends, 1);
}

TEST(XmlReader, Utf8IsConvertedAndOld1252FilesStillRead) {
  TNorvXMLReader r;
  r.BuildDom = true;
  r.ParseString("<a n=\"\xC3\xA9\">M\xC3\xBCller \xE2\x82\xAC \xCE\xA9</a>");
  EXPECT_EQ(r.Dom().DocumentElement()->Text, "M\xFCller \x80 ?");
  EXPECT_EQ(r.Dom().DocumentElement()->GetAttribute("n"), "\xE9");
  struct Case {
    const char* utf8;
    const char* text;
  } cases[] = {
      {"\xC3\xA9\xC2\xA0\xC3\x80", "\xE9\xA0\xC0"},          // Latin-1 letters
      {"\xC3\xA9\xE2\x82\xAC\xC3\xBF", "\xE9\x80\xFF"},     // mixed with the euro sign
      {"\xC2\x81\xC2\x85", "\x81?"},                        // C1: kept where 1252 leaves the byte undefined
      {"x\xF0\x9F\x98\x80y", "x?y"},                         // outside 1252
  };
  for (const auto& c : cases) {
    r.ParseString(std::string("<a>") + c.utf8 + "</a>");
    EXPECT_EQ(r.Dom().DocumentElement()->Text, c.text) << c.utf8;
  }
  r.ParseString("<a>\xC3(</a>");  // a broken sequence: the document is 1252
  EXPECT_EQ(r.Dom().DocumentElement()->Text, "\xC3(");
  r.ParseString("<a n=\"\xE9\">M\xFCller</a>");  // not UTF-8: taken as 1252
  EXPECT_EQ(r.Dom().DocumentElement()->Text, "M\xFCller");
  EXPECT_EQ(r.Dom().DocumentElement()->GetAttribute("n"), "\xE9");
  r.ParseString("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>");
  EXPECT_EQ(r.Dom().DocumentElement()->Text, "\xC3\xA9");
}

// The reader takes attributes from the lexer's scan of the tag; the pairs
// must be the ones the attribute parser reads from the same text.
TEST(XmlReader, AttributesOfTheTagScanMatchTheAttributeParser) {
  const char* tags[] = {
      "a b=\"1\" c='2'",
      "a b = \"1\"   c\t=\t'x\"y'",
      "a b=\"1\" c=d e=\"3\"",               // a value without quotation marks ends the list
      "a b==\"1\" c=\"2\"",
      "a=\"x y\" b=\"z\"",                    // "=" inside the name: parsed again
      "a=\"x =y\" b=\"z\"",
      "a b=\"&amp;&lt;x&gt;\" c=\"&unknown; &\"",
      "a b\"=\"1\" c=\"2\"",                  // a quotation mark before "=" belongs to the name
      "a b=\"1\" / c=\"2\"",
      "a b=\"1\"/",
      "a b=/",
      "a b=\"x/\"",
      "Dimensions Unit=\"cm\" Length=\"10.5\" Width=\"8\" Height=\"20\" Note=\"a long value past sixteen bytes\"",
      "a b=\"0123456789012345678\xC3\xA9\" c=\"\xC3\xBC\"",  // UTF-8 after the first sixteen bytes
      "p:a x:b=\"1\"",
      "a=\"x>y\" b=\"1\"",                    // a quoted ">" before the name's end
      "Description",
      "p:Description x:b=\"1\"",
      "averyveryverylongname:x b=\"1\"",
  };
  TNorvXMLIdentityList entities;
  entities.LoadStandard();
  for (const char* tag : tags) {
    std::string_view text(tag);
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    TNorvXMLAttributeList expected;
    const bool any = ParseAttributes(text, &entities, expected);
    // The name runs to the first blank; a ":" in it ends the prefix.
    std::size_t nameEnd = 0;
    while (nameEnd < text.size() && static_cast<unsigned char>(text[nameEnd]) > ' ') ++nameEnd;
    const std::string_view qualified = text.substr(0, nameEnd);
    const std::size_t colon = qualified.find(':');
    // Blanks after the tag: the name's end is then found among the tag's
    // first bytes even for a tag without attributes.  With many of them
    // the lexer's fast gear scans the whole tag, with few its general loop
    // takes over near the end; both must give the same pairs.
    const bool closed = text.size() < std::strlen(tag);
    for (const std::string& tail : {std::string("  \r\n"), std::string(40, ' ')}) {
      TNorvXMLReader r;
      TNorvXMLAttributeList got;
      bool reported = false;
      std::string prefix, name;
      r.OnStartTag = [&](TNorvXMLReader&, const std::string& p, const std::string& n, const TNorvXMLAttributeList* a,
                         bool) {
        prefix = p;
        name = n;
        reported = a != nullptr;
        if (a) got = *a;
      };
      r.ParseString(std::string("<") + tag + (closed ? ">" + tail : ">" + tail + "</a>"));
      EXPECT_EQ(prefix, colon == std::string_view::npos ? "" : qualified.substr(0, colon)) << tag;
      EXPECT_EQ(name, colon == std::string_view::npos ? qualified : qualified.substr(colon + 1)) << tag;
      ASSERT_EQ(reported, any) << tag;
      ASSERT_EQ(got.Count(), expected.Count()) << tag;
      for (int i = 0; i < got.Count(); ++i) {
        EXPECT_EQ(got.GetItem(i).Name, expected.GetItem(i).Name) << tag;
        // The reader converts UTF-8; the parser sees bytes.
        EXPECT_EQ(got.GetItem(i).Value, Utf8ToWin1252(expected.GetItem(i).Value)) << tag;
      }
    }
  }
  // A blank name is refused on both ways.
  TNorvXMLReader r;
  EXPECT_THROW(r.ParseString("<a =\"1\"></a>"), ENorvXMLError);
  // Texts past the first sixteen bytes: UTF-8 and entities are still seen.
  r.BuildDom = true;
  r.ParseString("<a>0123456789abcdefghij \xC3\xA9 &amp; 0123456789abcdefghij</a>");
  EXPECT_EQ(r.Dom().DocumentElement()->Text, "0123456789abcdefghij \xE9 & 0123456789abcdefghij");
  // End tags with UTF-8 before and after their first sixteen bytes must
  // match the converted start tags.
  for (const char* name : {"M\xC3\xBCller", "Abcdefghijklmnopq\xC3\xA9", "\xC3\xA9" "xyzxyzxyzxyzxyzxyz"}) {
    r.ParseString(std::string("<") + name + "><b/></" + name + ">");
    EXPECT_EQ(r.Dom().DocumentElement()->Name, Utf8ToWin1252(name));
  }
}

// Without a DOM each element name reports a list of its own, reused from
// tag to tag; whatever the order of the names (more of them than the
// reader keeps lists for, lists growing and shrinking, tags without
// attributes in between), each event must see exactly its tag's pairs.
TEST(XmlReader, EventsSeeOnlyTheirOwnAttributes) {
  std::vector<std::string> tags;
  for (int round = 0; round < 3; ++round)
    for (int e = 0; e < 11; ++e) {
      std::string tag = "e" + std::to_string(e % (round + 9));
      for (int a = 0; a < (e * 7 + round * 3) % 5; ++a)
        tag += " a" + std::to_string((a + round) % 4) + "=\"" + std::string(1 + (e + a + round) % 19, 'v') + "\"";
      tags.push_back(tag);
      tags.push_back(e % 4 ? "plain" : "e" + std::to_string(e));  // a tag without attributes
    }
  std::string doc = "<r>";
  for (const std::string& tag : tags) doc += "<" + tag + "/> ";
  doc += "</r>";
  std::vector<std::string> seen;
  TNorvXMLReader r;
  r.OnStartTag = [&](TNorvXMLReader&, const std::string&, const std::string& n, const TNorvXMLAttributeList* a, bool) {
    std::string line = n;
    if (a)
      for (const TNorvXMLAttribute& x : a->Items()) line += " " + x.Name + "=\"" + x.Value + "\"";
    seen.push_back(line);
  };
  r.ParseString(doc);
  ASSERT_EQ(seen.size(), tags.size() + 1);
  for (std::size_t i = 0; i < tags.size(); ++i) EXPECT_EQ(seen[i + 1], tags[i]);
}

TEST(XmlReader, CarriageReturnsInAttributesAreKept) {
  TNorvXMLWriter w;
  TNorvXMLAttributeList list;
  list.AddAttribute("v", "line1\r\nline2");
  w.WriteElementList("a", list, "");
  EXPECT_TRUE(xmltest::XmllintAccepts("crlf-attribute.xml", w.GetXMLText()));
  TNorvXMLReader r;
  r.BuildDom = true;
  r.ParseString(w.GetXMLText());
  EXPECT_EQ(r.Dom().DocumentElement()->GetAttribute("v"), "line1\r\nline2");
}

TEST(XmlReader, ParseFileAndProgress) {
  const std::string path = xmltest::WriteTemp("progress.xml", "<r><a>1</a></r>");
  TNorvXMLReader r;
  r.BuildDom = true;
  std::int64_t size = 0;
  r.OnNextToken = [&](TNorvXMLReader& rd, bool&) { size = rd.GetStreamSize(); };
  r.ParseFile(path);
  EXPECT_EQ(size, 15);
  EXPECT_EQ(r.Dom().SelectNodeText("r/a"), "1");
  EXPECT_THROW(r.ParseFile(path + ".missing"), EStreamError);
}

}  // namespace
}  // namespace rv
