/*
 * Turns the list of sheet control names into property tables and new controls. A name's place in
 * kSheetControlClassNames is also the place of its class in kClassInfos, so both arrays must keep
 * the same order. Lookup and creation read these arrays directly and do not need
 * RegisterSheetControlClasses to have run first.
 */
#include "sheets/controls/RVControlRegistry.h"

#include <mutex>
#include <stdexcept>

#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVCalendarEdits.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/controls/RVURLLabel.h"
#include "sheets/controls/RVXmlFragmentEdits.h"

namespace rv {

namespace {

using ClassInfoOf = const TClassInfo& (*)();

// The built classes, by their place among the names; nullptr for a class
// still to come.
constexpr std::array<ClassInfoOf, kSheetControlClassNames.size()> kClassInfos = {
    &TRvcEdit::StaticClassInfo,
    &TRvcFloatEdit::StaticClassInfo,
    &TRvcIntEdit::StaticClassInfo,
    &TRvcMemoEdit::StaticClassInfo,
    &TRvcPopupListEdit::StaticClassInfo,
    &TrvcSelfCalcPopupListEdit::StaticClassInfo,
    &TRvcUOMEdit::StaticClassInfo,
    &TRvcWeightUOMEdit::StaticClassInfo,
    &TRvcCubeUOMEdit::StaticClassInfo,
    &TRvcBarcodeEdit::StaticClassInfo,
    &TRvcSKNEdit::StaticClassInfo,
    &TRvcCalendarEdit::StaticClassInfo,
    &TRvcDraw::StaticClassInfo,
    &TrvcPicture::StaticClassInfo,
    &TrvcGrid::StaticClassInfo,
    &TrvcAddressGrid::StaticClassInfo,
    &TrvcEnterpriseAddressGrid::StaticClassInfo,
    &TrvcCategoryEdit::StaticClassInfo,
    &TRvcCalendarStringEdit::StaticClassInfo,
    &TNorvURLLabel::StaticClassInfo,
    &TrvcProductPopupListEdit::StaticClassInfo,
    &TrvcEnterpriseAddressLabel::StaticClassInfo,
    &TRvcISBNEdit::StaticClassInfo,
    &TRvcMultiSelectEdit::StaticClassInfo,
    &TRvcKWXFabricEdit::StaticClassInfo,
    &TRvcPointFormEdit::StaticClassInfo,
};

}  // namespace

void RegisterSheetControlClasses() {
  static std::once_flag once;
  // When the body throws, the flag stays unset, so the next call starts the loop again from the
  // first class.
  std::call_once(once, [] {
    try {
      for (ClassInfoOf info : kClassInfos)
        if (info) RegisterClass(info());
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("RVControls.initialization Error: ") + e.what());
    }
  });
}

const TClassInfo* FindSheetControlClass(std::string_view name) {
  // The name is compared without regard to case. "trvcintedit" matches place 2, and kClassInfos[2]
  // gives the table of TRvcIntEdit.
  for (std::size_t i = 0; i < kSheetControlClassNames.size(); ++i)
    if (SameText(kSheetControlClassNames[i], name)) return kClassInfos[i] ? &kClassInfos[i]() : nullptr;
  return nullptr;
}

std::unique_ptr<TComponent> CreateSheetControl(std::string_view name) {
  const TClassInfo* info = FindSheetControlClass(name);
  // An unknown name and a class without a factory end the same way, in nullptr.
  if (!info || !info->Factory) return nullptr;
  std::unique_ptr<TPersistent> made = info->Factory();
  auto* component = dynamic_cast<TComponent*>(made.get());
  if (!component) return nullptr;
  // Ownership is given up only after the cast has succeeded; on the failure path above, made still
  // owns the object and deletes it.
  made.release();
  return std::unique_ptr<TComponent>(component);
}

}  // namespace rv
