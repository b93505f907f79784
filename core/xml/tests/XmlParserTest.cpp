/*
 * Checks the lexer that cuts XML into typed tokens, and the character-level parser beneath it.
 * Most tests turn a whole input into a list of tokens and compare it with the expected one. Many
 * run twice, over a stream whose bytes are read in place and over one that must be copied into the
 * lexer's buffer, and with very small blocks, because tokens, line numbers and attribute positions
 * must not depend on where the input is cut.
 */
#include "core/xml/XmlParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace rv {
namespace {

struct Token {
  int type;
  std::string text;
  bool operator==(const Token&) const = default;
};

// Lets a failed comparison print readable tokens; without it the test library would show the
// object's raw bytes.
std::ostream& operator<<(std::ostream& os, const Token& t) { return os << t.type << ":[" << t.text << "]"; }

// A memory stream that lends no window, so that the lexer reads it into
// its own sliding buffer as it reads a file; a plain memory stream lends
// its bytes, which the lexer reads in place.
class TUnlentStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  std::string_view ReadWindow() override { return {}; }
};

enum class TWindow { Lent, Own };
constexpr TWindow kWindows[] = {TWindow::Lent, TWindow::Own};

std::unique_ptr<TMemoryStream> StreamOf(const std::string& input, TWindow window) {
  if (window == TWindow::Own) return std::make_unique<TUnlentStream>(input);
  return std::make_unique<TMemoryStream>(input);
}

// The parser already stands on its first token once constructed, so the loop looks at TokenType
// before it calls NextToken. The stream is declared first and so outlives the parser that reads
// from it.
std::vector<Token> Lex(const std::string& input, int blockSize = 0, TWindow window = TWindow::Lent) {
  const auto s = StreamOf(input, window);
  TNorvXMLParser p(*s, blockSize);
  std::vector<Token> out;
  for (int t = p.TokenType(); t != xtEndOfData; t = p.NextToken()) out.push_back({t, p.GetTokenText()});
  return out;
}

// Catches the lexer's own error type only; any other exception fails the calling test.
std::string LexError(const std::string& input, TWindow window) {
  try {
    Lex(input, 0, window);
  } catch (const ENorvParserError& e) {
    return e.what();
  }
  return "no error";
}

// Delimiters are cut off, but the slash of an empty tag stays in its text, as in "e/". Leading
// blanks of a text are dropped and trailing ones kept, so "  x  " gives "x  ", and the line break
// before the root gives no token at all.
TEST(XmlLexer, CutsEveryKindOfToken) {
  const std::string doc =
      "<?xml version=\"1.0\"?><!DOCTYPE r><!-- c -->\r\n<r a=\"1\">  x  <![CDATA[<y>]]><?pi do it?><e/></r>";
  std::vector<Token> expected = {
      {xtDeclaration, "xml version=\"1.0\""}, {xtDocType, "r"},     {xtComment, " c "},
      {xtStartTag, "r a=\"1\""},              {xtText, "x  "},      {xtCData, "<y>"},
      {xtProcessing, "pi do it"},             {xtStartTag, "e/"},   {xtEndTag, "r"},
  };
  EXPECT_EQ(Lex(doc), expected);
}

TEST(XmlLexer, ADoctypeWithAnInternalSubsetIsOneToken) {
  // Holds a ">" inside each kind of quotation mark and a "]" inside a comment, none of which may
  // end the token. The entity reference in the text comes through unexpanded.
  const std::string subset = "r [<!ENTITY big \"A>B\"><!ENTITY ext SYSTEM 'file:///x>y'><!-- ] -->]";
  EXPECT_EQ(Lex("<!DOCTYPE " + subset + "><r>&big;</r>"),
            (std::vector<Token>{{xtDocType, subset}, {xtStartTag, "r"}, {xtText, "&big;"}, {xtEndTag, "r"}}));
}

TEST(XmlLexer, UpperCaseXmlIsAProcessingInstruction) {
  EXPECT_EQ(Lex("<?XML version=\"1.0\"?>")[0].type, xtProcessing);
}

TEST(XmlLexer, ByteOrderMarks) {
  EXPECT_EQ(Lex("\xEF\xBB\xBF<a/>"), (std::vector<Token>{{xtBomUtf8, ""}, {xtStartTag, "a/"}}));
  // The length is given because the literal contains zero bytes, at which a plain conversion would
  // stop: four bytes of mark and four of tag. This mark begins with the same FF FE as the UTF-16
  // one below, so the longer mark has to win.
  EXPECT_EQ(Lex(std::string("\xFF\xFE\0\0<a/>", 8))[0].type, xtBomUtf32LE);
  EXPECT_EQ(Lex("\xFF\xFE<a/>")[0].type, xtBomUtf16LE);
  EXPECT_EQ(Lex("\xFE\xFF<a/>")[0].type, xtBomUtf16BE);
  // A text that merely begins with such a byte is text.
  EXPECT_EQ(Lex("<a>\xFFx</a>")[1], (Token{xtText, "\xFFx"}));
  EXPECT_EQ(Lex("<a>\xEF\xBBz</a>")[1], (Token{xtText, "\xEF\xBBz"}));
}

