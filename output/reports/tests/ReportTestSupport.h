// What the report output tests share: a Qt application, a preview window
// that keeps copies of the pages it is shown and can press a button, and
// small reports.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/print/PrintPreview.h"
#include "output/reports/RVBasicReports.h"

namespace rv::testing_reports {

inline void EnsureGuiApp() {
  if (QGuiApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "ReportOutputTest";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
}

// Installed as the preview window while a test runs.
class TCapturingWindow : public IPrintPreviewWindow {
public:
  struct TShown {
    int PageCount = 0;
    std::vector<QImage> Pages;
    bool Excel = false, PDF = false, Customize = false, Print = false;
  };
  static inline std::vector<TShown> Shown;
  // Called while the window is shown (a button press), once.
  static inline std::function<void(IPrintPreviewWindow&)> WhileShown;

  void Execute(int pageCount, int, int) override {
    TShown shown;
    shown.PageCount = pageCount;
    for (int i = 0; i < pageCount; ++i) shown.Pages.push_back(OnGetPage(i).ToImage());
    shown.Excel = static_cast<bool>(OnExcel);
    shown.PDF = static_cast<bool>(OnPDF);
    shown.Customize = static_cast<bool>(OnCustomize);
    shown.Print = static_cast<bool>(OnPrint);
    Shown.push_back(std::move(shown));
    if (auto press = std::exchange(WhileShown, nullptr)) press(*this);
  }
  void Close() override {}
};

// Installs the capturing window for a scope.
struct TCapturingWindowScope {
  TCapturingWindowScope() {
    TCapturingWindow::Shown.clear();
    TCapturingWindow::WhileShown = nullptr;
    SetPrintPreviewWindowFactory([] { return std::make_unique<TCapturingWindow>(); });
  }
  ~TCapturingWindowScope() {
    SetPrintPreviewWindowFactory(nullptr);
    TCapturingWindow::WhileShown = nullptr;
  }
};

// A report of `rows` rows over three one-inch columns "A", "B", "C".
inline void FillSmallReport(TRVReport& report, int rows) {
  report.Title = "Small";
  report.ShortTitle = "Small";
  report.AddColumn("A", 1, taLeftJustify, "");
  report.AddColumn("B", 1, taRightJustify, "");
  report.AddColumn("C", 1, taCenter, "");
  for (int r = 0; r < rows; ++r) {
    report.AddRow();
    report.SetDataByIndex(0, "a" + std::to_string(r));
    report.SetDataByIndex(1, std::to_string(r));
    report.SetDataByIndex(2, "c");
  }
}

// First row / column holding a non-white pixel inside the region; -1 when
// the region is blank.
inline int FirstInkRow(const QImage& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1 && y < image.height(); ++y)
    for (int x = x0; x < x1 && x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return y;
  return -1;
}

inline bool IsBlank(const QImage& image, int x0, int y0, int x1, int y1) {
  return FirstInkRow(image, x0, y0, x1, y1) < 0;
}

}  // namespace rv::testing_reports
