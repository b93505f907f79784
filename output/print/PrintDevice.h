// Print devices: what the print job and the preview engine draw on.  One
// interface (resolution, printable area, physical offsets, paper,
// orientation, copies, title, the document's pages and a painter) with the
// headless devices here: a virtual device that keeps its pages as pictures
// (written as PNG on request) and a PDF file.  The printer itself lives in
// the widgets layer and registers itself as the default device finder.
//
// Pages open lazily: BeginDoc starts the document, and the first drawing
// (Canvas) opens a page with the orientation set at that moment.  A change
// of orientation while printing therefore applies to the next page of the
// same document, never by ending and beginning documents.
//
// Everything is in device pixels: the painter's origin is the top left
// corner of the printable area and its device reports the resolution.
#pragma once

#include <QPageSize>
#include <QPainter>
#include <QPicture>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/pagemodel/NgGraphicsDocument.h"

namespace rv {

class EPrintDeviceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TPrinterOrientation { poPortrait, poLandscape };

// The paper and resolution of a device, in the portrait position.  The
// margins are the physical offsets of the printable area on each side.
struct TPageSetup {
  double PaperWidth = 8.5;  // inches
  double PaperHeight = 11;
  double MarginX = 0.25;  // inches, left and right
  double MarginY = 0.25;  // inches, top and bottom
  int DpiX = 600;
  int DpiY = 600;
  QPageSize::PageSizeId PaperId = QPageSize::Letter;
};

// Refuses resolutions outside 72..2400 pixels per inch, paper above 100
// inches or without room inside its margins; the message names the value.
void CheckPageSetup(const TPageSetup& setup);

// A picture that reports a device's resolution and printable area, so that
// what is drawn on it in device units replays the same on the device.
class TDevicePicture : public QPicture {
public:
  TDevicePicture(int dpiX, int dpiY, int width, int height)
      : dpiX_(dpiX), dpiY_(dpiY), width_(width), height_(height) {}
  int PixelWidth() const { return width_; }
  int PixelHeight() const { return height_; }
  int DpiX() const { return dpiX_; }
  int DpiY() const { return dpiY_; }
  // The page on white at scale (1: device pixels).
  QImage ToImage(double scale = 1) const;

protected:
  int metric(PaintDeviceMetric m) const override;

private:
  int dpiX_, dpiY_, width_, height_;
};

// The setup and orientation of one page.
struct TPageLayout {
  TPageSetup Setup;
  TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
};

// Replays a device picture in device units onto painter (whose device has
// the picture's resolution), on top of painter's transform.
void PlayDevicePicture(QPainter& painter, const TDevicePicture& picture);

class TPrintDevice {
public:
  virtual ~TPrintDevice();

  // "virtual", "pdf:<file>" or the printer's name.
  virtual std::string Name() const = 0;
  // A printer setup dialog exists for this device (the real printer only).
  virtual bool HasSetupDialog() const { return false; }

  const TPageSetup& Setup() const { return setup_; }
  // Raises EPrintDeviceError for a setup CheckPageSetup refuses or while
  // printing.
  void SetSetup(const TPageSetup& setup);

  // The values of the orientation the next page gets.
  int LogPixelsX() const { return setup_.DpiX; }
  int LogPixelsY() const { return setup_.DpiY; }
  int HorzRes() const;
  int VertRes() const;
  int PhysicalOffsetX() const;
  int PhysicalOffsetY() const;

  TPrinterOrientation Orientation() const { return orientation_; }
  // While printing, the next page takes it.
  void SetOrientation(TPrinterOrientation orientation) { orientation_ = orientation; }
  int Copies() const { return copies_; }
  // 1..9999; the device makes the copies of the whole document.
  void SetCopies(int copies);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

