// Pages drawn offscreen at 96 pixels per inch into PNG files of the build
// folder (core/pagemodel/drawings/, to look at), read back with PIL.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <sstream>

#include "core/pagemodel/NgBitmap.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgPolyShape.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "platform/win/TraceSink.h"
#include "testsupport/ShellCommand.h"

namespace rv {
namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// Reads pixels back from a PNG: "p x y" gives "r,g,b"; "n x0 y0 x1 y1" the
// count of non-white pixels in the rectangle (ends excluded).
const char* kReader =
    "import sys\n"
    "from PIL import Image\n"
    "im = Image.open(sys.argv[1]).convert('RGB')\n"
    "a = sys.argv[2:]; out = []\n"
    "while a:\n"
    "    if a[0] == 'p':\n"
    "        out.append('%d,%d,%d' % im.getpixel((int(a[1]), int(a[2])))); a = a[3:]\n"
    "    else:\n"
    "        x0, y0, x1, y1 = map(int, a[1:5]); a = a[5:]\n"
    "        out.append(str(sum(1 for x in range(x0, x1) for y in range(y0, y1)"
    " if im.getpixel((x, y)) != (255, 255, 255))))\n"
    "print(' '.join(out))\n";

// A white image of 96 pixels per inch.
QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  return image;
}

class PageDrawing : public ::testing::Test {
protected:
  TNgGraphicsPage page;
  TNgGraphicsList& layer() { return page.GetLayer(0); }

  void SetUp() override {
    page.Width = 4;
    page.Height = 3;
    page.AddLayer("Shapes");
  }

  template <typename T> T& Add(std::unique_ptr<T> object) {
    T& ref = *object;
    layer().Add(std::move(object));
    return ref;
  }

  // Draws the page into a white 96-ppi image and saves it; the path.
  std::string Render(const std::string& name, const TNgTransform* transform = nullptr,
                     const TNgDrawOptions& options = {}) {
    QImage image = WhiteImage(static_cast<int>(page.Width * 96), static_cast<int>(page.Height * 96));
    page.DrawToCanvas(image, transform, nullptr, options);
    std::filesystem::create_directories("drawings");
    const std::string path = std::filesystem::absolute("drawings/" + name + ".png").string();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }

  // The reader's answers, in order.
  static std::vector<std::string> Read(const std::string& png, const std::string& queries) {
    auto r = test::RunCommand("/usr/bin/python3 -c " + test::ShellQuote(kReader) + " " + test::ShellQuote(png) +
                              " " + queries);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> values;
    std::istringstream in(r.output);
    for (std::string v; in >> v;) values.push_back(v);
    return values;
  }

