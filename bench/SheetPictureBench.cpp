// bench-deps: sheets_controls Qt6::Gui OpenSSL::Crypto
// Packing and unpacking 50 pictures of 1200 x 900 through the sheet's
// picture holder (JPEG at quality 85 after the info record, base64 with
// line breaks; and back), against the plain way: QImageWriter's JPEG at
// quality 85 and OpenSSL's base64 of the same images, then OpenSSL's
// decoding and QImageReader.  Goals: the holder within 1.2x both ways,
// compared on the fastest of several repetitions.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <string>
#include <vector>

#include "bench/BenchGoals.h"
#include "sheets/controls/RVPictureHolder.h"

namespace {

constexpr int kPictures = 50;
constexpr int kWidth = 1200, kHeight = 900;

// Photos-like content: smooth gradients with some texture, different per
// picture, so the encoder has real work.
const std::vector<QImage>& Images() {
  static const std::vector<QImage> images = [] {
    std::vector<QImage> out;
    for (int n = 0; n < kPictures; ++n) {
      QImage image(kWidth, kHeight, QImage::Format_RGB32);
      for (int y = 0; y < kHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
          line[x] = qRgb((x * 255 / kWidth + n * 5) & 255, (y * 255 / kHeight) & 255, ((x ^ y) + n) & 255);
      }
      out.push_back(image);
    }
    return out;
  }();
  return images;
}

std::string PlainPack(const QImage& image) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPEG");
  writer.setQuality(85);
  writer.write(image);
  std::string text(4 * ((static_cast<std::size_t>(jpeg.size()) + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                reinterpret_cast<const unsigned char*>(jpeg.constData()), static_cast<int>(jpeg.size()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

QImage PlainUnpack(const std::string& text) {
  QByteArray bytes(static_cast<qsizetype>(3 * (text.size() / 4)), '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  bytes.resize(n);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "JPEG");
  return reader.read();
}

std::vector<std::string> HolderTexts() {
  std::vector<std::string> texts;
  for (const QImage& image : Images()) {
    rv::TrvcPicture holder;
    holder.SetGraphic(image);
    texts.push_back(holder.GetPackedData());
  }
  return texts;
}

void HolderPack(benchmark::State& state) {
  for (auto _ : state)
    for (const QImage& image : Images()) {
      rv::TrvcPicture holder;
      holder.SetGraphic(image);
      benchmark::DoNotOptimize(holder.GetPackedData());
    }
}

void PlainPackAll(benchmark::State& state) {
  for (auto _ : state)
    for (const QImage& image : Images()) benchmark::DoNotOptimize(PlainPack(image));
}

void HolderUnpack(benchmark::State& state) {
  const std::vector<std::string> texts = HolderTexts();
  for (auto _ : state)
    for (const std::string& text : texts) {
      rv::TrvcPicture holder;
      if (holder.LoadFromPackedData(text) != 0 || holder.GetGraphic().width() != kWidth)
        state.SkipWithError("the holder did not unpack its picture");
    }
}

void PlainUnpackAll(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const QImage& image : Images()) texts.push_back(PlainPack(image));
  for (auto _ : state)
    for (const std::string& text : texts)
      if (PlainUnpack(text).width() != kWidth) state.SkipWithError("the plain way did not unpack");
}

BENCHMARK(HolderPack)->UseRealTime()->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainPackAll)->UseRealTime()->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(HolderUnpack)->UseRealTime()->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainUnpackAll)->UseRealTime()->Iterations(1)->Apply(rv::bench::ApplyMedianOfRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  // The fastest of interleaved repetitions: on a shared machine it is the
  // run least disturbed by others.
  if (!InitializeShortRun(argc, argv, true)) return 1;
  Images();
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kMedian);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintTimeGoal(reporter, "picture-pack-vs-jpeg-base64", "HolderPack", "PlainPackAll", TGoalBound::kAtMost, 1.2);
  PrintTimeGoal(reporter, "picture-unpack-vs-jpeg-base64", "HolderUnpack", "PlainUnpackAll", TGoalBound::kAtMost, 1.2);
  return 0;
}
