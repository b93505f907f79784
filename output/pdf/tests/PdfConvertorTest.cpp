// Page-model pages as PDF operator lines: the exact lines for each kind of
// object and the state cache, then text placement read back by pdftotext.
#include <gtest/gtest.h>

#include <QBuffer>
#include <regex>

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "output/pdf/NorvGraphicsPdf.h"
#include "PdfTestFiles.h"

namespace rv {
namespace {

using Objects = std::vector<std::unique_ptr<TNgGraphicsObject>>;
using Lines = std::vector<std::string>;

std::unique_ptr<TNgBox> Box(double l, double t, double r, double b, double pen = -1, TColor penColor = clBlack,
                            bool fill = false, TPenStyle style = TPenStyle::psSolid) {
  auto box = std::make_unique<TNgBox>(l, t, r, b);
  box->PenSize = pen;
  box->PenColor = penColor;
  box->Fill = fill;
  box->SetPenStyle(style);
  return box;
}

// The page is 11 inches high, so a top of 1 becomes (11 - 1) * 72 = 720 in PDF points, counted
// from the bottom. Pass fonts only to look at the list afterwards; otherwise a list of its own
// serves.
Lines Convert(Objects objects, TRVFontList* fonts = nullptr) {
  TRVFontList own;
  auto page = test::PageOf(std::move(objects));
  TNorvGfxPDFConvertor convertor;
  convertor.PageHeight = 11;
  convertor.Convert(*page, fonts ? *fonts : own);
  return convertor.Lines;
}

Objects Of(std::unique_ptr<TNgGraphicsObject> a, std::unique_ptr<TNgGraphicsObject> b = nullptr,
           std::unique_ptr<TNgGraphicsObject> c = nullptr) {
  Objects objects;
  // The pointers are visited by address because unique_ptr cannot be copied into an initializer
  // list. Arguments left out are null and add nothing.
  for (auto* o : {&a, &b, &c})
    if (*o) objects.push_back(std::move(*o));
  return objects;
}

// The box from 1,1 to 3,2 has its centre at 144,684 points and radii of 72 and 36, so the expected
// path starts at the top, 144,720. The pen of 0.01 inch is 0.72 points but expected as 0.719, and
// the grey 128 / 255 = 0.50196 as 0.5019.
std::unique_ptr<TNgGraphicsObject> Ellipse() {
  auto e = std::make_unique<TNgEllipse>();
  e->Left = 1, e->Top = 1, e->Right = 3, e->Bottom = 2;
  e->PenSize = 0.01;
  e->Brush.Color = 0x808080;
  e->Fill = true;
  return e;
}

// Five points for three segments: one starts the path, the line takes one and the first Bezier
// three, which leaves none for the second. The odd first coordinate shows the precision kept:
// 1.1234567 * 72 is expected as 80.888882.
std::unique_ptr<TNgGraphicsObject> Outline() {
  auto s = std::make_unique<TNgCorelShape>();
  for (TNgPoint p : {TNgPoint{1.1234567, 1}, TNgPoint{2, 1}, TNgPoint{2, 2}, TNgPoint{3, 2}, TNgPoint{3, 3}})
    s->PointList.Add(p);
  for (auto k : {TNgCurveSegment::csLine, TNgCurveSegment::csBezier, TNgCurveSegment::csBezier})
    s->SegmentList.Add(k);  // the last Bezier lacks its points
  s->Brush.Color = clBlack;
  return s;
}

// The members have pens of their own, so the width changes from the group's 0 to 0.215 for the
// line and back to 0 for the box.
std::unique_ptr<TNgGraphicsObject> Group() {
  auto g = std::make_unique<TNgPolyShape>();
  g->Brush.Color = clBlack;
  g->PenSize = 0;
  g->AddOwnedShape(std::make_unique<TNgSingleLine>(1, 1, 2, 10.5));
  g->AddOwnedShape(Box(0, 0, 1, 1, 0, clBlack, true, TPenStyle::psClear));
  return g;
}

// Whole line lists are compared, so a state operator written twice fails as surely as a missing
// one. Every page opens with the font and ends with black as the fill colour. With a clear pen a
// filled box ends in "f" and an unfilled one in "n". Colours hold red in the low byte, so 0x0000FF
// is expected as "1 0 0 RG".
TEST(PdfConvertor, ExactLines) {
  struct Case {
    const char* name;
    // Built when the case runs: Convert takes over move-only objects, which could not be moved out
    // of the const cases of the loop.
    std::function<Objects()> objects;
    Lines lines;
  } cases[] = {
      {"empty page", [] { return Objects{}; }, {"/F0 12 Tf", "0 0 0 rg"}},
      {"state written once, then only what changes",
       [] { return Of(Box(1, 1, 2, 1.5), Box(1, 1, 2, 1.5), Box(1, 1, 2, 1.5, -1, 0x0000FF)); },
       {"/F0 12 Tf", "0.215 w", "1 1 1 rg", "72 720 72 -36 re", "S", "72 720 72 -36 re", "S", "1 0 0 RG",
        "72 720 72 -36 re", "S", "0 0 0 rg"}},
      {"a first pen of size 0 still sets the width",
       [] { return Of(Box(0, 0, 1, 1, 0, clBlack, true, TPenStyle::psClear), Box(0, 0, 1, 1, 0, clBlack, false, TPenStyle::psClear)); },
       {"/F0 12 Tf", "0 w", "1 1 1 rg", "0 792 72 -72 re", "f", "0 792 72 -72 re", "n", "0 0 0 rg"}},
      {"filled and outlined ellipse",
       [] { return Of(Ellipse()); },
       {"/F0 12 Tf", "0.719 w", "0.5019 0.5019 0.5019 rg", "% Ellipse", "144 720 m", "180 720 216 702 216 684 c",
        "216 666 180 648 144 648 c", "108 648 72 666 72 684 c", "72 702 108 720 144 720 c", "B", "0 0 0 rg"}},
      {"point path stops before a short Bezier",
       [] { return Of(Outline()); },
       {"/F0 12 Tf", "0.215 w", "% Complex Shape", "80.888882 720 m", "144 720 l", "144 648 216 648 216 576 c",
        "80.888882 720 l", "S", "0 0 0 rg"}},
      {"group of a line and a box",
       [] { return Of(Group()); },
       {"/F0 12 Tf", "0 w", "% PolyShape", "0.215 w", "72 720 m", "144 36 l", "S", "0 w", "1 1 1 rg", "0 792 72 -72 re", "f",
        "% End PolyShape", "0 0 0 rg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.objects()), c.lines) << c.name;
}

// TNgShape itself is no kind the convertor can draw. The error must name the class, and an
// exception of another type would not be caught here.
TEST(PdfConvertor, UnknownObjectEndsTheConversion) {
  Objects objects;
  objects.push_back(std::make_unique<TNgShape>());
  try {
    Convert(std::move(objects));
    FAIL() << "no error";
  } catch (const ENgError& e) {
    EXPECT_STREQ(e.what(), "Unknown Graphics Object TNgShape");
  }
}

std::unique_ptr<TNgText> Text(const std::string& caption, double left, double top) {
  auto text = std::make_unique<TNgText>();
  text->Left = left, text->Top = top, text->Right = left + 3, text->Bottom = top + 1;
  text->SetCaption(caption);
  return text;
}

TEST(PdfConvertor, TextCharacterByCharacter) {
  TRVFontList fonts;
  const Lines lines = Convert(Of(Text("AB\xE9", 1, 2)), &fonts);
  ASSERT_GE(lines.size(), 11u);
  // The matrix moves only down to the top of the text, (11 - 2) * 72 = 648; the left edge of 1
  // inch comes with the first "Td" as 72.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4), (Lines{"/F0 12 Tf", "BT", "1 0 0 1 0 648 Tm", "/F0 12 Tf"}));
  const std::regex move("(-?[0-9.]+) (-?[0-9.]+) Td");
  std::smatch first, second, third;
  ASSERT_TRUE(std::regex_match(lines[4], first, move)) << lines[4];
  EXPECT_EQ(first[1], "72");
  // Down to the baseline: artistic text stands on the top of its glyphs.
  EXPECT_LT(std::stod(first[2]), -8);
  EXPECT_GT(std::stod(first[2]), -12);
  EXPECT_EQ(lines[5], "(A) Tj");
  // Each "Td" is relative to the one before, so its x is the width of the character just shown and
  // its y is 0 on the same line.
  ASSERT_TRUE(std::regex_match(lines[6], second, move)) << lines[6];
  EXPECT_NEAR(std::stod(second[1]), 8.0, 0.3);  // the advance of "A"
  EXPECT_EQ(second[2], "0");
  EXPECT_EQ(lines[7], "(B) Tj");
  ASSERT_TRUE(std::regex_match(lines[8], third, move));
  // Bytes from 128 up are written in octal: 0xE9 is 233 = 3 * 64 + 5 * 8 + 1.
  EXPECT_EQ(lines[9], "(\\351) Tj");
  EXPECT_EQ(Lines(lines.begin() + 10, lines.end()), (Lines{"ET", "0 0 0 rg"}));
  EXPECT_EQ(fonts.Count(), 1);
}

// The codes in the caption turn on bold from "b" and the colour 255, which is red, from "c". Bold
// needs a second font, F1; the colour does not, yet "/F1 12 Tf" is expected again before it.
TEST(PdfConvertor, ParagraphTextClipsFramesAndChangesFonts) {
  auto text = Text("a\\st(B)b\\c(255)c", 1, 1);
  text->TextType = TNgTextType::ttParagraph;
  text->SetClipping(TNgTextClipping::tcClip);
  text->DrawRect = true;
  text->Font.Color = clBlack;
  TRVFontList fonts;
  const Lines lines = Convert(Of(std::move(text)), &fonts);
  Lines ops;
  // The moves depend on the measured widths of the fonts, so they are left out of the exact
  // comparison.
  for (const auto& l : lines)
    if (l.find(" Td") == std::string::npos) ops.push_back(l);
  // "q" and "Q" enclose the clipping, so it does not reach later objects. The frame uses the clip
  // rectangle again, 3 by 1 inches as 216 by -72, and is stroked after the text.
  EXPECT_EQ(ops, (Lines{"/F0 12 Tf", "q", "72 720 216 -72 re", "W n", "BT", "1 0 0 1 0 720 Tm", "/F0 12 Tf", "(a) Tj",
                        "/F1 12 Tf", "(b) Tj", "/F1 12 Tf", "1 0 0 rg", "(c) Tj", "ET", "72 720 216 -72 re", "S", "Q",
                        "0 0 0 rg"}));
  ASSERT_EQ(fonts.Count(), 2);
  EXPECT_EQ(fonts.GetFont(1).Style, 1);
}

TEST(PdfConvertor, BitmapsAndCaptions) {
  // Two red pixels as raw RGB: FF 00 00 FF 00 00.
  auto bitmap = std::make_unique<TNgBitmap>();
  // Six bytes of pixels make eight ASCII85 characters before "~>": five for the first four bytes
  // and three for the two left over.
  const QImage image = test::FilledImage(2, 1, qRgb(255, 0, 0));
  std::string png;
  {
    // LoadFromBytes is given an encoded picture, so the image goes through PNG in memory first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    png = bytes.toStdString();
  }
  bitmap->Picture.LoadFromBytes(png);
  // 1 by 0.5 inches gives the scale 72 and 36 in the "cm" line; the bottom at 1.5 gives its y, (11
  // - 1.5) * 72 = 684.
  bitmap->Left = 1, bitmap->Top = 1, bitmap->Right = 2, bitmap->Bottom = 1.5;
  // The line break must come out as two blanks, or "A" would stand outside the comment as an
  // operator.
  bitmap->Description = "RVD-100\r\nA";
  // A bitmap without a picture is expected to add no line, not even its "% Bitmap" comment.
  auto empty = std::make_unique<TNgBitmap>();
  const Lines lines = Convert(Of(std::move(bitmap), std::move(empty)));
  EXPECT_EQ(lines, (Lines{"/F0 12 Tf", "% Bitmap", "% Caption = RVD-100  A", "q", "72 0 0 36 72 684 cm", "BI", "/W 2",
                          "/H 1", "/BPC 8", "/CS /RGB", "/F [/A85]", "ID", "rr<'!!!!~>", "EI", "Q", "0 0 0 rg"}));
}

TEST(PdfConvertor, TextPlacedAtItsLeft) {
  test::TempFolder folder("output_pdf_convertor_");
  auto page = test::PageOf(Of(Text("Placed", 1.5, 2)));
  const std::string path = test::WritePdf(folder, "text.pdf", [&](TPDFDocument& doc) {
    test::AddPageModelPage(doc, *page);
  });
  // The boxes from pdftotext count y downwards from the top of the page, so they compare with Left
  // and Top times 72 without turning them over.
  const std::string html = test::Tool("pdftotext -bbox", path, "-");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(html, m, std::regex("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                    "yMax=\"([0-9.]+)\">Placed</word>")))
      << html;
  EXPECT_NEAR(std::stod(m[1]), 1.5 * 72, 0.5);
  EXPECT_NEAR(std::stod(m[2]), 2 * 72, 1.5);  // the top of the line at the text's Top
}

}  // namespace
}  // namespace rv
