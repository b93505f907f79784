/*
 * Runs print jobs page by page and either keeps the result as recorded pages or writes it as a PDF
 * file. The base device guards the order BeginDoc, Canvas, NewPage, EndDoc or Abort, and opens a
 * page only when something asks for its canvas. The recording device keeps each page as a picture
 * in device pixels plus copies of the graphics pages drawn on it. EndDoc repeats the recording for
 * the copies and hands it to WriteDocument. Playing a recorded page scales it to an image or a PDF
 * page.
 */
#include "output/print/PrintDevice.h"

#include <QBuffer>
#include <QPdfWriter>
#include <charconv>
#include <cmath>

#include "platform/check/Invariant.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/CodePage.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

// These limits also keep pixel sizes well inside an int: 100 inches at 2400 pixels per inch are
// 240000.
constexpr int kMinDpi = 72;
constexpr int kMaxDpi = 2400;
constexpr double kMaxPaperInches = 100;
constexpr int kMaxCopies = 9999;

// Gives the shortest text that reads back as the same value, such as "8.5", with a point in every
// locale. to_chars writes no closing zero, so the string is cut at end; 32 characters hold any
// double.
std::string Number(double value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

int ToPixels(double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); }

// The number must fill the whole text: "300x" stops before the end and an empty text gives an
// error code, so both are refused along with values out of range.
int ParseDpi(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < kMinDpi || value > kMaxDpi)
    throw EPrintDeviceError("The printer resolution \"" + text + "\" is not between " + std::to_string(kMinDpi) +
                            " and " + std::to_string(kMaxDpi) + " pixels per inch");
  return value;
}

}  // namespace

void PlayDevicePicture(QPainter& painter, const TDevicePicture& picture) {
  // Playing scales what a picture holds from the default screen resolution
  // (what a plain picture reports) to the target's; ours hold device units.
  static const QPicture plain;
  const QPaintDevice* target = painter.device();
  painter.save();
  // With a default of 96 and a target of 300 pixels per inch, playing would enlarge by 300/96;
  // scaling by 96/300 first cancels that, so one recorded unit stays one unit of the painter.
  painter.scale(static_cast<double>(plain.logicalDpiX()) / target->logicalDpiX(),
                static_cast<double>(plain.logicalDpiY()) / target->logicalDpiY());
  painter.drawPicture(0, 0, picture);
  painter.restore();
}

void CheckPageSetup(const TPageSetup& s) {
  for (int dpi : {s.DpiX, s.DpiY})
    if (dpi < kMinDpi || dpi > kMaxDpi)
      throw EPrintDeviceError("The printer resolution " + std::to_string(dpi) + " is not between " +
                              std::to_string(kMinDpi) + " and " + std::to_string(kMaxDpi) + " pixels per inch");
  // Written as a negated condition so that a NaN, which fails every comparison, is refused too.
  // The margin check below does the same.
  for (double size : {s.PaperWidth, s.PaperHeight})
    if (!(size > 0 && size <= kMaxPaperInches))
      throw EPrintDeviceError("The paper size " + Number(size) + " inches is not above 0 and at most " +
                              Number(kMaxPaperInches) + " inches");
  // A margin counts on both sides: on 8.5-inch paper 4.25 is refused, as 2 x 4.25 is not below
  // 8.5.
  if (!(s.MarginX >= 0 && s.MarginY >= 0 && 2 * s.MarginX < s.PaperWidth && 2 * s.MarginY < s.PaperHeight))
    throw EPrintDeviceError("The margins " + Number(s.MarginX) + " x " + Number(s.MarginY) +
                            " inches leave no room on the paper");
}

// --- TDevicePicture ---------------------------------------------------------

int TDevicePicture::metric(PaintDeviceMetric m) const {
  // Painters and font code ask the device for these figures, so text is laid out for the printer's
  // resolution and not the screen's. In millimetres, 2400 pixels at 300 per inch are 8 inches, or
  // 203.
  switch (m) {
    case PdmWidth: return width_;
    case PdmHeight: return height_;
    case PdmDpiX:
    case PdmPhysicalDpiX: return dpiX_;
    case PdmDpiY:
    case PdmPhysicalDpiY: return dpiY_;
    case PdmWidthMM: return static_cast<int>(std::lround(width_ * 25.4 / dpiX_));
    case PdmHeightMM: return static_cast<int>(std::lround(height_ * 25.4 / dpiY_));
    default: return QPicture::metric(m);
  }
}

