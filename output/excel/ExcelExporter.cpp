// The export's course: preparing the mapping's program and the template
// copy, batching the products into files, filling one worksheet set per
// product or several products per worksheet, and saving.
#include "output/excel/ExcelExporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/SystemFolders.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/BatchFiles.h"
#include "core/settings/Prefs.h"
#include "output/excel/ExcelScriptLibrary.h"
#include "platform/excel/ExcelError.h"
#include "platform/excel/SheetNameRules.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/SystemError.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kExcelVersion = "16.0";
// Excel allows no more than 31 characters in a worksheet name.
constexpr int kMaxSheetName = 31;

std::string Caption(const std::string& model, const std::string& dash) { return FormatCaptionWithNote(model, dash, ""); }

// The file name with its extension replaced by suffix.
std::string ReplaceExtension(const std::string& fileName, const std::string& suffix) {
  // The folder stays: "out/quote.xlsx" with suffix "_001-010.xlsx" becomes
  // "out/quote_001-010.xlsx". The suffix has to bring the new extension itself.
  const fs::path p(fileName);
  return (p.parent_path() / (p.stem().string() + suffix)).string();
}

std::string ThreeDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

}  // namespace

// What one Execute shares between its steps.
struct TRVExcelExporter::TRun {
  IExcelOutputSheet& Sheet;
  TRVXLDefinitions& Defs;
  TRVModelDashList Models;
  // At most one row, the product named to Execute, which feeds the common fields of multi-line
  // sheets.
  TRVProductDataGrid Header;
  std::uint8_t Options = 0;
  std::string Template;  // the temporary template copy
  // Set by SaveWorkbook and not reset within one Execute, so one failed file makes the whole
  // export return false.
  bool SaveFailed = false;
  int Zoom = 100;
};

TRVExcelExporter::TRVExcelExporter()
    : calculator_(std::make_unique<TRVInternalCalculator>()),
      library_(std::make_shared<TRVExcelScriptLibrary>(*this)) {
  // Scripts and exporter talk through these members: the fill loops set Row, Col and ItemNum
  // before a routine runs and read back SkipItem, NeedNewPage, TabTitle, XOffset and YOffset after
  // the routines that may set them.
  script::Engine& e = calculator_->Scripter();
  e.BindVariable("Row", Row);
  e.BindVariable("Col", Col);
  e.BindVariable("ItemNum", ItemNum);
  e.BindVariable("XOffset", XOffset);
  e.BindVariable("YOffset", YOffset);
  e.BindVariable("Page", Page);
  e.BindVariable("TabTitle", TabTitle);
  e.BindVariable("filename", FileNameVar);
  e.BindVariable("NeedNewPage", NeedNewPage);
  e.BindVariable("SkipItem", SkipItem);
  e.BindVariable("ProcessingMultilineData", ProcessingMultilineData);
  // A script that assigns NULL gives its command the text "NULL", which ExecuteCommand takes as
  // the order to leave the target alone.
  e.DefineConstant("NULL", script::Value(std::string("NULL")));
  e.AddLibrary(library_);
  SetTempFolder(Norv_GetTempDir());
}

TRVExcelExporter::~TRVExcelExporter() = default;

void TRVExcelExporter::SetTempFolder(const std::string& folder) {
  tempFolder_ = IncludeTrailingSeparator(folder);
}

// sheet counts from 0, while the message names it counting from 1. sheet_ and the workbook's
// active sheet change together, and a bad index throws before either moves.
void TRVExcelExporter::SetCurrentSheet(int sheet) {
  if (!workbook_ || sheet < 0 || sheet >= workbook_->SheetCount()) throw EExcelError("there is no worksheet " + std::to_string(sheet + 1));
  sheet_ = sheet;
  workbook_->ActivateSheet(sheet);
}

// Null outside Execute, since run_ points to a local of that method; callers have to check.
IExcelOutputSheet* TRVExcelExporter::CurrentOutputSheet() const { return run_ ? &run_->Sheet : nullptr; }

void TRVExcelExporter::AddLog(const std::string& line) {
  Log.push_back(line);
  Norv_DebugStr(line);
}