  // Each query's answer as expected (exact texts: colours, counts).
  static void ExpectReadings(const std::string& png,
                             const std::vector<std::pair<std::string, std::string>>& cases) {
    std::string queries;
    for (const auto& c : cases) queries += c.first + " ";
    const std::vector<std::string> values = Read(png, queries);
    ASSERT_EQ(values.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(values[i], cases[i].second) << cases[i].first;
  }
};

std::unique_ptr<TNgBox> Box(double l, double t, double r, double b) { return std::make_unique<TNgBox>(l, t, r, b); }

TEST_F(PageDrawing, FilledAndOutlinedShapes) {
  auto& outlined = Add(Box(0.5, 0.5, 1.5, 1.5));
  outlined.Fill = true;
  outlined.Brush.Color = kRed;
  outlined.PenColor = kBlue;
  outlined.PenSize = 0.05;
  auto& clear = Add(Box(2, 0.5, 3, 1.5));
  clear.Fill = true;
  clear.Brush.Color = kGreen;
  clear.SetPenStyle(TPenStyle::psClear);
  auto ellipse = std::make_unique<TNgEllipse>();
  ellipse->SetBoundsRect(MakeRect(0.5, 2, 1.5, 2.8));
  ellipse->PenColor = kRed;
  Add(std::move(ellipse));
  const std::string png = Render("shapes");
  // Fill inside, outline on the edge (the pen straddles it); psClear leaves
  // the fill's own edge; an unfilled ellipse is hollow with its outline.
  ExpectReadings(png, {{"p 96 96", "255,0,0"},
                       {"p 48 96", "0,0,255"},
                       {"p 46 96", "0,0,255"},
                       {"p 192 96", "0,255,0"},
                       {"p 192 49", "0,255,0"},
                       {"p 96 230", "255,255,255"}});
  const int ring = std::stoi(Read(png, "n 40 186 152 272").at(0));
  EXPECT_GT(ring, 200);  // about the ellipse's perimeter in pixels
  EXPECT_LT(ring, 400);
}

TEST_F(PageDrawing, PensDashesAndTheDrawTransform) {
  Add(std::make_unique<TNgSingleLine>(0.5, 0.5, 3.5, 0.5));  // default: one pixel
  auto& wide = Add(std::make_unique<TNgSingleLine>(0.5, 1, 3.5, 1));
  wide.PenSize = 0.1;
  auto& dashed = Add(std::make_unique<TNgSingleLine>(0.5, 1.5, 3.5, 1.5));
  dashed.PenSize = 0.02;
  dashed.SetPenStyle(TPenStyle::psDash);
  auto& clearLine = Add(std::make_unique<TNgSingleLine>(0.5, 2, 3.5, 2));
  clearLine.SetPenStyle(TPenStyle::psClear);  // a single line draws solid all the same
  const std::string png = Render("pens");
  auto v = Read(png, "n 200 40 201 56 n 200 86 201 106 n 48 140 336 150 n 48 188 336 196");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0], "1");
  EXPECT_GE(std::stoi(v[1]), 9);
  EXPECT_LE(std::stoi(v[1]), 11);
  const int dashPixels = std::stoi(v[2]);
  EXPECT_GT(dashPixels, 288);      // two pixels high where it is drawn ...
  EXPECT_LT(dashPixels, 2 * 288);  // ... with gaps between the dashes
  EXPECT_EQ(v[3], "288");

  // The draw transform scales and moves the geometry, and ScaleY the pen.
  TNgTransform half;
  half.ScaleX = half.ScaleY = 0.5;
  half.TranslateX = 1;
  const std::string scaled = Render("pens-scaled", &half);
  auto s = Read(scaled, "n 0 0 118 288 n 200 40 201 56 n 200 20 201 30");
  EXPECT_EQ(s[0], "0");  // everything starts at x 1.25 inch; the wide line is at y 0.5 inch
  EXPECT_GE(std::stoi(s[1]), 4);
  EXPECT_LE(std::stoi(s[1]), 6);
  EXPECT_EQ(s[2], "1");  // the default line at y 0.25 inch
}

TEST_F(PageDrawing, HiddenLayersAndFailingObjects) {
  // An object that raises while drawing is skipped; the others still draw.
  struct TBrokenBox : TNgBox {
    using TNgBox::TNgBox;
    void AddToPath(QPainterPath&, const TNgTransform*, const TNgRect*) const override {
      throw std::runtime_error("broken outline");
    }
  };
  auto& first = Add(Box(0.5, 0.5, 1, 1));
  first.Fill = true;
  auto broken = std::make_unique<TBrokenBox>(1.5, 0.5, 2, 1);
  broken->Fill = true;
  layer().Add(std::move(broken));
  auto& last = Add(Box(2.5, 0.5, 3, 1));
  last.Fill = true;
  last.Brush.Color = kBlue;
  int hidden = page.AddLayer("Hidden");
  auto hiddenBox = Box(0.5, 2, 3, 2.5);
  hiddenBox->Fill = true;
  hiddenBox->Brush.Color = kRed;
  page.GetLayer(hidden).Add(std::move(hiddenBox));
  page.GetLayer(hidden).Visible = false;
  std::vector<std::string> traces;
  std::string png;
  {
    TTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
    Render("quiet");  // the default threshold keeps drawing silent
    EXPECT_TRUE(traces.empty());
    TNgDrawOptions printing;
    printing.TraceThreshold = 1;
    png = Render("hidden-and-failing", nullptr, printing);
  }
  const std::vector<std::string> expected = {"TNgGraphicsList.Draw: Shapes", "TNgBox Draw", "TNgBox Draw",
                                             "TNgBox Draw failed: broken outline", "TNgBox Draw"};
  EXPECT_EQ(traces, expected);
  // The first box white inside its black outline; the broken box drew
  // nothing, not even its outline; the last box blue; the hidden layer
  // nothing.
  ExpectReadings(png, {{"p 72 72", "255,255,255"},
                       {"n 150 52 190 92", "0"},
                       {"p 264 72", "0,0,255"},
                       {"n 0 180 384 250", "0"}});
}

