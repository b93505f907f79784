// TRVCalcLibrary: the calculation library every calculator registers.  It
// gives sheet scripts the members of the system's own classes: the Excel
// definitions (XLDefs), the link lists, the rates (FixedRates), the
// product grids and the grids scripts create, address lists and the sheet
// header, and a few global functions (units, pictures, dates, items,
// scratch grids and string lists).  The sheet's own object (RVForm) is
// registered by the sheet (sheets/form/FormScriptClass.h).  Every member has a fixed argument
// count; object results are the object itself, Nothing standing for none.
//
// Its state is UseAltData, which the script function SetUseAltData sets
// (every calc block begins with SetUseAltData(bUseAltData)) and the link
// lists' Data member reads.
//
// Grids and string lists that scripts create belong to the script: they go
// with their last reference, or earlier with FreeDataGrid / FreeStringList,
// which free only those (freeing M, dgMaster, any grid the host holds, or
// one object twice is a script error).
#pragma once

#include "platform/script/Engine.h"

namespace rv {

class ICalculationHost;
class TRVDataGrid;

class TRVCalcLibrary : public script::Library {
public:
  void Register(script::Engine& engine) override;
  bool UseAltData = false;
  // The calculator's host: the sheet's fields, its environment (debug
  // mode, display date format, picture root) and the folder pictures are
  // saved in.  nullptr: no sheet.
  ICalculationHost* Host = nullptr;
};

// The class names the calculator and the output jobs bind their objects with.
inline constexpr const char* kDataGridClass = "TRVDataGrid";
inline constexpr const char* kProductGridClass = "TRVProductDataGrid";
inline constexpr const char* kSourceGridClass = "TRVProductTransferSourceDataGrid";
inline constexpr const char* kCategoryGridClass = "TRVCategoryDataGrid";
inline constexpr const char* kControlLinkListClass = "TRVControlLinkList";
inline constexpr const char* kLinkListClass = "TRVLinkList";
inline constexpr const char* kRateListClass = "TRVInternalRateList";
inline constexpr const char* kFormClass = "TRVForm";
inline constexpr const char* kXLDefinitionsClass = "TRVXLDefinitions";
inline constexpr const char* kXLCommandClass = "TRVXLCommand";
inline constexpr const char* kAddressListClass = "TRVAddressList";
inline constexpr const char* kQuoteInfoClass = "TRVQuoteInfo";

// The data grid a script passed as argument index (0-based) of routine,
// or a script error naming both.
TRVDataGrid& DataGridArgument(script::CallContext& c, std::size_t index, const char* routine);

}  // namespace rv
