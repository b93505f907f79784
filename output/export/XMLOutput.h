// The XML output of a quote sheet: its XML template (the sheet's
// XMLScript) is turned into a Basic program (XMLTemplate.h) that runs once
// over a grid of products on a calculator with the XML library added; what
// the program writes becomes the retailer's file.
//
// Not to be confused with rv::TRVXMLExporter of core/data, which writes the
// product data grid's own XML.
//
// The program sees, besides the calculator's names:
//   gotoProduct (index)   the sheet filled from that row of the grid
//   nextProduct           the next row; the sheet filled while rows remain
//   currentProduct        the row the sheet was last filled from
//   NUM_PRODUCTS          the grid's row count
//
// Saving: the collected text is written as UTF-8 when it carries no XML
// declaration or declares UTF-8, and as its 1252 bytes when it declares a
// single-byte encoding; no declaration is added.  The file is replaced
// atomically and only after the program has run to its end, so a failed
// run leaves an earlier file as it was.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "sheets/calc/RVCalculator.h"

namespace rv::xmloutput {

class TXMLScriptLibrary;

// What the exporter needs of a sheet.
class IXMLOutputSheet {
public:
  virtual ~IXMLOutputSheet() = default;
  // The sheet's XML template.
  virtual std::string XMLScript() const = 0;
  // The sheet as the calculator's host: its fields, rates, RVForm object,
  // environment and step budget.
  virtual ICalculationHost& CalculationHost() = 0;
  // Fills the sheet from row of grid.
  virtual void SetQuoteData(TRVProductDataGrid& grid, int row) = 0;
};

enum class TXMLOutputResult {
  NoProducts,  // the grid has no rows: nothing ran
  Empty,       // the program wrote nothing: no file written
  Written,     // the file was written (or the text added to the list)
};

// The bytes saved for the collected text (see above).
std::string EncodeXMLOutput(const std::string& output);

class TRVXMLExporter {
public:
  TRVXMLExporter();
  ~TRVXMLExporter();
  TRVXMLExporter(const TRVXMLExporter&) = delete;
  TRVXMLExporter& operator=(const TRVXMLExporter&) = delete;

  TRVInternalCalculator& Calculator() { return *calculator_; }
  TXMLScriptLibrary& Library() { return *library_; }
  std::int32_t CurrentProduct = 0;

  // Runs the sheet's template over grid, the sheet first filled from the
  // row of (modelNumber, dashCode), or row 0 when that product is not in
  // the grid.  With a fileName the result is saved there; with output it
  // is added to it as one item.  attachGrid and options are accepted for
  // the callers' sake and not used.  Compile and script errors raise
  // (ERVCompileError, ERVScriptError); file errors raise EStreamError.
  TXMLOutputResult Execute(IXMLOutputSheet& form, TRVProductDataGrid& grid, const TRVDataGrid* attachGrid, int options,
                           const std::string& fileName, std::vector<std::string>* output,
                           const std::string& modelNumber, const std::string& dashCode);

private:
  void GotoProduct(int index);
  void NextProduct();

  std::unique_ptr<TRVInternalCalculator> calculator_;
  std::shared_ptr<TXMLScriptLibrary> library_;
  IXMLOutputSheet* form_ = nullptr;
  TRVProductDataGrid* grid_ = nullptr;
};

}  // namespace rv::xmloutput
