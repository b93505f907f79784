/*
 * Runs the text-file blocks of a sheet as one Basic program over a product grid. Execute joins the
 * blocks into source, makes the target folder, opens the writers' folders, binds the run's values
 * and compiles; only then does it call the three routines. The calculator and the writer library
 * belong to the exporter and serve one run after another, while the sheet and the grid stay the
 * caller's. A script's RunQuery leaves through OnRunQuery.
 */
#include "output/export/TextFileExport.h"

#include "core/base/FolderUtils.h"
#include "output/export/NorvXMLScriptLibrary.h"
#include "platform/stream/Stream.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/definitions/RVTextFileDefs.h"

namespace rv {
namespace {

using script::CallContext;
using script::Value;

// The folder part of a file name, "" when it has none.
std::string FolderOf(const std::string& fileName) {
  // Both kinds of separator count and the last one is kept, so "out\a.txt" gives "out\".
  const std::size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

}  // namespace

std::string BlockLineOf(const TRVTextFileDefs2009& defs, int line) {
  // Each block takes its head line, its own lines and its end line.
  int first = 1;
  for (int i = 0; i < defs.Blocks.GetCount(); ++i) {
    const TRVCalcBlock& block = defs.Blocks.GetBlock(i);
    const int count = static_cast<int>(block.Calcs.size());
    if (line > first && line <= first + count)
      return "Line " + std::to_string(line) + " (" + block.Name + ", line " + std::to_string(line - first) + ")";
    first += count + 2;
  }
  // Reached for a FUNCTION or END FUNCTION line and for a number beyond the program.
  return "Line " + std::to_string(line);
}

std::string BuildTextExportSource(const TRVTextFileDefs2009& defs) {
  std::string source;
  for (int i = 0; i < defs.Blocks.GetCount(); ++i) {
    const TRVCalcBlock& block = defs.Blocks.GetBlock(i);
    // BlockLineOf relies on this layout of one head line, one line per Calcs entry and one end
    // line; a change here must be made there too.
    source += "FUNCTION " + block.Name + "\r\n";
    for (const std::string& line : block.Calcs) source += line + "\r\n";
    source += "END FUNCTION\r\n";
  }
  return source;
}

TRVTextFileExporter2009::TRVTextFileExporter2009()
    : calculator_(std::make_unique<TRVInternalCalculator>()), writers_(std::make_shared<TNorvXMLScriptLibrary>()) {
  script::Engine& e = calculator_->Scripter();
  e.AddLibrary(writers_);
  e.DefineFunction("RunQuery", 3, [this](CallContext& c) {
    RunQuery(c);
    return Value();
  });
}

TRVTextFileExporter2009::~TRVTextFileExporter2009() = default;

void TRVTextFileExporter2009::RunQuery(CallContext& c) {
  TRVDataGrid& grid = DataGridArgument(c, 2, "RunQuery");
  if (!OnRunQuery) throw script::ScriptFault("RunQuery: this export has no query service");
  // The script passes the statement before the grid, but the event takes the grid first.
  OnRunQuery(*this, c.Arg(0).ToString(), grid, c.Arg(1).ToString());
}

void TRVTextFileExporter2009::Compile(const std::string& source) {
  calculator_->Compile(source, {.RaiseErrors = true});
  // In debug mode the calculator keeps its messages rather than raising;
  // the export cannot run a program that did not compile either way.
  if (!calculator_->Messages.empty()) throw ERVCompileError(calculator_->Messages.front(), {});
}

bool TRVTextFileExporter2009::Execute(ITextExportSheet& form, TRVProductDataGrid& grid, const std::string&,
                                      const std::string&, bool, const std::string& fileName, const TRVDataGrid*) {
  TRVTextFileDefs2009& defs = form.TextFileDefs2009();
  const std::string source = BuildTextExportSource(defs);
  const std::string folder = FolderOf(fileName);
  if (!folder.empty() && !Norv_ForceFolder(folder))
    throw EStreamError("Cannot create the folder \"" + folder + "\" for the export.");

  calculator_->SetHost(&form.CalculationHost());
  writers_->AllowExportFolders(fileName, tempFolder_);
  // These values are kept in members so that what is bound to the engine still exists after this
  // call returns.
  fileName_ = fileName;
  askForPics_ = defs.AskForPics;
  rowCount_ = grid.RowCount();
  script::Engine& e = calculator_->Scripter();
  e.BindVariable("filename", fileName_);
  e.BindVariable("askForPics", askForPics_);
  e.BindVariable("dgDataRowCount", rowCount_);
  e.BindObject("dgData", Value::Object(&grid, &e.Class(kProductGridClass)));

  try {
    Compile(source);
  } catch (const ERVCompileError& error) {
    const auto& d = error.Diagnostics();
    // An error without diagnostics, such as the one Compile raises from kept messages, has no line
    // to translate and goes on unchanged.
    if (d.empty()) throw;
    throw ERVCompileError("Compile Error: " + BlockLineOf(defs, d.front().line) + ": " + d.front().message, d);
  }
  calculator_->Execute("Initialize");
  // With an empty grid the loop is skipped, but Initialize and Finalize still run.
  for (int row = 0; row < grid.RowCount(); ++row) {
    form.SetQuoteData(grid, row);
    calculator_->Execute("ExportProduct");
  }
  calculator_->Execute("Finalize");
  return false;
}

}  // namespace rv
