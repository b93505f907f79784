/*
 * Ties the sheet control names to their C++ classes, for registration in one go and for creation
 * by name. The name list and kClassInfos run in parallel, so a class must stand at the same place
 * as its name. A nullptr entry marks a name without a class: registration skips it and look-up
 * answers nullptr.
 */
#include "sheets/RVControlRegistry.h"

#include <mutex>
#include <stdexcept>

#include "platform/text/AsciiCase.h"
#include "sheets/RVAddressControls.h"
#include "sheets/RVCheckMark.h"
#include "sheets/RVControls.h"
#include "sheets/RVLinkedGrid.h"
#include "sheets/RVPictureHolder.h"
#include "sheets/RVURLLabel.h"
#include "sheets/RVXmlFragmentEdits.h"

namespace rv {

namespace {

using ClassInfoOf = const TClassInfo& (*)();

// The built classes, by their place among the names; nullptr for a class
// still to come.
constexpr std::array<ClassInfoOf, kSheetControlClassNames.size()> kClassInfos = {
    &TRvcEdit::StaticClassInfo,        nullptr,  // TRvcFloatEdit
    nullptr,  nullptr,                           // TRvcIntEdit, TRvcMemoEdit
    nullptr,  nullptr,                           // TRvcPopupListEdit, TrvcSelfCalcPopupListEdit
    nullptr,  nullptr,                           // TRvcUOMEdit, TRvcWeightUOMEdit
    nullptr,  nullptr,                           // TRvcCubeUOMEdit, TRvcBarcodeEdit
    nullptr,  nullptr,                           // TRvcSKNEdit, TRvcCalendarEdit
    &TRvcDraw::StaticClassInfo,        &TrvcPicture::StaticClassInfo,
    &TrvcGrid::StaticClassInfo, &TrvcAddressGrid::StaticClassInfo,
    &TrvcEnterpriseAddressGrid::StaticClassInfo, nullptr,  // TrvcCategoryEdit
    nullptr,  &TNorvURLLabel::StaticClassInfo,   // TRvcCalendarStringEdit
    nullptr,  &TrvcEnterpriseAddressLabel::StaticClassInfo,  // TrvcProductPopupListEdit
    nullptr,  nullptr,                           // TRvcISBNEdit, TRvcMultiSelectEdit
    &TRvcKWXFabricEdit::StaticClassInfo, &TRvcPointFormEdit::StaticClassInfo,
};

}  // namespace

void RegisterSheetControlClasses() {
  static std::once_flag once;
  // call_once leaves the flag unset when the lambda throws, so a later call starts again from the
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

// The place of the first name that SameText accepts is the index into kClassInfos. A listed name
// with a nullptr entry gives the same answer as an unknown name.
const TClassInfo* FindSheetControlClass(std::string_view name) {
  for (std::size_t i = 0; i < kSheetControlClassNames.size(); ++i)
    if (SameText(kSheetControlClassNames[i], name)) return kClassInfos[i] ? &kClassInfos[i]() : nullptr;
  return nullptr;
}

std::unique_ptr<TComponent> CreateSheetControl(std::string_view name) {
  const TClassInfo* info = FindSheetControlClass(name);
  if (!info || !info->Factory) return nullptr;
  std::unique_ptr<TPersistent> made = info->Factory();
  // The factory returns a TPersistent; when that is no TComponent, made still owns the object and
  // frees it on return.
  auto* component = dynamic_cast<TComponent*>(made.get());
  if (!component) return nullptr;
  // Released only after the cast has held, so the object has one owner throughout.
  made.release();
  return std::unique_ptr<TComponent>(component);
}

}  // namespace rv
