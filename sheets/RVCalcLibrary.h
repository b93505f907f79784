// TRVCalcLibrary: the calculation library every calculator registers.  Its
// state is UseAltData, which the script function SetUseAltData sets (every
// calc block begins with SetUseAltData(bUseAltData)) and the link lists'
// Data member reads.
#pragma once

#include "platform/script/Engine.h"

namespace rv {

class TRVCalcLibrary : public script::Library {
public:
  void Register(script::Engine& engine) override;
  bool UseAltData = false;
};

// The class names the calculator binds its objects with.
inline constexpr const char* kDataGridClass = "TRVDataGrid";
inline constexpr const char* kProductGridClass = "TRVProductDataGrid";
inline constexpr const char* kSourceGridClass = "TRVProductTransferSourceDataGrid";
inline constexpr const char* kControlLinkListClass = "TRVControlLinkList";
inline constexpr const char* kRateListClass = "TRVInternalRateList";

}  // namespace rv