void TRVExcelExporter::Progress(int position, int max, const std::string& text) {
  if (!OnProgress) return;
  // The callback receives the present state and its answer replaces it, so it can set the cancel
  // mark that the export loops test.
  bool cancel = Cancelled;
  OnProgress(position, max, cancel, text);
  Cancelled = cancel;
}

void TRVExcelExporter::SaveLog() {
  if (tempFolder_.empty()) return;
  std::string text;
  for (const std::string& line : Log) text += line + "\r\n";
  try {
    fs::create_directories(tempFolder_);
    WriteFileAtomic(tempFolder_ + "Debug.txt", text);
  } catch (const std::exception& e) {
    Norv_DebugStr(std::string("Debug.txt not written: ") + e.what());
  }
}

bool TRVExcelExporter::CheckExcelVersion() {
  // The workbook layer stands in for the spreadsheet program and reads and
  // writes every format the templates use.
  if (Prefs && Prefs->ExcelVersion != kExcelVersion) {
    Prefs->ExcelVersion = kExcelVersion;
    if (SavePrefs) SavePrefs();
  }
  AddLog(std::string("Excel Version: ") + kExcelVersion);
  return true;
}

// Prepares the state, compiles the mapping's script, writes the template bytes to a temporary
// file, then splits the products into batches and calls ExportWorkbook for each. An exception that
// reaches this method is listed in Errors and thrown on; a failed save is listed too but shows
// only as a false result, as does a cancel.
bool TRVExcelExporter::Execute(IExcelOutputSheet& sheet, TRVProductDataGrid& products, const std::string& modelNumber,
                               const std::string& dashCode, std::uint8_t options, const std::string& fileName,
                               TRVProductDataGrid* attachmentProducts) {
  Cancelled = false;
  AttachmentProducts = attachmentProducts;
  Errors.clear();
  Log.clear();
  SavedFiles.clear();
  AddLog("Initializing Excel");
  Progress(0, 0, "Initializing Excel");
  AddLog("Is Excel Running?: 0");
  AppendedReports.clear();
  TRun run{sheet, sheet.ExcelDefinitions(), {}, {}, options, {}, false, 100};
  run_ = &run;
  GridToModelDashList(products, run.Models);
  // -1 stands for not determined yet; the id found in the environment is then kept in the
  // preferences for later exports.
  lcid_ = Prefs ? Prefs->ExcelLCID : -1;
  if (lcid_ == -1) {
    lcid_ = EnvironmentLocaleId();
    if (Prefs) Prefs->ExcelLCID = lcid_;
  }
  AddLog("LCID: " + std::to_string(lcid_));
  AddLog("Excel Connecting");
  AddLog("Excel Connected");
  const int pageCount = run.Defs.GetPageCount();
  // Shared end of the success and the failure path. run_ is cleared while run still exists, and
  // SaveLog comes last so that the closing lines are in the file too.
  const auto closing = [&] {
    workbook_.reset();
    AddLog("Closing Excel");
    Progress(pageCount, pageCount, "Closing Excel");
    const std::string last = Cancelled ? "Excel Output Cancelled by User" : "Excel Output Completed";
    AddLog(last);
    Progress(pageCount, pageCount, last);
    run_ = nullptr;
    SaveLog();
  };
  try {
    CheckExcelVersion();
    // The mapping's program, on the sheet's calculator host.
    calculator_->SetHost(&sheet.CalculationHost());
    library_->BindDefinitions(calculator_->Scripter(), run.Defs);
    calculator_->Compile(run.Defs.BuildScript(), {.CompileNow = true, .RaiseErrors = false});

    Progress(0, pageCount, "Loading Template...");
    AddLog("Excel Loading Template");
    if (sheet.ExcelTemplate().empty()) {
      Errors.push_back("Error saving temp file: the sheet has no Excel template");
      throw EExcelError("the sheet has no Excel template");
    }
    try {
      fs::create_directories(tempFolder_.empty() ? "." : tempFolder_);
      std::string pattern = tempFolder_ + fs::path(sheet.SheetFileName()).stem().string() + "_XXXXXX_temp" +
                            run.Defs.GetOutputExtension();
      // mkstemps needs six X directly before the suffix and the exact length of what follows them:
      // "_temp" is 5, so with ".xlsx" the suffix is 10.
      const int suffix = static_cast<int>(5 + run.Defs.GetOutputExtension().size());
      const int fd = mkstemps(pattern.data(), suffix);
      if (fd < 0) throw EExcelError(SystemErrorText("Cannot create a temporary file in", tempFolder_, errno));
      run.Template = pattern;
      AddLog("Saving temp file: " + pattern);
      AddLog("saving template");
      const std::string& bytes = sheet.ExcelTemplate();
      std::size_t done = 0;
      // write may take fewer bytes than offered, so the loop goes on from done until the template
      // is complete.
      while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
          // Saved first because close may change errno.
          const int err = errno;
          close(fd);
          throw EExcelError(SystemErrorText("Cannot write file", pattern, err));
        }
        done += static_cast<std::size_t>(n);
      }
      if (close(fd) != 0) throw EExcelError(SystemErrorText("Cannot write file", pattern, errno));
      AddLog("template saved");
    } catch (const std::exception& e) {
      AddLog(std::string("Error saving temp file: ") + e.what());
      Errors.push_back(std::string("Error saving temp file: ") + e.what());
      throw;
    }

    try {
      // Columns first, then the row of the named product. When that product is not found the
      // header stays empty, and FillWorkbookMultiLine then leaves the sheet's data as they are.
      run.Header.AssignColumns(products);
      AddLog("multiline common data");
      if (const int row = products.FindProduct(modelNumber, dashCode); row >= 0) {
        AddLog("Copy header row");
        run.Header.AppendRowFrom(products, row);
      }
      const std::string ext = run.Defs.GetOutputExtension();
      // One file per product overrides the mapping's limit. Limits below 1 become -1, which means
      // all products go into one file.
      int maxQuotes = (options & kExcelFilePerProduct) ? 1 : run.Defs.MaxQuotesPerFile;
      if (maxQuotes < 1) maxQuotes = -1;
      const auto batchOf = [&](TRVProductDataGrid& batch, int first, int last) {
        batch.AssignColumns(products);
        for (int r = first; r <= last; ++r) batch.AppendRowFrom(products, r);
      };
      if (maxQuotes == 1) {
        AddLog("MaxQuotes = 1");
        for (int r = 0; r < products.RowCount() && !Cancelled; ++r) {
          TRVProductDataGrid batch;
          batchOf(batch, r, r);
          const std::string name = fileName.empty() ? std::string()
                                                    : ReplaceExtension(fileName, "_" + SafeFileNamePart(products.GetModelNumber(r)) +
                                                                                     "_" + SafeFileNamePart(products.GetDashCode(r)) + ext);
          ExportWorkbook(run, batch, name);
        }
      } else if (maxQuotes == -1) {
        AddLog("Max Quotes = singlefile");
        ExportWorkbook(run, products, fileName);
      } else {
        AddLog("MaxQuotes >1");
        // With 25 products and a limit of 10 the batches hold rows 0-9, 10-19 and 20-24; the last
        // one is named with "_021-025", since names count from 1.
        for (int first = 0; first < products.RowCount() && !Cancelled; first += maxQuotes) {
          const int last = std::min(products.RowCount(), first + maxQuotes) - 1;
          TRVProductDataGrid batch;
          batchOf(batch, first, last);
          const std::string name =
              fileName.empty() ? std::string() : ReplaceExtension(fileName, "_" + ThreeDigits(first + 1) + "-" + ThreeDigits(last + 1) + ext);
          ExportWorkbook(run, batch, name);
        }
      }
    } catch (...) {
      // The template copy serves all batches, so it is deleted after the last one or on a failure
      // among them. The error_code form of remove does not throw, so a failed deletion cannot
      // replace the exception in flight.
      AddLog("Finally");
      if (!run.Template.empty() && fs::exists(run.Template)) {
        AddLog("Cleanup - Delete temp file: " + run.Template);
        std::error_code ec;
        fs::remove(run.Template, ec);
      }
      throw;
    }
    AddLog("Finally");
    if (!run.Template.empty() && fs::exists(run.Template)) {
      AddLog("Cleanup - Delete temp file: " + run.Template);
      std::error_code ec;
      fs::remove(run.Template, ec);
    }
  } catch (const std::exception& e) {
    if (Errors.empty() || Errors.back().find(e.what()) == std::string::npos) Errors.push_back(e.what());
    closing();
    throw;
  }
  const bool saved = !run.SaveFailed;
  closing();
  return saved && !Cancelled;
}

