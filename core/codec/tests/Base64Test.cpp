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
  EXPECT_EQ(text.size(), 136u + 2);
  EXPECT_EQ(Base64Decode(text), bytes);
  EXPECT_EQ(Base64Decode(" Zm9v\r\nYmFy "), "foobar");
  EXPECT_THROW(Base64Decode(text, 99), std::length_error);
}

}  // namespace
}  // namespace rv
