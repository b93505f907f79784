// The PDF helpers: Ascii85 checked against Python's encoder and decoder,
// truncated numbers, colours and the font list.
#include <gtest/gtest.h>

#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/base/ListError.h"
#include "core/pagemodel/Ascii85.h"
#include "core/pagemodel/PdfNumbers.h"
#include "core/pagemodel/RVFontList.h"

namespace rv {
namespace {

// The byte count is passed along, so zero bytes inside the input are encoded instead of ending it;
// 80 is the line width the layout test counts on.
std::string Encode(const std::string& bytes) { return Ascii85Encode(bytes.data(), bytes.size(), 80); }

// Cuts at CR LF pairs only. The piece after the last pair is always added, so n pairs give n + 1
// lines and an empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  for (;;) {
    std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    if (end == std::string::npos) return lines;
    pos = end + 2;
  }
}

// "z" stands only for a full group of four zero bytes. A partial group of n bytes gives n + 1
// characters, so three zeros become "!!!!" and "M" becomes two characters.
TEST(Ascii85, ShortInputs) {
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {
      {std::string(4, '\0'), "z~>"},
      {std::string(3, '\0'), "!!!!~>"},
      {"", "~>"},
      {std::string(8, '\0'), "zz~>"},
      {"\xff\xff\xff\xff", "s8W-!~>"},
      {"Man ", "9jqo^~>"},
      {"M", "9`~>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.input), c.expected) << c.input.size();
}

TEST(Ascii85, LineLayout) {
  // 80 groups without zeros: 400 characters, 78 on the first line, then 80,
  // and the end mark after the last two characters.
  auto lines = SplitLines(Encode(std::string(320, 'A')));
  // 78 + 4 x 80 = 398 characters fill five lines, leaving 2 for the sixth.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].size(), 78u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(lines[i].size(), 80u);
  EXPECT_EQ(lines[5].size(), 4u);
  EXPECT_EQ(lines[5].substr(2), "~>");

  // 237 characters end in column 79: no room for the end mark there.
  lines = SplitLines(Encode(std::string(4 * 47 + 1, 'B')));
  // 189 bytes are 47 full groups and one byte: 47 x 5 + 2 = 237 = 78 + 80 + 79. The mark would
  // reach column 81, and it moves down whole, never split.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 78u);
  EXPECT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[2].size(), 79u);
  EXPECT_EQ(lines[3], "~>");
}

class Ascii85Python : public ::testing::Test {
protected:
  test::TempFolder folder{"pagemodel_a85_"};
  // Initialised from the folder, so it must stay declared after it.
  const std::filesystem::path dir = folder.path();
};

TEST_F(Ascii85Python, MatchesPythonAndDecodesBack) {
  // The fixed seed gives the same bytes on every run.
  std::mt19937 random(1234);
  // The sizes cover every remainder modulo 4, hence each length of the last group.
  for (std::size_t size : {1u, 2u, 3u, 5u, 77u, 1000u, 4099u}) {
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
    // Zero groups exercise the "z" form.
    if (size > 16) bytes.replace(8, 4, std::string(4, '\0'));
    std::string encoded = Encode(bytes);
    auto write = [&](const std::string& name, const std::string& data) {
      // The temporary stream closes at the end of the statement, so the data is on disk before
      // Python reads it; binary mode keeps the line ends as encoded.
      std::ofstream(dir / name, std::ios::binary) << data;
    };
    write("in.bin", bytes);
    write("out.txt", encoded);
    std::string script =
        "import base64,sys\n"
        "d=open(sys.argv[1],'rb').read(); e=open(sys.argv[2],'rb').read()\n"
        "assert e.endswith(b'~>'), 'no end mark'\n"
        "body=e[:-2].replace(b'\\r\\n',b'')\n"
        "assert body==base64.a85encode(d), 'differs from a85encode'\n"
        "assert base64.a85decode(body)==d, 'does not decode back'\n"
        "print('ok')\n";
    write("check.py", script);
    // Standard error is merged in so that a failed assertion's message shows up in the test
    // output.
    std::string command = "python3 " + (dir / "check.py").string() + " " +
                          (dir / "in.bin").string() + " " + (dir / "out.txt").string() + " 2>&1";
    const auto r = test::RunCommand(command);
    EXPECT_EQ(r.exitCode, 0) << size << ": " << r.output;
    EXPECT_EQ(r.output, "ok\n") << size;
  }
}

// Digits are cut, not rounded, and trailing zeros and the sign of a zero are dropped. The product
// 0.003 * 72 lies just under 0.216 in binary, hence "0.215". Huge values stop at the 32-bit
// integer limits after scaling: 2147483647 / 1000 gives "2147483.647".
TEST(PdfNumbers, FormatTruncated) {
  struct Case {
    int decimals;
    double value;
    const char* expected;
  } cases[] = {
      {2, 1.239, "1.23"},   {2, -1.239, "-1.23"}, {3, 2, "2"},
      {3, 0.003 * 72, "0.215"}, {2, -0.001, "0"},  {4, 0.5, "0.5"},
      {0, 612.9, "612"},    {3, 1e12, "2147483.647"}, {3, -1e12, "-2147483.648"},
      {0, 3e9, "2147483647"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatTruncated(c.decimals, c.value), c.expected) << c.decimals << " " << c.value;
  // Inches become points: 1.5 x 72 = 108.
  EXPECT_EQ(FormatPoints(2, 1.5), "108");
}

TEST(PdfNumbers, ColorToPDFRGB) {
  // 128 / 255 = 0.50196, cut to four decimals.
  EXPECT_EQ(ColorToPDFRGB(0x808080), "0.5019 0.5019 0.5019");
  EXPECT_EQ(ColorToPDFRGB(255), "1 0 0");
  EXPECT_EQ(ColorToPDFRGB(0xFFFFFF), "1 1 1");
  EXPECT_EQ(ColorToPDFRGB(0), "0 0 0");
  // Red sits in the low byte and blue in the high one.
  EXPECT_EQ(ColorToPDFRGB(0xFF0000), "0 0 1");
}

TEST(RVFontList, NamesIgnoreCaseStylesDoNot) {
  TRVFontList list;
  EXPECT_EQ(list.AddFont("arial", 1), 0);
  // A font already listed returns its existing index, and the first spelling's entry is reused.
  EXPECT_EQ(list.AddFont("Arial", 1), 0);
  EXPECT_EQ(list.AddFont("Arial", 0), 1);
  EXPECT_EQ(list.AddFont("Courier New", 3), 2);
  EXPECT_EQ(list.IndexOfFont("ARIAL", 0), 1);
  EXPECT_EQ(list.IndexOfFont("Arial", 2), -1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetFont(2).Name, "Courier New");
  EXPECT_THROW(list.GetFont(3), EListError);
}

}  // namespace
}  // namespace rv
