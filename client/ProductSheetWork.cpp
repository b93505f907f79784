/*
 * Moves one product between the engine and a master or retailer sheet. A load builds a grid with
 * one key row, has the port fill it and hands it to the sheet; a save goes the other way, from the
 * sheet's fields through a local grid to SetProducts. MasterGrid and RetailGrid are shared by the
 * loads, so a row from GetProductGrid must be used before the next call refills that grid.
 * CreateOnSheet joins both ways: it fetches the master row, starts the product on the retailer
 * sheet and posts it.
 */
#include "client/ProductSheetWork.h"

#include <cassert>

#include "core/base/TextFields.h"
#include "core/codes/RequestCodes.h"
#include "core/data/Products.h"
#include "core/data/RateDataGrid.h"
#include "core/data/SheetList.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/ServerError.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

namespace {

// The single key row names the product the port is asked for. With picturesOf null the grid gets
// no picture columns.
void PrepareKeyGrid(TRVProductDataGrid& grid, TRVForm* picturesOf, const std::string& modelNumber,
                    const std::string& dashCode) {
  grid.Clear();
  if (picturesOf) AddPictureColumns(*picturesOf, grid);
  grid.AddKeyRow(modelNumber, dashCode, true);
}

bool HasField(TRVForm& sheet, const std::string& name) { return sheet.GetLinks().IndexOf(name, 0) >= 0; }

// The save credits the user: set before the grid is built, so the engine
// stores the author that the status bar shows.
void CreditAuthor(TRVForm& sheet, const std::string& userName) {
  TRVControlLinkList& links = sheet.GetLinks();
  // Written only when the name differs, so a sheet already credited to this user is not touched.
  if (HasField(sheet, "stdLastAuthor") && links.GetData("stdLastAuthor", 0) != userName)
    links.SetData(userName, "stdLastAuthor", 0);
}

// The date the engine gave the save.
void TakeSaveDate(TRVForm& sheet, TRVProductDataGrid& grid) {
  // Reads row 0 of the grid that went through SetProducts, so it has to run after that call.
  // Without the column, a row or the field, the sheet keeps its date.
  const int revised = grid.IndexOfColumn("*", "stdLastRevised");
  if (revised >= 0 && grid.RowCount() > 0 && HasField(sheet, "stdLastRevised"))
    sheet.GetLinks().SetData(grid.GetCell(revised, 0), "stdLastRevised", 0);
}

}  // namespace

bool MayEditMaster(const TRVUserDef& user, const std::string& database, int masterRights) {
  if (!user.AllowMasterEdit) return false;
  // The entry is only tested for being there; the bits themselves come in through masterRights.
  if (user.Rights.IndexOfDatabase(database) < 0) return false;
  return (masterRights & srEdit) != 0;
}

bool SheetEditable(int rights) { return (rights & srEdit) != 0 && (rights & srObsolete) == 0; }

// Model and dash code are compared without regard to case. If they match, only a later revision or
// forceReload causes a load: 45000.75 against a shown 45000.5 loads, an equal date does not.
// sameProduct is set on every path; for another product it takes the value of forceReload.
bool ProductNeedsLoad(const TRVProduct& product, const std::string& shownModel, const std::string& shownDash,
                      double shownRevised, bool forceReload, bool& sameProduct) {
  sameProduct = forceReload;
  if (!SameText(product.ModelNumber, shownModel) || !SameText(product.DashCode, shownDash)) return true;
  sameProduct = true;
  return forceReload || product.LastRevised > shownRevised;
}

TRVProductDataGrid& TProductSheetWork::GetProductGrid(TRVForm& master, TRVForm* retailer, bool useMaster,
                                                      const std::string& modelNumber, const std::string& dashCode,
                                                      bool withPictures, bool potentialAssortments) {
  assert(useMaster || retailer);
  TRVForm& sheet = useMaster ? master : *retailer;
  TRVProductDataGrid& grid = useMaster ? MasterGrid : RetailGrid;
  PrepareKeyGrid(grid, withPictures ? &sheet : nullptr, modelNumber, dashCode);
  port_.RetrieveMultipleProducts(useMaster, sheet.QuoteInfo().MainTable, grid, potentialAssortments);
  // Only the master row gets form defaults; a retailer row is returned as the port filled it.
  if (useMaster) ApplyFormDefaultsToGrid(grid, master, true);
  return grid;
}

