// The measuring service against independent readers of the same font files:
// fontTools for the design metrics, fc-match for the family table.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <thread>

#include "testsupport/ShellCommand.h"
#include "platform/fonts/FontMetrics.h"
#include "platform/fonts/FontNames.h"

namespace rv {
namespace {

// Reads the design metrics of a font file with fontTools, one value a line.
std::vector<long> FontToolsMetrics(const std::string& file) {
  // The script prints eight integers in a fixed order, and the test below picks them by index, so
  // the two must change together. The italic angle is scaled by 1000 so that it can be read as an
  // integer.
  const std::string script =
      "import sys\n"
      "from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "o = f['OS/2']; p = f['post']\n"
      "for v in (o.usWinAscent, o.usWinDescent, f['head'].unitsPerEm,"
      " p.underlinePosition, p.underlineThickness, o.yStrikeoutPosition, o.sCapHeight,"
      " round(p.italicAngle * 1000)):\n"
      "    print(v)\n";
  auto r = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(script) + " " + test::ShellQuote(file));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<long> values;
  std::istringstream in(r.output);
  // Reading stops at the first token that is not a number, so a failed script gives a short list,
  // which the caller's size check catches.
  for (long v; in >> v;) values.push_back(v);
  return values;
}

TEST(FontMetricsTest, DesignMetricsMatchFontTools) {
  struct Case {
    const char* family;
    bool bold, italic;
  } cases[] = {{"Arial", false, false},        {"Arial", true, false},
               {"Times New Roman", false, true}, {"Courier New", false, false},
               {"Courier New", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    TFontFaceRef face = FindFontFace(c.family, c.bold, c.italic);
    ASSERT_TRUE(face);
    const TFontFaceInfo& info = face->Info();
    EXPECT_EQ(info.Bold, c.bold);
    EXPECT_EQ(info.Italic, c.italic);
    // Reads the very file the face reports, so both sides measure the same font whichever file the
    // lookup chose.
    std::vector<long> expected = FontToolsMetrics(info.File);
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(info.CellAscent, expected[0]);
    EXPECT_EQ(info.CellDescent, expected[1]);
    EXPECT_EQ(info.UnitsPerEm, expected[2]);
    EXPECT_EQ(info.UnderlinePosition, expected[3]);
    EXPECT_EQ(info.UnderlineThickness, expected[4]);
    EXPECT_EQ(info.StrikeoutPosition, expected[5]);
    EXPECT_EQ(info.CapHeight, expected[6]);
    // The same scaling as in the script: an angle of -12 degrees is compared as -12000.
    EXPECT_EQ(std::lround(info.ItalicAngle * 1000), expected[7]);
  }
}

TEST(FontMetricsTest, EveryTableNameFindsWhatFcMatchFinds) {
  for (auto* row = FontSubstitutesBegin(); row != FontSubstitutesEnd(); ++row) {
    SCOPED_TRACE(std::string(row->Name));
    auto r = test::RunCommand("fc-match -f '%{family[0]}|%{file}' " +
                              test::ShellQuote(std::string(row->Substitute)));
    ASSERT_EQ(r.exitCode, 0);
    // Looks up the left-hand name of the row, while fc-match was given the right-hand one; both
    // must end at the same family and file.
    TFontFaceRef face = FindFontFace(row->Name, false, false);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Info().Family + "|" + face->Info().File, r.output);
    EXPECT_EQ(SubstituteFontName(row->Name), row->Substitute);
  }
  // Where fontconfig knows the metric-compatible family of a name itself,
  // the table agrees with it.
  for (const char* name : {"Arial", "Times New Roman", "Courier New"}) {
    auto r = test::RunCommand("fc-match -f '%{family[0]}' " + test::ShellQuote(name));
    EXPECT_EQ(SubstituteFontName(name), r.output) << name;
  }
  EXPECT_EQ(SubstituteFontName("times new roman"), "Liberation Serif");
  EXPECT_EQ(SubstituteFontName("Verdana"), "Verdana");
}

TEST(FontMetricsTest, UnknownFamilyIsNotFoundAndFallsBackToArial) {
  EXPECT_EQ(FindFontFace("No Such Family Here", false, false), nullptr);
  bool fellBack = false;
  TFontFaceRef face = FontFaceOrFallback("No Such Family Here", true, false, &fellBack);
  EXPECT_TRUE(fellBack);
  // The fallback keeps the requested style: bold was asked for, so the bold Arial face is
  // expected.
  EXPECT_EQ(face, FindFontFace("Arial", true, false));
  // The flag is still true from the call above, so this also checks that a successful lookup
  // clears it.
  FontFaceOrFallback("Arial", false, false, &fellBack);
  EXPECT_FALSE(fellBack);
}

TEST(FontMetricsTest, AdvancesAreWholePixelsAndWidthsPerThousand) {
  TFontFaceRef mono = FindFontFace("Courier New", false, false);
  ASSERT_TRUE(mono);
  // A monospaced face: every printable code advances alike, 600/1000 em.
  const int px = PixelHeightFor(120, 96);
  // 120 * 96 / 72 = 160.
  EXPECT_EQ(px, 160);
  EXPECT_EQ(mono->Advance('i', px), mono->Advance('W', px));
  // 600 / 1000 of 160 pixels is 96.
  EXPECT_EQ(mono->Advance('i', px), 96);
  EXPECT_EQ(mono->TextWidth("abc", px), 3 * 96);
  auto widths = mono->PdfWidths();
  // The widths start at code 32, so the index is the character code less 32.
  EXPECT_EQ(widths['A' - 32], 600);
  EXPECT_EQ(widths[0x80 - 32], 600);  // the euro sign, mapped from 1252
  TFontFaceRef sans = FindFontFace("Arial", false, false);
  auto sansWidths = sans->PdfWidths();
  EXPECT_EQ(sansWidths[' ' - 32], 278);
  EXPECT_EQ(sansWidths['W' - 32], 944);
  // The descriptor in thousandths: 1854 and 434 of 2048, cap height 1409.
  TPdfFontMetrics pdf = sans->PdfMetrics();
  // 1854 * 1000 / 2048 = 905.3, 434 gives 211.9 and 1409 gives 688.0, each rounded to nearest; the
  // descent is negative.
  EXPECT_EQ(pdf.Ascent, 905);
  EXPECT_EQ(pdf.Descent, -212);
  EXPECT_EQ(pdf.CapHeight, 688);
  EXPECT_EQ(pdf.Widths, sansWidths);
  EXPECT_LT(FindFontFace("Arial", false, true)->PdfMetrics().ItalicAngle, -10);
  // Glyph tops: a capital reaches the cap height; a blank has none.
  auto m = sans->AtPixelHeight(2048);
  // With 2048 units to the em, a height of 2048 pixels makes one design unit one pixel, so both
  // values compare directly.
  EXPECT_NEAR(m->GlyphTop['H'], sans->Info().CapHeight, 1.0);
  EXPECT_EQ(m->GlyphTop[' '], 0);
  EXPECT_EQ(m->Ascent, sans->Info().CellAscent);
  EXPECT_THROW(sans->AtPixelHeight(TFontFace::kMaxPixelHeight + 1), EFontError);
  EXPECT_FALSE(sans->Outline('H').empty());
  EXPECT_TRUE(sans->Outline(' ').empty());
}

TEST(FontMetricsTest, ThreadsMeasureAlike) {
  TFontFaceRef face = FindFontFace("Times New Roman", false, false);
  const int expected = face->TextWidth("The quick brown fox", 37);
  std::vector<std::thread> threads;
  // Sized before the threads start; each thread writes only its own element, so no lock is needed.
  std::vector<int> seen(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Heights run from 10 + t to 59 + t and the bold flag alternates, so the threads ask for
      // overlapping sizes of shared faces at the same time.
      for (int px = 10; px < 60; ++px) FindFontFace("Arial", t % 2, false)->AtPixelHeight(px + t);
      seen[t] = FindFontFace("Times New Roman", false, false)->TextWidth("The quick brown fox", 37);
    });
  // The results may be read only after every thread has finished.
  for (auto& t : threads) t.join();
  for (int w : seen) EXPECT_EQ(w, expected);
}

}  // namespace
}  // namespace rv
