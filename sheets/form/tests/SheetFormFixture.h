// A small quote sheet made in code for the tests of preparing, filling and
// editing: two pages ("Costs" and "Sizes"), a field shown by two edits,
// a rate edit, a currency edit, a calculated field, a check mark, a unit
// pop-up (whose default option is inches) that converts two dimensions, a
// pop-up list, an edit without a field and a product row to fill it from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/data/ProductDataGrid.h"
#include "platform/stream/Stream.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace rv::test {

inline constexpr const char* kTable = "Products";

template <class T>
T& AddControl(TRVPage& page, const std::string& name, const std::string& field, int top = 10) {
  auto control = std::make_unique<T>();
  control->Name = name;
  control->Left = 96;
  control->Top = top;
  control->Width = 96;
  control->Height = 24;
  control->RVLink().SetDataName(field);
  control->RVLink().SetDataTable(kTable);
  return static_cast<T&>(*page.AddControl(std::move(control)));
}

// The sheet as designed, not yet prepared.
inline void DesignSheet(TRVForm& sheet) {
  sheet.QuoteInfo().MainTable = kTable;
  sheet.QuoteInfo().Name = "Fixture";
  TRVPage& costs = sheet.AddPage("Costs");
  auto& price = AddControl<TRvcFloatEdit>(costs, "edPrice", "Price", 10);
  price.RVLink().Required = true;
  AddControl<TRvcFloatEdit>(costs, "edPriceAgain", "Price", 40).RVLink().Required = true;
  AddControl<TRvcFloatEdit>(costs, "edCost", "Cost", 70).RVLink().CalcProc = "ForwardCalcs";
  AddControl<TRvcFloatEdit>(costs, "edTotal", "Total", 100);
  auto& duty = AddControl<TRvcFloatEdit>(costs, "edDuty", "DutyRate", 130);
  duty.RateName = "Duty";
  duty.RateDefault = 5;
  AddControl<TRvcFloatEdit>(costs, "edRetail", "Retail", 160).CurrencySymbol = "$";
  AddControl<TRvcEdit>(costs, "edNothing", "", 190);
  AddControl<TRvcEdit>(costs, "edBogusCalc", "Note", 220).RVLink().CalcProc = "NoSuchBlock";
  AddControl<TRvcDraw>(costs, "ckApproved", "Approved", 250);

  TRVPage& sizes = sheet.AddPage("Sizes");
  auto& unit = AddControl<TRvcUOMEdit>(sizes, "edUnit", "LengthUnit", 10);
  unit.AffectedFields = {"Length", "Width"};
  AddControl<TRvcFloatEdit>(sizes, "edLength", "Length", 40);
  AddControl<TRvcFloatEdit>(sizes, "edWidth", "Width", 70);
  auto& colour = AddControl<TRvcPopupListEdit>(sizes, "edColour", "Colour", 100);
  colour.SetOptionList({"Red = R", "Blue = B"});
  AddControl<TRvcEdit>(sizes, "edSupplier", "Supplier", 130).RVLink().Required = true;

  TRVCalcBlockList& blocks = sheet.CalcBlocks();
  blocks.GetBlock(blocks.IndexOf("ForwardCalcs")).SetText("If Q.Cost <> \"\" Then Q.Total = Q.Cost * 2");
  blocks.GetBlock(blocks.IndexOf("ReverseCalcs")).SetText("Q.Cost = 3");
}

// A designed sheet saved and loaded again, which prepares it.
inline std::unique_ptr<TRVForm> LoadedSheet(std::shared_ptr<const SheetEnvironment> env = nullptr,
                                            void (*design)(TRVForm&) = DesignSheet) {
  TRVForm designed(env);
  design(designed);
  TMemoryStream bytes(designed.SaveToBytes(false));
  auto sheet = std::make_unique<TRVForm>(env);
  sheet->LoadFromStream(bytes);
  return sheet;
}

// One product row with the sheet's fields.
inline void ProductRow(TRVProductDataGrid& grid, const std::vector<std::pair<std::string, std::string>>& values,
                       const std::string& model = "M-100", const std::string& dash = "A") {
  const int row = grid.AddRow({model, dash}, true);
  for (const auto& [field, value] : values) {
    const int col = grid.AddColumn(kTable, field, dtString);
    grid.SetCell(col, grid.FindProduct(model, dash), value);
  }
  (void)row;
}

template <class T>
T& Control(TRVForm& sheet, const std::string& name) {
  for (int p = 0; p < sheet.PageCount(); ++p)
    if (TComponent* c = sheet.GetPage(p).ScrollBox().FindComponent(name)) return dynamic_cast<T&>(*c);
  throw std::runtime_error("no control " + name);
}

inline bool HasControl(TRVForm& sheet, const std::string& name) {
  for (int p = 0; p < sheet.PageCount(); ++p)
    if (sheet.GetPage(p).ScrollBox().FindComponent(name)) return true;
  return false;
}

}  // namespace rv::test