// Builds one file from a freshly opened template: runs OnAfterOpen, fills the sheets, drops the
// template sheets where copies were made, and saves. The result reports whether the file was
// saved, while Execute itself learns of a failed save through run.SaveFailed.
bool TRVExcelExporter::ExportWorkbook(TRun& run, TRVProductDataGrid& batch, const std::string& fileName) {
  FileNameVar = fileName;
  outputFolder_ = fileName.empty() ? std::string() : fs::path(fileName).parent_path().string();
  if (run.Defs.Options & (1u << xdoDisableEvents)) {
    // The layer runs no workbook events and shows no alerts.
    AddLog("Excel disabling events");
    AddLog("Excel disabling display alerts");
  }
  AddLog("Excel Workbook Open");
  workbook_ = std::make_unique<TWorkbook>();
  try {
    workbook_->OpenFile(run.Template);
  } catch (const std::exception& e) {
    AddLog(std::string("Exception opening Excel workbook: EExcelError ") + e.what());
    workbook_.reset();
    throw;
  }
  AddLog("Workbook Opened");
  AddLog("Excel Activating");
  sheet_ = workbook_->ActiveSheet();
  AddLog("Excel Activated");
  ProcessingMultilineData = false;
  if (!run.Defs.OnAfterOpenScript.empty()) {
    AddLog("OnAfterOpen");
    RunPageRoutine(run, "OnAfterOpen", "OnAfterOpen");
  }
  // Several products share a sheet only when the mapping has repeated pages and the caller asked
  // for it. The fill's result tells whether copies were filled, in which case the template sheets
  // themselves must go.
  const bool copies = run.Defs.HasRepeatedPages() && (run.Options & kExcelMultiLine) ? FillWorkbookMultiLine(run, batch)
                                                                                     : FillWorkbook(run, batch);
  AddLog("Excel Built");
  const int pageCount = run.Defs.GetPageCount();
  bool saved = true;
  // Leaves before saving, so a cancelled batch writes no file; files of earlier batches remain.
  if (Cancelled) {
    workbook_.reset();
    return false;
  }
  if (copies) {
    for (int p = pageCount - 1; p >= 0; --p) {
      // Looked up by name again for each page because a deletion shifts the indexes. The count
      // test below is there since a workbook must keep at least one sheet.
      const int t = workbook_->FindSheet(run.Defs.GetPage(p).Name);
      if (t >= 0 && workbook_->SheetCount() > 1) workbook_->DeleteSheet(t);
    }
  }
  SetCurrentSheet(0);
  const std::string target = SaveWorkbook(run, fileName);
  saved = !target.empty();
  workbook_.reset();
  return saved;
}