QImage TDevicePicture::ToImage(double scale) const {
  // At least one pixel each way, since a tiny scale could round to 0 and give a null image that
  // cannot be painted on.
  QImage image(std::max(1, static_cast<int>(std::lround(width_ * scale))),
               std::max(1, static_cast<int>(std::lround(height_ * scale))), QImage::Format_RGB32);
  // The image keeps the device's resolution so text replays at its size.
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX_ / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY_ / 0.0254)));
  // A new QImage holds uninitialised pixels, so the paper has to be painted white first.
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(scale, scale);
  PlayDevicePicture(painter, *this);
  return image;
}

// --- TPrintDevice -------------------------------------------------------------

TPrintDevice::~TPrintDevice() = default;

void TPrintDevice::SetSetup(const TPageSetup& setup) {
  if (printing_) throw EPrintDeviceError("The printer settings cannot change while printing");
  // Checked before it is stored, so a refused setup leaves the former one in force.
  CheckPageSetup(setup);
  setup_ = setup;
}

// Landscape swaps the paper's sides together with their margins, while DpiX stays with the
// horizontal axis. Letter paper with quarter-inch margins at 300 gives 2400 x 3150 upright and
// 3150 x 2400 in landscape.
QSize TPrintDevice::PrintableSize(const TPageLayout& l) {
  const TPageSetup& s = l.Setup;
  if (l.Orientation == TPrinterOrientation::poLandscape)
    return {ToPixels(s.PaperHeight - 2 * s.MarginY, s.DpiX), ToPixels(s.PaperWidth - 2 * s.MarginX, s.DpiY)};
  return {ToPixels(s.PaperWidth - 2 * s.MarginX, s.DpiX), ToPixels(s.PaperHeight - 2 * s.MarginY, s.DpiY)};
}

int TPrintDevice::HorzRes() const { return PrintableSize(CurrentLayout()).width(); }
int TPrintDevice::VertRes() const { return PrintableSize(CurrentLayout()).height(); }

// The offsets swap margins the same way as PrintableSize; the two must stay in step or the drawing
// would shift against the paper.
int TPrintDevice::PhysicalOffsetX() const {
  const bool landscape = orientation_ == TPrinterOrientation::poLandscape;
  return ToPixels(landscape ? setup_.MarginY : setup_.MarginX, setup_.DpiX);
}

int TPrintDevice::PhysicalOffsetY() const {
  const bool landscape = orientation_ == TPrinterOrientation::poLandscape;
  return ToPixels(landscape ? setup_.MarginX : setup_.MarginY, setup_.DpiY);
}

void TPrintDevice::SetCopies(int copies) {
  if (copies < 1 || copies > kMaxCopies)
    throw EPrintDeviceError("The number of copies " + std::to_string(copies) + " is not between 1 and " +
                            std::to_string(kMaxCopies));
  copies_ = copies;
}

// No page is opened here. The first Canvas call does that, with the layout in force at that
// moment.
void TPrintDevice::BeginDoc() {
  if (printing_) throw EPrintDeviceError("The printer is already printing");
  printing_ = true;
  pageOpen_ = false;
  pagesStarted_ = 0;
}

QPainter& TPrintDevice::Canvas() {
  if (!printing_) throw EPrintDeviceError("The printer is not printing");
  if (!pageOpen_) {
    // If OpenPage throws, neither the flag nor the count has changed, so the next call tries the
    // same page again.
    painter_ = &OpenPage(CurrentLayout(), pagesStarted_ == 0);
    pageOpen_ = true;
    ++pagesStarted_;
  }
  return *painter_;
}

void TPrintDevice::NewPage() {
  if (!printing_) throw EPrintDeviceError("The printer is not printing");
  // A page nobody drew on still has to exist: two NewPage calls in a row leave a blank page. The
  // page after this one waits for the next Canvas call.
  if (!pageOpen_) Canvas();
  ClosePage();
  pageOpen_ = false;
  painter_ = nullptr;
}

void TPrintDevice::EndDoc() {
  if (!printing_) throw EPrintDeviceError("The printer is not printing");
  // A document always has a page, as on paper.
  if (pageOpen_ || pagesStarted_ == 0) NewPage();
  // Cleared before the document is finished, so a failure in writing leaves the device idle and
  // ready for another BeginDoc.
  printing_ = false;
  try {
    FinishDocument();
  } catch (...) {
    DiscardDocument();
    throw;
  }
}

