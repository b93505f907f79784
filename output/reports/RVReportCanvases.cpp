#include "output/reports/RVReportCanvases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/base/TextTrim.h"
#include "output/pagemodel/PdfNumbers.h"
#include "output/pdf/PdfFonts.h"
#include "output/pdf/PdfStrings.h"
#include "output/print/PrintPreview.h"
#include "output/reports/HtmlText.h"
#include "output/reports/HtmlTextDraw.h"

namespace rv {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

QRect ToQRect(const TReportRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

unsigned char VertAlign(int flags) {
  if (flags & DT_BOTTOM) return htVertBottom;
  if (flags & DT_VCENTER) return htVertCenter;
  return htVertTop;
}

unsigned char HorzAlign(int flags) {
  if (flags & DT_RIGHT) return htHorzRight;
  if (flags & DT_CENTER) return htHorzCenter;
  return htHorzLeft;
}

// A font size with exactly three decimals ("3.750"), whatever the locale.
std::string FontSizeText(double size) {
  const long long thousandths = std::llround(size * 1000);
  std::string fraction = std::to_string(thousandths % 1000);
  fraction.insert(0, 3 - fraction.size(), '0');
  return std::to_string(thousandths / 1000) + "." + fraction;
}

// The screen resolution a picture's pixels are taken at in PDF output.
constexpr double kScreenPixelsPerInch = 96;

}  // namespace

// --- TPainterReportCanvas ------------------------------------------------------------

TPainterReportCanvas::TPainterReportCanvas(TPrintPreview& engine)
    : engine_(engine),
      scratch_(engine.PixelsPerInchX, engine.PixelsPerInchY, engine.PageWidthPixels, engine.PageHeightPixels) {
  DpiX = engine.PixelsPerInchX;
  DpiY = engine.PixelsPerInchY;
  Page = {engine.PageWidth, engine.PageHeight};
  Padding = Round(0.02 * DpiY);
  PageNumbers = true;
  measurer_.begin(&scratch_);
}

TPainterReportCanvas::~TPainterReportCanvas() {
  if (measurer_.isActive()) measurer_.end();
}

QPainter& TPainterReportCanvas::Painter() {
  QPainter* painter = engine_.Canvas();
  if (!painter) throw EPrintPreviewException("The report has no page to draw on");
  return *painter;
}

void TPainterReportCanvas::SetFont(const TRVReportFont& font, double scale) {
  const double points = std::round(font.Size * scale);
  font_ = QFont(QString::fromStdString(font.Name));
  font_.setPixelSize(std::max(1, Round(points * DpiY / 72)));
  font_.setBold((font.Style & fsBold) != 0);
  font_.setItalic((font.Style & fsItalic) != 0);
  font_.setUnderline((font.Style & fsUnderline) != 0);
  font_.setStrikeOut((font.Style & fsStrikeOut) != 0);
  measurer_.setFont(font_);
}

double TPainterReportCanvas::MeasureText(const TReportRect& rect, const std::string& text) {
  return DrawHTMLText(measurer_, ToQRect(rect), text, false, htVertTop, htHorzLeft).Height;
}

void TPainterReportCanvas::DrawText(const TReportRect& rect, const std::string& text, int flags) {
  QPainter& painter = Painter();
  painter.setFont(font_);
  DrawHTMLText(painter, ToQRect(rect), text, true, VertAlign(flags), HorzAlign(flags));
}

void TPainterReportCanvas::DrawLine(int x1, int y1, int x2, int y2) { Painter().drawLine(x1, y1, x2, y2); }

void TPainterReportCanvas::PictureBox(const QImage& image, double scale, double& width, double& height) const {
  width = DpiX * image.width() * scale;
  height = DpiY * image.height() * scale;
}

void TPainterReportCanvas::DrawPicture(const TReportRect& rect, const QImage& image) {
  Painter().drawImage(ToQRect(rect), image);
}

void TPainterReportCanvas::NextPage() { engine_.NewPage(); }

// --- TPdfReportCanvas ------------------------------------------------------------------

TPdfReportCanvas::TPdfReportCanvas(TPDFDocument& document, const TReportPageSize& page, std::string pictureTitle,
                                   const std::string& firstPageTitle)
    : doc_(document), pictureTitle_(std::move(pictureTitle)) {
  DpiX = DpiY = 72;
  Page = page;
  Padding = 1;
  PageNumbers = false;
  heightPoints_ = page.Height * 72;
  widthPoints_ = Round(page.Width * 72);
  fontIndex_ = doc_.Fonts.AddFont("Arial", 0);
  StartPage(firstPageTitle);
}

void TPdfReportCanvas::StartPage(const std::string& title) {
  page_ = &doc_.NewPage();
  page_->MediaBox = TPDFBox{0, 0, widthPoints_, -Round(heightPoints_)};
  page_->Title = title;
  doc_.MediaBox = page_->MediaBox;
  stream_ = TPDFContentsStream();
  stream_.Lines.push_back("/F" + std::to_string(fontIndex_) + " 10 Tf");
  stream_.Lines.push_back("0.003 w");
  setIndex_ = fontIndex_;
  setSize_ = 10;
}

void TPdfReportCanvas::FlushPage() {
  if (!page_) return;
  page_->Contents.push_back(doc_.WriteContentsStream(stream_));
  stream_ = TPDFContentsStream();
  page_ = nullptr;
}

void TPdfReportCanvas::NextPage() {
  FlushPage();
  StartPage({});
}

void TPdfReportCanvas::Finish() { FlushPage(); }

void TPdfReportCanvas::SetFont(const TRVReportFont& font, double scale) {
  font_ = font;
  size_ = font.Size * scale;
  fontIndex_ = doc_.Fonts.AddFont(font.Name, static_cast<std::uint8_t>(font.Style & (fsBold | fsItalic)));
}

void TPdfReportCanvas::SelectFont() {
  if (fontIndex_ == setIndex_ && size_ == setSize_) return;
  stream_.Lines.push_back("/F" + std::to_string(fontIndex_) + " " + FontSizeText(size_) + " Tf");
  setIndex_ = fontIndex_;
  setSize_ = size_;
}

namespace {

TNgFont MeasuredFont(const TRVReportFont& font, double size) {
  TNgFont f;
  f.Name = font.Name;
  f.Size = size;
  f.Style = static_cast<TNgFontStyles>(font.Style & (fsBold | fsItalic));
  return f;
}

// The text without mark-up, trimmed, as lines.
std::vector<std::string> PlainLines(const std::string& text) {
  const std::string plain = Trim(RemoveTags(text, '<', '>'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i <= plain.size(); ++i) {
    if (i == plain.size() || plain[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += plain[i];
    }
  }
  return lines;
}

}  // namespace

double TPdfReportCanvas::MeasureText(const TReportRect&, const std::string& text) {
  const TPDFFontMetrics m = GetPDFFontMetrics(MeasuredFont(font_, size_), puPoints);
  const std::size_t lines = PlainLines(text).size();
  return lines <= 1 ? m.Height : static_cast<double>(lines) * (m.Height + m.ExternalLeading);
}

void TPdfReportCanvas::DrawText(const TReportRect& rect, const std::string& text, int flags) {
  const std::vector<std::string> lines = PlainLines(text);
  const TNgFont font = MeasuredFont(font_, size_);
  const TPDFFontMetrics m = GetPDFFontMetrics(font, puPoints);
  const double leading = m.ExternalLeading;
  const double textHeight =
      lines.size() <= 1 ? m.Height : static_cast<double>(lines.size()) * (m.Height + leading);
  const double left = rect.Left, width = rect.Right - rect.Left;
  const double top = Y(rect.Top), bottom = Y(rect.Bottom), height = rect.Bottom - rect.Top;
  double baseline = top - m.Ascent;
  if (flags & DT_BOTTOM)
    baseline = bottom + m.Descent + (textHeight - m.Height + leading);
  else if (flags & DT_VCENTER)
    baseline = top - m.Ascent - (height - textHeight) / 2;

  SelectFont();
  stream_.Lines.push_back("q");
  stream_.Lines.push_back(FormatTruncated(3, left) + " " + FormatTruncated(3, bottom) + " " +
                          FormatTruncated(3, width) + " " + FormatTruncated(3, height) + " re");
  stream_.Lines.push_back("W n");
  stream_.Lines.push_back("BT");
  for (const std::string& line : lines) {
    if (!Trim(line).empty()) {
      double x = left;
      if (flags & (DT_RIGHT | DT_CENTER)) {
        const double lineWidth = GetPDFTextWidth(line, font, puPoints);
        x = (flags & DT_RIGHT) ? left + width - lineWidth : std::max(left, left + (width - lineWidth) / 2);
      }
      stream_.Lines.push_back("1 0 0 1 " + FormatTruncated(3, x) + " " + FormatTruncated(3, baseline) + " Tm");
      stream_.Lines.push_back(PDFString(line) + " Tj");
    }
    baseline -= m.Height + leading;
  }
  stream_.Lines.push_back("ET");
  stream_.Lines.push_back("Q");
}

void TPdfReportCanvas::DrawLine(int x1, int y1, int x2, int y2) { AddLineToContents(stream_, x1, Y(y1), x2, Y(y2)); }

void TPdfReportCanvas::PictureBox(const QImage& image, double scale, double& width, double& height) const {
  width = image.width() / kScreenPixelsPerInch * scale * 72;
  height = image.height() / kScreenPixelsPerInch * scale * 72;
}

void TPdfReportCanvas::DrawPicture(const TReportRect& rect, const QImage& image) {
  char number[16];
  std::snprintf(number, sizeof number, "%.3d", ++pictures_);
  const std::string caption = pictureTitle_ + number;
  // In inches of PDF page space, lower-left corner first.
  AddBitmapToContents(image, stream_.Lines,
                      PDFRect(rect.Left / 72.0, Y(rect.Bottom) / 72.0, rect.Right / 72.0, Y(rect.Top) / 72.0),
                      &caption);
}

}  // namespace rv
