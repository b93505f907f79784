/*
 * Checks the XML tree end to end: path queries, typed accessors, deep copying, sorting, writing to
 * text, and the binary block that stores a document in a stream. Most trees come from parsing a
 * short literal through one helper; others are built by hand where the parser would get in the
 * way, as for excessive depth. The block format is also read by a Python script, so that a mistake
 * shared by saving and loading would still show.
 */
#include "core/xml/XmlDom.h"
#include "platform/stream/AtomicFile.h"

#include <gtest/gtest.h>

#include "XmlTestSupport.h"
#include "core/xml/XmlReader.h"
#include "core/xml/XmlWriter.h"

namespace rv {
namespace {

// Keeps empty tags, comments and processing instructions, which the reader's default options leave
// out. The result is a copy made by Assign, so it stays valid after the local reader is gone, and
// its texts are trimmed.
std::unique_ptr<TNorvXMLDom> Load(const std::string& xml) {
  xmltest::Seed("dom" + std::to_string(std::hash<std::string>()(xml)) + ".xml", xml);
  TNorvXMLReader r;
  r.BuildDom = true;
  r.DomOptions = roIncludeEmptyTags | roIncludeComments | roIncludePIs;
  r.ParseString(xml);
  auto dom = std::make_unique<TNorvXMLDom>();
  dom->Assign(r.Dom());
  return dom;
}

// Each b holds one digit, so the joined texts show which nodes were selected and in what order.
// Indexes start at 0 and count within one parent, after the other filters: for p/b[kind=x;1] the
// first p offers 2 and 3 and gives 3, the second offers 4 and 5 and gives 5, hence "35".
TEST(XmlDom, PathQueries) {
  auto dom = Load(
      "<r><p><b>1</b><b kind='x'>2</b><b kind='X' size='s'>3</b></p>"
      "<p><b kind='x'>4</b><b kind='x'>5</b></p></r>");
  TNorvXMLNode* r = dom->DocumentElement();
  struct Case {
    const char* path;
    std::string texts;  // the selected nodes' texts
  } cases[] = {
      {"p/b", "12345"},
      {"p/b[kind=x]", "2345"},         // filters ignore case
      {"p/b[kind=x;1]", "35"},         // each parent gives at most one
      {"p/b[1]", "25"},
      {"p/b[kind=x;size=s]", "3"},
      {"p/b[kind=]", "12345"},         // an item without a value is ignored
      {"P//B/", "12345"},
      {"p/b[kind=y]", ""},
      {"p/c", ""},
      {"p[1]/b[0]", "4"},
  };
  for (const auto& c : cases) {
    TNorvXMLNodeList list;
    list.Add(r);  // a list that stays as it was when nothing matches
    const int n = r->SelectNodes(c.path, &list);
    std::string texts;
    if (n > 0) {
      for (auto* node : list.Items()) texts += node->Text;
    }
    EXPECT_EQ(texts, c.texts) << c.path;
    if (n == 0) {
      EXPECT_EQ(list.Count(), 1);
    }
  }
  // An empty path selects the node itself. With a null list the matches are only counted.
  EXPECT_EQ(r->SelectNode(""), r);
  EXPECT_EQ(r->SelectNodes("", nullptr), 1);
  EXPECT_EQ(r->SelectNodeText("p/b[2]"), "3");
  EXPECT_THROW(r->SelectNodes("p/b[ =x]", nullptr), ENorvXMLError);
}

// A comma and a point both work as the decimal sign. The default comes back for a missing
// attribute, for a number that does not parse and for an empty boolean, while "no" overrides a
// default of true.
TEST(XmlDom, AttributeAndTextAccessors) {
  auto dom = Load("<r f='1,5' g='2.25' n='x' t='Yes' e='' i='no'>  42 </r>");
  const TNorvXMLNode* r = dom->DocumentElement();
  EXPECT_EQ(r->GetAttributeFloat("f", 0), 1.5);
  EXPECT_EQ(r->GetAttributeFloat("g", 0), 2.25);
  EXPECT_EQ(r->GetAttributeFloat("n", -1), -1);
  EXPECT_EQ(r->GetAttributeFloat("missing", -2), -2);
  EXPECT_TRUE(r->GetAttributeBool("t", false));
  EXPECT_TRUE(r->GetAttributeBool("e", true));
  EXPECT_FALSE(r->GetAttributeBool("i", true));
  EXPECT_EQ(r->GetText(), "42");
  EXPECT_EQ(r->GetTextAsInteger(), 42);
  EXPECT_EQ(r->GetAttribute("MISSING", "d"), "d");
  EXPECT_TRUE(r->IsNamed("R"));
}

TEST(XmlDom, AssignIsADeepCopyWithTrimmedTexts) {
  TNorvXMLDom src;
  src.Version = "1.0";
  TNorvXMLNode* e = src.AddElement("e", nullptr, "  padded  ");
  e->AddAttribute("a", "1");
  // AddElement returns the new element, so the comment becomes a child of c and not of e; the
  // check below therefore goes down two levels.
  e->AddElement("c", nullptr, "x")->AddComment(" note ");
  TNorvXMLDom copy;
  copy.Assign(src);
  EXPECT_EQ(copy.Version, "1.0");
  const TNorvXMLNode* ce = copy.DocumentElement();
  EXPECT_EQ(ce->Text, "padded");
  EXPECT_EQ(ce->GetAttribute("a"), "1");
  EXPECT_EQ(ce->GetChildNode(0)->GetChildNode(0)->NodeType, ntComment);
  src.Clear();
  EXPECT_EQ(ce->GetChildNode(0)->Text, "x");  // nothing shared
}

TEST(XmlDom, SortTree) {
  auto dom = Load(
      "<r z='1' a='2'><!--c--><b>t</b><a y='1' b='2'/><b>t<i/></b><b k='1'>t</b><A>s</A></r>");
  TNorvXMLNode* r = dom->DocumentElement();
  r->SortTree();
  // Each child is noted as name(text, then attribute count). Of the three b nodes with the same
  // text, the one with an attribute comes first. The comment sorts under the name Comment and
  // lands after b, so letter case does not decide the order: by byte value "C" would come before
  // "a".
  std::string order;
  for (int i = 0; i < r->ChildCount(); ++i) {
    auto* c = r->GetChildNode(i);
    order += c->Name + "(" + c->GetText() + std::to_string(c->AttributeCount()) + ")";
  }
  EXPECT_EQ(order, "a(2)A(s0)b(t1)b(t0)b(t0)Comment(c0)");
  EXPECT_EQ(r->FindChild("a")->GetAttributeItem(0).Name, "b");  // children's attributes sorted
  EXPECT_EQ(r->GetAttributeItem(0).Name, "z");                   // the node's own are not
}

TEST(XmlDom, WriteToWithFilter) {
  auto dom = Load("<r><keep a='&lt;'>t<i>1</i></keep><drop>x</drop><!-- c --><e/></r>");
  TNorvXMLWriter w;
  // A node the filter refuses is left out together with its content, so the "x" inside drop is
  // missing too. Text and child elements get lines of their own, and the "<" in the attribute is
  // escaped again.
  dom->DocumentElement()->WriteTo(w, [](const TNorvXMLNode& n) { return n.Name != "drop"; });
  const std::vector<std::string> expected = {
      std::string(XMLDeclarationLine), "<r>", "<keep a=\"&lt;\">", "t", "<i>1</i>", "</keep>", "<!-- c -->",
      "<e />", "</r>"};
  EXPECT_EQ(w.Lines(), expected);
  EXPECT_TRUE(xmltest::XmllintAccepts("writeto.xml", w.GetXMLText()));
}

TEST(XmlDom, DeepHandBuiltTreesRaiseInsteadOfOverflowing) {
  TNorvXMLDom dom;
  TNorvXMLNode* at = &dom;
  // Adding children has no depth limit of its own; the limit is enforced by the operations that
  // walk the tree, so each of them must raise.
  for (int i = 0; i < MaxXMLDepth + 5; ++i) at = at->AddElement("d", nullptr, "");
  TNorvXMLWriter w;
  EXPECT_THROW(dom.DocumentElement()->WriteTo(w), ENorvXMLError);
  TNorvXMLDom copy;
  EXPECT_THROW(copy.Assign(dom), ENorvXMLError);
  EXPECT_THROW(dom.SortTree(), ENorvXMLError);
}

// Runs the script and returns what it prints. The path stands in single quotes for the shell, so
// it must not contain one. The expected strings have no line end although print adds one, so the
// tests rely on Capture dropping it.
std::string Python(const std::string& script) {
  return xmltest::Capture("python3 '" + xmltest::WriteTemp("check.py", script) + "'");
}

TEST(XmlDom, DomBlockWithAndWithoutCompression) {
  auto dom = Load("<list><item n='M\xFC'>a &amp; b</item><item/></list>");
  // The flag is 0 for plain and -1 for compressed. Bytes are written before and after the block to
  // show that saving starts at the current position and that loading stops at the block's end.
  for (std::int32_t compressed : {0, -1}) {
    TMemoryStream s;
    s.WriteBytes("pre");
    dom->SaveToStream(s, compressed);
    s.WriteBytes("after");
    const std::string block = xmltest::WriteTemp("block" + std::to_string(compressed) + ".bin", s.Bytes());
    // Python reads the block on its own: the header, and zlib for the body.
    const std::string py = Python(
        "import struct, zlib\n"
        "b = open('" + block + "', 'rb').read()[3:]\n"
        "c, x, s = struct.unpack('<iii', b[:12])\n"
        "body = b[12:12 + s]\n"
        "text = zlib.decompress(body) if c else body\n"
        "assert len(text) == x, (len(text), x)\n"
        "assert b[12 + s:] == b'after'\n"
        "open('" + block + ".xml', 'wb').write(text)\n"
        "print(c, x == s, text.decode('utf-8').splitlines()[2])\n");
    EXPECT_EQ(py, compressed ? "-1 False <item n=\"M\xC3\xBC\">a &amp; b</item>"
                             : "0 True <item n=\"M\xC3\xBC\">a &amp; b</item>");
    EXPECT_EQ(xmltest::Run("xmllint --noout '" + block + ".xml'"), 0);  // the block's XML text
    // Only with this variable set is the bare block also written out, without the 3 bytes before
    // it and the 5 after it, 8 in all.
    if (const char* corpus = std::getenv("RV_XML_BLOCK_CORPUS"))
      WriteFileAtomic(std::string(corpus) + "/block" + std::to_string(-compressed), s.Bytes().substr(3, s.Bytes().size() - 8));

    s.SetPosition(3);
    TNorvXMLDom back;
    back.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size() - 5);  // right after the block
    EXPECT_EQ(back.Name, "#doc");
    EXPECT_EQ(back.SelectNodeText("list/item"), "a & b");
    EXPECT_EQ(back.SelectNode("list/item")->GetAttribute("n"), "M\xFC");
    EXPECT_EQ(back.DocumentElement()->ChildCount(), 2);  // empty tags kept
  }
  TNorvXMLDom empty;
  TMemoryStream s;
  EXPECT_THROW(empty.SaveToStream(s, 0), ENorvXMLError);
}

TEST(XmlDom, DamagedBlocksAreRefused) {
  // Builds a block from freely chosen header values and rewinds it, so that loading starts at the
  // flag.
  auto header = [](std::int32_t c, std::int32_t x, std::int32_t s, const std::string& body) {
    TMemoryStream m;
    m.WriteI32(c);
    m.WriteI32(x);
    m.WriteI32(s);
    m.WriteBytes(body);
    m.SetPosition(0);
    return m;
  };
  // Every body is four bytes long. In the last case both sizes agree with that, so only the
  // decompression itself can find the fault.
  struct Case {
    std::int32_t c, x, s;
    std::string body;
  } cases[] = {
      {0, 10, 1000, "<a/>"},                       // stored size beyond the stream
      {0, 100, 4, "<a/>"},                         // XML size beyond the body
      {0, -1, 4, "<a/>"},
      {1, 2000000000, 4, "abcd"},                  // more than zlib could inflate
      {1, 4, 4, "abcd"},                           // no zlib data
  };
  for (const auto& c : cases) {
    TMemoryStream m = header(c.c, c.x, c.s, c.body);
    TNorvXMLDom dom;
    EXPECT_THROW(dom.LoadFromStream(m), EStreamError) << c.c << " " << c.x << " " << c.s;
  }
}

}  // namespace
}  // namespace rv
