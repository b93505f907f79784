/*
 * Checks the engine that reports draw through, which either records pages for a preview window or
 * sends them to a print device. Each test gives the engine its own virtual device at 100 pixels
 * per inch, so sizes and positions can be stated as whole pixels. A fake window made by the
 * installed factory stands in for the real one and returns at once, which lets EndDoc finish
 * without a user. Its records are static and outlive a test, so tests reset what they rely on and
 * remove the factory at the end.
 */
#include "output/print/PrintPreview.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <functional>

namespace rv {
namespace {

// Reports draw with fonts, which need the application of the program.
void GuiApp() {
  // QGuiApplication keeps references to argc and argv, so both must live as long as it does.
  static int argc = 1;
  static char name[] = "print-preview-test";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Made once, after the platform is chosen, and never deleted, so it is still there for every
  // later test.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

TPageSetup Setup100() {
  // Called here because each test gets its settings from this function, so the application exists
  // before any device or canvas.
  GuiApp();
  TPageSetup setup;
  setup.DpiX = setup.DpiY = 100;
  return setup;
}

// The text must match exactly. An error of another type is not caught and fails the test by
// itself.
void ExpectMessage(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const EPrintPreviewException& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(PrintPreviewEngine, SequencingErrors) {
  TVirtualPrintDevice device(Setup100());
  TPrintPreview engine(&device);
  EXPECT_EQ(engine.PixelsPerInchX, 100);
  EXPECT_EQ(engine.PageWidthPixels, 800);
  EXPECT_EQ(engine.PageHeightPixels, 1050);
  EXPECT_DOUBLE_EQ(engine.PageHeight, 10.5);
  EXPECT_EQ(engine.Canvas(), nullptr);
  ExpectMessage([&] { engine.StartDoc(TPrintType::ptNone); }, "Cannot call StartDoc with ptNone.");
  ExpectMessage([&] { engine.NewPage(); }, "Cannot call NewPage before StartDoc.");
  ExpectMessage([&] { engine.EndDoc(); }, "Cannot call EndDoc before StartDoc.");
  ExpectMessage([&] { engine.Abort(); }, "Cannot call Abort before StartDoc.");
  for (TPrintType type : {TPrintType::ptPreview, TPrintType::ptPrinter}) {
    engine.StartDoc(type);
    // A refused StartDoc must leave the running document alone, or the Abort that follows would
    // raise an error.
    ExpectMessage([&] { engine.StartDoc(TPrintType::ptPreview); }, "Already Printing/Previewing");
    ExpectMessage([&] { engine.StartDoc(TPrintType::ptPrinter); }, "Already Printing/Previewing");
    engine.Abort();
    EXPECT_EQ(engine.PrintType(), TPrintType::ptNone);
  }
  EXPECT_FALSE(device.Printing()) << "Abort drops the printer's document";
}

// A preview window that records what the engine hands it.
struct TFakeWindow : IPrintPreviewWindow {
  // Static because the engine owns the window it gets from the factory, and the test has no other
  // way to reach the values.
  static inline int Shown = 0, PageCount = 0, Ppi = 0;
  static inline bool ExcelButton = false;
  static inline std::function<void(TFakeWindow&)> WhileShown;
  void Execute(int pageCount, int ppiX, int) override {
    ++Shown;
    PageCount = pageCount;
    Ppi = ppiX;
    ExcelButton = static_cast<bool>(OnExcel);
    // Called last, after the values are stored, and while Execute is still running, so a test can
    // act as the user of an open window.
    if (WhileShown) WhileShown(*this);
  }
  void Close() override {}
};

TEST(PrintPreviewEngine, PreviewRecordsPagesAndKeepsThePen) {
  TVirtualPrintDevice device(Setup100());
  TPrintPreview engine(&device);
  SetPrintPreviewWindowFactory([] { return std::make_unique<TFakeWindow>(); });
  TFakeWindow::Shown = 0;
  TFakeWindow::WhileShown = nullptr;
  engine.StartDoc(TPrintType::ptPreview);
  QPainter* canvas = engine.Canvas();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->device()->logicalDpiX(), 100) << "pages are recorded in device units";
  canvas->setPen(QPen(Qt::red, 3));
  canvas->drawLine(0, 100, 800, 100);
  engine.NewPage();
  EXPECT_EQ(engine.Canvas()->pen().color(), QColor(Qt::red)) << "the pen passes to the new page";
  engine.Canvas()->drawLine(0, 200, 800, 200);
  engine.EndDoc();
  EXPECT_EQ(TFakeWindow::Shown, 1);
  EXPECT_EQ(TFakeWindow::PageCount, 2);
  EXPECT_EQ(TFakeWindow::Ppi, 100);
  EXPECT_FALSE(TFakeWindow::ExcelButton);
  ASSERT_EQ(engine.Pages().Count(), 2);
  const QImage first = engine.Pages().Get(0).ToImage();
  EXPECT_EQ(first.size(), QSize(800, 1050));
  // The two pages carry their lines at different heights, 100 and 200, so a line found on the
  // wrong page shows up here.
  EXPECT_EQ(QColor(first.pixel(400, 100)), QColor(Qt::red));
  EXPECT_EQ(QColor(first.pixel(400, 200)), QColor(Qt::white));
  EXPECT_EQ(QColor(engine.Pages().Get(1).ToImage().pixel(400, 200)), QColor(Qt::red));
  EXPECT_FALSE(device.Printing()) << "a preview never touches the printer";
  SetPrintPreviewWindowFactory(nullptr);
}

TEST(PrintPreviewEngine, PrinterModeContinuesAnOpenJob) {
  TVirtualPrintDevice device(Setup100());
  TPrintPreview engine(&device);
  // A print job is running and has drawn a page.
  device.BeginDoc();
  device.Canvas().fillRect(0, 0, 10, 10, Qt::black);
  // The device is already printing, so the report begins on a new page of that document instead of
  // opening its own. EndDoc then closes the document for both.
  engine.StartDoc(TPrintType::ptPrinter);
  engine.Canvas()->fillRect(0, 0, 20, 20, Qt::blue);
  engine.NewPage();
  engine.Canvas()->fillRect(0, 0, 20, 20, Qt::green);
  engine.EndDoc();
  EXPECT_FALSE(device.Printing());
  ASSERT_EQ(device.Pages().size(), 3u) << "the report's pages follow the job's page";
  EXPECT_EQ(QColor(device.Pages()[1]->ToImage().pixel(5, 5)), QColor(Qt::blue));

  // Settings apply only while the printer is idle; bad ones are ignored.
  engine.SetCopies(3);
  // The engine drops a bad count quietly and keeps 3, whereas the device itself raises an error
  // for a count of 0.
  engine.SetCopies(-1);
  EXPECT_EQ(device.Copies(), 3);
  engine.SetPortrait(false);
  EXPECT_EQ(engine.PageWidthPixels, 1050) << "landscape values read again";
  EXPECT_EQ(engine.PageHeightPixels, 800);
  device.BeginDoc();
  engine.SetPortrait(true);
  engine.SetTitle("Later");
  // Both calls came while the document was open, so landscape and the empty title remain.
  EXPECT_EQ(device.Orientation(), TPrinterOrientation::poLandscape);
  EXPECT_EQ(device.Title(), "");
  device.Abort();
}

TEST(PrintPreviewEngine, CustomizeRefreshesThroughTheSameEngine) {
  TVirtualPrintDevice device(Setup100());
  TPrintPreview engine(&device);
  SetPrintPreviewWindowFactory([] { return std::make_unique<TFakeWindow>(); });
  TFakeWindow::Shown = 0;
  int layouts = 0;
  const auto layOut = [&] {
    ++layouts;
    // Raises an error if the engine is still in a document, so a refresh works only once the first
    // preview has ended.
    engine.StartDoc(TPrintType::ptPreview);
    engine.EndDoc();
  };
  engine.OnCustomize = [] {};
  engine.OnRefresh = layOut;
  // The user customizes once in the first window.
  TFakeWindow::WhileShown = [&](TFakeWindow& w) {
    // Cleared first, or the window opened by the refresh would customize again and the layouts
    // would never end.
    TFakeWindow::WhileShown = nullptr;
    ASSERT_TRUE(w.OnCustomize);
    w.OnCustomize();
  };
  layOut();
  // One layout from the direct call and one from the refresh, each with its own window.
  EXPECT_EQ(layouts, 2);
  EXPECT_EQ(TFakeWindow::Shown, 2);
  EXPECT_EQ(engine.PrintType(), TPrintType::ptNone);
  SetPrintPreviewWindowFactory(nullptr);
}

}  // namespace
}  // namespace rv
