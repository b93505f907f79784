/*
 * Draws report pages through one interface on two targets: a QPainter taken from the preview
 * engine, and a buffer of PDF operators. A caller sets a font first, then measures or draws with
 * it, and the canvas holds that font until the next SetFont. The painter side gives text to the
 * same routine for measuring and drawing, while the PDF side counts line breaks and places each
 * line itself from the font's metrics. PDF operators gather in body_ from StartPage to FlushPage.
 * Finish must follow the last drawing call, because nothing else stores the final page.
 */
#include "output/reports/RVReportCanvases.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/base/TextTrim.h"
#include "core/pagemodel/PdfNumbers.h"
#include "output/pdf/PdfFonts.h"
#include "output/pdf/PdfStrings.h"
#include "output/print/PrintPreview.h"
#include "output/reports/HtmlText.h"
#include "output/reports/HtmlTextDraw.h"

namespace rv {

namespace {

int Round(double v) { return static_cast<int>(std::lround(v)); }

// Right and Bottom are exclusive: Left 10 and Right 30 give a width of 20.
QRect ToQRect(const TReportRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// DT_BOTTOM wins if both flags are set. Top alignment is what remains, as DT_TOP is zero and
// cannot be tested as a bit.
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
  // Integer arithmetic keeps the locale's decimal separator out. The fraction needs its leading
  // zeros back: 10.05 becomes 10050, whose remainder 50 is padded to "050", giving "10.050". The
  // size must not be negative.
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
  // The painter has to let go of scratch_ before that device is destroyed.
  if (measurer_.isActive()) measurer_.end();
}

QPainter& TPainterReportCanvas::Painter() {
  QPainter* painter = engine_.Canvas();
  if (!painter) throw EPrintPreviewException("The report has no page to draw on");
  return *painter;
}

void TPainterReportCanvas::SetFont(const TRVReportFont& font, double scale) {
  // The scaled size is rounded to whole points before it becomes pixels: 10 points at scale 0.75
  // become 8, which is 67 pixels at 600 dpi. The lower limit of 1 is there because Qt takes no
  // pixel size of zero.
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
  body_.clear();
  // A new contents stream starts without a font or line width, so both are written again.
  // setIndex_ and setSize_ must match what this line selects, or SelectFont would leave out a
  // change the page needs.
  Line("/F" + std::to_string(fontIndex_) + " 10 Tf");
  Line("0.003 w");
  setIndex_ = fontIndex_;
  setSize_ = 10;
}

void TPdfReportCanvas::Line(std::string_view line) {
  assert(line.find_first_of("\r\n") == std::string_view::npos);
  body_.append(line);
  body_ += "\r\n";
}

void TPdfReportCanvas::FlushPage() {
  // With no open page there is nothing to store, so a second Finish adds no second stream.
  if (!page_) return;
  page_->Contents.push_back(doc_.WriteContentsBody(body_));
  body_.clear();
  page_ = nullptr;
}

void TPdfReportCanvas::NextPage() {
  FlushPage();
  StartPage({});
}

void TPdfReportCanvas::Finish() { FlushPage(); }

void TPdfReportCanvas::SetFont(const TRVReportFont& font, double scale) {
  font_ = font;
  // Nothing goes to the page yet. SelectFont writes the change when text is drawn, so a font set
  // only for measuring leaves no operator in the stream.
  size_ = font.Size * scale;
  fontIndex_ = doc_.Fonts.AddFont(font.Name, static_cast<std::uint8_t>(font.Style & (fsBold | fsItalic)));
}

void TPdfReportCanvas::SelectFont() {
  if (fontIndex_ == setIndex_ && size_ == setSize_) return;
  Line("/F" + std::to_string(fontIndex_) + " " + FontSizeText(size_) + " Tf");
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

// Calls f for each line of text (CR LF or LF ends a line).
template <class F>
void EachLine(std::string_view text, F f) {
  // An empty text still gives one empty line, and a final line feed gives an empty last one. This
  // agrees with LineCount, on which the text height rests: "a\r\nb\n" gives "a", "b" and "".
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    f(line);
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::size_t LineCount(std::string_view text) { return 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

bool IsBlank(std::string_view line) {
  // The cast keeps bytes from 0x80 up, as in accented letters, from counting as blank where char
  // is signed.
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// "<a> <b> ... <op>" with every operand truncated to three decimals,
// appended to out.
void AppendOperation(std::string& out, std::initializer_list<double> operands, std::string_view op) {
  for (double v : operands) {
    AppendTruncated(out, 3, v);
    out += ' ';
  }
  out += op;
}

}  // namespace

const TPDFFontMetrics& TPdfReportCanvas::Metrics() {
  if (!(metricsFont_ == font_) || metricsSize_ != size_) {
    const TNgFont font = MeasuredFont(font_, size_);
    metrics_ = GetPDFFontMetrics(font, puPoints);
    measurer_ = TPDFTextMeasurer(font, puPoints);
    metricsFont_ = font_;
    metricsSize_ = size_;
  }
  return metrics_;
}

double TPdfReportCanvas::MeasureText(const TReportRect&, const std::string& text) {
  const TPDFFontMetrics& m = Metrics();
  std::string scratch;
  // Text is not wrapped here, so the rectangle plays no part. A single line leaves out the
  // external leading, while several lines count it for each: with height 12 and leading 1, one
  // line takes 12 and three take 39. DrawText must use the same rule.
  const std::size_t lines = LineCount(PlainTextView(text, scratch));
  return lines <= 1 ? m.Height : static_cast<double>(lines) * (m.Height + m.ExternalLeading);
}

void TPdfReportCanvas::DrawText(const TReportRect& rect, const std::string& text, int flags) {
  std::string scratch;
  const std::string_view plain = PlainTextView(text, scratch);
  const std::size_t lines = LineCount(plain);
  const TPDFFontMetrics& m = Metrics();
  const double leading = m.ExternalLeading;
  const double textHeight = lines <= 1 ? m.Height : static_cast<double>(lines) * (m.Height + leading);
  const double left = rect.Left, width = rect.Right - rect.Left;
  const double top = Y(rect.Top), bottom = Y(rect.Bottom), height = rect.Bottom - rect.Top;
  double baseline = top - m.Ascent;
  // Y grows upwards in PDF space, so moving down means subtracting. For centred text, half the
  // spare height is taken off: a 40 point cell with 12 points of text starts 14 points lower. For
  // bottom alignment the first baseline is raised by the lines that follow it.
  if (flags & DT_BOTTOM)
    baseline = bottom + m.Descent + (textHeight - m.Height + leading);
  else if (flags & DT_VCENTER)
    baseline = top - m.Ascent - (height - textHeight) / 2;

  // This has to come before the "q" below. Inside it, "Q" would bring back the earlier font while
  // setIndex_ and setSize_ still named the new one, and later text would use the wrong font.
  SelectFont();
  // Every piece below is free of line breaks (PDFString drops control
  // bytes), so the lines go into the body as they stand.
  std::string& out = body_;
  // The clip to the cell's rectangle lasts only until the matching "Q", so it does not affect
  // later cells.
  out += "q\r\n";
  AppendOperation(out, {left, bottom, width, height}, "re\r\nW n\r\nBT\r\n");
  const bool measured = (flags & (DT_RIGHT | DT_CENTER)) != 0;
  EachLine(plain, [&](std::string_view line) {
    // A blank line writes nothing but still moves the baseline down, which keeps the gap between
    // paragraphs.
    if (!IsBlank(line)) {
      double x = left;
      if (measured) {
        // measurer_ fits the current font only because Metrics() was called above.
        const double lineWidth = measurer_.Width(line);
        // In a cell 100 wide, text of 60 starts at left + 40 when right-aligned and at left + 20
        // when centred. Text of 120 starts at left when centred, but at left - 20 when
        // right-aligned, where the clip cuts its beginning.
        x = (flags & DT_RIGHT) ? left + width - lineWidth : std::max(left, left + (width - lineWidth) / 2);
      }
      out += "1 0 0 1 ";
      AppendOperation(out, {x, baseline}, "Tm\r\n");
      AppendPDFString(out, line);
      out += " Tj\r\n";
    }
    baseline -= m.Height + leading;
  });
  out += "ET\r\nQ\r\n";
}

void TPdfReportCanvas::DrawLine(int x1, int y1, int x2, int y2) { AddLineToContents(body_, x1, Y(y1), x2, Y(y2)); }

void TPdfReportCanvas::PictureBox(const QImage& image, double scale, double& width, double& height) const {
  // Pixels become inches, then points: 96 pixels at scale 1 give 72 points.
  width = image.width() / kScreenPixelsPerInch * scale * 72;
  height = image.height() / kScreenPixelsPerInch * scale * 72;
}

void TPdfReportCanvas::DrawPicture(const TReportRect& rect, const QImage& image) {
  char number[16];
  // The counter runs on across pages, so captions in one document end in 001, 002 and so on
  // without repeating.
  std::snprintf(number, sizeof number, "%.3d", ++pictures_);
  const std::string caption = pictureTitle_ + number;
  // In inches of PDF page space, lower-left corner first.
  std::vector<std::string> lines;
  AddBitmapToContents(image, lines,
                      PDFRect(rect.Left / 72.0, Y(rect.Bottom) / 72.0, rect.Right / 72.0, Y(rect.Top) / 72.0),
                      &caption);
  for (const std::string& line : lines) AppendWrittenLine(body_, line);
}

}  // namespace rv
