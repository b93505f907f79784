/*
 * Keeps the toolbar's geometry in one constant table and picks positions from it for a given
 * screen width. The buttons and their places come from separate calls and are matched by index:
 * entry i of ButtonLefts belongs to button i of the table. No edge is calculated at run time; it
 * is read from a wide or a narrow column, so a new button needs both numbers.
 */
#include "client/ToolbarLayout.h"

#include <array>

namespace rv {
namespace {

using A = TClientAction;
using I = TToolbarImages;

// The pairs Duplicate/Delete, Print/Export, Multiple/Review,
// UpdateMaster/Rates and Calculator/Notes step by 107 pixels (81 narrow).
constexpr auto kButtons = std::to_array<TToolbarButtonInfo>({
    {"RVToolBtnSetStatus", A::SetProductStatus, 58, I::Toolbar, 1, 1, "Set status for current product", false},
    {"RVToolBtnMaster", A::MasterSheet, 0, I::Toolbar, 76, 46, "View Master Sheet", false},
    {"RVToolBtnQuote", A::QuoteSheet, 4, I::Toolbar, 112, 82, "View Retail Quote Sheet", false},
    {"RVToolBtnNew", A::CreateNewProduct, 8, I::Toolbar, 183, 127, "Create New Product", false},
    {"RVToolBtnDuplicate", A::DuplicateProduct, 12, I::Toolbar, 219, 163, "Duplicate Product", false},
    {"RVToolBtnDelete", A::DeleteProduct, 16, I::Toolbar, 255, 199, "Delete current product", false},
    {"RVToolBtnPrint", A::PrintQuotes, 20, I::Toolbar, 326, 244, "Print Products", false},
    {"RVToolBtnExport", A::ExportQuotes, 24, I::Toolbar, 362, 280, "Export Products", false},
    {"RVToolBtnMultiple", A::CreateMultipleProducts, 28, I::Toolbar, 433, 325, "Create/Modify Multiple Products",
     false},
    {"RVToolBtnReview", A::ReviewMultipleProducts, 52, I::Toolbar, 469, 361, "Review Multiple Products", false},
    {"RVToolBtnUpdateMaster", A::UpdateFromMaster, 32, I::Toolbar, 540, 406, "Update from Master", false},
    {"RVToolBtnRates", A::UpdateRates, 36, I::Toolbar, 576, 442, "Update Loads and Rates", false},
    {"RVToolBtnCalculator", A::ProfitCalculator, 44, I::Toolbar, 647, 487, "Profit Calculator", false},
    {"RVToolBtnNotes", A::Notes, 40, I::Toolbar, 683, 523, "Notes for current product", false},
    {"RVToolBtnDBManagement", A::DatabaseManagement, 70, I::Toolbar, 719, 559, "Database Management", false},
    {"RVToolBtnInternet", A::UpdateFromInternet, 48, I::Toolbar, 755, 595, "Update Ravlen from Internet", false},
    {"RVToolBtnFindSheet", A::DebugOpenSheet, 0, I::Find, 352, 283, "Find a Retailer", true},
    {"RVToolBtnFind", A::FindProduct, 0, I::Find, 786, 588, "Find a Product", true},
});

}  // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const TToolbarButtonInfo> ToolbarButtons() { return kButtons; }

TToolbarPlaces ArrangeToolbarPlaces(int screenWidth) {
  // There are just two layouts: 800 already counts as wide, 799 is narrow, and a larger screen
  // spreads nothing further.
  const bool wide = screenWidth >= kToolbarWideScreen;
  TToolbarPlaces places;
  for (const TToolbarButtonInfo& button : kButtons) places.ButtonLefts.push_back(wide ? button.WideLeft : button.NarrowLeft);
  // These numbers must agree with the find buttons in the table: wide, the retailer combo ends at
  // 9 + 340 = 349 and its button starts at 352; narrow, it ends at 281 and the button starts at
  // 283.
  places.RetailerCombo = wide ? TToolbarComboPlace{9, 340} : TToolbarComboPlace{9, 272};
  places.ProductCombo = wide ? TToolbarComboPlace{380, 400} : TToolbarComboPlace{308, 275};
  return places;
}

}  // namespace rv
