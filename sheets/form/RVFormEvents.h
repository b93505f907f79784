// The events a quote sheet raises for the program that shows or fills it,
// gathered in one listener (TRVFormEvents): the client shell, the compare
// dialog, output jobs and the engine assign the ones they answer.  The
// sheet points its controls' notifications at itself when it prepares and
// relays them here at the time they fire, so a handler assigned after the
// load is heard as well.  An unassigned handler means "nobody answers":
// where the sheet's behaviour depends on that, the member's comment says so.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Guid.h"
#include "platform/text/DateTime.h"
#include "sheets/controls/RVAddressControls.h"

namespace rv {

class TRVForm;
class TRVRateDataGrid;
class TRVCategoryList;
class TRVInternalCalculator;
class TrvcPicture;
class TRvcControl;
class TPersistent;

// What GetProductInfo reads of the product the sheet holds.
struct TFormProductInfo {
  std::string ModelNumber;
  std::string DashCode;
  TDateTime LastRevised = 0;
  // The status byte and the second byte of stdRVStatus.
  std::uint8_t Status[2] = {0, 0};
  std::string LastAuthor;
};

// The Status of OnUpdateCategory, as the category table stores it.
enum TRVCategoryUpdate : int { kCategoryActive = 1, kCategoryDeleted = 2 };

struct TRVFormEvents {
  // InitNewProduct, before anything is cleared; cont = false stops it.
  // When assigned, the rates it leaves in rates fill the rate fields.
  std::function<void(TRVForm& sheet, TRVRateDataGrid& rates, TRVRateDataGrid& savedRates, bool& cont,
                     bool useAltData)>
      OnNewProduct;
  // A picture was changed (value 0), resized or rotated.
  std::function<void(TrvcPicture& picture, int value)> OnPictureChange;
  // A control of a locked sheet was clicked; kind is the control's (the
  // shift state of an edit, 0 for the others).
  std::function<void(TRVForm& sheet, int kind)> OnLockedControlClick;
  // An address grid needs the address lists (never asked while filling).
  std::function<void(TRVForm& sheet, TAddressListPtr& companies, TAddressListPtr& contacts)> OnGetAddressLists;
  std::function<void(TRVForm& sheet, TrvcPicture& picture)> OnUseMasterPicture, OnDeletePicture, OnPictureClick;
  // A control's pop-up asks to apply its default to other products.
  std::function<void(TRVForm& sheet, TPersistent* control, const std::string& value, const std::string& text)>
      OnApplyDefaultToProducts;
  std::function<void(TRVForm& sheet, TRVCategoryList*& categories)> OnGetCategories;
  // A category edit adds (id the null GUID in, the new ID back), renames
  // (status kCategoryActive) or deletes (kCategoryDeleted) a category.
  std::function<void(TRVForm& sheet, TGUID& id, const std::string& name, int status)> OnUpdateCategory;
  // An address was edited or added; a new record (the null ID) takes the
  // ID its store gave it, so the next edit updates it.
  std::function<void(TrvcAddressGrid& grid, TRVAddressInfo& address)> OnAddressChange;
  std::function<void(TrvcAddressGrid& grid, const TRVAddressInfo& address)> OnDeleteAddress;
  // The calculator is about to run a routine; handled skips it.
  std::function<void(TRVInternalCalculator& calculator, bool& handled)> OnBeforeExecute;
  // A control changed a field's default (after the sheet stored it).
  std::function<void(TPersistent* sender, const std::string& dataName, int position, const std::string& value)>
      OnChangeDefault;
  // A picture builds its menu of alternate master pictures.
  std::function<void(TRVForm& sheet, std::vector<std::string>& captions)> OnGetAltPictures;
  // The user chose alternate master picture index (1-based).
  std::function<void(TRVForm& sheet, TrvcPicture& picture, int index)> OnSelectAltPicture;
  // A product pop-up edit asks for the current products.
  std::function<void(TRvcControl& control, int kind)> OnProductPopup;
  // A control's required state changed; the missing lists are collected
  // first, and only when this is assigned.
  std::function<void(TRVForm& sheet)> OnRequiredChanged;
  // A picture control that filling the sheet gave no value asks for its
  // picture (loading it itself when it has one); unassigned, it stays empty.
  std::function<void(TRVForm& sheet, TrvcPicture& picture)> OnNeedPicture;
  // Copied onto every picture at preparation when assigned.
  std::function<void(TrvcPicture& picture, int kind)> OnMakeComposite, OnMakeCompositeFromMasters,
      OnMakeCompositeFromAssortments;
};

}  // namespace rv
