// bench-deps: pagemodel platform_fonts Qt6::Gui PkgConfig::RV_HARFBUZZ
// Text layout of the page model against HarfBuzz shaping the same strings in
// the same font, and a page of 2,000 objects drawn into a 96-pixel-per-inch
// image against QPainter drawing the same primitives directly.
#include <benchmark/benchmark.h>
#include <hb-ft.h>
#include <hb.h>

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
  for (auto _ : state) {
    int lines = 0;
    for (const auto& text : texts) {
      text->LayoutLines();
      lines += text->LineCount();
    }
    benchmark::DoNotOptimize(lines);
  }
}

void BM_HarfBuzzShaping(benchmark::State& state) {
  rv::TFontFaceRef face = rv::FindFontFace("Arial", false, false);
  FT_Library library;
  FT_Init_FreeType(&library);
  FT_Face ftFace;
  FT_New_Face(library, face->Info().File.c_str(), face->Info().FaceIndex, &ftFace);
  FT_Set_Pixel_Sizes(ftFace, 0, rv::PixelHeightFor(100, 96));  // ten times 10 points, as layout measures
  hb_font_t* font = hb_ft_font_create_referenced(ftFace);
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    long width = 0;
    for (const std::string& caption : Captions()) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_latin1(buffer, reinterpret_cast<const uint8_t*>(caption.data()),
                           static_cast<int>(caption.size()), 0, static_cast<int>(caption.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned i = 0; i < count; ++i) width += positions[i].x_advance;
    }
    benchmark::DoNotOptimize(width);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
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

BENCHMARK(BM_TextLayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_HarfBuzzShaping)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_PageDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", rv::bench::Fastest);
BENCHMARK(BM_QPainterDraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", rv::bench::Fastest);

int main(int argc, char** argv) {
  using namespace rv::bench;
  // The yardstick draws text through Qt's own fonts, which need an
  // application; the page model itself does not.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!InitializeShortRun(argc, argv, true)) return 1;
  TGoalReporter reporter(TGoalTime::kCpu, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintTimeGoal(reporter, "text-layout-vs-harfbuzz", "BM_TextLayout", "BM_HarfBuzzShaping", TGoalBound::kAtMost, 1.5);
  PrintTimeGoal(reporter, "page-draw-vs-qpainter", "BM_PageDraw", "BM_QPainterDraw", TGoalBound::kAtMost, 1.5);
  return 0;
}
