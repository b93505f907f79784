// The preview window: pages through the recorded pages at a zoom, and its
// buttons call back into the report (print, Excel, PDF, customize, printer
// setup).  Opened maximised, modal.
#pragma once

#include <QDialog>
#include <string>

#include "output/print/PrintPreview.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace rv {

// A zoom item drawn as a percentage: value x 100 with at most one decimal
// ("0.25" shows as "25%", "1.5" as "150%").
std::string ZoomItemText(double value);
// The zoom's shortest text ("0.16").
std::string ZoomValueText(double value);

class TdlgPrintPreview : public QDialog, public IPrintPreviewWindow {
  Q_OBJECT
public:
  explicit TdlgPrintPreview(QWidget* parent = nullptr);

  // Prepare, then shown modally.
  void Execute(int pageCount, int pixelsPerInchX, int pixelsPerInchY) override;
  void Close() override { reject(); }
  // Everything Execute does before the window is shown.
  void Prepare(int pageCount, int pixelsPerInchX, int pixelsPerInchY);

  int CurrentPage() const { return currentPage_; }
  int PageCount() const { return pageCount_; }
  double Zoom() const { return zoom_; }
  void SelectZoom(int index);
  // The typed page number of edPageNum taken (Enter or leaving it).
  void TakeTypedPage();

  QToolButton *btnBack, *btnNext, *btnPrintSetup, *btnPrint, *btnExcel, *btnPDF, *btnCustomize;
  QLineEdit* edPageNum;
  QLabel* lblPageCount;
  QComboBox* cbZoom;
  QScrollArea* sbPreview;
  QLabel* imgPreview;
  QStatusBar* StatusBar;

private:
  void ShowPage();
  void MovePage(int delta);
  QToolButton* AddButton(const char* name, const char* text, const char* hint);

  int currentPage_ = 0;
  int pageCount_ = 0;
  int pixelsPerInchX_ = 96, pixelsPerInchY_ = 96;
  double zoom_ = 1.0;
};

}  // namespace rv
