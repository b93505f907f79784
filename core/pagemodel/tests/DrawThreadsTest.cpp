// Two threads lay out and draw pages of their own at once; the font service
// and the glyph outlines are shared.  Each image must equal the one drawn
// alone.  scripts/checks/tsan.sh runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <QImage>
#include <thread>

#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"

namespace rv {
namespace {

void FillPage(TNgGraphicsPage& page, int seed) {
  page.Width = 3;
  page.Height = 2;
  TNgGraphicsList& layer = page.GetLayer(page.AddLayer("Data"));
  const char* faces[] = {"Arial", "Times New Roman", "Courier New", "Tahoma"};
  for (int i = 0; i < 12; ++i) {
    auto box = std::make_unique<TNgBox>(0.1 + 0.2 * i, 0.1, 0.25 + 0.2 * i, 0.3);
    box->Fill = (i + seed) % 2 == 0;
    layer.Add(std::move(box));
    auto text = std::make_unique<TNgText>();
    text->Font.Name = faces[(i + seed) % 4];
    text->Font.Size = 7 + (i * 3 + seed) % 11;
    text->WordWrap = true;
    text->Left = 0.1;
    text->Right = 2.9;
    text->Top = 0.4 + 0.12 * i;
    text->Bottom = text->Top + 0.5;
    text->VertAlignment = TVertAlignment::vaTop;
    text->SetCaption("\\st(B)Item " + std::to_string(i + seed) + "\\st() costs " + std::to_string(seed * 7 + i) +
                     ",95 a piece, packed in tens");
    layer.Add(std::move(text));
  }
}

QImage DrawPage(int seed) {
  TNgGraphicsPage page;
  FillPage(page, seed);
  QImage image(288, 192, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.fill(Qt::white);
  page.DrawToCanvas(image, nullptr, nullptr);
  return image;
}

TEST(DrawThreads, PagesDrawAloneAndTogetherAlike) {
  // Drawn apart first, so the shared caches start cold in the threads only
  // for the sizes these pages use.
  const QImage aloneA = DrawPage(1), aloneB = DrawPage(2);
  QImage a, b;
  for (int round = 0; round < 3; ++round) {
    std::thread first([&] { a = DrawPage(1 + 10 * round); });
    std::thread second([&] { b = DrawPage(2 + 10 * round); });
    first.join();
    second.join();
    if (round == 0) {
      EXPECT_TRUE(a == aloneA);
      EXPECT_TRUE(b == aloneB);
    }
  }
  EXPECT_FALSE(aloneA == aloneB);
}

}  // namespace
}  // namespace rv
