/*
 * Turns a sheet's XML template into a program, runs it over a product grid and delivers the text
 * it collected. Execute stores the sheet and the grid in form_ and grid_, which gotoProduct and
 * nextProduct use to refill the sheet while the script runs. The text gathers in the library's
 * Output, and the file and the caller's list receive it only after the run has ended without an
 * error.
 */
#include "output/export/XMLOutput.h"

#include <array>

#include "output/export/XMLScriptLibrary.h"
#include "output/export/XMLTemplate.h"
#include "platform/stream/AtomicFile.h"
#include "platform/stream/Stream.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/CodePage.h"

namespace rv::xmloutput {
namespace {

using script::CallContext;
using script::Value;

// The encoding named by a leading XML declaration; "" when there is none.
std::string DeclaredEncoding(std::string_view text) {
  std::size_t b = 0;
  while (b < text.size() && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  text.remove_prefix(b);
  if (!text.starts_with("<?xml")) return {};
  // Without a closing "?>" the whole remaining text is searched.
  const std::string_view decl = text.substr(0, text.find("?>"));
  const std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  const std::size_t open = decl.find_first_of("\"'", at);
  if (open == std::string_view::npos) return {};
  // The value ends at the same kind of quote that opened it, so both quote styles work.
  const std::size_t close = decl.find(decl[open], open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(open + 1, close - open - 1));
}

bool IsSingleByteEncoding(std::string_view name) {
  static constexpr std::array<std::string_view, 8> kNames = {
      "windows-1252", "cp1252", "iso-8859-1", "latin1", "iso-8859-15", "latin-9", "us-ascii", "ascii"};
  for (std::string_view n : kNames)
    if (SameText(n, name)) return true;
  return false;
}

}  // namespace

// The collected text is taken as 1252 bytes. Text without a declaration yields "", which is not
// among the single-byte names, and so is converted to UTF-8.
std::string EncodeXMLOutput(const std::string& output) {
  return IsSingleByteEncoding(DeclaredEncoding(output)) ? output : Win1252ToUtf8(output);
}

TRVXMLExporter::TRVXMLExporter()
    : calculator_(std::make_unique<TRVInternalCalculator>()), library_(std::make_shared<TXMLScriptLibrary>()) {
  script::Engine& e = calculator_->Scripter();
  e.AddLibrary(library_);
  e.DefineFunction("gotoProduct", 1, [this](CallContext& c) {
    GotoProduct(c.Arg(0).ToInt());
    return Value();
  });
  e.DefineFunction("nextProduct", 0, [this](CallContext&) {
    NextProduct();
    return Value();
  });
}

TRVXMLExporter::~TRVXMLExporter() = default;

void TRVXMLExporter::GotoProduct(int index) {
  // Checked before anything changes, so a bad index leaves CurrentProduct and the sheet as they
  // were.
  if (index < 0 || index >= grid_->RowCount())
    throw script::ScriptFault("gotoProduct: there is no product " + std::to_string(index) + " (the grid holds " +
                              std::to_string(grid_->RowCount()) + ")");
  CurrentProduct = index;
  form_->SetQuoteData(*grid_, index);
}

void TRVXMLExporter::NextProduct() {
  // The number goes up even past the last row, so a script can loop until currentProduct reaches
  // NUM_PRODUCTS. With 3 rows, a call at row 2 sets 3 and the sheet keeps the values of row 2.
  ++CurrentProduct;
  if (CurrentProduct < grid_->RowCount()) form_->SetQuoteData(*grid_, CurrentProduct);
}

TXMLOutputResult TRVXMLExporter::Execute(IXMLOutputSheet& form, TRVProductDataGrid& grid, const TRVDataGrid*, int,
                                         const std::string& fileName, std::vector<std::string>* output,
                                         const std::string& modelNumber, const std::string& dashCode) {
  if (grid.RowCount() == 0) return TXMLOutputResult::NoProducts;
  form_ = &form;
  grid_ = &grid;
  calculator_->SetHost(&form.CalculationHost());
  script::Engine& e = calculator_->Scripter();
  // Bound to the member, so the script sees each move; NUM_PRODUCTS is a plain value set once per
  // run.
  e.BindVariable("currentProduct", CurrentProduct);
  e.SetVariable("NUM_PRODUCTS", Value(grid.RowCount()));
  // Compiled by the first run, which raises a compile error.
  calculator_->Compile(ConvertXMLTemplate(form.XMLScript()), {.CompileNow = false});

  // The library outlives the run, so text from an earlier run would otherwise come out again in
  // front of the new one.
  library_->Output.clear();
  const int row = grid.FindProduct(modelNumber, dashCode);
  CurrentProduct = row >= 0 ? row : 0;
  form.SetQuoteData(grid, CurrentProduct);
  calculator_->Execute();

  if (library_->Output.empty()) return TXMLOutputResult::Empty;
  if (!fileName.empty()) WriteFileAtomic(fileName, EncodeXMLOutput(library_->Output));
  // The list gets the text as collected, not the encoded bytes that go to the file.
  if (output) output->push_back(library_->Output);
  return TXMLOutputResult::Written;
}

}  // namespace rv::xmloutput