// Returns the path written or, after a failure, an empty string. Exceptions derived from
// std::exception do not leave it, so Execute goes on with the next batch.
std::string TRVExcelExporter::SaveWorkbook(TRun& run, const std::string& fileName) {
  std::string target = fileName;
  try {
    if (target.empty()) {
      // No file named: a unique file in TempFolder, which the caller opens.
      fs::create_directories(tempFolder_.empty() ? "." : tempFolder_);
      std::string pattern = tempFolder_ + "Quote_XXXXXX" + run.Defs.GetOutputExtension();
      const int fd = mkstemps(pattern.data(), static_cast<int>(run.Defs.GetOutputExtension().size()));
      if (fd < 0) throw EExcelError(SystemErrorText("Cannot create a temporary file in", tempFolder_, errno));
      close(fd);
      target = pattern;
    }
    AddLog("Saving worksheet: " + target);
    const int pageCount = run.Defs.GetPageCount();
    Progress(pageCount, pageCount, "Saving Worksheet");
    if (!run.Defs.OnBeforeCloseScript.empty()) {
      AddLog("OnBeforeClose");
      RunPageRoutine(run, "OnBeforeClose", "OnBeforeClose");
    }
    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    workbook_->SaveToFile(target);
    SavedFiles.push_back(target);
    return target;
  } catch (const std::exception& e) {
    // A failed system call names the file itself.
    const bool named = dynamic_cast<const ESystemError*>(&e) != nullptr;
    const std::string line = "Error saving workbook" + (named ? std::string() : " " + target) + ": " + e.what();
    AddLog(line);
    Errors.push_back(line);
    run.SaveFailed = true;
    // Deletes only a file made here; a file the caller named is left alone.
    if (fileName.empty() && !target.empty()) {
      std::error_code ec;
      fs::remove(target, ec);
    }
    return {};
  }
}