void TPrintDevice::Abort() {
  // Harmless when nothing is being printed, so callers may use it in any clean-up.
  if (!printing_) return;
  if (pageOpen_) {
    try {
      ClosePage();
    } catch (...) {
      // An abort throws the job away: the page it could not close goes too.
      TraceDroppedException("Aborting the print job's page");
    }
  }
  // Reached even when closing the page failed, so the device always ends up idle and the job's
  // pages are discarded.
  pageOpen_ = false;
  painter_ = nullptr;
  printing_ = false;
  DiscardDocument();
}

// --- recorded pages --------------------------------------------------------------

void TRecordedPage::Play(QPainter& painter, double zoom) const {
  // The graphics pages are drawn first and the picture on top of them, whatever the order of the
  // calls while recording. Offsets are scaled along with sizes, so a graphic keeps its place on
  // the page at any zoom.
  for (const TGraphics& g : Graphics) {
    TNgTransform t = g.Transform;
    t.ScaleX *= zoom;
    t.ScaleY *= zoom;
    t.TranslateX *= zoom;
    t.TranslateY *= zoom;
    g.Page->Draw(painter, &t, nullptr, g.Options);
  }
  painter.save();
  // The picture's scale is set from zoom alone; a transform the caller left on the painter does
  // not reach it.
  painter.resetTransform();
  painter.scale(zoom, zoom);
  PlayDevicePicture(painter, *Picture);
  painter.restore();
}

QImage TRecordedPage::ToImage(double scale) const {
  // An empty picture of the same size and resolution is used just to get a white image with the
  // right measures; Play then draws the real content.
  QImage image = TDevicePicture(Picture->DpiX(), Picture->DpiY(), Picture->PixelWidth(), Picture->PixelHeight())
                     .ToImage(scale);
  QPainter painter(&image);
  Play(painter, scale);
  return image;
}

// Draws straight onto the canvas; the recording device overrides this to keep the page itself.
void TPrintDevice::DrawGraphicsPage(const TNgGraphicsPage& page, const TNgTransform& transform,
                                    const TNgDrawOptions& options) {
  page.Draw(Canvas(), &transform, nullptr, options);
}

// --- TRecordingPrintDevice ------------------------------------------------------

QPainter& TRecordingPrintDevice::OpenPage(const TPageLayout& layout, bool firstPage) {
  // Pages left from an earlier job go only when the new one opens its first page.
  if (firstPage) recording_.clear();
  const QSize size = PrintableSize(layout);
  auto page = std::make_shared<TRecordedPage>();
  page->Picture = std::make_unique<TDevicePicture>(layout.Setup.DpiX, layout.Setup.DpiY, size.width(), size.height());
  page->Layout = layout;
  recording_.push_back(page);
  if (!painter_.begin(page->Picture.get())) throw EPrintDeviceError("The page could not be recorded");
  return painter_;
}

void TRecordingPrintDevice::DrawGraphicsPage(const TNgGraphicsPage& page, const TNgTransform& transform,
                                             const TNgDrawOptions& options) {
  // Called for its side effect: it opens a page if none is open, so that back() below is the
  // current page.
  Canvas();
  RV_ASSERT(!recording_.empty());
  auto copy = std::make_unique<TNgGraphicsPage>();
  // Replay may come long after this call, so the recording keeps its own copy and the caller is
  // free to change or delete the page.
  copy->Assign(page);
  recording_.back()->Graphics.push_back({std::move(copy), transform, options});
}

void TRecordingPrintDevice::ClosePage() {
  // The picture is complete only once its painter has ended.
  if (painter_.isActive()) painter_.end();
}

void TRecordingPrintDevice::FinishDocument() {
  TPageList pages;
  // Copies come out collated: pages 1 and 2 in two copies give 1, 2, 1, 2. The list repeats shared
  // pointers, so no page is duplicated in memory.
  for (int copy = 0; copy < Copies(); ++copy) pages.insert(pages.end(), recording_.begin(), recording_.end());
  WriteDocument(pages);
  // Set only after WriteDocument returns. If that throws, done_ keeps the previous job and EndDoc
  // discards the recording.
  done_ = std::move(pages);
  recording_.clear();
}

void TRecordingPrintDevice::DiscardDocument() { recording_.clear(); }

// --- TVirtualPrintDevice ----------------------------------------------------------

TVirtualPrintDevice::TVirtualPrintDevice(const TPageSetup& setup) { SetSetup(setup); }

