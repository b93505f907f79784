// A quote sheet designed in code, saved as a sheet file and loaded again,
// with the fields Name, Cost and Total of table Products; its ForwardCalcs
// block sets Total to twice the Cost.  The grid holds three products, the
// first one named with an "é" and an "&".
#pragma once

#include <memory>
#include <string>

#include "core/data/ProductDataGrid.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "testsupport/ShellCommand.h"
#include "testsupport/TempFolder.h"

namespace rv::test {

template <class T>
void AddExportEdit(TRVPage& page, const std::string& name, const std::string& field, int top) {
  auto control = std::make_unique<T>();
  control->Name = name;
  control->Left = 96;
  control->Top = top;
  control->Width = 96;
  control->Height = 24;
  control->RVLink().SetDataName(field);
  control->RVLink().SetDataTable("Products");
  page.AddControl(std::move(control));
}

// design may set the sheet's template and export blocks before it is saved.
template <class Design>
void MakeExportSheetFile(const std::string& fileName, Design design) {
  TRVForm designed;
  designed.QuoteInfo().MainTable = "Products";
  designed.QuoteInfo().Name = "Retailer";
  TRVPage& page = designed.AddPage("Costs");
  AddExportEdit<TRvcEdit>(page, "edName", "Name", 10);
  AddExportEdit<TRvcFloatEdit>(page, "edCost", "Cost", 40);
  AddExportEdit<TRvcFloatEdit>(page, "edTotal", "Total", 70);
  TRVCalcBlockList& blocks = designed.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("If Q.Cost <> \"\" Then Q.Total = Q.Cost * 2");
  design(designed);
  designed.SaveToFile(fileName, false, false);
}

inline void FillExportGrid(TRVProductDataGrid& grid) {
  grid.AddColumn("Products", "Name", dtString);
  grid.AddColumn("Products", "Cost", dtString);
  grid.AddRow({"M-1", "", "Caf\xE9 & Co", "21"});
  grid.AddRow({"M-2", "A", "Plain", "1.5"});
  grid.AddRow({"M-3", "", "A<B", "4"});
}

// xmllint's answer for the file: --noout without xpath.
inline TCommandResult LintExport(const std::string& file, const std::string& xpath = {}) {
  TCommandResult r = RunCommand("xmllint " + (xpath.empty() ? std::string("--noout") : "--xpath " + ShellQuote(xpath)) +
                                " " + ShellQuote(file) + " 2>&1");
  r.output = TrimLineBreaks(r.output);
  return r;
}

}  // namespace rv::test