TEST_F(PageDrawing, StretchedJpegAndBezierOutline) {
  QImage picture(20, 10, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (int y = 0; y < 10; ++y)
    for (int x = 10; x < 20; ++x) picture.setPixel(x, y, qRgb(0, 0, 255));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "JPEG", 95));
  auto bitmap = std::make_unique<TNgBitmap>();
  bitmap->Picture.LoadFromBytes(std::string(jpeg.constData(), static_cast<std::size_t>(jpeg.size())));
  bitmap->SetBoundsRect(MakeRect(0.5, 0.5, 2.5, 1.5));
  Add(std::move(bitmap));

  // A closed outline: a straight base and a Bézier arch above it.
  auto arch = std::make_unique<TNgCorelShape>();
  for (TNgPoint p : {TNgPoint{0.5, 2.8}, TNgPoint{3.5, 2.8}, TNgPoint{3.5, 1.6}, TNgPoint{0.5, 1.6},
                     TNgPoint{0.5, 2.8}})
    arch->PointList.Add(p);
  arch->SegmentList.Add(TNgCurveSegment::csLine);
  arch->SegmentList.Add(TNgCurveSegment::csBezier);
  arch->Fill = true;
  arch->Brush.Color = kGreen;
  Add(std::move(arch));
  const std::string png = Render("bitmap-and-bezier");
  // Left half red, right half blue, stretched over 192 x 96 pixels; the
  // arch fills well above the chord's corners but not the corners.
  auto v = Read(png, "p 80 96 p 220 96 p 192 200 p 60 170 p 330 170");
  ASSERT_EQ(v.size(), 5u);
  auto near = [](const std::string& rgb, int r, int g, int b) {
    int R, G, B;
    std::sscanf(rgb.c_str(), "%d,%d,%d", &R, &G, &B);
    return std::abs(R - r) < 40 && std::abs(G - g) < 40 && std::abs(B - b) < 40;
  };
  EXPECT_TRUE(near(v[0], 255, 0, 0)) << v[0];
  EXPECT_TRUE(near(v[1], 0, 0, 255)) << v[1];
  EXPECT_EQ(v[2], "0,255,0");
  EXPECT_EQ(v[3], "255,255,255");
  EXPECT_EQ(v[4], "255,255,255");
}

TEST_F(PageDrawing, RotatedUnderlinedAndClippedText) {
  auto rotated = std::make_unique<TNgText>();
  rotated->Left = 0.5;
  rotated->BaseLine = 0.5;
  rotated->Font.Size = 24;
  rotated->ObjTransform.Rotation = 90;
  rotated->SetCaption("IIII");
  Add(std::move(rotated));

  auto underlined = std::make_unique<TNgText>();
  underlined->Left = 1.5;
  underlined->BaseLine = 0.5;
  underlined->Font.Style = fsUnderline;
  underlined->SetCaption("\\st(U)x    x");
  Add(std::move(underlined));

  for (TNgTextType type : {TNgTextType::ttParagraph, TNgTextType::ttArtistic}) {
    auto text = std::make_unique<TNgText>();
    text->TextType = type;
    text->VertAlignment = TVertAlignment::vaTop;
    text->Left = 1.5;
    text->Right = 2;
    text->Top = type == TNgTextType::ttParagraph ? 1.5 : 2.2;
    text->Bottom = text->Top + 0.5;
    text->SetCaption("WWWWWWWWWWWW");
    Add(std::move(text));
  }
  const std::string png = Render("text");
  // Rotated a quarter turn clockwise, the letters run down from the origin
  // with their tops to the right of it; the underline runs unbroken under
  // the blanks; paragraph text stops at the box's right edge, artistic
  // text runs on.
  auto v = Read(png, "n 48 48 90 160 n 0 0 140 47 n 147 47 175 52 n 193 140 380 200 n 193 200 380 260");
  ASSERT_EQ(v.size(), 5u);
  EXPECT_GT(std::stoi(v[0]), 200);
  EXPECT_EQ(v[1], "0");
  EXPECT_GE(std::stoi(v[2]), 28);  // a run of about 34 pixels, a pixel high
  EXPECT_EQ(v[3], "0");
  EXPECT_GT(std::stoi(v[4]), 100);
}

