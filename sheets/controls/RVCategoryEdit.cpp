/*
 * Shows a category's name for the GUID text held in the link and passes the user's category
 * requests on to the sheet's handlers. Each name lookup first fetches the list through
 * OnNeedCategories, so the shared list pointer is renewed before use. Keys and clicks run through
 * one lock and read-only check before the pop-up is requested. A choice goes to OnChangeData when
 * it differs from the stored ID; the link is not written here.
 */
#include "sheets/controls/RVCategoryEdit.h"

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"

namespace rv {

namespace {

constexpr const char* kNullGUIDText = "{00000000-0000-0000-0000-000000000000}";

bool ReadGUID(const std::string& text, TGUID& id) { return TryStringToGUID(Trim(text), id); }

}  // namespace

TrvcCategoryEdit::TrvcCategoryEdit() { RVLink().SetDataType(dtGUID); }

// True means that a handler ran, not that it supplied a list, so CategoryName tests the pointer as
// well.
bool TrvcCategoryEdit::NeedCategories() const {
  if (!OnNeedCategories) return false;
  OnNeedCategories(const_cast<TrvcCategoryEdit*>(this), categories_);
  return true;
}

std::string TrvcCategoryEdit::CategoryName(const std::string& idText, bool activeOnly) const {
  TGUID id{};
  if (!ReadGUID(idText, id)) {
    // Paint and format paths must not raise: the value is kept and shows
    // flagged, and the trace says why.
    Norv_DebugStr("TrvcCategoryEdit: \"" + idText + "\" is no category ID");
    return {};
  }
  if (!NeedCategories() || !categories_) return {};
  const int at = categories_->IndexOfID(id);
  if (at < 0) return {};
  const std::shared_ptr<TRVCategory> category = categories_->GetItem(at);
  // FormatText asks for active categories only, while FormatData also accepts inactive ones: the
  // same ID can show '' in the edit and still give its name there.
  return !activeOnly || category->Active ? category->Name : std::string();
}

void TrvcCategoryEdit::FormatText(const std::string& data, std::string& text) const {
  text = data.empty() ? std::string() : CategoryName(data, true);
}

void TrvcCategoryEdit::FormatData(const std::string& value, int kind, std::string& text, int) {
  const std::string v = Trim(value);
  // For kinds other than fkDefault the value is ignored and the edit's present text is returned.
  if (kind != fkDefault) text = Text();
  else text = v.empty() ? std::string() : CategoryName(v, false);
}

void TrvcCategoryEdit::GetCurrentData(int, std::string& data) { data = RVLink().GetDataString(); }

// Flags malformed IDs only; a well-formed GUID that is absent from the list shows '' without being
// flagged.
bool TrvcCategoryEdit::IsFlaggedValue(const std::string& value) const {
  TGUID id{};
  return !value.empty() && !ReadGUID(value, id);
}

void TrvcCategoryEdit::CompareStateChanged(TRVLink*, std::uint8_t state) {
  TColor color = CompareStateColor(state, false);
  // The order matters: pink replaces only white, and grey then covers everything except red and
  // pale yellow. A locked edit with a flagged value therefore ends up grey, not pink.
  if (color == kStateWhite && ValueFlagged()) color = kStatePink;
  if ((Locked() || ReadOnly) && color != kStateRed && color != kStatePaleYellow) color = kStateGrey;
  Color = color;
  if (OnRequiredChange) OnRequiredChange(this);
}

void TrvcCategoryEdit::ChooseCategory(const std::string& idText) {
  const std::string id = idText.empty() ? std::string(kNullGUIDText) : idText;
  // With an unchanged ID, or no handler to ask, only the shown name is refreshed.
  if (id != RVLink().GetDataString() && OnChangeData) OnChangeData(this, RVLink().DataName(), RVLink().DataPosition(), id);
  else SetText(FormatText(id));
}

void TrvcCategoryEdit::AddCategory(const std::string& name) {
  if (!OnAddCategory) return;
  // The handler must write the new category's ID here, because whatever id holds afterwards is
  // chosen at once.
  TGUID id{};
  OnAddCategory(this, name, id);
  ChooseCategory(GUIDToString(id));
}

void TrvcCategoryEdit::RenameCategory(const TGUID& id, const std::string& name) {
  if (OnRenameCategory) OnRenameCategory(this, id, name);
}

void TrvcCategoryEdit::DeleteCategory(const TGUID& id) {
  if (OnDeleteCategory) OnDeleteCategory(this, id);
}

void TrvcCategoryEdit::ShowCategories(int x, int y, bool screenPoint) {
  if (!NeedCategories()) return;
  TRvcPopupRequest request;
  request.Kind = TRvcPopupKind::Categories;
  request.ScreenPoint = screenPoint;
  request.X = x;
  request.Y = y;
  RequestPopup(request);
}

void TrvcCategoryEdit::OpenOrTellLocked(int x, int y, bool screenPoint) {
  // The lock is tested first, so a control that is both locked and read-only still reports the
  // click.
  if (Locked()) {
    if (OnLockedClick) OnLockedClick(this, 0);
    return;
  }
  if (ReadOnly) return;
  ShowCategories(x, y, screenPoint);
}

TKeyPressResult TrvcCategoryEdit::KeyPress(char ch) {
  // The base's answer is ignored: typed characters never enter the text, whether or not the pop-up
  // opens.
  TRvcEdit::KeyPress(ch);
  OpenOrTellLocked(0, Height, false);  // just below the edit
  return TKeyPressResult::Dropped;
}

void TrvcCategoryEdit::Click(int screenX, int screenY) {
  TRvcEdit::Click(screenX, screenY);
  OpenOrTellLocked(screenX, screenY, true);
}

const TClassInfo& TrvcCategoryEdit::StaticClassInfo() {
  static const TClassInfo info =
      TClassBuilder<TrvcCategoryEdit>("TrvcCategoryEdit", &TRvcEdit::StaticClassInfo()).Creatable().Build();
  return info;
}

}  // namespace rv