void TProductSheetWork::LoadProduct(TRVForm& master, TRVForm* retailer, const std::string& modelNumber,
                                    const std::string& dashCode) {
  TRVRateDataGrid rates;
  TRVForm& sheet = retailer ? *retailer : master;
  sheet.SetEnabled(true);
  // The rates are fetched into a local grid and reach the sheet together with the product's row in
  // SetQuoteData. A sheet without rates costs no request.
  rates.Assign(sheet.RateGrid());
  if (rates.RowCount() > 0) port_.RetrieveRates(rates);
  if (!retailer) {
    TRVProductDataGrid& grid = GetProductGrid(master, nullptr, true, modelNumber, dashCode, true, false);
    master.SetQuoteData(grid, nullptr, &rates, 0);
    return;
  }
  PrepareKeyGrid(MasterGrid, &master, modelNumber, dashCode);
  PrepareKeyGrid(RetailGrid, retailer->PicturesPresent() ? retailer : nullptr, modelNumber, dashCode);
  port_.RetrieveRetailProducts(retailer->QuoteInfo().MainTable, MasterGrid, RetailGrid,
                               retailer->NeedPotentialAssortments());
  // The defaults must be in the master row before the retailer sheet receives it for comparison.
  ApplyFormDefaultsToGrid(MasterGrid, master, true);
  retailer->SetQuoteData(RetailGrid, &MasterGrid, &rates, 0);
}

bool TProductSheetWork::CreateOnSheet(TRVForm& master, TRVForm& retailer, const std::string& modelNumber,
                                      const std::string& dashCode, const std::string& userName) {
  TRVProductDataGrid& grid = GetProductGrid(master, nullptr, true, modelNumber, dashCode, retailer.PicturesPresent(),
                                            retailer.NeedPotentialAssortments());
  // The client asks the stored rates quietly (the sheet's rate request).
  if (!retailer.InitNewProduct(modelNumber, dashCode, &grid, true)) return false;
  retailer.SetEnabled(true);
  // UpdateCurrentProduct returns NotSent for a disabled or unmodified sheet, so both marks are
  // needed for the new product to be posted.
  retailer.SetModified(true);
  UpdateCurrentProduct(retailer, false, true, userName);
  return true;
}

TProductSave TProductSheetWork::UpdateCurrentProduct(TRVForm& sheet, bool isMaster, bool newProduct,
                                                     const std::string& userName) {
  TProductSave save;
  // Committed before the modified test, so that an edit still in the active control counts.
  sheet.CommitActiveControl();
  if (!sheet.Enabled() || !sheet.GetModified()) return save;
  // The status and author are part of the grid, so they are set first:
  // the engine must store the Work In Progress that the status bar shows.
  if (sheet.GetStatus() == 0) sheet.SetStatus(3);
  CreditAuthor(sheet, userName);
  TRVProductDataGrid grid;
  save.FieldsChanged = FormToNewProductGrid(grid, sheet, {.Mode = 2});
  TraceWrite("Updating Product:  Num Fields Changed = " + std::to_string(save.FieldsChanged));
  try {
    port_.SetProducts(isMaster, grid, 0, newProduct ? 1 : 0);
  } catch (const ERVServerError& e) {
    // Any other server error goes on to the caller with the sheet still marked modified, so its
    // edits can be sent again.
    if (e.ResultCode != ERROR_NONEXISTENT_PRODUCT) throw;
    // With the marks cleared, the next update stops at the modified test instead of posting the
    // deleted product again.
    sheet.SetModified(false);
    sheet.GetLinks().ClearModified();
    save.Outcome = TProductSaveOutcome::Deleted;
    save.ErrorText = e.what();
    return save;
  }
  // The date is set before the marks are cleared, so writing it cannot leave the sheet looking
  // modified.
  TakeSaveDate(sheet, grid);
  sheet.SetModified(false);
  sheet.GetLinks().ClearModified();
  save.Outcome = TProductSaveOutcome::Saved;
  return save;
}

}  // namespace rv
