// TPrintPreview: the small print engine reports draw on.  The report asks
// for a canvas, the printable area and the resolutions, starts and ends the
// document and asks for new pages; the engine sends the pages to the
// shared printer or records them as pictures in device units and shows
// them in the preview window, whose buttons call back into the report.
//
// The window belongs to the widgets layer, which installs its factory;
// without one a preview only records its pages.  Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "output/print/PrintDevice.h"

namespace rv {

class EPrintPreviewException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The recorded pages, one picture each.
class TMetafileList {
public:
  // A new empty page of that device size.
  TDevicePicture& Add(int dpiX, int dpiY, int width, int height);
  void Clear() { pages_.clear(); }
  int Count() const { return static_cast<int>(pages_.size()); }
  // Raises EPrintPreviewException outside 0..Count()-1.
  TDevicePicture& Get(int index) const;

private:
  std::vector<std::unique_ptr<TDevicePicture>> pages_;
};

enum class TPrintType { ptNone, ptPreview, ptPrinter };

// What the engine needs of the preview window.
class IPrintPreviewWindow {
public:
  using TNotify = std::function<void()>;
  virtual ~IPrintPreviewWindow() = default;
  // Unassigned callbacks hide their buttons.
  TNotify OnPrint, OnExcel, OnPDF, OnCustomize, OnPrinterSetup;
  // Gives the picture of page n (0-based).
  std::function<const TDevicePicture&(int)> OnGetPage;
  // Shows the pages modally.
  virtual void Execute(int pageCount, int pixelsPerInchX, int pixelsPerInchY) = 0;
  virtual void Close() = 0;
};

using TPreviewWindowFactory = std::function<std::unique_ptr<IPrintPreviewWindow>()>;
void SetPrintPreviewWindowFactory(TPreviewWindowFactory factory);

class TPrintPreview {
public:
  using TNotify = std::function<void()>;

  // The device values come from device, else from the shared printer.
  explicit TPrintPreview(TPrintDevice* device = nullptr);
  ~TPrintPreview();

  int PixelsPerInchX = 0, PixelsPerInchY = 0;
  int PageWidthPixels = 0, PageHeightPixels = 0;
  double PageWidth = 0, PageHeight = 0;  // inches
  TMetafileList& Pages() { return pages_; }
  TPrintType PrintType() const { return printType_; }

  TNotify OnPrint, OnExcel, OnPDF, OnCustomize, OnRefresh;

  void StartDoc(TPrintType type);
  void NewPage();
  void EndDoc();
  void Abort();
  // The page being recorded, the printer's page, or nullptr.
  QPainter* Canvas();
  // Printer settings: ignored while printing, their errors swallowed.
  void SetCopies(int copies);
  void SetTitle(const std::string& title);
  void SetPortrait(bool portrait);
  // Lays the report out again through OnRefresh (when assigned).
  void Refresh();

private:
  TPrintDevice& Device();
  void ReadDeviceValues();
  void StartRecordedPage();
  void CloseRecordedPage();
  void ShowWindow();

  TPrintDevice* device_;
  TMetafileList pages_;
  TPrintType printType_ = TPrintType::ptNone;
  QPainter recorder_;
  IPrintPreviewWindow* window_ = nullptr;
};

}  // namespace rv