void TVirtualPrintDevice::SavePagePNG(int index, const std::string& fileName) const {
  // The index counts from 0, the message from 1.
  if (index < 0 || index >= static_cast<int>(Pages().size()))
    throw EPrintDeviceError("There is no page " + std::to_string(index + 1));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The PNG is encoded in memory first, so a failed encoding leaves the file on disk untouched.
  if (!Pages()[static_cast<std::size_t>(index)]->ToImage().save(&buffer, "PNG"))
    throw EPrintDeviceError("The page could not be written as PNG");
  WriteFileAtomic(fileName, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// --- TPdfPrintDevice ----------------------------------------------------------------

TPdfPrintDevice::TPdfPrintDevice(std::string fileName, const TPageSetup& setup) : fileName_(std::move(fileName)) {
  // Refused here, before a whole job is recorded that could not be saved.
  if (fileName_.empty()) throw EPrintDeviceError("The PDF printer needs a file name");
  SetSetup(setup);
}

namespace {

QPageLayout PdfLayout(const TPageSetup& s, TPrinterOrientation orientation) {
  // Both kinds of size describe the upright sheet; QPageLayout turns it for landscape. It does not
  // turn the margins, so they are swapped by hand, matching PrintableSize. A quarter-inch margin
  // becomes 18 points.
  const QPageSize size = s.PaperId != QPageSize::Custom
                             ? QPageSize(s.PaperId)
                             : QPageSize(QSizeF(s.PaperWidth, s.PaperHeight), QPageSize::Inch);
  const bool landscape = orientation == TPrinterOrientation::poLandscape;
  const double mx = landscape ? s.MarginY : s.MarginX;
  const double my = landscape ? s.MarginX : s.MarginY;
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(mx * 72, my * 72, mx * 72, my * 72), QPageLayout::Point);
}

}  // namespace

void TPdfPrintDevice::WriteDocument(const TPageList& pages) {
  QByteArray bytes;
  {
    // The inner block ends the painter, the writer and the buffer, in that order, before the bytes
    // are used.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator("Ravlen");
    writer.setTitle(QString::fromStdString(Win1252ToUtf8(Title())));
    QPainter painter;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      const TRecordedPage& page = *pages[i];
      // Resolution and layout must be set before the page begins, by begin for the first and
      // newPage for the others. That lets each page have its own orientation and paper.
      writer.setResolution(page.Layout.Setup.DpiX);
      if (!writer.setPageLayout(PdfLayout(page.Layout.Setup, page.Layout.Orientation)))
        throw EPrintDeviceError("The PDF printer refused the page layout");
      if (i == 0) {
        if (!painter.begin(&writer)) throw EPrintDeviceError("The PDF file could not be started");
      } else if (!writer.newPage()) {
        throw EPrintDeviceError("The PDF printer could not add a page");
      }
      // One painter runs through all pages, so what the last page left in its transform is cleared
      // first.
      painter.resetTransform();
      page.Play(painter);
    }
    if (painter.isActive() && !painter.end()) throw EPrintDeviceError("The PDF file could not be completed");
  }
  // Reached only when every page was written, so a failed job does not touch an existing file.
  WriteFileAtomic(fileName_, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// --- making a device from its setting ------------------------------------------------

std::unique_ptr<TPrintDevice> MakePrintDevice(const std::string& spec) {
  const std::size_t colon = spec.find(':');
  // Without a colon, npos makes this the whole setting, so "virtual" alone works and keeps the
  // default resolution.
  const std::string kind = spec.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : spec.substr(colon + 1);
  TPageSetup setup;
  if (kind == "virtual") {
    if (!rest.empty()) setup.DpiX = setup.DpiY = ParseDpi(rest);
    return std::make_unique<TVirtualPrintDevice>(setup);
  }
  if (kind == "pdf") {
    std::string file = rest;
    // "pdf:<dpi>:<file>" when the part before the next colon is a number.
    const std::size_t next = rest.find(':');
    // "pdf:600:out.pdf" gives 600 and "out.pdf". In "pdf:C:/out.pdf" the part before the colon is
    // not all digits, so the whole rest stays the file name. An empty part, as in "pdf::x", is not
    // taken as a number either.
    if (next != std::string::npos && next > 0 &&
        rest.find_first_not_of("0123456789") == next) {
      setup.DpiX = setup.DpiY = ParseDpi(rest.substr(0, next));
      file = rest.substr(next + 1);
    }
    return std::make_unique<TPdfPrintDevice>(file, setup);
  }
  throw EPrintDeviceError("The printer setting \"" + spec + "\" names no known device (virtual or pdf)");
}

}  // namespace rv
