// The two report canvases: QPainter on the preview engine's pages (printer
// or recorded preview pages) and PDF content lines of a TPDFDocument.
#pragma once

#include <QFont>
#include <QPainter>
#include <memory>
#include <string>
#include <string_view>

#include "output/pdf/PdfClasses.h"
#include "output/pdf/PdfFonts.h"
#include "output/print/PrintDevice.h"
#include "output/reports/RVReportLayout.h"

namespace rv {

class TPrintPreview;

// Fonts are set in device pixels from points, so a preview page equals the
// printed one.  Texts are measured on a scratch page of the engine's
// resolution in both passes, so the measuring pass counts the pages the
// drawing pass makes.
class TPainterReportCanvas : public TReportCanvas {
public:
  explicit TPainterReportCanvas(TPrintPreview& engine);
  ~TPainterReportCanvas() override;

  void SetFont(const TRVReportFont& font, double scale) override;
  double MeasureText(const TReportRect& rect, const std::string& text) override;
  void DrawText(const TReportRect& rect, const std::string& text, int flags) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void PictureBox(const QImage& image, double scale, double& width, double& height) const override;
  void DrawPicture(const TReportRect& rect, const QImage& image) override;
  void NextPage() override;

private:
  QPainter& Painter();

  TPrintPreview& engine_;
  TDevicePicture scratch_;
  QPainter measurer_;
  QFont font_;
};

// Points with y flipped into PDF page space; one contents stream per page,
// built as the file holds it and written when the page ends.
class TPdfReportCanvas : public TReportCanvas {
public:
  // Adds the first page; pictureTitle names the pictures written.
  TPdfReportCanvas(TPDFDocument& document, const TReportPageSize& page, std::string pictureTitle,
                   const std::string& firstPageTitle);

  void SetFont(const TRVReportFont& font, double scale) override;
  double MeasureText(const TReportRect& rect, const std::string& text) override;
  void DrawText(const TReportRect& rect, const std::string& text, int flags) override;
  void DrawLine(int x1, int y1, int x2, int y2) override;
  void PictureBox(const QImage& image, double scale, double& width, double& height) const override;
  void DrawPicture(const TReportRect& rect, const QImage& image) override;
  void NextPage() override;
  // Writes the last page's contents.
  void Finish();

private:
  void StartPage(const std::string& title);
  void FlushPage();
  void SelectFont();
  // The current font's metrics and text measurer, made once per font and
  // size.
  const TPDFFontMetrics& Metrics();
  // An operator line without line breaks, CR LF appended.
  void Line(std::string_view line);
  double Y(int y) const { return heightPoints_ - y; }

  TPDFDocument& doc_;
  std::string pictureTitle_;
  double heightPoints_ = 0;
  int widthPoints_ = 0;
  TPDFPage* page_ = nullptr;
  std::string body_;  // the page's contents stream as the file holds it
  TRVReportFont font_;
  double size_ = 10;  // scaled, unrounded
  int fontIndex_ = 0;
  int setIndex_ = -1;  // the font and size last written on the page
  double setSize_ = 0;
  int pictures_ = 0;
  TPDFFontMetrics metrics_;
  TPDFTextMeasurer measurer_;
  TRVReportFont metricsFont_;
  double metricsSize_ = -1;
};

}  // namespace rv