// Script errors end here: they are logged, listed under where and turned into false. Callers use
// that to skip the writing of a page whose routine failed.
bool TRVExcelExporter::RunPageRoutine(TRun&, const std::string& routine, const std::string& where) {
  try {
    calculator_->Execute(routine);
    return true;
  } catch (const std::exception& e) {
    const std::string line = where + ": " + routine + " " + e.what();
    AddLog(line);
    Errors.push_back(line);
    return false;
  }
}

namespace {

std::string CommandClassName(const TRVXLCommand& command) { return "TRVXL" + command.KindName() + "Command"; }

// Command data outlive a product. Without this a command that the page routine does not set would
// write the previous product's value; emptied, a cell command clears its cell instead.
void ClearData(const TRVXLPage& page) {
  for (int i = 0; i < page.GetCommandCount(); ++i) page.GetCommand(i).Data.clear();
}

}  // namespace

// Three uses: multiLine false runs every command without offsets; multiLine alone runs the common
// ones, those not marked IsMultiline; with onlyMultiLine as well just the marked ones run, moved
// by XOffset and YOffset. Each command has its own try, so one failure does not hold up the rest.
void TRVExcelExporter::RunCommands(TRun&, const TRVXLPage& page, bool multiLine, bool onlyMultiLine, int controlIndex,
                                   const std::string& where) {
  for (int i = 0; i < page.GetCommandCount(); ++i) {
    const TRVXLCommand& command = page.GetCommand(i);
    if (multiLine && command.IsMultiline != onlyMultiLine) continue;
    std::string text = CommandClassName(command) + ": " + command.Translation;
    if (onlyMultiLine) text += "(" + std::to_string(XOffset) + ", " + std::to_string(YOffset) + ")";
    try {
      if (onlyMultiLine) ExecuteCommand(command, XOffset, controlIndex, YOffset);
      else ExecuteCommand(command, 0, 0, 0);
      AddLog(text + (multiLine && !onlyMultiLine ? " ...Complete" : multiLine ? " ...Completed" : "...Completed"));
    } catch (const std::exception& e) {
      if (!multiLine) {
        AddLog(text + "...ERROR " + e.what());
        Errors.push_back(where + ":" + text + " " + e.what());
      } else {
        AddLog(text + " ...Error " + e.what());
        Errors.push_back(text + " - " + e.what());
      }
    }
  }
}

