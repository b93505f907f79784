// The composition of pictures: rows of equal height aiming at the target
// aspect, centred under the longest; rendering reduces only compositions
// larger than MaxSize both ways (sizes read back from the JPEG's frame
// header by an independent reader); pictures without pixels and empty
// compositions divide by nothing.
#include "client/CompositeImage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/pictures/Pictures.h"
#include "platform/stream/AtomicFile.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv {
namespace {

QImage Picture(int width, int height, QColor colour = QColor(200, 40, 40)) {
  QImage image(width, height, QImage::Format_RGB32);
  if (!image.isNull()) image.fill(colour);
  return image;
}

struct TPlace {
  int Left, Top, Width, Height;
  friend bool operator==(const TPlace&, const TPlace&) = default;
};

std::vector<TPlace> Places(const TCompositeImage& composite) {
  std::vector<TPlace> places;
  for (int i = 0; i < composite.Count(); ++i) {
    const TCompositeElement& e = composite.Element(i);
    places.push_back({e.Left, e.Top, e.Width, e.Height});
  }
  return places;
}

TEST(CompositeLayout, RowsOfEqualHeightAimAtTheAspectAndAreCentred) {
  struct TCase {
    const char* What;
    std::vector<QSize> Sizes;
    double Aspect;
    std::vector<TPlace> Expected;
  } cases[] = {
      {"three of 400x300 at 1.33", {{400, 300}, {400, 300}, {400, 300}}, 1.33,
       {{1, 0, 400, 300}, {201, 300, 400, 300}, {402, 0, 400, 300}}},
      {"heights scaled to the smallest", {{800, 600}, {200, 150}}, 2.0, {{1, 0, 200, 150}, {202, 0, 200, 150}}},
      {"a wide aspect keeps one row", {{300, 300}, {300, 300}, {300, 300}}, 5.0,
       {{1, 0, 300, 300}, {302, 0, 300, 300}, {603, 0, 300, 300}}},
      {"zero-height pictures are skipped", {{400, 300}, {400, 0}, {0, 0}}, 1.33,
       {{1, 0, 400, 300}, {-1, 0, 0, 0}, {-1, 0, 0, 0}}},
  };
  for (const TCase& c : cases) {
    TCompositeImage composite;
    for (const QSize& size : c.Sizes) composite.Add(Picture(size.width(), size.height()));
    composite.SetTargetAspect(c.Aspect);
    EXPECT_EQ(Places(composite), c.Expected) << c.What;
  }
}

TEST(CompositeLayout, DeletingTheLastElementLeavesNothingToRender) {
  TCompositeImage composite;
  int changes = 0;
  composite.OnChange = [&] { ++changes; };
  composite.Add(Picture(50, 40));
  composite.Arrange();
  ASSERT_EQ(composite.ElementAt(10, 10), 0);
  composite.Remove(0);
  EXPECT_EQ(composite.Count(), 0);
  EXPECT_EQ(composite.ElementAt(10, 10), -1);
  EXPECT_TRUE(composite.Bounds().isEmpty());
  EXPECT_EQ(composite.CurrentAspect(), 0);
  QImage target = Picture(3, 3);
  EXPECT_FALSE(composite.RenderTo(target, 2000));
  EXPECT_EQ(target.size(), QSize(3, 3));
  EXPECT_EQ(changes, 3);
}

class CompositeRender : public ::testing::Test {
protected:
  // The size the independent reader finds in the JPEG of the rendering.
  std::string RenderedJpegSize(int width, int height, int maxSize) {
    TCompositeImage composite;
    composite.Add(Picture(width - 1, height));  // the one-pixel gap makes it width wide
    composite.Arrange();
    QImage rendered;
    if (!composite.RenderTo(rendered, maxSize)) return "nothing";
    const std::string file = temp_.path() + "/render.jpg";
    WriteFileAtomic(file, EncodeJPEG(rendered, 85));
    auto run = test::RunCommand("/usr/bin/python3 " +
                                test::ShellQuote(std::filesystem::path(__FILE__).parent_path() / "jpeg_frames.py") +
                                " file " + test::ShellQuote(file) + " 2>&1");
    while (!run.output.empty() && run.output.back() == '\n') run.output.pop_back();
    return run.output;
  }
  test::TempFolder temp_{"rv_composite_"};
};

TEST_F(CompositeRender, OnlyACompositionLargerThanMaxSizeBothWaysIsReduced) {
  struct TCase {
    int Width, Height;
    std::string Expected;
  } cases[] = {
      {5000, 4000, "2500x2000"},
      {3000, 1000, "3000x1000"},
      {1200, 900, "1200x900"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RenderedJpegSize(c.Width, c.Height, 2000), c.Expected) << c.Width;
}

TEST(CompositeResample, TheBicubicFilterKeepsFlatColoursAndFindsEdges) {
  // A flat picture stays flat however it is scaled.
  for (const QSize& size : {QSize(37, 11), QSize(400, 300), QSize(7, 5)}) {
    const QImage out = ResampleBicubic(Picture(120, 90, QColor(10, 200, 90)), size.width(), size.height());
    ASSERT_EQ(out.size(), size);
    for (const QPoint& p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1), QPoint(size.width() / 2, 0)})
      EXPECT_EQ(out.pixelColor(p).rgb(), QColor(10, 200, 90).rgb()) << size.width() << " at " << p.x();
  }
  // Black left half, white right half halved: the edge stays in the middle.
  QImage halves = Picture(100, 10, Qt::white);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 50; ++x) halves.setPixel(x, y, qRgb(0, 0, 0));
  const QImage half = ResampleBicubic(halves, 50, 5);
  EXPECT_LT(qRed(half.pixel(20, 2)), 5);
  EXPECT_GT(qRed(half.pixel(30, 2)), 250);
  EXPECT_TRUE(ResampleBicubic(QImage(), 10, 10).isNull());
}

}  // namespace
}  // namespace rv
