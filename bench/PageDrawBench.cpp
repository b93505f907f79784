// bench-deps: pagemodel platform_fonts Qt6::Gui
// Text layout of the page model against FreeType's advances summed into
// lines of the same width for the same strings in the same font, and a page of 2,000 objects drawn into a 96-pixel-per-inch
// image against QPainter drawing the same primitives directly.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "core/pagemodel/NgShape.h"
#include "core/pagemodel/NgText.h"
#include "platform/fonts/FontMetrics.h"

namespace {

constexpr int kCaptions = 10000;
constexpr int kObjects = 2000;

// Captions of 60 characters: words of 2 to 9 letters between blanks.
const std::vector<std::string>& Captions() {
  static const std::vector<std::string> captions = [] {
    std::mt19937 random(7);
    std::vector<std::string> v;
    for (int i = 0; i < kCaptions; ++i) {
      std::string s;
      while (s.size() < 60) {
        if (!s.empty()) s += ' ';
        const int length = 2 + static_cast<int>(random() % 8);
        for (int k = 0; k < length; ++k) s += static_cast<char>((k == 0 ? 'A' : 'a') + random() % 26);
      }
      s.resize(60);
      if (s.back() == ' ') s.back() = 'x';
      v.push_back(s);
    }
    return v;
  }();
  return captions;
}

void BM_TextLayout(benchmark::State& state) {
  std::vector<std::unique_ptr<rv::TNgText>> texts;
  for (const std::string& caption : Captions()) {
    auto text = std::make_unique<rv::TNgText>();
    text->Font.Size = 10;
    text->WordWrap = true;
    text->Right = 2;
    text->SetCaption(caption);
    texts.push_back(std::move(text));
  }
  texts.front()->LayoutLines();  // the font's metrics are measured once per process
  int lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const auto& text : texts) {
      text->LayoutLines();
      lines += text->LineCount();
    }
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = lines;
}

