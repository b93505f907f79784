// The script-driven text-file export of a quote sheet: the blocks of the
// sheet's text-file definitions become Basic functions ("FUNCTION " + block
// name ... "END FUNCTION") on a calculator with the XML writer library
// added, and the run calls
//   Initialize                 once, before the first product
//   ExportProduct              once per row of the grid, the sheet filled
//                              from that row first
//   Finalize                   once, after the last product
// What the files hold, what they are named and where they lie beside the
// chosen file is the sheet scripts' business.  Besides the calculator's
// names the scripts see
//   filename                   the file the user chose
//   askForPics                 the definitions' AskForPics
//   dgData                     the product grid
//   dgDataRowCount             its row count
//   RunQuery (db, sql, grid)   a query through the caller's query service
//
// RunQuery names a database of the script's choosing.  The exporter only
// hands the request on: the service the caller gives (the client's port)
// sends it to the server, which checks the user's right on that database
// before it runs anything.  Without a service RunQuery is a script error.
//
// Scripts' writers reach only the chosen file's folder and the temporary
// folder (TNorvXMLScriptLibrary::AllowExportFolders).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/data/ProductDataGrid.h"
#include "sheets/calc/RVCalculator.h"

namespace rv {

class TRVTextFileDefs2009;
class TNorvXMLScriptLibrary;

// What the exporter needs of a sheet.
class ITextExportSheet {
public:
  virtual ~ITextExportSheet() = default;
  virtual TRVTextFileDefs2009& TextFileDefs2009() = 0;
  // The sheet as the calculator's host (its fields, rates, step budget).
  virtual ICalculationHost& CalculationHost() = 0;
  // Fills the sheet from row of grid.
  virtual void SetQuoteData(TRVProductDataGrid& grid, int row) = 0;
};

class TRVTextFileExporter2009;

// Runs sql on database and fills grid with the answer; raises on failure.
using TRVRunQueryEvent = std::function<void(TRVTextFileExporter2009& sender, const std::string& database,
                                            TRVDataGrid& grid, const std::string& sql)>;

// The program the definitions' blocks make, in list order.
std::string BuildTextExportSource(const TRVTextFileDefs2009& defs);
// "Line n" of that program, with the block and its own line when the line
// lies inside a block: "Line 7 (ExportProduct, line 2)".
std::string BlockLineOf(const TRVTextFileDefs2009& defs, int line);

class TRVTextFileExporter2009 {
public:
  TRVTextFileExporter2009();
  ~TRVTextFileExporter2009();
  TRVTextFileExporter2009(const TRVTextFileExporter2009&) = delete;
  TRVTextFileExporter2009& operator=(const TRVTextFileExporter2009&) = delete;

  TRVInternalCalculator& Calculator() { return *calculator_; }
  TNorvXMLScriptLibrary& WriterLibrary() { return *writers_; }

  // The temporary folder opened to the scripts' writers besides the chosen
  // file's folder ("" : the install's).
  void SetTempFolder(const std::string& folder) { tempFolder_ = folder; }
  const std::string& TempFolder() const { return tempFolder_; }

  TRVRunQueryEvent OnRunQuery;

  // Runs the sheet's text export over grid into fileName's folder, which is
  // created first.  The two texts, withPictures and attachGrid are accepted
  // for the callers' sake and not used.  A compile error raises
  // ERVCompileError ("Compile Error: Line n (block, line k): ..."), a run-time error in any
  // of the three routines ERVScriptError and stops the run there; a folder
  // that cannot be made raises EInOutError.  Returns false, as callers
  // expect of this export.
  bool Execute(ITextExportSheet& form, TRVProductDataGrid& grid, const std::string& unused1,
               const std::string& unused2, bool withPictures, const std::string& fileName,
               const TRVDataGrid* attachGrid);

private:
  void Compile(const std::string& source);
  void RunQuery(script::CallContext& c);

  std::unique_ptr<TRVInternalCalculator> calculator_;
  std::shared_ptr<TNorvXMLScriptLibrary> writers_;
  std::string tempFolder_;
  std::string fileName_;
  bool askForPics_ = false;
  std::int32_t rowCount_ = 0;
};

}  // namespace rv
