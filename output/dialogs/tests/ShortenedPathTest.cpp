/*
 * Shortens one long path for shrinking widths, with the length in characters standing in for the
 * label's measurement.
 */
#include "output/dialogs/ShortenedPath.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

// The full path has 40 characters. "/home/" with the ellipsis, its slash and the 15 of the name
// makes exactly 23, so at 22 only the name is left. It is returned even at width 3, where it does
// not fit.
TEST(ShortenedPath, DropsFoldersFromTheEnd) {
  const std::string path = "/home/ann/templates/2026/Price List.xlsx";
  struct TCase {
    std::size_t width;
    const char* expected;
  } const cases[] = {
      {100, "/home/ann/templates/2026/Price List.xlsx"},
      {37, "/home/ann/templates/\x85/Price List.xlsx"},
      {30, "/home/ann/\x85/Price List.xlsx"},
      {23, "/home/\x85/Price List.xlsx"},
      {22, "Price List.xlsx"},
      {3, "Price List.xlsx"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ShortenedPath(path, [&](const std::string& t) { return t.size() <= c.width; }), c.expected)
        << c.width;
  EXPECT_EQ(ShortenedPath("plain.xlsx", [](const std::string&) { return false; }), "plain.xlsx");
}

}  // namespace
}  // namespace rv
