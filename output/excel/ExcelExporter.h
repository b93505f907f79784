// The Excel output of a quote sheet: the sheet's Excel mapping (its
// worksheet pages and their commands, sheets/definitions/RVXLCommands.h) fills a copy
// of the retailer's workbook template with product data, product by
// product, and saves the result as one or more workbooks.
//
// The workbook is filled directly through the workbook layer
// (platform/excel): no spreadsheet program runs, so workbook events and
// macros never run and ActiveX controls are not filled (their commands
// record the failure).  .xls and .xlt templates and outputs go through the
// layer's spreadsheet bridge.
//
// Each page routine of the mapping's program (Page<n>) computes the Data of
// the page's commands; the exporter then writes each command's Data into
// the current worksheet:
//   Cell           a typed entry into the cell (a formula only when the
//                  command's Translation is one string literal)
//   Picture        the packed picture fitted and centred into the range
//   Checkbox,
//   RadioButton    "Y" or "True" checks the control, anything else clears it
//   Listbox,
//   OLEComboBox    the item of the drop-down's fill range equal to Data
//   Rectangle,
//   TextBox        the shape's text
// Controls are named in the mapping by their names in the template
// worksheet and found again on a copy by their exact geometry.
//
// Every step is logged (Log, saved as TempFolder + "Debug.txt"); failures
// worth showing go to Errors, and a failing command never stops the
// export.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "output/excel/ExcelExportOptions.h"
#include "platform/excel/Workbook.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/definitions/RVXLCommands.h"

namespace rv {

class TRVClientPrefs;

// What the exporter needs of a quote sheet.
class IExcelOutputSheet {
public:
  virtual ~IExcelOutputSheet() = default;
  virtual TRVXLDefinitions& ExcelDefinitions() = 0;
  // The embedded template's bytes.
  virtual const std::string& ExcelTemplate() = 0;
  // The sheet file's name; the temporary template copy is named after it.
  virtual std::string SheetFileName() = 0;
  // The sheet as the calculator's host: fields, rates, environment, budget.
  virtual ICalculationHost& CalculationHost() = 0;
  // Fills the sheet from row of grid.
  virtual void SetQuoteData(TRVProductDataGrid& grid, int row) = 0;
  // Where packed pictures that name a file are looked up: the picture
  // root and the folder (a database, or the common pictures) below it.
  virtual std::string PictureRoot() { return {}; }
  virtual std::string PictureFolder() { return {}; }
};


class TRVExcelScriptLibrary;

class TRVExcelExporter {
public:
  using TProgress = std::function<void(int position, int max, bool& cancel, const std::string& text)>;
  using TProductEvent = std::function<void(TRVExcelExporter& sender, const std::string& modelNumber,
                                           const std::string& dashCode)>;

  TRVExcelExporter();
  ~TRVExcelExporter();
  TRVExcelExporter(const TRVExcelExporter&) = delete;
  TRVExcelExporter& operator=(const TRVExcelExporter&) = delete;

  TProgress OnProgress;
  TProductEvent OnBeforeProduct, OnAfterProduct;
  // Client preferences whose ExcelVersion and ExcelLCID are read and kept;
  // SavePrefs is called when the version changed.  Optional.
  TRVClientPrefs* Prefs = nullptr;
  std::function<void()> SavePrefs;

  // The folder of the temporary template copy, Debug.txt and outputs
  // without a file name; a trailing "/" is added.  The system's temporary
  // folder until the caller sets the install's (TRVDirs::GetTempDir).
  void SetTempFolder(const std::string& folder);
  const std::string& TempFolder() const { return tempFolder_; }

  // Runs the whole export (see above).  fileName "" saves each workbook
  // into TempFolder under a unique name (SavedFiles lists them).  Answers
  // false when a workbook could not be saved (Errors says which) or the
  // export was cancelled; failures before the fill (the template, the
  // bridge) raise after the log is saved.
  bool Execute(IExcelOutputSheet& sheet, TRVProductDataGrid& products, const std::string& modelNumber,
               const std::string& dashCode, std::uint8_t options, const std::string& fileName,
               TRVProductDataGrid* attachmentProducts = nullptr);

  // What the last Execute did.
  std::vector<std::string> Errors, Log;
  std::vector<std::string> SavedFiles;
  std::vector<std::string> AttachmentReports, AppendedReports;
  TRVProductDataGrid* AttachmentProducts = nullptr;
  bool Cancelled = false;