TEST(XmlLexer, QuotedGreaterThanStaysInsideTheStartTag) {
  EXPECT_EQ(Lex("<a b=\"x>y\" c='>'>t</a>")[0], (Token{xtStartTag, "a b=\"x>y\" c='>'"}));
  // A quote that is no attribute value does not open one.
  EXPECT_EQ(Lex("<a don't>t</a>")[0], (Token{xtStartTag, "a don't"}));
}

TEST(XmlLexer, LongTokensGrowTheWindowAndSmallWindowsSlide) {
  const std::string big(100000, 'z');
  std::string doc = "<r>";
  for (int i = 0; i < 200; ++i) doc += "<i n=\"" + std::to_string(i) + "\">v" + std::to_string(i) + "</i>\n";
  doc += "</r>";
  for (TWindow window : kWindows) {
    const auto tokens = Lex("<a><![CDATA[" + big + "]]></a>", 0, window);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].text, big);
    // A tiny window slides over a document of many small tokens.
    const auto many = Lex(doc, 16, window);
    // One start tag, three tokens for each of the 200 items and one end tag make 602; the line
    // breaks between items give none. Item i begins at index 1 + 3 * i, so item 199 is at 598.
    ASSERT_EQ(many.size(), 602u);
    EXPECT_EQ(many[598], (Token{xtStartTag, "i n=\"199\""}));
    EXPECT_EQ(many[599], (Token{xtText, "v199"}));
  }
}

// A lent window is taken a block at a time: the stream's position, which
// progress displays show, moves on with the lexer as it does when reading.
TEST(XmlLexer, ALentWindowMovesTheStreamOnBlockByBlock) {
  std::string doc = "<r>";
  for (int i = 0; i < 100; ++i) doc += "<i>" + std::to_string(i) + "</i>";
  doc += "</r>";
  for (TWindow window : kWindows) {
    const auto s = StreamOf(doc, window);
    TNorvXMLParser p(*s, 64);
    // Constructing the parser reads the first token, which may take one block of 64 bytes and no
    // more.
    EXPECT_LE(p.GetPosition(), 64) << static_cast<int>(window);
    std::int64_t last = p.GetPosition();
    while (p.NextToken() != xtEndOfData) {
      EXPECT_GE(p.GetPosition(), last);
      last = p.GetPosition();
    }
    // The value was noted at the last real token, whose end is the end of the document, so every
    // byte must have been taken by then.
    EXPECT_EQ(last, static_cast<std::int64_t>(doc.size()));
  }
}

// The messages are searched for as parts of the whole text. Where a position is reported, a line
// break of "\r\n" counts once, and the parentheses hold the input from the offending character on,
// which is empty at the end of the data.
TEST(XmlLexer, Errors) {
  struct Case {
    const char* input;
    const char* message;
  } cases[] = {
      {"<a b<c>", "Parsing Error on line 1:\r\n\r\nExpecting > but found < (<c>)"},
      {"<a>\r\n</a>abc", "Parsing Error on line 2:\r\n\r\nPremature End of File... abc ()"},
      {"<!-x-->", "Invalid Character after !- expected -"},
      {"<!x>", "Invalid Character after !"},
      {"<![CDAT[x]]>", "Invalid Characters after ![ expected CDATA["},
      {"<a", "Premature End of File"},
      {"<!-- never closed", "Premature End of File"},
      {"<![CDATA[ never", "Premature End of File"},
      {"<?pi never", "Premature End of File"},
      {"</a", "Premature End of File"},
      {"<", "Premature End of File"},
  };
  for (TWindow window : kWindows)
    for (const auto& c : cases) EXPECT_NE(LexError(c.input, window).find(c.message), std::string::npos) << c.input;
}

TEST(XmlLexer, LineNumbersCountWhatTheWindowDropped) {
  std::string doc = "<r>";
  for (int i = 0; i < 300; ++i) doc += "\n<i>x</i>";
  doc += "\n<bad<";
  for (TWindow window : kWindows) {
    const auto s = StreamOf(doc, window);
    try {
      TNorvXMLParser p(*s, 16);
      while (p.NextToken()) {
      }
      FAIL();
    } catch (const ENorvParserError& e) {
      EXPECT_NE(std::string(e.what()).find("line 302:"), std::string::npos) << e.what();
    }
  }
}

TEST(XmlLexer, ErrorShowsAShortExcerptOnly) {
  const std::string message = LexError("<a b<" + std::string(50000, 'q') + ">", TWindow::Lent);
  EXPECT_LT(message.size(), 200u);
  EXPECT_NE(message.find("(<qqq"), std::string::npos);
}

