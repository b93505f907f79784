// The product on a quote sheet: fetching one product's rows, loading the
// product chosen in the tree into the master or a retailer's sheet (a
// master product missing on the retailer sheet is created there), and
// posting the sheet's changed fields back before anything leaves it.
// The window calls these from its tree events; messages go back through
// the caller, which shows them.
#pragma once

#include <cstdint>
#include <string>

#include "core/data/ProductDataGrid.h"

namespace rv {

class TRVClientPort;
class TRVForm;
class TRVUserDef;
struct TRVProduct;

// Rights are TRVSheetRight bits (engine/users/UserDefs.h).
// The master sheet may be edited only by a user with the master-edit right
// and a rights entry for the database whose master rights carry "edit"; a
// user without an entry has no rights there at all.
bool MayEditMaster(const TRVUserDef& user, const std::string& database, int masterRights);
// A retailer sheet is edited with "edit" and without "obsolete".
bool SheetEditable(int rights);

// Whether the product must be loaded into a sheet showing shownModel and
// shownDash with shownRevised; sameProduct tells the review whether the
// sheet keeps the product it showed.
bool ProductNeedsLoad(const TRVProduct& product, const std::string& shownModel, const std::string& shownDash,
                      double shownRevised, bool forceReload, bool& sameProduct);

enum class TProductSaveOutcome { NotSent, Saved, Deleted };

struct TProductSave {
  TProductSaveOutcome Outcome = TProductSaveOutcome::NotSent;
  int FieldsChanged = 0;
  std::string ErrorText;  // the engine's text when the product was deleted
};

class TProductSheetWork {
public:
  explicit TProductSheetWork(TRVClientPort& port) : port_(port) {}

  // One product's row from the master tables (with the master sheet's
  // defaults in empty cells) or from the retailer's tables (retailer is the
  // sheet); the grid is the work's and is overwritten by the next call.
  TRVProductDataGrid& GetProductGrid(TRVForm& master, TRVForm* retailer, bool useMaster, const std::string& modelNumber,
                                     const std::string& dashCode, bool withPictures, bool potentialAssortments);

  // Loads the product into the sheet: the master row on the master sheet,
  // on a retailer's sheet its row with the master row as comparison, both
  // in one request.  retailer nullptr: the master sheet.
  void LoadProduct(TRVForm& master, TRVForm* retailer, const std::string& modelNumber, const std::string& dashCode);

  // A master product missing on the retailer sheet: the sheet starts it
  // from the master row and the engine creates it at once.  False when the
  // sheet's script refused the new product.
  bool CreateOnSheet(TRVForm& master, TRVForm& retailer, const std::string& modelNumber, const std::string& dashCode,
                     const std::string& userName);

  // Posts the changed fields of a visible, enabled, modified sheet.  The
  // status of a product without one becomes Work In Progress before the
  // grid is built, so the engine stores what the screen shows.  A product
  // another user deleted answers Deleted and the sheet is left unmodified.
  TProductSave UpdateCurrentProduct(TRVForm& sheet, bool isMaster, bool newProduct, const std::string& userName);

  TRVProductDataGrid MasterGrid, RetailGrid;

private:
  TRVClientPort& port_;
};

}  // namespace rv