TEST_F(PageDrawing, GroupsFillWithTheAlternateRule) {
  auto group = std::make_unique<TNgPolyShape>();
  group->AddShape(TNgBox(0.5, 0.5, 2, 1.5));
  TNgEllipse ellipse;
  ellipse.SetBoundsRect(MakeRect(1.5, 1, 3, 2));
  group->AddShape(ellipse);
  group->Fill = true;
  group->Brush.Color = kBlue;
  group->SetPenStyle(TPenStyle::psClear);
  Add(std::move(group));
  const std::string png = Render("group");
  // Each figure filled; where they overlap, the alternate rule leaves a hole.
  ExpectReadings(png, {{"p 72 72", "0,0,255"}, {"p 240 168", "0,0,255"}, {"p 182 132", "255,255,255"}});
}

TEST_F(PageDrawing, LetterAndWordSpacing) {
  // The distance between two "I"s: one advance plus the letter spacing;
  // across a blank, one advance plus the word spacing (the blank gives back
  // the letter spacing it would add).  Courier New's blank is 7.2 points.
  struct Case {
    const char* caption;
    double letter, word;
    double distance;  // points
  } cases[] = {{"II", 0, 1, 7.2}, {"II", 1, 1, 14.4}, {"I I", 0, 1, 14.4}, {"I I", 1, 2, 21.6},
               {"I I", 0.5, 0, 7.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + " " + std::to_string(c.letter) + " " + std::to_string(c.word));
    TNgText text;
    text.Font.Name = "Courier New";
    text.Font.Size = 36;
    text.LetterSpacing = c.letter;
    text.WordSpacing = c.word;
    text.Left = 0.25;
    text.BaseLine = 0.75;
    // Three times the size: the box of 36-point spacing is 3 x 7.2 points.
    text.SetCaption(c.caption);
    QImage image = WhiteImage(300, 100);
    QPainter painter(&image);
    text.Draw(painter, nullptr, nullptr);
    painter.end();
    // Starts of the ink runs along the middle of the stems.
    std::vector<int> starts;
    bool ink = false;
    for (int x = 0; x < image.width(); ++x) {
      const bool dark = qGray(image.pixel(x, 60)) < 128;
      if (dark && !ink) starts.push_back(x);
      ink = dark;
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1] - starts[0], c.distance * 3 * 96 / 72, 1.5);
  }
}

TEST_F(PageDrawing, ImageEntryUsesTheExactPenAndItsPattern) {
  TNgSingleLine line(0.5, 0.5, 3.5, 0.5);
  line.PenSize = 0.03;
  line.SetPenStyle(TPenStyle::psDash);
  line.Pen.AddPair(10, 10);  // dashes and gaps of 10 x 0.03 units of the pen width
  QImage image = WhiteImage(384, 96);
  line.DrawToImage(image, nullptr, nullptr);
  // 0.3 pen widths of 0.03 inch: dashes of 0.009 inch, under a pixel; the
  // pattern repeats every 0.018 inch, so a pixel row is grey, not solid.
  int inked = 0;
  for (int x = 48; x < 336; ++x) inked += qGray(image.pixel(x, 48)) < 250;
  EXPECT_GT(inked, 0);
  TNgSingleLine plain(0.5, 0.5, 3.5, 0.5);
  plain.PenSize = 0.03;
  plain.SetPenStyle(TPenStyle::psDash);
  QImage other = WhiteImage(384, 96);
  plain.DrawToImage(other, nullptr, nullptr);
  // Without a pattern, Qt's dashes: four widths on, two off.
  int on = 0;
  for (int x = 48; x < 336; ++x) on += qGray(other.pixel(x, 48)) < 128;
  EXPECT_NEAR(on, 288 * 4 / 6, 20);
}

}  // namespace
}  // namespace rv
