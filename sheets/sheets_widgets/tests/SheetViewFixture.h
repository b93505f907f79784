// What the tests of the sheet's views share: the application (offscreen,
// 96 dots per inch), an environment whose questions are recorded, a window
// that holds the views and has the focus, pixel probes of grabs, and the
// demo sheet filled from the demo product.
#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/widgets/BGRColor.h"
#include "core/widgets/tests/WidgetTestApp.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/tests/ValueEditFixture.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace rv::test {

inline QApplication& SheetApp() {
  // Fonts at 96 dots per inch, whatever the machine says.
  if (std::getenv("QT_FONT_DPI") == nullptr) setenv("QT_FONT_DPI", "96", 1);
  return App();
}

struct TSheetAppFirst {
  TSheetAppFirst() { SheetApp(); }
};

// An environment as the screen's, but with recorded questions.
inline std::shared_ptr<SheetEnvironment> RecordingScreenEnvironment(std::shared_ptr<TRecordingPrompts> prompts) {
  auto env = ScreenSheetEnvironment();
  env->Prompts = std::move(prompts);
  return env;
}

// A top-level window that is shown and active, so its widgets take focus.
struct TActiveWindow {
  QWidget Window;
  explicit TActiveWindow(QSize size = QSize(640, 480)) {
    Window.resize(size);
    Window.show();
    Window.activateWindow();
    (void)QTest::qWaitForWindowActive(&Window);
  }
};

inline QColor PixelAt(QWidget& widget, QPoint at) { return widget.grab().toImage().pixelColor(at); }

inline QColor Bgr(std::uint32_t color) { return ColorFromBGR(color); }

inline std::string DemoFile(const std::string& name) {
  const char* top = std::getenv("RV_SOURCE_DIR");
  const std::filesystem::path root =
      top ? std::filesystem::path(top) : std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
  return (root / "output" / "demo" / name).string();
}

// The demo retailer's sheet filled with the demo product.
inline std::unique_ptr<TRVForm> FilledDemoSheet(std::shared_ptr<const SheetEnvironment> env,
                                                TRVProductDataGrid& products) {
  auto sheet = std::make_unique<TRVForm>(env);
  sheet->LoadFromFile(DemoFile("Demo Retailer.rvx"));
  TFileStream stream(DemoFile("Demo Products.xml"), TFileMode::fmOpenRead);
  TRVXmlFeeder feeder;
  TRVXmlFeedSubList addresses, categories;
  feeder.ImportProducts(stream, addresses, categories, products, 0, 1000, "");
  sheet->SetQuoteData(products, nullptr, nullptr, 0);
  return sheet;
}

}  // namespace rv::test
