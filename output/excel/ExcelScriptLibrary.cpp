/*
 * Lets the mapping's script reach the exporter's open workbook through the "excel" object and save
 * packed pictures as JPEG files. Register declares the script classes and binds "excel" to the
 * exporter itself; sheets and cells reach the script as small handles holding the exporter and a
 * position. The workbook is fetched from the exporter at each access, so a handle used while none
 * is open stops the script instead of touching a freed workbook. Both ways of writing a cell end
 * in SetCell. BindDefinitions must follow Register, which sets XLDefs to nothing.
 */
#include "output/excel/ExcelScriptLibrary.h"

#include <filesystem>
#include <memory>

#include "core/pictures/Pictures.h"
#include "output/excel/ExcelExporter.h"
#include "platform/excel/ExcelError.h"
#include "platform/stream/AtomicFile.h"
#include "sheets/calc/RVCalcLibrary.h"

namespace rv {

namespace {

using script::CallContext;
using script::ClassInfo;
using script::Value;

// These strings are the keys under which classes are registered and later looked up. The lookups
// run when a script makes the call, so a class may hand out objects of one registered after it.
constexpr const char* kApplicationClass = "ExcelApplication";
constexpr const char* kWorkbookClass = "ExcelWorkbook";
constexpr const char* kWorksheetClass = "ExcelWorksheet";
constexpr const char* kRangeClass = "ExcelRange";

struct TSheetRef {
  TRVExcelExporter* Exporter;
  int Sheet;
};
// Row and Column are 1-based and were checked against the sheet limits when the handle was made;
// the Value property relies on that and does not check again.
struct TCellRefObject {
  TRVExcelExporter* Exporter;
  int Sheet, Row, Column;
};

// Also called with its result dropped, purely as a guard, before the current sheet is read or
// changed.
TWorkbook& OpenWorkbook(TRVExcelExporter& x) {
  if (!x.Workbook()) throw script::ScriptFault("excel: no workbook is open");
  return *x.Workbook();
}

std::string Text(CallContext& c, std::size_t i) { return c.Arg(i).ToString(c.engine.Formats()); }

// Members outside the subset stop the script with their name.
void Unsupported(ClassInfo& cls, const std::string& what) {
  // One handler catches reads and calls, the other writes. Both capture the text by value because
  // they run long after this function has returned.
  cls.DynamicMembers(
      [what](CallContext& c) -> Value {
        throw script::ScriptFault(what + " has no member \"" + std::string(c.member) + "\" here");
      },
      [what](CallContext& c, const Value&) {
        throw script::ScriptFault(what + " has no member \"" + std::string(c.member) + "\" here");
      });
}

Value SheetObject(script::Engine& e, TRVExcelExporter& x, int sheet) {
  return Value::Owned(std::make_shared<TSheetRef>(TSheetRef{&x, sheet}), e.FindClass(kWorksheetClass));
}

Value WorksheetByName(CallContext& c, TRVExcelExporter& x) {
  const std::string name = Text(c, 0);
  const int sheet = OpenWorkbook(x).FindSheet(name);
  // Position 0 is a valid sheet, so only a negative result means the name was not found.
  if (sheet < 0) throw script::ScriptFault("excel: the workbook has no worksheet \"" + name + "\"");
  return SheetObject(c.engine, x, sheet);
}

void SetCell(TRVExcelExporter& x, int sheet, int row, int column, const std::string& value) {
  TWorkbook& wb = OpenWorkbook(x);
  std::string text = value;
  // Drops the CR of each CR LF pair, so "a\r\nb" becomes "a\nb". The search restarts from the
  // beginning each time, so "\r\r\n" also shrinks to "\n"; a CR without a following LF stays.
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  // An empty value clears the cell rather than storing empty text. Other text is entered as if
  // typed and read under the exporter's locale id.
  if (text.empty()) wb.ClearCell(sheet, row, column);
  else if (text.front() == '=') wb.SetCellText(sheet, row, column, text);  // never a formula
  else wb.SetCellEntry(sheet, row, column, text, x.LCID());
}

void RegisterWorkbookClasses(script::Engine& e, TRVExcelExporter& x) {
  ClassInfo& range = e.Class(kRangeClass);
  range.Property(
      "Value",
      [](CallContext& c) -> Value {
        auto& r = c.Self<TCellRefObject>();
        const TCellValue v = OpenWorkbook(*r.Exporter).Cell(r.Sheet, r.Row, r.Column);
        if (v.Kind == TCellValue::kNumber) return Value(v.Number);
        // A boolean cell carries its state in Number, nonzero being true. Kinds other than number
        // and boolean are answered as their text.
        if (v.Kind == TCellValue::kBoolean) return Value(v.Number != 0);
        return Value(v.Text);
      },
      [](CallContext& c, const Value& v) {
        auto& r = c.Self<TCellRefObject>();
        SetCell(*r.Exporter, r.Sheet, r.Row, r.Column, v.ToString(c.engine.Formats()));
      });
  Unsupported(range, "a cell");

  ClassInfo& sheet = e.Class(kWorksheetClass);
  sheet.Property(
      "Name", [](CallContext& c) -> Value {
        auto& s = c.Self<TSheetRef>();
        return Value(OpenWorkbook(*s.Exporter).SheetName(s.Sheet));
      },
      [](CallContext& c, const Value& v) {
        auto& s = c.Self<TSheetRef>();
        // The workbook layer's refusal of a name is turned into a script fault carrying the same
        // message.
        try {
          OpenWorkbook(*s.Exporter).RenameSheet(s.Sheet, v.ToString(c.engine.Formats()));
        } catch (const EExcelError& e) {
          throw script::ScriptFault(e.what());
        }
      });
  sheet.Method("Activate", 0, [](CallContext& c) {
    auto& s = c.Self<TSheetRef>();
    OpenWorkbook(*s.Exporter);
    s.Exporter->SetCurrentSheet(s.Sheet);
    return Value();
  });
  // Shared by Cells and Range, so both get the same bounds check: Cells(4, 2) and Range("B4")
  // address the same cell. The lambdas below copy it because this local is gone when they run.
  const auto cellObject = [](CallContext& c, int row, int column) {
    auto& s = c.Self<TSheetRef>();
    if (row < 1 || row > MaxSheetRows || column < 1 || column > MaxSheetColumns)
      throw script::ScriptFault("excel: cell (" + std::to_string(row) + ", " + std::to_string(column) + ") lies outside the sheet");
    return Value::Owned(std::make_shared<TCellRefObject>(TCellRefObject{s.Exporter, s.Sheet, row, column}), c.engine.FindClass(kRangeClass));
  };
  sheet.Method("Cells", 2, [cellObject](CallContext& c) { return cellObject(c, c.Arg(0).ToInt(), c.Arg(1).ToInt()); });
  sheet.Method("Range", 1, [cellObject](CallContext& c) {
    const std::string address = Text(c, 0);
    const auto ref = ParseCellRef(address);
    if (!ref) throw script::ScriptFault("excel: \"" + address + "\" is no cell address");
    return cellObject(c, ref->Row, ref->Column);
  });
  Unsupported(sheet, "a worksheet");

  // A workbook object is the exporter under another class, not a handle of its own, so ActiveSheet
  // follows whichever sheet is current at the call.
  ClassInfo& book = e.Class(kWorkbookClass);
  book.Method("ActiveSheet", 0, [](CallContext& c) {
    auto& ex = c.Self<TRVExcelExporter>();
    OpenWorkbook(ex);
    return SheetObject(c.engine, ex, ex.CurrentSheet());
  });
  book.Method("Worksheets", 1, [](CallContext& c) { return WorksheetByName(c, c.Self<TRVExcelExporter>()); });
  book.Property("Name", [](CallContext& c) -> Value {
    // Taken from FileNameVar, not from the workbook: "out/Quote.xlsx" gives "Quote.xlsx".
    return Value(std::filesystem::path(c.Self<TRVExcelExporter>().FileNameVar).filename().string());
  });
  Unsupported(book, "the workbook");

  ClassInfo& app = e.Class(kApplicationClass);
  app.Method("RunMacro", 1, [](CallContext& c) {
    // Macros never run here; the workbook keeps them for the retailer.
    auto& ex = c.Self<TRVExcelExporter>();
    const std::string line = "Macro not run: " + Text(c, 0);
    ex.Errors.push_back(line);
    ex.AddLog(line);
    return Value();
  });
  app.Method("ActiveSheet", 0, [](CallContext& c) {
    auto& ex = c.Self<TRVExcelExporter>();
    OpenWorkbook(ex);
    return SheetObject(c.engine, ex, ex.CurrentSheet());
  });
  app.Method("ActiveWorkbook", 0, [](CallContext& c) {
    auto& ex = c.Self<TRVExcelExporter>();
    OpenWorkbook(ex);
    return Value::Object(&ex, c.engine.FindClass(kWorkbookClass));
  });
  app.Method("WorkSheets", 1, [](CallContext& c) { return WorksheetByName(c, c.Self<TRVExcelExporter>()); });
  app.Method("SetCellValue", 3, [](CallContext& c) {
    auto& ex = c.Self<TRVExcelExporter>();
    const std::string letters = Text(c, 0);
    // The column comes as letters and the row as a number: ("B", 4, value) writes row 4, column 2
    // of the current sheet.
    const int column = ColumnLettersToNumber(letters), row = c.Arg(1).ToInt();
    if (column < 1 || row < 1 || row > MaxSheetRows) throw script::ScriptFault("SetCellValue: no cell " + letters + std::to_string(row));
    OpenWorkbook(ex);
    SetCell(ex, ex.CurrentSheet(), row, column, Text(c, 2));
    return Value();
  });
  Unsupported(app, "excel");
  // The binding borrows the exporter, which must outlive the engine's use of "excel".
  e.BindObject("excel", Value::Object(&x, &app));
}

}  // namespace

void TRVExcelScriptLibrary::Register(script::Engine& e) {
  // XLDefs.Command and a command's Data are the calculation library's (every
  // calculator registers it): XLDefs is only bound here, per run.
  e.BindObject("XLDefs", Value::Nothing());
  RegisterWorkbookClasses(e, exporter_);

  TRVExcelExporter& x = exporter_;
  e.DefineFunction("SavePicture", 4, [&x](CallContext& c) {
    const std::string packed = Text(c, 0);
    if (packed.empty()) return Value(0);
    std::string file;
    try {
      // The target is resolved before the picture is decoded, so a refused path stops the script
      // even when the text is no packed picture.
      file = x.ResolveScriptFile(Text(c, 1));
    } catch (const EExcelError& e) {
      throw script::ScriptFault(std::string("SavePicture: ") + e.what());
    }
    TRVPicture picture;
    int result = LoadPictureFromPackedData(packed, picture);
    if (result == -5) return Value(-5);
    // On -3 the picture is fetched again through the sheet's picture root and folder. Without a
    // running sheet, or when that load fails too, the graphic stays null.
    if (result == -3) {
      IExcelOutputSheet* sheet = x.CurrentOutputSheet();
      std::string jpeg;
      if (sheet && LoadJPEGFromPackedData(packed, jpeg, sheet->PictureRoot(), sheet->PictureFolder()) == 0)
        picture.Graphic.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()));
    }
    // No usable picture also answers 0, so 0 does not prove that a file was written.
    if (picture.Graphic.isNull()) return Value(0);
    // Both limits must be positive to take effect; with 800 and 0 the picture keeps its size.
    if (c.Arg(2).ToInt() > 0 && c.Arg(3).ToInt() > 0) LimitGraphicSize(picture.Graphic, c.Arg(2).ToInt(), c.Arg(3).ToInt());
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteFileAtomic(file, EncodeJPEG(picture.Graphic, 90));
    return Value(0);
  });
}

void TRVExcelScriptLibrary::BindDefinitions(script::Engine& e, TRVXLDefinitions& definitions) {
  // Replaces the empty XLDefs left by Register. The definitions are borrowed, so they must live as
  // long as scripts may use the name.
  e.BindObject("XLDefs", Value::Object(&definitions, &e.Class(kXLDefinitionsClass)));
}

}  // namespace rv