// Gives each product its own set of sheets, or fills the template sheets themselves when
// RenamePages is off or the batch has a single product. Products and pages run backwards because
// each copy is inserted at the same position, so the one made last stands first. The result tells
// ExportWorkbook whether to delete the template sheets.
bool TRVExcelExporter::FillWorkbook(TRun& run, TRVProductDataGrid& batch) {
  Row = 1;
  Col = 1;
  const bool copySheets = run.Defs.RenamePages && batch.RowCount() > 1;
  AddLog("Starting Excel Export");
  const int count = run.Models.Count();
  for (int index = count - 1; index >= 0; --index) {
    const TRVModelDash& md = run.Models.GetItem(index);
    const int row = batch.FindProduct(md.ModelNumber, md.DashCode);
    if (row < 0) continue;
    // Counts within the whole export, not within the batch: the first product of a second batch of
    // ten gets 11.
    ItemNum = index + 1;
    const std::string caption = Caption(md.ModelNumber, md.DashCode);
    Progress(count - index, count, "Exporting " + caption);
    if (Cancelled) break;
    if (OnBeforeProduct) OnBeforeProduct(*this, md.ModelNumber, md.DashCode);
    AddLog("Starting Product: " + caption);
    std::string productSheet;
    for (int p = run.Defs.GetPageCount() - 1; p >= 0; --p) {
      const TRVXLPage& page = run.Defs.GetPage(p);
      const std::string n = std::to_string(p);
      Page = page.Name;
      AddLog("Page " + n + ": " + page.Name);
      const int t = workbook_->FindSheet(page.Name);
      if (t < 0) {
        const std::string line = page.Name + " - " + caption + ": the template has no worksheet named \"" + page.Name + "\"";
        AddLog(line);
        Errors.push_back(line);
        continue;
      }
      SetCurrentSheet(t);
      AddLog("Filling Ctrl Pos List");
      // Must precede the copy: the positions come from the template, where the shapes still bear
      // the designer's names.
      FillCtrlPosList();
      run.Zoom = workbook_->Zoom(sheet_);
      // After a copy sheet_ is the new sheet, so filling it leaves the template sheet as it was
      // for the next product.
      if (copySheets) AddLog("Renamed Sheet: " + CopyTemplateSheet(t, Trim(SafeSheetName(md.ModelNumber + "_" + page.Name))));
      if (p == 0) productSheet = workbook_->SheetName(sheet_);
      run.Sheet.SetQuoteData(batch, row);
      SkipItem = false;
      const std::string where = page.Name + " - " + caption;
      if (!page.OnBeforeDataScript.empty()) RunPageRoutine(run, "OnBeforeData_Page" + n, where);
      if (SkipItem) {
        AddLog("Item Skipped");
      } else {
        ClearData(page);
        const auto start = std::chrono::steady_clock::now();
        if (RunPageRoutine(run, "Page" + n, where)) RunCommands(run, page, false, false, 0, where);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const int commands = page.GetCommandCount();
        char buf[128];
        std::snprintf(buf, sizeof buf, "%d items took %.3f ms.  avg: %.3f ms.", commands, ms, commands ? ms / commands : 0.0);
        AddLog(buf);
      }
      // TabTitle holds the present name before the script runs, so any difference afterwards is a
      // new title the script chose.
      TabTitle = workbook_->SheetName(sheet_);
      if (!page.OnAfterDataScript.empty()) {
        RunPageRoutine(run, "OnAfterData_Page" + n, where);
        if (TabTitle != workbook_->SheetName(sheet_)) {
          RenameToTabTitle(where);
          if (p == 0) productSheet = workbook_->SheetName(sheet_);
        }
      }
    }
    AddLog("Sheet Finishing");
    workbook_->SelectCell(sheet_, 1, 1);
    workbook_->SetZoom(sheet_, run.Zoom);
    if (OnAfterProduct) {
      // Handlers such as the attachment reports insert their sheets after the active one, so the
      // sheet of page 0 is made active first.
      if (const int s = workbook_->FindSheet(productSheet); s >= 0) SetCurrentSheet(s);
      OnAfterProduct(*this, md.ModelNumber, md.DashCode);
    }
  }
  AddLog("Excel Output Completed");
  return copySheets;
}

// Makes the page's template sheet current, stores its shape positions and zoom, restarts Row and
// Col and copies the sheet if RenamePages is set. It throws when the sheet is missing, which ends
// the export, whereas FillWorkbook notes the page and goes on.
void TRVExcelExporter::NewSheet(TRun& run, int pageIndex, const std::string& modelNumber) {
  const TRVXLPage& page = run.Defs.GetPage(pageIndex);
  AddLog("Creating New Page");
  const int t = workbook_->FindSheet(page.Name);
  if (t < 0) throw EExcelError("the template has no worksheet named \"" + page.Name + "\"");
  SetCurrentSheet(t);
  AddLog("Filling Ctrl Pos List");
  FillCtrlPosList();
  run.Zoom = workbook_->Zoom(sheet_);
  Row = 1;
  Col = 1;
  if (run.Defs.RenamePages) AddLog("Renamed Sheet: " + CopyTemplateSheet(t, Trim(SafeSheetName(modelNumber + "_" + page.Name))));
}

