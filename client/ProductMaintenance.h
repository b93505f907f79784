// The rules of the main window's product maintenance: the model number and
// dash code a new or duplicated product may take, the deletion of the
// products chosen in bulk with its summary, the assortments of a product,
// and the script a sheet-to-sheet data transfer runs.  The window shows the
// dialogs and sends the requests through TDeleteProductsHost.
//
// The conflict check runs against the master list refreshed just before the
// dialog; another user may still create the same key between the check and
// the save, which the engine then takes as an update of that product.
#pragma once

#include <string>
#include <vector>

#include "client/SessionCommands.h"
#include "core/data/Products.h"

namespace rv {

inline constexpr int kModelDashGoAhead = 1;
inline constexpr int kModelDashConflict = 4;

// The warning for the last product of the list whose model number and dash
// code equal the entered ones (ignoring case); no caption when none does.
// verb: "create" or "duplicate".
TClientMessage ModelDashConflict(const TRVProductList& master, const std::string& verb, const std::string& modelNumber,
                                 const std::string& dashCode);

// The red line of the deletion questions: deleting from the master reaches
// every retailer sheet (except in the data-entry edition); selected chooses
// the bulk wording.
std::string DeleteWarningHtml(bool masterMode, const std::string& appType, bool selected);

class TDeleteProductsHost {
public:
  virtual ~TDeleteProductsHost() = default;
  // The progress window's cancel button was pressed.
  virtual bool Cancelled() = 0;
  // "Deleting <product>" as the position-th of count selected products.
  virtual void ShowDeleting(const std::string& text, int position, int count) = 0;
  // Deletes by key; raises on failure.
  virtual void DeleteProduct(const std::string& modelNumber, const std::string& dashCode) = 0;
  // A deletion failed: the sheet's modified flag is cleared.
  virtual void DeleteFailed() {}
};

struct TDeleteSummary {
  int Tried = 0;
  std::vector<std::string> ErrorProducts;  // product texts
  std::vector<std::string> ErrorMessages;  // parallel to ErrorProducts
  bool SelectedDeleted = false;            // the tree's selected product went
};

// Steps 4 of the bulk deletion: every checked product (on a retailer sheet
// only those on the sheet) is deleted in list order until the host says
// cancelled; a failure is collected and the loop goes on.  selected: the
// tree's selected product, or null.
TDeleteSummary DeleteCheckedProducts(const TRVProductList& selection, bool retailerMode, const TRVProduct* selected,
                                     TDeleteProductsHost& host);

// What the summary shows: the count when nothing failed, "Error Deleting"
// when every listed product was tried and failed; no caption when the
// errors dialog is to show instead.
TClientMessage DeleteSummaryMessage(const TDeleteSummary& summary, int listCount);

// The selected product and every master product whose model number equals
// one of the style numbers (trimmed, ignoring case; empty ones skipped), in
// the master's order.
std::vector<TRVProduct> AssortmentProducts(const TRVProduct& selected, const std::vector<std::string>& styleNumbers,
                                           const TRVProductList& master);
TClientMessage NoAssortmentMatchesMessage();

// One line "Q.<field> = S.<field>" per field.  The names become script
// text, so anything but a plain identifier raises ERVClientError.
std::string TransferDataScript(const std::vector<std::string>& fieldNames);

}  // namespace rv

namespace rv {

class TRVClientPort;
class TRVForm;

// Duplicate Product's work on the master sheet showing the original: the
// keys become the new ones, the quote status Work In Progress, every
// picture is re-keyed and uploaded under the new product, and all fields
// go to the engine as a new product (1029); the engine's revision date
// comes back into the sheet.  The sheet is left unmodified.
void DuplicateMasterProduct(TRVForm& master, TRVClientPort& port, const std::string& modelNumber,
                            const std::string& dashCode);

}  // namespace rv