// The same work done with FreeType directly: each character's advance in
// the same face at the same size, measured once as layout measures it
// (hinted, whole pixels at ten times the size, in points), and the captions
// broken into lines of the same width by the same rule: each character's
// advance is added in floating point and checked against the box, a word
// that overflows goes to the next line, a word longer than the box breaks
// where it overflows, and every line is recorded with its first and last
// character and its width.  What layout does beyond this (line heights and
// ascents, fonts per character) the peer leaves out.
void BM_FreeTypeLines(benchmark::State& state) {
  rv::TFontFaceRef face = rv::FindFontFace("Arial", false, false);
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face ftFace;
  FT_New_Face(library, face->Info().File.c_str(), face->Info().FaceIndex, &ftFace);
  FT_Set_Pixel_Sizes(ftFace, 0, rv::PixelHeightFor(100, 96));  // ten times 10 points, as layout measures
  // Points: whole pixels at 96 per inch, at ten times the size.
  double advance[256] = {};
  for (int c = 32; c < 256; ++c)
    if (FT_Load_Char(ftFace, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT) == 0)
      advance[c] = static_cast<double>((ftFace->glyph->advance.x + 32) >> 6) * (72.0 / 960.0);
  constexpr double kLineWidth = 144;  // two inches, in points
  struct TLine {
    int First, Last;
    double Width;
  };
  std::vector<TLine> lines;
  int count = 0;
  for (auto _ : state) {
    count = 0;
    for (const std::string& caption : Captions()) {
      lines.clear();
      const int n = static_cast<int>(caption.size());
      double s = 0, word = 0, beforeBlank = 0;
      int first = 0, lastVisible = -1, wordStart = 0;
      bool blankOnLine = false;
      for (int i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(caption[static_cast<std::size_t>(i)]);
        if (c == ' ') {
          beforeBlank = s;
          blankOnLine = lastVisible >= first;
          s += advance[c];
          word = 0;
          wordStart = i + 1;
          continue;
        }
        s += advance[c];
        word += advance[c];
        lastVisible = i;
        if (s <= kLineWidth) continue;
        if (blankOnLine) {
          // The word moves to the next line whole.
          lines.push_back({first, wordStart - 2, beforeBlank});
          first = wordStart;
          s = word;
          blankOnLine = false;
        }
        if (s > kLineWidth) {
          // A word longer than the box breaks where it overflows.
          lines.push_back({first, i, s});
          first = i + 1;
          s = word = 0;
          wordStart = i + 1;
        }
      }
      lines.push_back({first, lastVisible, s});
      count += static_cast<int>(lines.size());
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = count;
  FT_Done_Face(ftFace);
  FT_Done_FreeType(library);
}

// One object of the page: where it is and what it is.
struct TPrimitive {
  int Kind;  // 0 box, 1 line, 2 ellipse, 3 text
  double L, T, R, B;
  std::string Text;
};

const std::vector<TPrimitive>& Primitives() {
  static const std::vector<TPrimitive> primitives = [] {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0.2, 7.5), y(0.2, 10), size(0.1, 0.8);
    std::vector<TPrimitive> v;
    for (int i = 0; i < kObjects; ++i) {
      const double l = x(random), t = y(random);
      v.push_back({i % 4, l, t, l + size(random), t + size(random) / 2,
                   i % 4 == 3 ? "Cases of " + std::to_string(i) : ""});
    }
    return v;
  }();
  return primitives;
}

QImage PageImage() {
  QImage image(816, 1056, QImage::Format_RGB32);
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  return image;
}

void BM_PageDraw(benchmark::State& state) {
  rv::TNgGraphicsPage page;
  rv::TNgGraphicsList& layer = page.GetLayer(page.AddLayer("Data"));
  for (const TPrimitive& p : Primitives()) {
    switch (p.Kind) {
      case 0: {
        auto box = std::make_unique<rv::TNgBox>(p.L, p.T, p.R, p.B);
        box->Fill = true;
        box->Brush.Color = 0xE0E0E0;
        layer.Add(std::move(box));
        break;
      }
      case 1: layer.Add(std::make_unique<rv::TNgSingleLine>(p.L, p.T, p.R, p.B)); break;
      case 2: {
        auto ellipse = std::make_unique<rv::TNgEllipse>();
        ellipse->SetBoundsRect(rv::MakeRect(p.L, p.T, p.R, p.B));
        layer.Add(std::move(ellipse));
        break;
      }
      default: {
        auto text = std::make_unique<rv::TNgText>();
        text->Font.Size = 10;
        text->Left = p.L;
        text->BaseLine = p.B;
        text->SetCaption(p.Text);
        layer.Add(std::move(text));
      }
    }
  }
  QImage image = PageImage();
  for (auto _ : state) {
    image.fill(Qt::white);
    page.DrawToCanvas(image, nullptr, nullptr);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void BM_QPainterDraw(benchmark::State& state) {
  QFont font(QString::fromStdString(rv::FindFontFace("Arial", false, false)->Info().Family));
  font.setPointSizeF(10);
  QImage image = PageImage();
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(96, 96);
    painter.setFont(font);
    QPen pen(Qt::black);
    pen.setCosmetic(true);
    pen.setWidthF(1);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const TPrimitive& p : Primitives()) {
      const QRectF r(p.L, p.T, p.R - p.L, p.B - p.T);
      switch (p.Kind) {
        case 0: painter.fillRect(r, QColor(0xE0, 0xE0, 0xE0)); painter.drawRect(r); break;
        case 1: painter.drawLine(QPointF(p.L, p.T), QPointF(p.R, p.B)); break;
        case 2: painter.setBrush(Qt::NoBrush); painter.drawEllipse(r); break;
        default:
          painter.save();
          painter.scale(1 / 72.0, 1 / 72.0);  // the font in points
          painter.setRenderHint(QPainter::Antialiasing, true);
          painter.drawText(QPointF(p.L * 72, p.B * 72), QString::fromStdString(p.Text));
          painter.restore();
      }
    }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

}  // namespace

BENCHMARK(BM_TextLayout)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_FreeTypeLines)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_PageDraw)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(rv::bench::ApplyMedianOfRuns);
BENCHMARK(BM_QPainterDraw)->UseRealTime()->Unit(benchmark::kMillisecond)->Apply(rv::bench::ApplyMedianOfRuns);

int main(int argc, char** argv) {
  using namespace rv::bench;
  // The yardstick draws text through Qt's own fonts, which need an
  // application; the page model itself does not.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "text-layout-vs-freetype-lines", "BM_TextLayout", "BM_FreeTypeLines", TGoalBound::kAtMost, 1.5);
  PrintTimeGoal(reporter, "page-draw-vs-qpainter", "BM_PageDraw", "BM_QPainterDraw", TGoalBound::kAtMost, 1.5);
  return 0;
}