  // Raises EPrintDeviceError when already printing.
  void BeginDoc();
  // Ends the open page (a blank one when none is open); the next Canvas
  // opens the next page.
  void NewPage();
  // Completes the document; raises EPrintDeviceError when the device fails
  // (nothing is left half written).
  void EndDoc();
  // Drops the document; never raises.
  void Abort();
  bool Printing() const { return printing_; }
  // A page of the document is open for drawing.
  bool PageOpen() const { return pageOpen_; }
  // Pages opened in the document so far.
  int PagesStarted() const { return pagesStarted_; }
  // The painter of the open page; opens one when none is.  Only while
  // printing.
  QPainter& Canvas();
  // Draws a page-model page on the open page (opening one when none is).
  virtual void DrawGraphicsPage(const TNgGraphicsPage& page, const TNgTransform& transform,
                                const TNgDrawOptions& options);

protected:
  TPageLayout CurrentLayout() const { return {setup_, orientation_}; }
  // Pixels of the printable area of a layout.
  static QSize PrintableSize(const TPageLayout& layout);

  // Opens a page; the painter it gives stays valid until ClosePage.
  virtual QPainter& OpenPage(const TPageLayout& layout, bool firstPage) = 0;
  virtual void ClosePage() = 0;
  // The document with its pages, copies included.
  virtual void FinishDocument() = 0;
  virtual void DiscardDocument() = 0;

  TPageSetup setup_;

private:
  TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
  int copies_ = 1;
  std::string title_;
  bool printing_ = false;
  bool pageOpen_ = false;
  int pagesStarted_ = 0;
  QPainter* painter_ = nullptr;
};

// A page as a recording device keeps it: the page-model pages drawn on it
// (copies, drawn again onto the target: glyph images and pictures stay
// images, never re-encoded), then what was painted on its canvas.
struct TRecordedPage {
  struct TGraphics {
    std::unique_ptr<TNgGraphicsPage> Page;
    TNgTransform Transform;
    TNgDrawOptions Options;
  };
  std::vector<TGraphics> Graphics;
  std::unique_ptr<TDevicePicture> Picture;
  TPageLayout Layout;

  // Onto painter, whose device has the page's resolution, zoomed.
  void Play(QPainter& painter, double zoom = 1) const;
  // The page on white at scale (1: device pixels).
  QImage ToImage(double scale = 1) const;
};

// Pages recorded in device units.
class TRecordingPrintDevice : public TPrintDevice {
public:
  using TPageList = std::vector<std::shared_ptr<const TRecordedPage>>;
  // The pages of the last finished document, each copy listed (copies
  // share their page).
  const TPageList& Pages() const { return done_; }
  void DrawGraphicsPage(const TNgGraphicsPage& page, const TNgTransform& transform,
                        const TNgDrawOptions& options) override;

protected:
  QPainter& OpenPage(const TPageLayout& layout, bool firstPage) override;
  void ClosePage() override;
  void FinishDocument() override;
  void DiscardDocument() override;
  // The pages of the document being finished, each copy listed.
  virtual void WriteDocument(const TPageList& pages) = 0;

private:
  std::vector<std::shared_ptr<TRecordedPage>> recording_;
  TPageList done_;
  QPainter painter_;
};

// Letter at 600 pixels per inch with quarter-inch margins unless set
// otherwise; keeps its pages.
class TVirtualPrintDevice : public TRecordingPrintDevice {
public:
  explicit TVirtualPrintDevice(const TPageSetup& setup = {});
  std::string Name() const override { return "virtual"; }
  // Page index of the last document as a PNG file.
  void SavePagePNG(int index, const std::string& fileName) const;

protected:
  void WriteDocument(const TPageList&) override {}
};

// A PDF file, replaced only when the document completes.
class TPdfPrintDevice : public TRecordingPrintDevice {
public:
  explicit TPdfPrintDevice(std::string fileName, const TPageSetup& setup = {});
  std::string Name() const override { return "pdf:" + fileName_; }
  const std::string& FileName() const { return fileName_; }

protected:
  void WriteDocument(const TPageList& pages) override;

private:
  std::string fileName_;
};

// "virtual", "virtual:<dpi>" or "pdf:<file>" (also "pdf:<dpi>:<file>"):
// raises EPrintDeviceError naming a value it refuses.
std::unique_ptr<TPrintDevice> MakePrintDevice(const std::string& spec);

}  // namespace rv
