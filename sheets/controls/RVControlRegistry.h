// The sheet control classes that page component text makes by name, in
// their registration order.  Each class's published-property table is its
// TClassInfo (core/xml/Properties.h): name, kind, declared stream default
// (none: always written); a control made by name starts from its
// constructor's values.  Classes are added to the table as they are built;
// the others are known by name and cannot be made yet.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/xml/Component.h"

namespace rv {

inline constexpr std::array<std::string_view, 26> kSheetControlClassNames = {
    "TRvcEdit",          "TRvcFloatEdit",
    "TRvcIntEdit",       "TRvcMemoEdit",
    "TRvcPopupListEdit", "TrvcSelfCalcPopupListEdit",
    "TRvcUOMEdit",       "TRvcWeightUOMEdit",
    "TRvcCubeUOMEdit",   "TRvcBarcodeEdit",
    "TRvcSKNEdit",       "TRvcCalendarEdit",
    "TRvcDraw",          "TrvcPicture",
    "TrvcGrid",          "TrvcAddressGrid",
    "TrvcEnterpriseAddressGrid", "TrvcCategoryEdit",
    "TRvcCalendarStringEdit",    "TNorvURLLabel",
    "TrvcProductPopupListEdit",  "TrvcEnterpriseAddressLabel",
    "TRvcISBNEdit",      "TRvcMultiSelectEdit",
    "TRvcKWXFabricEdit", "TRvcPointFormEdit",
};

// Registers every built control class with the class registry, in the
// order above; safe to call from any thread, any number of times.  A
// failure raises std::runtime_error "RVControls.initialization Error: ...".
void RegisterSheetControlClasses();

// The property table of a control class; nullptr for a name that is not a
// control class or whose class is not built yet.
const TClassInfo* FindSheetControlClass(std::string_view name);

// A new control of that class with its constructor's values; nullptr when
// the class cannot be made.
std::unique_ptr<TComponent> CreateSheetControl(std::string_view name);

}  // namespace rv
