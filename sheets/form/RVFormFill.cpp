/*
 * Fills a sheet's fields from product grids, starts new products in it and reads status, product
 * data and rates back, all on the state of form_. A field is one link list: its first link
 * supplies the name, table and item position for the look-ups, and the value is then set on the
 * whole list. The fills write in layers, from cleared data through rates, defaults and
 * translations to the row's own values, and a later layer overwrites an earlier one, so the order
 * of the calls decides the result. Calculation blocks run on the finished values, and RunCalcBlock
 * then looks for links they modified.
 */
#include "sheets/form/RVFormFill.h"

#include <algorithm>

#include "core/base/TextTrim.h"
#include "core/base/ValueScope.h"
#include "core/data/BatchFiles.h"
#include "core/data/Products.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace rv {

namespace {

constexpr const char* kModelNumber = "ModelNumber";
constexpr const char* kDashCode = "DashCode";
constexpr const char* kStatusField = "stdRVStatus";
constexpr std::uint8_t kWorkInProgress = 3;

// A value of the grid as a field takes it: the grid's own null value (the
// mark an import leaves where the file gives nothing, and what an item
// beyond the cell's last one reads as) is no value on the sheet.
std::string FieldValue(const TRVDataGrid& grid, std::string value) {
  if (!grid.NullValue().empty() && value == grid.NullValue()) value.clear();
  return value;
}

// A cell's value for a link: the whole cell, or item N of it.
std::string CellValue(TRVDataGrid& grid, int col, int row, int position) {
  const std::string cell = grid.GetCell(col, row);
  // The null test follows the split, so one null item clears only the field that reads that item,
  // not its neighbours in the same cell.
  return FieldValue(grid, position > 0 ? grid.StrInPosition(cell, position) : cell);
}

// The integer of a decimal-places cell; 0 for a text that is none.
int PlacesOf(const std::string& text) {
  try {
    std::size_t used = 0;
    const std::string trimmed = Trim(text);
    const long value = std::stol(trimmed, &used);
    // A number counts only when it takes up the whole trimmed text: "3" gives 3, while "3.5" stops
    // after one of three characters and gives 0. An empty text or one too large for long throws in
    // stol and ends in the handler below.
    return used == trimmed.size() ? static_cast<int>(value) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// The program has a Translations routine only for a sheet with translation
// blocks.
bool HasTranslations(const TRVCalcBlockList& blocks) {
  for (int i = 0; i < blocks.GetCount(); ++i)
    if (blocks.GetBlock(i).Direction == cdirTranslation) return true;
  return false;
}

}  // namespace

// --- SetQuoteData ------------------------------------------------------------

void TRVFormFilling::SetQuoteData(TRVDataGrid& dataGrid, TRVDataGrid* altDataGrid, TRVRateDataGrid* rates, int row) {
  // Address grids ask nobody for their lists while the sheet fills.
  const TValueScope filling(form_.filling_, true);
  const TRepaintHold repaints(form_.repaints_);
  form_.links_.ClearAllData();
  ApplyDecimalPlaces(dataGrid, row);
  if (rates) {
    form_.rateGrid_.Assign(*rates);
    // Without a master grid each rate is written as both value and master value.
    FillRates(form_.rateGrid_, nullptr);
  }
  // Defaults and translations go in before the row's values. FillFromGrid then overwrites every
  // field the row has a column for, so what is set here survives only where the grid has no such
  // column.
  if (altDataGrid) {
    form_.links_.ApplyDefaults();
    ApplyTranslations(altDataGrid, true);
  }
  const int model = dataGrid.IndexOfColumn("", kModelNumber);
  const int dash = dataGrid.IndexOfColumn("", kDashCode);
  if (form_.links_.IndexOf(kModelNumber, 0) >= 0) form_.links_.SetData(dataGrid.GetCell(model, row), kModelNumber, 0);
  if (form_.links_.IndexOf(kDashCode, 0) >= 0) form_.links_.SetData(dataGrid.GetCell(dash, row), kDashCode, 0);
  FillFromGrid(dataGrid, row, false);
  // This has to follow FillFromGrid, because a default option is given only to a field that is
  // still empty.
  FillDefaultOptions();
  FillAddressGrids(dataGrid, row);
  // Filling sets values, and ApplyTranslations marks the sheet modified, so both marks are dropped
  // here. The blocks run afterwards on purpose of this order: a link they modify sets modified_
  // again through ScanModified.
  form_.links_.ClearModified();
  form_.modified_ = false;
  if (form_.c_->CalcBlocks.IndexOf("OnSetQuoteData") >= 0) RunCalcBlock("OnSetQuoteData", false);
  Recalculate(false);
  form_.ForEachControl([](TComponent& c) {
    if (auto* grid = dynamic_cast<TrvcGrid*>(&c)) grid->Repaint();
  });
}

// Sets how many decimals each float edit shows. With neither column in the grid the edits keep
// what they have; with only one, the edits of the other kind get 0 extra places.
void TRVFormFilling::ApplyDecimalPlaces(TRVDataGrid& grid, int row) {
  const int floatCol = grid.IndexOfColumn("", "stdDecimalPlacesFloat");
  const int currencyCol = grid.IndexOfColumn("", "stdDecimalPlacesCurrency");
  if (floatCol < 0 && currencyCol < 0) return;
  int placesFloat = 0, placesCurrency = 0;
  if (floatCol >= 0) placesFloat = PlacesOf(grid.GetCell(floatCol, row));
  if (currencyCol >= 0) placesCurrency = PlacesOf(grid.GetCell(currencyCol, row));
  for (TRvcFloatEdit* edit : form_.floatEdits_) {
    const int places = edit->CurrencySymbol.empty() ? placesFloat : placesCurrency;
    // Counted from DesignPrecision, not from the current RndVisible, so repeated fills do not add
    // up. RndData is the ceiling: design precision 2 with 3 extra places and RndData 4 shows 4.
    edit->RndVisible = std::min(edit->DesignPrecision + places, edit->RndData);
  }
}

// Writes each rate to the field of its name. The masters are read by row number, not by name, so
// masters must hold the same rates in the same order as values. A raise stops the loop and leaves
// the rates already written in place.
void TRVFormFilling::FillRates(TRVRateDataGrid& values, TRVRateDataGrid* masters) {
  for (int r = 0; r < values.RowCount(); ++r) {
    const std::string name = values.GetRateName(r);
    // Raises for a rate the sheet has no field of.
    TRVLinkList* list = form_.links_.FindLinkList(name, 0);
    list->SetData(FloatToStr(values.GetRateValue(r)));
    list->SetMasterData(FloatToStr(masters ? masters->GetRateValue(r) : values.GetRateValue(r)));
  }
}

// Copies one row into the fields, as values or, with master set, as master values; the other side
// of each field is left alone.
void TRVFormFilling::FillFromGrid(TRVDataGrid& grid, int row, bool master) {
  for (int i = 0; i < form_.links_.Count(); ++i) {
    TRVLinkList* list = form_.links_.GetLinkList(i);
    const TRVLink* first = list->GetLink(0);
    // A local look-up: the list's ColumnIndex is the column cached in the
    // grid a sheet is written into (CacheLinkColumns), which the grid the
    // sheet is filled from must not change.
    const int col = grid.IndexOfColumn(first->DataTable(), first->DataName());
    // A field without a column keeps what an earlier step gave it, such as a default or a
    // translation.
    if (col < 0) continue;
    const std::string value = CellValue(grid, col, row, first->DataPosition());
    if (master) list->SetMasterData(value);
    else list->SetData(value);
  }
}

// Gives an empty pop-up field its default option. Only the control of the list's first link is
// looked at, and a DefaultOption outside the option list means there is no default.
void TRVFormFilling::FillDefaultOptions() {
  for (int i = 0; i < form_.links_.Count(); ++i) {
    TRVLinkList* list = form_.links_.GetLinkList(i);
    TRVLink* first = list->GetLink(0);
    auto* popup = dynamic_cast<TRvcPopupListEdit*>(first->Control());
    if (!popup || popup->DefaultOption < 0 || popup->DefaultOption >= static_cast<int>(popup->OptionList().size()))
      continue;
    if (!first->Data().empty()) continue;
    const std::string& option = popup->OptionList()[static_cast<std::size_t>(popup->DefaultOption)];
    const std::size_t eq = option.find('=');
    // The value is what follows the first equals sign, trimmed: "Red = R" stores "R". An option
    // without the sign stores an empty value.
    list->SetData(eq == std::string::npos ? std::string() : Trim(option.substr(eq + 1)));
  }
}

// Fills the address grids from the "Address" table. The company link's item position picks the
// item for the contact fields too, so company and contact come from the same place in their cells.
// Fields without a column stay untouched.
void TRVFormFilling::FillAddressGrids(TRVDataGrid& grid, int row) {
  form_.ForEachControl([&](TComponent& c) {
    auto* address = dynamic_cast<TrvcAddressGrid*>(&c);
    if (!address) return;
    const int position = address->CompanyLink().DataPosition();
    for (TRVAddressFieldList* fields : {&address->CompanyFields, &address->ContactFields})
      for (int f = 0; f < fields->Count(); ++f) {
        const int col = grid.IndexOfColumn("Address", fields->GetFieldName(f));
        if (col >= 0) fields->SetValue(f, FieldValue(grid, grid.StrInPosition(grid.GetCell(col, row), position)));
      }
  });
}

// --- SetCompareData, InitNewProduct ----------------------------------------------

void TRVFormFilling::SetCompareData(TRVDataGrid& dataGrid, TRVDataGrid& masterGrid, int row) {
  const TValueScope filling(form_.filling_, true);
  const TRepaintHold repaints(form_.repaints_);
  form_.links_.ClearAllData();
  // Both grids are read at the same row number, so the caller must have lined up their rows. No
  // defaults, translations or calculation blocks run here: the fields show just what the two grids
  // hold.
  for (TRVDataGrid* grid : {&dataGrid, &masterGrid}) {
    const bool master = grid == &masterGrid;
    for (const char* field : {kModelNumber, kDashCode}) {
      if (form_.links_.IndexOf(field, 0) < 0) continue;
      const std::string value = grid->GetCell(grid->IndexOfColumn("", field), row);
      if (master) form_.links_.SetMasterData(value, field, 0);
      else form_.links_.SetData(value, field, 0);
    }
    FillFromGrid(*grid, row, master);
  }
  // Comes after both grids, since only pictures whose link is still empty are asked for.
  NeedPictures();
}

void TRVFormFilling::NeedPictures() {
  if (!form_.Events.OnNeedPicture) return;
  form_.ForEachControl([&](TComponent& c) {
    auto* picture = dynamic_cast<TrvcPicture*>(&c);
    if (picture && picture->RVLink().Data().empty()) form_.Events.OnNeedPicture(form_, *picture);
  });
}

bool TRVFormFilling::InitNewProduct(const std::string& modelNumber, const std::string& dashCode, TRVDataGrid* altGrid,
                             bool useAltData) {
  TRVRateDataGrid savedRates;
  // The copy is taken before the event because the handler writes straight into rateGrid_. The old
  // rates are needed further down as master values.
  savedRates.Assign(form_.rateGrid_);
  bool cont = true;
  if (form_.Events.OnNewProduct) form_.Events.OnNewProduct(form_, form_.rateGrid_, savedRates, cont, useAltData);
  if (cont) {
    const TRepaintHold repaints(form_.repaints_);
    form_.links_.ClearModified();
    form_.links_.ClearAllData();
    // Takes back the extra decimals that ApplyDecimalPlaces gave the edits for the product shown
    // before.
    for (TRvcFloatEdit* edit : form_.floatEdits_) edit->RndVisible = edit->DesignPrecision;
    form_.links_.ApplyDefaults();
    form_.links_.SetData(modelNumber, kModelNumber, 0);
    form_.links_.SetData(dashCode, kDashCode, 0);
    // Without a handler rateGrid_ still holds the previous product's rates, so they are not filled
    // in. With one, its rates become the values and the rates from before the event the master
    // values.
    if (form_.Events.OnNewProduct && form_.rateGrid_.RowCount() > 0) FillRates(form_.rateGrid_, &savedRates);
    if (altGrid) {
      // The main pass goes first: it alone clears the self-calculated units, copies the pictures
      // and recalculates. The alternate pass then works on that result.
      ApplyTranslations(altGrid, false);
      ApplyTranslations(altGrid, true);
    }
  }
  SetStatus(kWorkInProgress);
  return cont;
}

// --- translations and calculation --------------------------------------------------

void TRVFormFilling::ApplyTranslations(TRVDataGrid* grid, bool useAltData) {
  if (!grid) return;
  if (!useAltData)
    for (int i = 0; i < form_.links_.Count(); ++i) form_.links_.GetLinkList(i)->ClearSelfCalcUnits();
  form_.calculator_->SetMasterGrid(grid);
  form_.calculator_->UseAltData = useAltData;
  if (HasTranslations(form_.c_->CalcBlocks)) form_.calculator_->Execute("Translations");
  // Overrides come after the translations so that they replace translated values, and before the
  // recalculation below so that it works with them.
  ApplyBatchOverrides();
  form_.links_.ApplyDefaults();
  if (!useAltData) {
    // Pictures are read from the grid's first row, and the bound kMaxPictureIndex is included. A
    // picture needs both a column in the grid and a field on the sheet.
    for (int n = 0; n <= kMaxPictureIndex; ++n) {
      const std::string field = PictureFieldName(n);
      const int col = grid->IndexOfColumn("Picture", field);
      if (col >= 0 && form_.links_.IndexOf(field, 0) >= 0) form_.links_.SetData(grid->GetCell(col, 0), field, 0);
    }
    Recalculate(false);
  }
  // Done last, once translations, overrides, defaults and calculation have settled the values. It
  // goes through every link of a list, not just the first.
  for (int i = 0; i < form_.links_.Count(); ++i) {
    TRVLinkList* list = form_.links_.GetLinkList(i);
    for (int k = 0; k < list->Count(); ++k) list->GetLink(k)->RefreshCompareState(list->GetLink(k)->Data());
  }
  form_.modified_ = true;
}

// Lays the batch's values for this product over the fields. The override set is looked up by the
// sheet's file name, then by its template's base name, then under "TXBImport"; the first match is
// used alone, even if it has no row for the product.
void TRVFormFilling::ApplyBatchOverrides() {
  const TRVBatch* batch = form_.env_->Batch.get();
  if (!batch || batch->SheetOverrides.Count() == 0) return;
  const TRVBatchSheetOverrideList& overrides = batch->SheetOverrides;
  int found = overrides.IndexOfTemplate(form_.c_->QuoteInfo.FileName);
  if (found < 0) found = overrides.IndexOfTemplate(SheetBaseName(Trim(form_.c_->QuoteInfo.Template)));
  if (found < 0) found = overrides.IndexOfTemplate("TXBImport");
  if (found < 0) return;
  TRVProductDataGrid& grid = overrides.GetItem(found).Grid;
  // The row is found by the model number and dash code the links hold at this moment, so they must
  // be set before this runs, as InitNewProduct does.
  const int row = grid.FindRow({GetModelNumber(form_), GetDashCode(form_)});
  if (row < 0) return;
  // The product's keys are what found the row, never overridden.
  for (int i = 0; i < form_.links_.Count(); ++i) {
    TRVLinkList* list = form_.links_.GetLinkList(i);
    const TRVLink* first = list->GetLink(0);
    if (SameText(first->DataName(), kModelNumber) || SameText(first->DataName(), kDashCode)) continue;
    const int col = grid.IndexOfColumn("", first->DataName());
    if (col >= 0) list->SetData(CellValue(grid, col, row, first->DataPosition()));
  }
}

void TRVFormFilling::Recalculate(bool useAltData) { RunCalcBlock("", useAltData); }

// UseAltData stays on the calculator between runs, so it is set anew before each one. If the
// script raises, the scan for modified links is skipped.
void TRVFormFilling::RunCalcBlock(const std::string& name, bool useAltData) {
  form_.calculator_->UseAltData = useAltData;
  form_.calculator_->Execute(name);
  ScanModified();
}

// Only ever raises the flag and stops at the first modified link; a sheet already marked modified
// is not scanned at all.
void TRVFormFilling::ScanModified() {
  for (int i = 0; i < form_.links_.Count() && !form_.modified_; ++i)
    if (form_.links_.GetLinkList(i)->IsModified()) form_.modified_ = true;
}

// --- reading back ------------------------------------------------------------------

std::string TRVFormFilling::GetModelNumber(const TRVForm& form) { return form.links_.GetData(kModelNumber, 0); }
std::string TRVFormFilling::GetDashCode(const TRVForm& form) { return form.links_.GetData(kDashCode, 0); }

std::uint8_t TRVFormFilling::GetStatus(const TRVForm& form) {
  return static_cast<std::uint8_t>(NormalizeProductStatus(form.links_.GetDataAsInteger(kStatusField, 0)) & 0xFF);
}

// Replaces the low byte only: a normalized status of 0x0203 set to 1 becomes 0x0201.
void TRVFormFilling::SetStatus(std::uint8_t status) {
  const std::uint16_t current = NormalizeProductStatus(form_.links_.GetDataAsInteger(kStatusField, 0));
  form_.links_.SetDataAsInteger(kStatusField, 0,
                                ProductStatusToInteger(static_cast<std::uint16_t>((current & 0xFF00) | status)));
}

// Collects five known fields in one pass over the links and stops once it has them all. A field
// that reads an item of a cell (position other than 0) is passed over, and one the sheet lacks
// leaves its member at the default.
TFormProductInfo TRVFormFilling::GetProductInfo(const TRVForm& form) {
  TFormProductInfo info;
  int found = 0;
  for (int i = 0; i < form.links_.Count() && found < 5; ++i) {
    const TRVLink& link = *form.links_.GetLinkList(i)->GetLink(0);
    if (link.DataPosition() != 0) continue;
    const std::string& name = link.DataName();
    if (SameText(name, kModelNumber)) info.ModelNumber = link.GetDataString();
    else if (SameText(name, kDashCode)) info.DashCode = link.GetDataString();
    else if (SameText(name, "stdLastRevised")) info.LastRevised = link.GetDataAsFloat();
    else if (SameText(name, "stdLastAuthor")) info.LastAuthor = link.GetDataString();
    else if (SameText(name, kStatusField)) {
      const std::uint16_t status = NormalizeProductStatus(form.links_.GetDataAsInteger(kStatusField, 0));
      // The low byte is the status and the high byte goes along unchanged: 0x0203 gives 3 and 2.
      info.Status[0] = static_cast<std::uint8_t>(status & 0xFF);
      info.Status[1] = static_cast<std::uint8_t>(status >> 8);
    } else {
      // Skips the count below, so unrelated fields do not end the search early.
      continue;
    }
    ++found;
  }
  return info;
}

// Refreshes the sheet's own rate grid and returns a reference to it, so a later fill changes what
// the caller holds. A rate without a field reads as 0 here, whereas FillRates raises for it.
TRVRateDataGrid& TRVFormFilling::GetRates() {
  for (int r = 0; r < form_.rateGrid_.RowCount(); ++r) {
    const int list = form_.links_.IndexOf(form_.rateGrid_.GetRateName(r), 0);
    form_.rateGrid_.SetRateValue(r, list < 0 ? 0.0 : form_.links_.GetLinkList(list)->GetLink(0)->GetDataAsFloat());
  }
  return form_.rateGrid_;
}

}  // namespace rv
