// Printing quote sheets: a blank sheet (its background, or background with
// the current values and required frames) or a list of products, each
// filling the sheet in turn or several grouped on the multi-line pages of
// one printed sheet.  Each sheet page is rendered into the page model,
// scaled to fit the printable area and drawn on the shared print device.
// Page scripts of the sheet run before and after each printed page in the
// output scripter, on the sheet's step budget.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/pagemodel/NgGeometry.h"
#include "output/print/SharedPrinter.h"
#include "platform/text/FormatSettings.h"

namespace rv {

class TRVForm;
class TRVOutputScripter;
class TRVProductDataGrid;
class TNgGraphicsPage;

// "Letter", "Legal" or "A4" for those exact sizes (inches), else
// "Custom... <w>x<h>" with two decimals each.
std::string GetPaperSizeName(double width, double height);

struct TPrinterMetrics {
  int HorzRes = 0, VertRes = 0;                  // printable area, pixels
  int PhysicalOffsetX = 0, PhysicalOffsetY = 0;  // pixels
  int LogPixelsX = 0, LogPixelsY = 0;
  double WidthInches = 0, HeightInches = 0;
  double OffsetXInches = 0, OffsetYInches = 0;
};

TPrinterMetrics GetPrinterMetrics(const TPrintDevice& device);
// Of the shared printer.
TPrinterMetrics GetPrinterMetrics();

// The print settings of one job and the fit of its current page.
class TRVPrintJobInfo {
public:
  int Copies = 1;
  float Scale = 1;
  double OffsetX = 0, OffsetY = 0;  // inches within the printable area
  bool AllPages = true;
  float ScaleY = 1, ScaleX = 1;
  int PageIndex = 0;

  void Assign(const TRVPrintJobInfo& source) { *this = source; }
  // Sets the device's orientation (while printing: for its next page) and
  // fits a page of that size (inches): never enlarged, centred, its top at
  // most an inch down when unscaled and never above the physical offset.
  void FitPageToPrinter(TPrintDevice& device, TNgPoint pageSize, bool landscape);
  // The fit alone.
  void FitPageToMetrics(const TPrinterMetrics& metrics, TNgPoint pageSize);
  // The shared printer's paper: "Letter", "Legal", "A4" or "Other"; ""
  // when there is no printer.
  std::string GetPrinterPaperName() const;
};

// Options of PrintProducts (bits).
enum TRVPrintOption : int {
  rpoGroup = 1,       // group products on the multi-line pages
  rpoPictures = 2,
  rpoRevisedLine = 4,  // "Printed: ...   Last Revised: ..." at the foot of each page
};

class EPrintJobError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TRVPrintJob {
public:
  using TProgress = std::function<void(TRVPrintJob& sender, const std::string& text, int percent, bool& cont)>;
  using TItemEvent =
      std::function<void(TRVPrintJob& sender, const std::string& modelNumber, const std::string& dashCode)>;

  // Dates of the foot texts are written with fs.
  explicit TRVPrintJob(const TFormatSettings& fs = UserFormatSettings(), TPrintDevice* device = nullptr);

  TRVPrintJobInfo JobInfo;
  TProgress OnProgress;
  TItemEvent OnBeforeItem;
  TItemEvent OnAfterItem;
  std::vector<std::string> AttachmentReports;
  std::vector<std::string> PrintedReports;
  TRVProductDataGrid* AttachGrid = nullptr;
  // The job's page scripts; only while PrintProducts runs.
  TRVOutputScripter* Scripter = nullptr;

  // The device drawn on: the one given, else the shared printer.
  TPrintDevice& Device();

  // The sheet's print scripts as one program.
  static std::string BuildPageScript(TRVForm& form);
  // Errors abort the document and reach the caller.
  void PrintBlankSheet(TRVForm& form, bool withData);
  // Every product row of grid on the sheet; modelNumber and dashCode name
  // the product that fills the fixed part of grouped sheets.  A cancel
  // aborts the document and returns normally; errors abort it and raise.
  void PrintProducts(TRVForm& form, TRVProductDataGrid& grid, TRVProductDataGrid* attachGrid, int options,
                     const std::string& modelNumber, const std::string& dashCode);
  // The last PrintProducts was cancelled.
  bool Cancelled() const { return cancelled_; }

  // The spooler's title of a sheet, control characters as blanks.
  static std::string JobTitle(TRVForm& form);

private:
  struct TRun;
  void PrintOneToASheet(TRun& run);
  void PrintGrouped(TRun& run);
  void EmitGroupedSheet(TRun& run, TNgGraphicsPage& page, int pageIndex);
  // "Printed: <now>   Last Revised: <revised>" in the display date format.
  std::string RevisedLine(TRVForm& form) const;
  // Fits and draws one page, on a new device page unless none is open.
  void DrawPage(TRVForm& form, const TNgGraphicsPage& page, bool landscape);

  TFormatSettings fs_;
  TPrintDevice* device_;
  bool cancelled_ = false;
};

}  // namespace rv
