/*
 * Prints sheets of a form on a print device: blank, one product to a sheet, or several products
 * grouped on a sheet. PrintProducts compiles the page scripts, lists the grid's products and hands
 * a TRun to PrintGrouped or PrintOneToASheet; PrintBlankSheet works without scripts. Each way
 * renders into a page-model document first, and DrawPage then fits a page to the paper and draws
 * it on the device. JobInfo carries the copies and page choice in and the latest scale and offsets
 * out. An exception while printing aborts the device's document and is passed on.
 */
#include "output/print/RVPrint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/base/LocalTime.h"
#include "core/base/ValueScope.h"
#include "core/data/BatchFiles.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/pagemodel/NgGraphicsDocument.h"
#include "output/render/OutputScriptObjects.h"
#include "output/render/SheetRender.h"
#include "platform/check/Invariant.h"
#include "platform/script/Engine.h"
#include "platform/text/DateText.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkList.h"

namespace rv {

namespace {

// The job lowers the trace threshold of its own drawing to 1.
constexpr int kPrintTraceThreshold = 1;

bool IsLandscape(const TRVPage& page) { return page.PrintOrientation == rvLandscape; }

TPrinterOrientation OrientationOf(const TRVPage& page) {
  return IsLandscape(page) ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
}

// A script section of the page program: a routine around the text.
void AddRoutine(std::vector<std::string>& lines, const std::string& name, int page, const std::string& body) {
  // Pages are numbered from 0, as in OnGetData_Page0. The Execute calls build the same names, so
  // both sides must change together.
  lines.push_back("FUNCTION " + name + "_Page" + std::to_string(page));
  lines.push_back(body);
  lines.push_back("END FUNCTION");
  lines.emplace_back();
}

std::string ProgressText(const std::string& model, const std::string& dash) {
  return dash.empty() ? model : model + " (" + dash + ")";
}

}  // namespace

// --- paper and metrics -----------------------------------------------------------

std::string GetPaperSizeName(double width, double height) {
  struct TPaper {
    const char* Name;
    double Width, Height;
  };
  // Sizes are compared exactly and only upright: 8.5 by 11 is Letter, while 11 by 8.5 gives
  // "Custom... 11.00x8.50".
  static const TPaper papers[] = {{"Letter", 8.5, 11.0}, {"Legal", 8.5, 14.0}, {"A4", 8.27, 11.69}};
  for (const TPaper& p : papers)
    if (p.Width == width && p.Height == height) return p.Name;
  char text[96];
  std::snprintf(text, sizeof text, "Custom... %.2fx%.2f", width, height);
  return text;
}

TPrinterMetrics GetPrinterMetrics(const TPrintDevice& device) {
  TPrinterMetrics m;
  m.HorzRes = device.HorzRes();
  m.VertRes = device.VertRes();
  m.PhysicalOffsetX = device.PhysicalOffsetX();
  m.PhysicalOffsetY = device.PhysicalOffsetY();
  m.LogPixelsX = device.LogPixelsX();
  m.LogPixelsY = device.LogPixelsY();
  // Both resolutions are divisors below.
  RV_ASSERT(m.LogPixelsX > 0 && m.LogPixelsY > 0);
  m.WidthInches = static_cast<double>(m.HorzRes) / m.LogPixelsX;
  m.HeightInches = static_cast<double>(m.VertRes) / m.LogPixelsY;
  m.OffsetXInches = static_cast<double>(m.PhysicalOffsetX) / m.LogPixelsX;
  m.OffsetYInches = static_cast<double>(m.PhysicalOffsetY) / m.LogPixelsY;
  return m;
}

TPrinterMetrics GetPrinterMetrics() { return GetPrinterMetrics(Printer()); }

// --- TRVPrintJobInfo ---------------------------------------------------------------

void TRVPrintJobInfo::FitPageToMetrics(const TPrinterMetrics& m, TNgPoint pageSize) {
  ScaleX = static_cast<float>(m.WidthInches / pageSize.X);
  ScaleY = static_cast<float>(m.HeightInches / pageSize.Y);
  // The smaller ratio fits both ways. An 8.5 by 11 page on a printable 8 by 10.5 gives 0.941 and
  // 0.955, so 0.941 is taken and becomes 0.931 below.
  Scale = std::min(ScaleX, ScaleY);
  // Pages are never enlarged; a reduced page keeps a hair of room.
  Scale = Scale > 1 ? 1.0f : Scale - 0.01f;
  // Centres the page in inches: with 8 inches of width and a scale of 0.931, (8 - 7.915) / 2
  // leaves about 0.04 on each side.
  OffsetX = (m.WidthInches - pageSize.X * Scale) / 2;
  OffsetY = (m.HeightInches - pageSize.Y * Scale) / 2;
  // An unreduced page much shorter than the paper starts at most one inch down instead of in the
  // middle. The next line then keeps the top offset at least as large as the device's physical
  // one.
  if (Scale == 1 && OffsetY > 1) OffsetY = 1.0;
  if (OffsetY < m.OffsetYInches) OffsetY = m.OffsetYInches;
}

void TRVPrintJobInfo::FitPageToPrinter(TPrintDevice& device, TNgPoint pageSize, bool landscape) {
  // The orientation comes first because the device reports its printable area for the orientation
  // the next page gets.
  device.SetOrientation(landscape ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
  FitPageToMetrics(GetPrinterMetrics(device), pageSize);
}

std::string TRVPrintJobInfo::GetPrinterPaperName() const {
  // This asks the shared printer, not the device a job may have been given, and returns an empty
  // name when there is none.
  if (!IsPrinterAvailable()) return "";
  switch (Printer().Setup().PaperId) {
    case QPageSize::Letter: return "Letter";
    case QPageSize::Legal: return "Legal";
    case QPageSize::A4: return "A4";
    default: return "Other";
  }
}

// --- TRVPrintJob ---------------------------------------------------------------------

// What one PrintProducts works with.
struct TRVPrintJob::TRun {
  // Form, Grid and Scripter are borrowed references; the scripter is a local of PrintProducts, so
  // a run must not outlive that call.
  TRVForm& Form;
  TRVProductDataGrid& Grid;
  int Options;
  std::string ModelNumber, DashCode;
  TRVModelDashList Models;
  TRVOutputScripter& Scripter;
};

TRVPrintJob::TRVPrintJob(const TFormatSettings& fs, TPrintDevice* device) : fs_(fs), device_(device) {}

// Resolved at each call: without a device of its own the job uses the shared printer.
TPrintDevice& TRVPrintJob::Device() { return device_ ? *device_ : Printer(); }

std::string TRVPrintJob::JobTitle(TRVForm& form) {
  std::string title = "Ravlen: " + form.QuoteInfo().Company + ": " + form.QuoteInfo().Name;
  // Control characters become spaces. The unsigned cast matters where char is signed: a UTF-8 byte
  // such as 0xC3 would be negative there, count as below 32 and be blanked.
  for (char& ch : title)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
  return title;
}

std::string TRVPrintJob::BuildPageScript(TRVForm& form) {
  std::vector<std::string> lines;
  if (!form.GlobalPrintFunctions().empty()) {
    lines.push_back(form.GlobalPrintFunctions());
    lines.emplace_back();
  }
  for (int n = 0; n < form.PageCount(); ++n) {
    const TRVPage& page = form.GetPage(n);
    if (!page.MultiLineScript.empty()) AddRoutine(lines, "MultiLineOffset", n, page.MultiLineScript);
    if (!page.OnBeforeDataPrintScript.empty()) AddRoutine(lines, "OnBeforeData", n, page.OnBeforeDataPrintScript);
    // This routine is written even for an empty text, unlike the others, whose callers test for
    // the text before they execute them.
    AddRoutine(lines, "OnGetData", n, page.OnGetDataPrintScript);
    if (!page.OnAfterDataPrintScript.empty()) AddRoutine(lines, "OnAfterData", n, page.OnAfterDataPrintScript);
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void TRVPrintJob::DrawPage(TRVForm& form, const TNgGraphicsPage& page, bool landscape) {
  TPrintDevice& device = Device();
  // The layout is set before the page opens, so it applies to that page.
  JobInfo.FitPageToPrinter(device, page.GetSize(), landscape);
  // Only an open page is ended, since NewPage without one would add a blank page. DrawGraphicsPage
  // then opens the next page with the orientation set above.
  if (device.PageOpen()) device.NewPage();
  TNgTransform transform;
  // One scale serves both directions, so the sheet keeps its proportions.
  transform.ScaleX = transform.ScaleY = JobInfo.Scale;
  transform.TranslateX = JobInfo.OffsetX;
  transform.TranslateY = JobInfo.OffsetY;
  TNgDrawOptions options;
  options.TraceThreshold = kPrintTraceThreshold;
  options.Resolution = GetScreenResolution(form.Environment());
  device.DrawGraphicsPage(page, transform, options);
}

void TRVPrintJob::PrintBlankSheet(TRVForm& form, bool withData) {
  TPrintDevice& device = Device();
  try {
    TNgGraphicsDocument document;
    // The job draws the copies itself.
    device.SetCopies(1);
    device.BeginDoc();
    // 16 rides along with the data flags as it always has; it selects nothing.
    const int flags = withData ? rfBackground | rfSingleLine | rfMultiLine | 16 : rfBackground;
    RenderSheet(form, document, flags, 0, 0, withData);
    // Copies come out as whole sets: two copies of three pages print as 1, 2, 3, 1, 2, 3.
    for (int copy = 1; copy <= JobInfo.Copies; ++copy)
      for (int j = 0; j < form.PageCount() && j < document.PageCount(); ++j)
        if (JobInfo.AllPages || j == JobInfo.PageIndex) DrawPage(form, document.GetPage(j), IsLandscape(form.GetPage(j)));
    device.EndDoc();
  } catch (...) {
    device.Abort();
    throw;
  }
}

void TRVPrintJob::PrintProducts(TRVForm& form, TRVProductDataGrid& grid, TRVProductDataGrid* attachGrid, int options,
                                const std::string& modelNumber, const std::string& dashCode) {
  cancelled_ = false;
  TRVOutputScripter scripter(&form.Calculator().Host());
  TRvcEdit edit;
  TRun run{form, grid, options, modelNumber, dashCode, {}, scripter};
  // Scripter points at the local scripter for the length of this call; the scope is declared later
  // and so ends before the scripter is destroyed.
  const TValueScope scripterScope(Scripter, &scripter);
  DeclareOutputScriptNames(scripter, form);
  scripter.Compile(BuildPageScript(form), {.CompileNow = false, .RaiseErrors = false});
  BindOutputScriptControl(scripter, edit, edit.RVLink());
  scripter.Scripter().SetVariable("CtrlType", script::Value(std::string()));
  GridToModelDashList(grid, run.Models);
  PrintedReports.clear();
  AttachGrid = attachGrid;
  TPrintDevice& device = Device();
  try {
    // Grouping needs both the option and a form with multi-line pages; otherwise each product gets
    // its own sheets.
    if (form.HasMultiLinePages() && (options & rpoGroup))
      PrintGrouped(run);
    else
      PrintOneToASheet(run);
  } catch (...) {
    device.Abort();
    throw;
  }
}

void TRVPrintJob::PrintOneToASheet(TRun& run) {
  TPrintDevice& device = Device();
  TRVForm& form = run.Form;
  TNgGraphicsDocument document;
  // The device makes the copies of the whole document.
  device.SetCopies(std::max(1, JobInfo.Copies));
  device.SetTitle(JobTitle(form));
  if (form.PageCount() > 0) device.SetOrientation(OrientationOf(form.GetPage(0)));
  device.BeginDoc();
  run.Scripter.Row = 1;
  run.Scripter.Col = 1;
  const int flags = rfBackground | rfSingleLine | rfMultiLine | ((run.Options & rpoPictures) ? rfPictures : 0);
  for (int i = 0; i < run.Models.Count(); ++i) {
    const TRVModelDash& pair = run.Models.GetItem(i);
    const int row = run.Grid.FindProduct(pair.ModelNumber, pair.DashCode);
    // Products no longer found in the grid are skipped without progress or item events.
    if (row < 0) continue;
    if (OnProgress) {
      bool cont = true;
      // The percentage follows the grid row, not the position in the list: row index 4 of 10 rows
      // reports 50.
      OnProgress(*this, ProgressText(pair.ModelNumber, pair.DashCode),
                 static_cast<int>(std::lround((row + 1) * 100.0 / run.Grid.RowCount())), cont);
      // Cancelling drops the whole document, including the sheets of products already drawn, and
      // OnAfterItem is not raised for the current product.
      if (!cont) {
        cancelled_ = true;
        device.Abort();
        return;
      }
    }
    if (OnBeforeItem) OnBeforeItem(*this, pair.ModelNumber, pair.DashCode);
    form.SetQuoteData(run.Grid, nullptr, nullptr, row);
    // One document serves all products; without clearing it, the next product would be drawn over
    // the last one's sheets.
    document.Clear();
    RenderSheet(form, document, flags, 0, 0, false);
    for (int s = 0; s < form.PageCount() && s < document.PageCount(); ++s) {
      run.Scripter.Page = s;
      if (!JobInfo.AllPages && s != JobInfo.PageIndex) continue;
      const TRVPage& page = form.GetPage(s);
      if (run.Options & rpoRevisedLine) AddPageFootText(document.GetPage(s), RevisedLine(form));
      if (!page.OnBeforeDataPrintScript.empty()) run.Scripter.Execute("OnBeforeData_Page" + std::to_string(s));
      DrawPage(form, document.GetPage(s), IsLandscape(page));
      if (!page.OnAfterDataPrintScript.empty()) run.Scripter.Execute("OnAfterData_Page" + std::to_string(s));
    }
    if (OnAfterItem) OnAfterItem(*this, pair.ModelNumber, pair.DashCode);
  }
  device.EndDoc();
}

std::string TRVPrintJob::RevisedLine(TRVForm& form) const {
  TRVLink* link = form.GetLinks().FindLink("stdLastRevised", 0);
  // Raised in the middle of the job, so PrintProducts aborts the document.
  if (!link) throw EPrintJobError("The sheet has no field stdLastRevised for the revised date");
  const double revised = link->GetDataAsFloat();
  const std::string pattern = form.Environment().DisplayDateFormat + " tt";
  // Now is taken as local time, while the revised date is stored in UTC and converted, so both
  // dates read in the same zone.
  return "Printed: " + FormatDateTime(pattern, Now(), fs_) +
         "   Last Revised: " + FormatDateTime(pattern, Norv_UTCToLocal(revised), fs_);
}

void TRVPrintJob::PrintGrouped(TRun& run) {
  TPrintDevice& device = Device();
  TRVForm& form = run.Form;
  TRVOutputScripter& sc = run.Scripter;
  sc.Row = 1;
  sc.Col = 1;
  TNgGraphicsDocument base, sheet;
  device.SetTitle(JobTitle(form));
  // The job draws the copies of each grouped sheet itself.
  device.SetCopies(1);
  const int pictures = (run.Options & rpoPictures) ? rfPictures : 0;
  // The shared part of the sheets shows the product named by the caller; when the grid lacks it,
  // the form keeps the data it has.
  if (const int row = run.Grid.FindProduct(run.ModelNumber, run.DashCode); row >= 0)
    form.SetQuoteData(run.Grid, nullptr, nullptr, row);
  // base holds what all grouped sheets share. The multi-line parts are left out here and drawn per
  // product onto a copy of it.
  RenderSheet(form, base, rfBackground | rfSingleLine | pictures, 0, 0, false);
  if (form.PageCount() > 0) device.SetOrientation(OrientationOf(form.GetPage(0)));
  device.BeginDoc();
  for (int q = 0; q < base.PageCount() && q < form.PageCount(); ++q) {
    const TRVPage& page = form.GetPage(q);
    // A count below 1 would leave the sheet never full: its products would
    // be drawn past the page.
    const int countX = std::max(1, page.MultiLineCountX);
    const int countY = std::max(1, page.MultiLineCountY);
    const std::string suffix = "_Page" + std::to_string(q);
    sc.Page = q;
    sc.Row = 1;
    sc.Col = 1;
    bool placed = false;  // products on the sheet not yet emitted
    // Emits the sheet only when it holds a product, so a script asking for a new page at the very
    // start prints nothing, and always returns to the first cell.
    const auto flush = [&] {
      if (placed) EmitGroupedSheet(run, sheet.GetPage(q), q);
      placed = false;
      sc.Row = 1;
      sc.Col = 1;
    };
    for (int i = 0; i < run.Models.Count(); ++i) {
      const TRVModelDash& pair = run.Models.GetItem(i);
      const int row = run.Grid.FindProduct(pair.ModelNumber, pair.DashCode);
      if (row < 0) continue;
      // Cells fill downwards, then across. With 2 columns of 3 rows, the sixth product leaves Row
      // at 4 in column 2, so the seventh starts a new sheet.
      if (sc.Row > countY && sc.Col >= countX) flush();
      form.SetQuoteData(run.Grid, nullptr, nullptr, row);
      if (!page.OnBeforeDataPrintScript.empty()) {
        // Reset for each product, so only a request made by this run of the script ends the sheet.
        // The current product then goes to the first cell of the next one.
        sc.NeedNewPage = false;
        sc.Execute("OnBeforeData" + suffix);
        if (sc.NeedNewPage) flush();
      }
      // The first cell marks a fresh sheet, which starts as a copy of base and so loses the
      // previous products.
      if (sc.Row == 1 && sc.Col == 1) sheet.Assign(base);
      // The column is full but another is free: with 3 rows, Row 4 in column 1 becomes Row 1 in
      // column 2.
      if (sc.Row > countY && sc.Col < countX) {
        sc.Row = 1;
        sc.Col = sc.Col + 1;
      }
      sc.ProcessingMultilineData = true;
      if (!page.MultiLineScript.empty()) {
        sc.Execute("MultiLineOffset" + suffix);
      } else {
        // Without a script the cells form a regular grid: column 2 and row 3 with offsets of 4 and
        // 2 give an X offset of 4 and a Y offset of 4.
        sc.XOffset = (sc.Col - 1) * page.MultiLineOffsetX;
        sc.YOffset = (sc.Row - 1) * page.MultiLineOffsetY;
      }
      RenderSheet(form, sheet, rfMultiLine | pictures, static_cast<float>(sc.XOffset), static_cast<float>(sc.YOffset),
                  false, page.OnGetDataPrintScript.empty() ? nullptr : &sc);
      placed = true;
      // Row moves on before OnAfterData runs, so that script sees the position after the product
      // just drawn.
      sc.Row = sc.Row + 1;
      sc.ProcessingMultilineData = false;
      if (!page.OnAfterDataPrintScript.empty()) sc.Execute("OnAfterData" + suffix);
    }
    // Emits the last, partly filled sheet before the next form page begins.
    if (sc.Row != 1 || sc.Col != 1) flush();
  }
  device.EndDoc();
  // Raised only once the document has completed, and for each row of the grid.
  if (OnAfterItem)
    for (int row = 0; row < run.Grid.RowCount(); ++row)
      OnAfterItem(*this, run.Grid.GetModelNumber(row), run.Grid.GetDashCode(row));
}

void TRVPrintJob::EmitGroupedSheet(TRun& run, TNgGraphicsPage& page, int pageIndex) {
  // The foot text is added once, before the loop, so all copies carry the same time. Copies of a
  // grouped sheet follow each other directly.
  AddPageFootText(page, "Printed on " + FormatDateTime("mmm d, yyyy h:nn am/pm", Now(), fs_));
  const bool landscape = IsLandscape(run.Form.GetPage(pageIndex));
  for (int copy = 0; copy < std::max(1, JobInfo.Copies); ++copy) DrawPage(run.Form, page, landscape);
}

}  // namespace rv