  // The open workbook and its current worksheet (for the product events,
  // where further sheets are added); null outside a fill.
  TWorkbook* Workbook() { return workbook_.get(); }
  int CurrentSheet() const { return sheet_; }
  void SetCurrentSheet(int sheet);
  // The locale id the typed entries are read under.
  int LCID() const { return lcid_; }

  TRVInternalCalculator& Calculator() { return *calculator_; }
  TRVXLControlPositionList& ControlPositions() { return positions_; }

  // Script state as the mapping's program sees it.
  std::int32_t Row = 0, Col = 0, ItemNum = 0, XOffset = 0, YOffset = 0;
  std::string Page, TabTitle, FileNameVar;
  bool NeedNewPage = false, SkipItem = false, ProcessingMultilineData = false;

  // Appends a line to Log and the debug trace.
  void AddLog(const std::string& line);

  // The parts below are public for the script library and the tests.
  void FillCtrlPosList();
  std::string GetXLControlName(const TRVXLFormControlCommand& command, int index);
  void ExecuteCommand(const TRVXLCommand& command, int columnOffset, int controlIndex, int rowOffset);
  // The 1-based row of fillRange ("Lists!$A$1:$A$9", "'My List'!A1:A9",
  // "A1:A9" on the current sheet, or a defined name) whose trimmed text
  // equals the trimmed value ignoring case; -1 when none.
  int FindListIndex(const std::string& fillRange, const std::string& value);
  // Renames the current sheet to the first 31 characters of name, or with
  // " (2)", " (3)" ... when that is taken; answers the name given.
  std::string SetUniqueSheetName(const std::string& name);
  // Copies the template sheet after the first sheet under a unique form of
  // name and makes the copy current; answers the name asked for.
  std::string CopyTemplateSheet(int templateSheet, const std::string& name);
  // The sheet of the running export; null outside Execute.
  IExcelOutputSheet* CurrentOutputSheet() const;
  // Where SavePicture may write: the folder of the output file and TempFolder.
  std::string ResolveScriptFile(const std::string& fileName) const;

private:
  struct TRun;
  bool CheckExcelVersion();
  bool ExportWorkbook(TRun& run, TRVProductDataGrid& batch, const std::string& fileName);
  bool FillWorkbook(TRun& run, TRVProductDataGrid& batch);
  bool FillWorkbookMultiLine(TRun& run, TRVProductDataGrid& batch);
  void NewSheet(TRun& run, int pageIndex, const std::string& modelNumber);
  bool RunPageRoutine(TRun& run, const std::string& routine, const std::string& where);
  void RunCommands(TRun& run, const TRVXLPage& page, bool multiLine, bool onlyMultiLine, int controlIndex,
                   const std::string& where);
  void Progress(int position, int max, const std::string& text);
  std::string SaveWorkbook(TRun& run, const std::string& fileName);
  void RenameToTabTitle(const std::string& where);
  void SaveLog();

  std::unique_ptr<TRVInternalCalculator> calculator_;
  std::shared_ptr<TRVExcelScriptLibrary> library_;
  TRVXLControlPositionList positions_;
  std::unique_ptr<TWorkbook> workbook_;
  int sheet_ = 0;
  int lcid_ = 1033;
  std::string tempFolder_;
  std::string outputFolder_;
  TRun* run_ = nullptr;
};

// Decodes a packed picture (a header without image bytes loads the file
// it names inside the picture folder), limits it to 1200 x 1200 pixels and
// puts it into the cell range, fitted and centred; with rowHeightInches > 0
// the rows first get that height, with fitRowHeight they take the height of
// a picture limited by the range's width.  Answers 0, or -5 when the text
// is no packed picture (the caller then writes the text itself).
int InsertExcelPicture(TWorkbook& workbook, int sheet, const std::string& packedPicture, int row1, int column1,
                       int row2, int column2, double rowHeightInches, bool fitRowHeight,
                       const std::string& pictureRoot = {}, const std::string& pictureFolder = {});

// Excel output needs no spreadsheet program here: always true.
bool IsExcelInstalled();

// Letters, digits, blanks, "(" and ")" stay; every other character becomes "_".
std::string SafeSheetName(const std::string& name);
// The Windows locale id of the environment's locale (LC_ALL, LC_NUMERIC,
// LANG); 1033 when unknown.
int EnvironmentLocaleId();

}  // namespace rv
