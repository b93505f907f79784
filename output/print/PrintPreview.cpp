/*
 * Sends a report's pages either to a print device or into recorded pictures that a preview window
 * shows. The report reads the page values, calls StartDoc, draws on Canvas, calls NewPage between
 * pages and finishes with EndDoc or Abort. printType_ is the state these calls share: ptNone means
 * that no document runs, and a call made in the wrong state raises. Callbacks from the window can
 * lead back through Refresh, which reads the device values again and has the report lay itself out
 * anew.
 */
#include "output/print/PrintPreview.h"

#include "core/base/ValueScope.h"
#include "output/print/SharedPrinter.h"
#include "platform/win/TraceSink.h"

namespace rv {

namespace {

TPreviewWindowFactory& WindowFactory() {
  // Built on the first call, so a factory can be installed at any point of start-up.
  static TPreviewWindowFactory factory;
  return factory;
}

}  // namespace

void SetPrintPreviewWindowFactory(TPreviewWindowFactory factory) { WindowFactory() = std::move(factory); }

// --- TMetafileList ----------------------------------------------------------------

TDevicePicture& TMetafileList::Add(int dpiX, int dpiY, int width, int height) {
  pages_.push_back(std::make_unique<TDevicePicture>(dpiX, dpiY, width, height));
  return *pages_.back();
}

TDevicePicture& TMetafileList::Get(int index) const {
  // The message counts pages from 1: index 4 of a four-page list reports page 5.
  if (index < 0 || index >= Count())
    throw EPrintPreviewException("There is no preview page " + std::to_string(index + 1));
  return *pages_[static_cast<std::size_t>(index)];
}

// --- TPrintPreview ----------------------------------------------------------------

TPrintPreview::TPrintPreview(TPrintDevice* device) : device_(device) { ReadDeviceValues(); }

TPrintPreview::~TPrintPreview() {
  // Recording ends while the picture still exists; pages_ releases it only afterwards.
  if (recorder_.isActive()) recorder_.end();
}

TPrintDevice& TPrintPreview::Device() { return device_ ? *device_ : Printer(); }

void TPrintPreview::ReadDeviceValues() {
  const TPrintDevice& d = Device();
  PixelsPerInchX = d.LogPixelsX();
  PixelsPerInchY = d.LogPixelsY();
  PageWidthPixels = d.HorzRes();
  PageHeightPixels = d.VertRes();
  // The cast avoids integer division: 4950 pixels at 600 per inch are 8.25 inches, not 8.
  PageWidth = static_cast<double>(PageWidthPixels) / PixelsPerInchX;
  PageHeight = static_cast<double>(PageHeightPixels) / PixelsPerInchY;
}

void TPrintPreview::StartRecordedPage() {
  TDevicePicture& page = pages_.Add(PixelsPerInchX, PixelsPerInchY, PageWidthPixels, PageHeightPixels);
  if (!recorder_.begin(&page)) throw EPrintPreviewException("The preview page could not be recorded");
  recorder_.setPen(Qt::NoPen);
  recorder_.fillRect(0, 0, PageWidthPixels, PageHeightPixels, Qt::white);
  recorder_.setPen(QPen());
}

void TPrintPreview::CloseRecordedPage() {
  if (recorder_.isActive()) recorder_.end();
}

void TPrintPreview::StartDoc(TPrintType type) {
  if (type == TPrintType::ptNone) throw EPrintPreviewException("Cannot call StartDoc with ptNone.");
  if (printType_ != TPrintType::ptNone) throw EPrintPreviewException("Already Printing/Previewing");
  pages_.Clear();
  if (type == TPrintType::ptPreview) {
    CloseRecordedPage();
    StartRecordedPage();
  } else {
    TPrintDevice& d = Device();
    // A report printed while a job runs continues that job's document.
    if (d.Printing()) {
      if (d.PageOpen()) d.NewPage();
    } else {
      d.BeginDoc();
    }
  }
  printType_ = type;
}

void TPrintPreview::NewPage() {
  if (printType_ == TPrintType::ptNone) throw EPrintPreviewException("Cannot call NewPage before StartDoc.");
  if (printType_ == TPrintType::ptPreview) {
    // QPainter::begin resets the painter, so the font, brush and pen are carried over by hand;
    // other painter state starts from its defaults on the new page.
    const QFont font = recorder_.font();
    const QBrush brush = recorder_.brush();
    const QPen pen = recorder_.pen();
    CloseRecordedPage();
    StartRecordedPage();
    recorder_.setFont(font);
    recorder_.setBrush(brush);
    recorder_.setPen(pen);
  } else {
    Device().NewPage();
  }
}

void TPrintPreview::EndDoc() {
  if (printType_ == TPrintType::ptNone) throw EPrintPreviewException("Cannot call EndDoc before StartDoc.");
  const TPrintType type = printType_;
  // Cleared before the window or the device takes over: a window callback can then call StartDoc,
  // and a device that fails in EndDoc does not leave the engine in a running state.
  printType_ = TPrintType::ptNone;
  if (type == TPrintType::ptPreview) {
    CloseRecordedPage();
    ShowWindow();
  } else {
    Device().EndDoc();
  }
}

void TPrintPreview::ShowWindow() {
  if (!WindowFactory()) return;
  std::unique_ptr<IPrintPreviewWindow> window = WindowFactory()();
  if (!window) return;
  window->OnPrint = OnPrint;
  window->OnExcel = OnExcel;
  window->OnPDF = OnPDF;
  // The window hides buttons without a callback, so the wrapper is installed only when the report
  // has a handler; an unconditional lambda would always show the button.
  if (OnCustomize)
    window->OnCustomize = [this] {
      OnCustomize();
      Refresh();
    };
  window->OnPrinterSetup = [this] { Refresh(); };
  window->OnGetPage = [this](int n) -> const TDevicePicture& { return pages_.Get(n); };
  // Refresh finds the open window through window_. The scope is declared after window and so ends
  // before the window is destroyed.
  const TValueScope shown(window_, window.get());
  window->Execute(pages_.Count(), PixelsPerInchX, PixelsPerInchY);
}

void TPrintPreview::Abort() {
  if (printType_ == TPrintType::ptNone) throw EPrintPreviewException("Cannot call Abort before StartDoc.");
  if (printType_ == TPrintType::ptPreview)
    CloseRecordedPage();
  else
    Device().Abort();
  printType_ = TPrintType::ptNone;
}

// For the printer this opens a page when none is open. That painter is valid only until its page
// closes, so ask again after NewPage.
QPainter* TPrintPreview::Canvas() {
  switch (printType_) {
    case TPrintType::ptPreview: return recorder_.isActive() ? &recorder_ : nullptr;
    case TPrintType::ptPrinter: return &Device().Canvas();
    case TPrintType::ptNone: break;
  }
  return nullptr;
}

void TPrintPreview::SetCopies(int copies) {
  try {
    if (!Device().Printing()) Device().SetCopies(copies);
  } catch (const std::exception&) {
    // A device without the setting prints with its own; the preview goes on.
    TraceDroppedException("Print preview: the copies");
  }
}

void TPrintPreview::SetTitle(const std::string& title) {
  try {
    if (!Device().Printing()) Device().SetTitle(title);
  } catch (const std::exception&) {
    // A title is only the name of the print job; the preview goes on.
    TraceDroppedException("Print preview: the title");
  }
}

void TPrintPreview::SetPortrait(bool portrait) {
  try {
    TPrintDevice& d = Device();
    if (d.Printing()) return;
    d.SetOrientation(portrait ? TPrinterOrientation::poPortrait : TPrinterOrientation::poLandscape);
    // Turning the paper changes the printable area, so the public page values must be read again
    // before the report lays out its pages.
    ReadDeviceValues();
  } catch (const std::exception&) {
    // A device that keeps its orientation keeps its page size too: the
    // pages are laid out for what it has.
    TraceDroppedException("Print preview: the orientation");
  }
}

void TPrintPreview::Refresh() {
  if (!OnRefresh) return;
  // OnRefresh normally starts a new document, which StartDoc refuses unless the state is ptNone.
  // When a window callback leads here, OnRefresh runs before Execute has returned.
  printType_ = TPrintType::ptNone;
  if (window_) window_->Close();
  ReadDeviceValues();
  OnRefresh();
}

}  // namespace rv
