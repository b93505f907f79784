/*
 * Checks Base64 both ways against known texts, then line breaking, skipped whitespace and the
 * decoder's size limit, and compares wrapped output with an expectation cut from the unwrapped
 * text.
 */
#include "core/codec/Base64.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rv {
namespace {

TEST(Base64, KnownTextsBothWays) {
  struct Case { const char* plain; const char* coded; } cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(c.plain), c.coded);
    EXPECT_EQ(Base64Decode(c.coded), c.plain);
  }
}

TEST(Base64, LinesAndSkippedCharactersAndLimit) {
  const std::string bytes(100, '\xAB');
  const std::string text = Base64Encode(bytes, 76);
  EXPECT_EQ(text.find("\r\n"), 76u);
  // 100 bytes make 34 groups, so 136 characters; split as 76 + 60 they need one two-character
  // break.
  EXPECT_EQ(text.size(), 136u + 2);
  EXPECT_EQ(Base64Decode(text), bytes);
  EXPECT_EQ(Base64Decode(" Zm9v\r\nYmFy "), "foobar");
  // One less than the 100 bytes the text decodes to.
  EXPECT_THROW(Base64Decode(text, 99), std::length_error);
}

// Every line length, whole groups or not, breaks the one-line text between
// lines and never after the last.
TEST(Base64, LineBreaksForEveryLengthAndLineLength) {
  for (std::size_t lineLength : {1u, 4u, 6u, 8u, 76u}) {
    for (std::size_t n = 0; n <= 130; ++n) {
      std::string bytes;
      for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 37 + 11);
      const std::string flat = Base64Encode(bytes);
      std::string expected;
      // The separator goes before each slice but the first, so nothing trails the last line and
      // empty input stays empty.
      for (std::size_t i = 0; i < flat.size(); i += lineLength)
        expected += (i ? "|" : "") + flat.substr(i, lineLength);
      EXPECT_EQ(Base64Encode(bytes, lineLength, "|"), expected) << lineLength << " " << n;
      EXPECT_EQ(Base64Decode(Base64Encode(bytes, lineLength)), bytes);
    }
  }
}

}  // namespace
}  // namespace rv