// Fills slots on shared sheets, page by page and within a page product by product. Row runs down
// to RowCount, then Col moves on, then a fresh sheet begins. With RowCount 3 and ColCount 2,
// products 1 to 3 take column 1, 4 to 6 column 2, and product 7 finds Row 4 in the last column and
// starts a sheet.
bool TRVExcelExporter::FillWorkbookMultiLine(TRun& run, TRVProductDataGrid& batch) {
  AddLog("Processing Multiline Excel");
  Row = 1;
  Col = 1;
  const int count = run.Models.Count();
  bool sheetHasContent = false;
  for (int p = run.Defs.GetPageCount() - 1; p >= 0; --p) {
    const TRVXLPage& page = run.Defs.GetPage(p);
    const std::string n = std::to_string(p);
    // The new sheet is named after the first product it receives.
    std::string firstModel;
    for (int i = 0; i < count && firstModel.empty(); ++i) {
      const TRVModelDash& md = run.Models.GetItem(i);
      if (batch.FindProduct(md.ModelNumber, md.DashCode) >= 0) firstModel = md.ModelNumber;
    }
    NewSheet(run, p, firstModel);
    Page = page.Name;
    const auto freshSheet = [&](const std::string& model) {
      Row = 1;
      Col = 1;
      workbook_->SelectCell(sheet_, 1, 1);
      workbook_->SetZoom(sheet_, run.Zoom);
      NewSheet(run, p, model);
    };
    for (int index = 0; index < count; ++index) {
      const TRVModelDash& md = run.Models.GetItem(index);
      const int row = batch.FindProduct(md.ModelNumber, md.DashCode);
      if (row < 0) continue;
      ItemNum = index + 1;
      const std::string caption = Caption(md.ModelNumber, md.DashCode);
      const std::string where = page.Name + " - " + caption;
      AddLog("Exporting " + caption);
      Progress(index + 1, count, "Exporting " + caption);
      if (Cancelled) {
        AddLog("Export cancelled by user.");
        break;
      }
      if (page.RowCount < Row && Col == page.ColCount) freshSheet(md.ModelNumber);
      SkipItem = false;
      if (!page.OnBeforeDataScript.empty()) {
        run.Sheet.SetQuoteData(batch, row);
        NeedNewPage = false;
        AddLog("OnBeforeData");
        RunPageRoutine(run, "OnBeforeData_Page" + n, where);
        if (NeedNewPage) freshSheet(md.ModelNumber);
      }
      // Only the first slot of a sheet writes the common fields. The page routine runs for them
      // with the header product's data and again below with the product's own.
      if (Row == 1 && Col == 1) {
        AddLog("Processing Common Fields");
        ProcessingMultilineData = false;
        if (run.Header.RowCount() > 0) run.Sheet.SetQuoteData(run.Header, 0);
        ClearData(page);
        if (RunPageRoutine(run, "Page" + n, where)) RunCommands(run, page, true, false, 0, where);
      }
      if (page.RowCount < Row && Col < page.ColCount) {
        Row = 1;
        Col = Col + 1;
      }
      ProcessingMultilineData = true;
      if (SkipItem) {
        AddLog("Product Skipped");
      } else {
        // Loaded anew because the common fields may have put the header product in place.
        run.Sheet.SetQuoteData(batch, row);
        ClearData(page);
        AddLog("Page " + n);
        if (RunPageRoutine(run, "Page" + n, where)) {
          bool offsets = true;
          if (!page.MultiLineScript.empty()) {
            offsets = RunPageRoutine(run, "MultiLineOffset_Page" + n, where);
          } else {
            // Offsets count from the first slot: with RowOffset 4, Row 3 lies 4 * 2 = 8 rows down,
            // and Col 1 adds no columns.
            XOffset = page.ColOffset * (Col - 1);
            YOffset = page.RowOffset * (Row - 1);
          }
          // The control index counts slots row by row from 0: with ColCount 2, Row 2 and Col 1
          // give 2 * 1 + 1 - 1 = 2.
          if (offsets) RunCommands(run, page, true, true, page.ColCount * (Row - 1) + Col - 1, where);
        }
      }
      sheetHasContent = true;
      TabTitle = workbook_->SheetName(sheet_);
      if (!page.OnAfterDataScript.empty()) {
        run.Sheet.SetQuoteData(batch, row);
        AddLog("OnAfterData");
        RunPageRoutine(run, "OnAfterData_Page" + n, where);
        if (TabTitle != workbook_->SheetName(sheet_)) RenameToTabTitle(where);
      }
      ++Row;
      if (Cancelled) {
        AddLog("Excel Export cancelled by User");
        return run.Defs.RenamePages;
      }
    }
  }
  if (sheetHasContent) {
    workbook_->SelectCell(sheet_, 1, 1);
    workbook_->SetZoom(sheet_, run.Zoom);
  }
  if (OnAfterProduct) {
    AddLog("OnAfterProduct");
    SetCurrentSheet(workbook_->SheetCount() - 1);
    // Handlers run once the pages are filled, because products share sheets here and none has a
    // sheet of its own to follow.
    for (int r = 0; r < batch.RowCount(); ++r) OnAfterProduct(*this, batch.GetModelNumber(r), batch.GetDashCode(r));
  }
  AddLog("Excel Output Completed");
  return run.Defs.RenamePages;
}

