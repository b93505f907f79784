// bench-deps: client_core engine_system Qt6::Gui
// The pictures of the sheets' events, each against Qt alone in the same run:
// - a picture change of a 4000x3000 image through the window's handler (to
//   JPEG at quality 85 and uploaded with 1035 to the engine linked into this
//   program), against QImage::save as JPEG at quality 85 plus SetPicture
//   straight through the port.  Goal: at most 1.5 times as long.
// - rendering a composition of 20 pictures at MaxSize 2000 with our bicubic
//   filter, against QImage::scaled with smooth transformation of the same
//   pictures to the same rectangles painted onto one image.  Goal: at most
//   four times as long.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <memory>

#include "bench/BenchGoals.h"
#include "client/CompositeImage.h"
#include "client/SessionCommands.h"
#include "client/SheetEventHandlers.h"
#include "core/data/PictureInfo.h"
#include "core/data/Products.h"
#include "core/data/RVConstants.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "engine/system/EntryPoints.h"
#include "engine/system/SystemManager.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/form/RVForm.h"

namespace {

namespace fs = std::filesystem;

// The upload's far end: the linked engine with a handler for 1035 that
// reads the body and keeps nothing, so both sides pay the same transport.
class TUploadPort {
public:
  TUploadPort() {
    root_ = (fs::temp_directory_path() / ("rv_picturebench_" + std::to_string(::getpid()))).string();
    fs::create_directories(root_);
    ::setenv("RAVLEN_REGISTRY", (root_ + "/registry.ini").c_str(), 1);
    prefs_.Dirs.SetRootDir(root_ + "/");
    rv::InitRVSystem();
    manager_ = rv::CurrentSystemManager();
    manager_->SetAccessCheck([](const rv::TRVUserID&, std::uint16_t, rv::TRVRequestRight) { return int{rv::RESULT_OK}; });
    manager_->SetHandler(rv::REQUEST_SETPICTURE, [](const rv::TRVUserID&, rv::TStream& request, rv::TStream&) {
      benchmark::DoNotOptimize(request.ReadBytes(request.Remaining()).size());
      return int{rv::RESULT_OK};
    });
    Port.Prefs = &prefs_;
    Port.SetUserName("bench");
    Port.LocalEngine = rv::LinkedEngine;
    Port.SetIsRemote(false);
    Port.CurrentDatabase = "Bench";
  }
  ~TUploadPort() {
    Port.SetIsRemote(true);
    manager_.reset();
    rv::ShutdownRVSystem(true);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  rv::TRVClientPort Port;

private:
  std::string root_;
  rv::TRVPrefs prefs_;
  std::shared_ptr<rv::TRVSystemManager> manager_;
};

// A host that answers only what a picture change asks.
class TBenchHost : public rv::TSheetEventHost {
public:
  explicit TBenchHost(rv::TRVClientPort& port) : port_(port) {}
  rv::TRVClientPort& Port() override { return port_; }
  void LogProcess(const std::string&) override {}
  int ShowMessage(const rv::TClientMessage&) override { return 1; }
  void SetBusy(bool) override {}
  bool PicturesShown() override { return true; }
  void ShowAllPictures() override {}
  void OpenPictureMenu(rv::TrvcPicture&) override {}
  void ShowMissingData(const std::vector<std::string>&) override {}
  bool MayEditSheet(rv::TRVForm&) override { return true; }
  void DebugBeforeExecute(rv::TRVInternalCalculator&, bool&) override {}
  bool RunCompositor(const std::vector<rv::TCompositeCandidate>&, QImage&) override { return false; }
  const rv::TRVProductList& MasterProducts() override { return products_; }

private:
  rv::TRVClientPort& port_;
  rv::TRVProductList products_;
};

// A photograph-like picture: smooth gradients with some detail, so that the
// JPEG coder has real work.
QImage Photo(int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int r = (x * 255 / width + seed * 37) & 255;
      const int g = (y * 255 / height + ((x ^ y) & 15)) & 255;
      const int b = ((x + y + seed * 11) / 7) & 255;
      line[x] = qRgb(r, g, b);
    }
  }
  return image;
}

