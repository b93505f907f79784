/*
 * Checks how TRVParser cuts a stream into tokens, which line its errors name and where it leaves
 * the stream. Most tests turn the whole token sequence into one string through Tokens and compare
 * that. The others step the parser by hand to see line numbers, string lengths or the stream
 * position.
 */
#include "sheets/calc/RVParser.h"

#include <gtest/gtest.h>

#include "platform/stream/Stream.h"

namespace rv {
namespace {

// Every token of the source as kind:text (a character token as its own
// text after kind c).
std::string Tokens(const std::string& source) {
  TMemoryStream stream(source);
  TRVParser parser(stream);
  std::string out;
  // The constructor has already read the first token, so the loop begins with Token; beginning
  // with NextToken would lose it.
  for (char t = parser.Token(); t != toEOF; t = parser.NextToken()) {
    if (!out.empty()) out += ' ';
    switch (t) {
      case toSymbol: out += "sym:"; break;
      case toString: out += "str:"; break;
      case toInteger: out += "int:"; break;
      case toFloat: out += "float:"; break;
      case toWString: out += "wide:"; break;
      default: out += "c:"; break;
    }
    out += parser.TokenString();
    if (parser.FloatType()) out += std::string("/") + parser.FloatType();
  }
  return out;
}

// Adjacent quoted and # parts join into one string, so #65#66 is "AB". A minus directly before
// digits belongs to the number. An apostrophe is an ordinary character here, so skipping comments
// is left to the caller.
TEST(RVParserTest, TokenKinds) {
  struct Case {
    const char* source;
    const char* tokens;
  } cases[] = {
      {"M.Price", "sym:M c:. sym:Price"},
      {"x = \"a\"\"b\"", "sym:x c:= str:a\"b"},
      {"#65#66", "str:AB"},
      {"\"a\"#9\"b\"", "str:a\tb"},
      {"1.5D $FF 12 -3 4.5", "float:1.5D/D int:$FF int:12 int:-3 float:4.5"},
      {"_a1 Q.X[2] ' note", "sym:_a1 sym:Q c:. sym:X c:[ int:2 c:] c:' sym:note"},
      {"  \r\n\t ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.source), c.tokens) << c.source;
  // A character code too large for one byte makes the token a wide string.
  TMemoryStream stream(std::string("#1000"));
  TRVParser parser(stream);
  EXPECT_EQ(parser.Token(), toWString);
  EXPECT_EQ(parser.TokenWideString(), std::u16string(1, char16_t(1000)));
}

// The line named is the one where the string opens, and a string may not run on to the next line.
TEST(RVParserTest, ErrorsNameTheirLine) {
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {
      {"a\nb\n\"open", "Invalid string constant on line 3"},
      {"a\n\"two\nlines\"", "Invalid string constant on line 2"},
  };
  for (const auto& c : cases) {
    try {
      Tokens(c.source);
      ADD_FAILURE() << c.source;
    } catch (const EParserError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(RVParserTest, LinesAreCountedAcrossRefillsAndALineMustFitTheBuffer) {
  // Many lines of a few thousand characters each: several refills, no error.
  std::string source;
  const int lines = 40;
  // Forty lines of over 3000 characters come to more than 120000, far more than the buffer holds,
  // while each single line fits.
  for (int i = 0; i < lines; ++i) source += "x" + std::to_string(i) + " = \"" + std::string(3000, 'a') + "\"\r\n";
  source += "last";
  TMemoryStream stream(source);
  TRVParser parser(stream);
  int strings = 0;
  while (parser.Token() != toEOF) {
    if (parser.Token() == toString) {
      ++strings;
      EXPECT_EQ(parser.TokenString().size(), 3000u);
    }
    if (parser.Token() == toSymbol && parser.TokenString() == "last") {
      EXPECT_EQ(parser.SourceLine(), lines + 1);
    }
    parser.NextToken();
  }
  EXPECT_EQ(strings, lines);

  TMemoryStream longLine(std::string(40000, 'y'));
  try {
    // Reading the first token in the constructor already meets the overlong line, so the error
    // comes from here.
    TRVParser p(longLine);
    ADD_FAILURE() << "a 40000-character line was read";
  } catch (const EParserError& e) {
    EXPECT_STREQ(e.what(), "Line too long on line 1");
  }
}

TEST(RVParserTest, TheStreamStandsAfterTheLastTokenConsumed) {
  TMemoryStream stream(std::string("alpha beta gamma"));
  {
    TRVParser parser(stream);
    EXPECT_EQ(parser.NextToken(), toSymbol);  // beta is current
  }
  // The parser reads ahead, and only its end, at the close of the inner block, sets the stream
  // back. Position 6 is the start of "beta", which was current but not consumed.
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::soCurrent), 6);
}

}  // namespace
}  // namespace rv