std::string TRVExcelExporter::SetUniqueSheetName(const std::string& name) {
  const std::string requested = name.substr(0, kMaxSheetName);
  workbook_->RenameSheet(sheet_, UniqueSheetName(name, workbook_->SheetNames(), sheet_));
  return requested;
}

void TRVExcelExporter::RenameToTabTitle(const std::string& where) {
  // A title the program refuses (a "/", "History") keeps the sheet's name.
  try {
    SetUniqueSheetName(TabTitle);
  } catch (const EExcelError& e) {
    const std::string line = where + ": TabTitle \"" + TabTitle + "\" " + e.what();
    AddLog(line);
    Errors.push_back(line);
  }
}

std::string TRVExcelExporter::CopyTemplateSheet(int templateSheet, const std::string& name) {
  // Named at once: the copy's name is new, so no formula needs rewriting.
  AddLog("Copying Sheet");
  const int copy = workbook_->CopySheet(templateSheet, 1, UniqueSheetName(name, workbook_->SheetNames()));
  AddLog("Activating Sheet");
  SetCurrentSheet(copy);
  AddLog("Renaming Sheet");
  return name.substr(0, kMaxSheetName);
}

// Maps a script's file name to a path under the output folder or, failing that, the temporary one;
// throws if neither accepts it.
std::string TRVExcelExporter::ResolveScriptFile(const std::string& fileName) const {
  const auto inside = [&](const std::string& folder) -> std::string {
    if (folder.empty()) return {};
    // The trailing slash is removed because tempFolder_ ends in one and the prefix test below adds
    // its own.
    std::string base = fs::absolute(folder).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string relative = fileName;
    if (!relative.empty() && relative.front() == '/') {
      // The slash is part of the comparison, so with base "/out" the name "/outer/a.txt" does not
      // match, while "/out/a.txt" becomes "a.txt".
      if (relative.compare(0, base.size() + 1, base + "/") != 0) return {};
      relative = relative.substr(base.size() + 1);
    }
    try {
      return ResolveInside(base, relative);
    } catch (const std::exception&) {
      return {};
    }
  };
  for (const std::string& folder : {outputFolder_, tempFolder_})
    if (std::string path = inside(folder); !path.empty()) return path;
  throw EExcelError("\"" + fileName + "\" lies outside the export's folders");
}

// Works byte by byte: ASCII letters, digits, blanks, round brackets and bytes from 0xC0 stay, the
// rest becomes an underscore. "M-100_Page.1" turns into "M_100_Page_1".
std::string SafeSheetName(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '(' ||
                      u == ')' || u >= 0xC0;
    if (!keep) c = '_';
  }
  return out;
}

// The first variable that is set and not empty decides, even if its locale is unknown: LC_ALL "C"
// gives 1033 without a look at LANG. Only the beginning is compared, so "de_DE.UTF-8" gives 1031.
int EnvironmentLocaleId() {
  static const struct {
    const char* prefix;
    int id;
  } kLocales[] = {{"en_US", 1033}, {"en_GB", 2057}, {"en_CA", 4105}, {"en_AU", 3081}, {"de_DE", 1031}, {"de_AT", 3079},
                  {"de_CH", 2055}, {"fr_FR", 1036}, {"fr_CA", 3084}, {"es_ES", 3082}, {"es_MX", 2058}, {"it_IT", 1040},
                  {"nl_NL", 1043}, {"pt_BR", 1046}, {"pt_PT", 2070}};
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* value = std::getenv(var);
    if (!value || !*value) continue;
    for (const auto& l : kLocales)
      if (std::strncmp(value, l.prefix, std::strlen(l.prefix)) == 0) return l.id;
    return 1033;
  }
  return 1033;
}

bool IsExcelInstalled() { return true; }

}  // namespace rv