struct TPictureData {
  std::unique_ptr<TUploadPort> Upload;
  std::unique_ptr<TBenchHost> Host;
  std::unique_ptr<rv::TSheetEventHandlers> Handlers;
  rv::TRVForm Sheet;
  rv::TrvcPicture Picture;
  QImage Large;
  std::vector<QImage> Parts;
  rv::TCompositeImage Composite;
};

std::unique_ptr<TPictureData>& Held() {
  static std::unique_ptr<TPictureData> data;
  return data;
}

TPictureData& Data() {
  std::unique_ptr<TPictureData>& held = Held();
  if (!held) {
    auto d = std::make_unique<TPictureData>();
    d->Upload = std::make_unique<TUploadPort>();
    d->Host = std::make_unique<TBenchHost>(d->Upload->Port);
    d->Handlers = std::make_unique<rv::TSheetEventHandlers>(*d->Host);
    d->Large = Photo(4000, 3000, 1);
    rv::TRVPictureInfo& info = d->Picture.GetPictureInfo();
    info.TableName = "Master_General";
    info.ModelNumber = "BENCH-1";
    info.FieldName = "MainPicture";
    for (int i = 0; i < 20; ++i) d->Parts.push_back(Photo(800 + (i % 4) * 100, 600, i));
    for (const QImage& part : d->Parts) d->Composite.Add(part);
    d->Composite.Arrange();
    held = std::move(d);
  }
  return *held;
}

void BM_PictureChange(benchmark::State& state) {
  TPictureData& d = Data();
  for (auto _ : state) {
    d.Picture.SetGraphic(d.Large);
    d.Handlers->DoPictureChanged(d.Sheet, d.Picture, 0);
  }
}

void BM_QtSaveAndUpload(benchmark::State& state) {
  TPictureData& d = Data();
  for (auto _ : state) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    d.Large.save(&buffer, "JPEG", 85);
    d.Upload->Port.SetPicture(d.Picture.GetPictureInfo(), std::string(bytes.constData(), bytes.size()));
  }
}

void BM_CompositeRender(benchmark::State& state) {
  TPictureData& d = Data();
  for (auto _ : state) {
    QImage target;
    d.Composite.RenderTo(target, rv::TSheetEventHandlers::kCompositeMaxSize);
    benchmark::DoNotOptimize(target.constBits());
  }
}

void BM_QtSmoothScaleComposite(benchmark::State& state) {
  TPictureData& d = Data();
  const QSize size = d.Composite.RenderSize(rv::TSheetEventHandlers::kCompositeMaxSize);
  const double scale = static_cast<double>(size.height()) / (d.Composite.CommonHeight() * d.Composite.RowCount());
  for (auto _ : state) {
    QImage target(size, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    for (int i = 0; i < d.Composite.Count(); ++i) {
      const rv::TCompositeElement& e = d.Composite.Element(i);
      const QSize to(static_cast<int>(std::lround(e.Width * scale)), static_cast<int>(std::lround(e.Height * scale)));
      painter.drawImage(QPoint(static_cast<int>(std::lround(e.Left * scale)), static_cast<int>(std::lround(e.Top * scale))),
                        e.Graphic.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
  }
}

void Setup(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  b->UseRealTime();
  rv::bench::MedianOfRuns(b);
}

BENCHMARK(BM_PictureChange)->Apply(Setup);
BENCHMARK(BM_QtSaveAndUpload)->Apply(Setup);
BENCHMARK(BM_CompositeRender)->Apply(Setup);
BENCHMARK(BM_QtSmoothScaleComposite)->Apply(Setup);

}  // namespace

int main(int argc, char** argv) {
  using namespace rv::bench;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  return RunInterleavedMedians(argc, argv, [] { Data(); }, [](const TGoalReporter& reporter) {
    PrintTimeGoal(reporter, "picture-change-vs-save-upload", "BM_PictureChange", "BM_QtSaveAndUpload",
                  TGoalBound::kAtMost, 1.5);
    PrintTimeGoal(reporter, "composite-render-vs-qt-scale", "BM_CompositeRender", "BM_QtSmoothScaleComposite",
                  TGoalBound::kAtMost, 4);
    Held().reset();
  });
}