// A Match that fails must not move the position, or "ab" would not match after "abd" was tried. A
// successful one moves past the matched text, and Back(1) returns to the "b". At the end of the
// data the token type is 0.
TEST(XmlLexer, MatchAndBack) {
  TMemoryStream s(std::string("abc"));
  TNorvCustomParser p(s, 0);
  p.ReadToken();
  EXPECT_FALSE(p.Match("abd"));
  EXPECT_TRUE(p.Match("ab"));
  p.Back(1);
  EXPECT_TRUE(p.Match("bc"));
  p.Advance();
  EXPECT_EQ(p.TokenType(), 0);
}

// The start-tag scan has a fast gear for tags with sixteen bytes of the
// window ahead and a general loop for the rest; wherever the window cuts a
// tag, both must give the same tokens, attribute spans and flags.
TEST(XmlLexer, StartTagScanDoesNotDependOnTheWindow) {
  const char* tags[] = {
      "<Product ModelNumber=\"MN100001\" DashCode=\"1\" Status=\"1\">",
      "<a b = \"1\"   c\t=\t'x\"y' d=bare e=\"3\">",
      "<a b==\"1\" c=\"x>y\" d='&amp;' e=\"&\">",
      "<a b\"=\"1\" c='2' don't>",
      "<a=\"x y\" b=\"z\">",
      "<p:a x:b=\"0123456789012345678\xC3\xA9\" c=\"\xC3\xBC\"/>",
      "<averyveryverylongelementname:x b=\"1\"/>",
      "<Description>",
      "<e f='a very long value that runs past several chunks of sixteen bytes &lt;'>",
      "<\xC3\xA9l\xC3\xA9ment a=\"1\">",
  };
  // What one token looks like to a caller. The spans are flattened to four numbers per attribute,
  // so that a plain vector comparison covers them all.
  struct Seen {
    int type;
    std::string text;
    std::vector<std::uint32_t> spans;
    bool high, amp;
    bool operator==(const Seen&) const = default;
  };
  const auto lex = [](const std::string& doc, int blockSize, TWindow window) {
    const auto s = StreamOf(doc, window);
    TNorvXMLParser p(*s, blockSize);
    std::vector<Seen> out;
    for (int t = p.TokenType(); t != xtEndOfData; t = p.NextToken()) {
      Seen seen{t, p.GetTokenText(), {}, p.TokenMayHoldHighBytes(), p.TokenMayHoldAmpersand()};
      for (const TXMLAttributeSpan& a : p.AttributeSpans())
        seen.spans.insert(seen.spans.end(), {a.Equals, a.Open, a.Close, a.HasAmp ? 1u : 0u});
      // Spans are compared for start tags only; whatever the parser still reports at another token
      // is dropped.
      if (t != xtStartTag) seen.spans.clear();
      out.push_back(std::move(seen));
    }
    return out;
  };
  std::string doc = "<r>";
  // The growing run of blanks, 0 to 19, shifts the tags against the block boundaries, so that cuts
  // fall at many different places in them. The "x" puts exactly one text token after each tag,
  // since the blanks before it are dropped.
  for (int pad = 0; pad < 20; ++pad)
    for (const char* tag : tags) doc += std::string(tag) + std::string(pad, ' ') + "x" + std::string(pad % 3, '\n');
  doc += "</r>";
  // A block of 1 MiB holds the whole document, so this run has no cuts and serves as the
  // reference. Ten tags in 20 rounds, two tokens each, plus the root's two tags make 402 tokens.
  const std::vector<Seen> whole = lex(doc, 1 << 20, TWindow::Own);
  ASSERT_EQ(whole.size(), 2u + 20 * 2 * std::size(tags));
  for (TWindow window : kWindows) {
    // The sizes lie below, at and just above the sixteen bytes the fast scan needs, and some are
    // odd so that the cuts drift through the document.
    for (int blockSize : {7, 16, 17, 23, 31, 64, 100}) {
      const std::vector<Seen> cut = lex(doc, blockSize, window);
      ASSERT_EQ(cut.size(), whole.size()) << "window of " << blockSize;
      for (std::size_t i = 0; i < cut.size(); ++i) {
        EXPECT_EQ(cut[i].type, whole[i].type) << i;
        EXPECT_EQ(cut[i].text, whole[i].text) << i;
        EXPECT_EQ(cut[i].spans, whole[i].spans) << whole[i].text << " window of " << blockSize;
        // The flags may say "maybe" where the bytes are not; never "no"
        // where they are.
        const std::string& text = cut[i].text;
        // Bytes from 0x80 up are those outside ASCII; masking the bit works whether char is signed
        // or not.
        if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; })) {
          EXPECT_TRUE(cut[i].high) << text << " window of " << blockSize;
        }
        if (text.find('&') != std::string::npos) {
          EXPECT_TRUE(cut[i].amp) << text << " window of " << blockSize;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rv
