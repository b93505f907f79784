// What a prepared sheet does when its controls report a change, which
// required fields it finds missing, and the switches that change how all
// its controls behave (read-only, locked, enabled, pictures, zoom, debug).

#include <algorithm>
#include <cmath>

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/controls/RVConversions.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVPopupListEdits.h"

namespace rv {

namespace {

// The link of a control that reports its own change.
TRVLink* SenderLink(TPersistent* sender) {
  // A control that owns a link is asked for it first; otherwise the sender may be a link itself.
  // Other senders, null included, give null, and ChangeData then has no calc block to run.
  if (auto* edit = dynamic_cast<TRvcEdit*>(sender)) return &edit->RVLink();
  if (auto* draw = dynamic_cast<TRvcDraw*>(sender)) return &draw->RVLink();
  return dynamic_cast<TRVLink*>(sender);
}

void AddOnce(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

}  // namespace

// --- notifications -------------------------------------------------------------

void TRVForm::ChangeData(TPersistent* sender, const std::string& dataName, int position, const std::string& value) {
  // The value is stored before the calc block runs, so the block starts with the new value in the
  // links.
  links_.SetData(value, dataName, position);
  if (const TRVLink* link = SenderLink(sender); link && !Trim(link->CalcProc).empty())
    RunCalcBlock(Trim(link->CalcProc), false);
  // Tested after the block has run, and the flag is only raised here: an unmodified link does not
  // clear a change recorded earlier.
  if (links_.FindLinkList(dataName, position)->GetLink(0)->Modified()) SetModified(true);
}

void TRVForm::ChangeDefault(TPersistent* sender, const std::string& dataName, int position,
                            const std::string& value) {
  links_.SetDefault(value, dataName, position);
  // Defaults are tracked apart from modified_, which this method does not set.
  defaultsChanged_ = true;
  if (Events.OnChangeDefault) Events.OnChangeDefault(sender, dataName, position, value);
}

void TRVForm::RequiredChanged() {
  // Without a listener the scan is skipped and the missing lists keep what the last
  // CollectMissingRequired found.
  if (!Events.OnRequiredChanged) return;
  CollectMissingRequired();
  Events.OnRequiredChanged(*this);
}

void TRVForm::LockedClick(int kind) {
  if (locked_ && Events.OnLockedControlClick) Events.OnLockedControlClick(*this, kind);
}

void TRVForm::UnitChanged(TRvcPopupListEdit& unitEdit, const std::string& oldUnit, const std::string& newUnit) {
  auto* unit = dynamic_cast<TrvcSelfCalcPopupListEdit*>(&unitEdit);
  // Values are converted only between two named units and outside a fill; in the other cases only
  // the compare factor is renewed below.
  if (unit && !Trim(oldUnit).empty() && !Trim(newUnit).empty() && !filling_) {
    // 0: a pair that does not convert (an unknown code, MM or CMM as the
    // source); the values stay as they are rather than becoming 0.
    const double factor = ConvertUnits(newUnit, oldUnit);
    // The target unit is passed first, so the factor takes a value from the old unit to the new
    // one: with a factor of 2.5, a field holding 4 becomes 10.
    if (factor != 0)
      for (const std::string& field : unit->AffectedFields) {
        const int list = links_.IndexOf(field, 0);
        if (list < 0) continue;
        const TRVLink& first = *links_.GetLinkList(list)->GetLink(0);
        // An empty value stays empty: nothing was measured.
        if (Trim(first.Data()).empty()) continue;
        // Goes straight to the links rather than through ChangeData, so this loop starts no
        // field's CalcProc.
        links_.SetData(FloatToStr(first.GetDataAsFloat() * factor), field, 0);
      }
  }
  // Needed even when nothing was converted, because the compare factor depends on the unit now
  // chosen.
  UnitMasterChanged(unitEdit);
}

void TRVForm::UnitMasterChanged(TRvcPopupListEdit& unitEdit) {
  auto* unit = dynamic_cast<TrvcSelfCalcPopupListEdit*>(&unitEdit);
  const TRVLink& link = unitEdit.RVLink();
  if (!unit || (link.Data().empty() && link.MasterData().empty())) return;
  // Target first again: the factor leads from the master's unit to the unit of the sheet's own
  // value.
  double factor = ConvertUnits(link.GetDataString(), link.MasterData());
  // Units that do not convert are compared as they stand.
  if (factor == 0) factor = 1;
  for (const std::string& field : unit->AffectedFields)
    for (int i = 0; i < links_.Count(); ++i) {
      // Every link list is searched, not just position 0 as in UnitChanged, so a field that occurs
      // at several positions gets the factor at each. Names match regardless of case.
      TRVLinkList* list = links_.GetLinkList(i);
      if (SameText(list->GetLink(0)->DataName(), field)) list->SetCompareFactor(factor);
    }
}

void TRVForm::PictureChanged(TrvcPicture& picture) {
  // The picture's table, product and field are filled in before OnPictureChange, so the handler
  // can tell where the picture belongs.
  TRVPictureInfo& info = picture.GetPictureInfo();
  info.TableName = c_->QuoteInfo.MainTable;
  info.ModelNumber = GetModelNumber();
  info.DashCode = GetDashCode();
  info.FieldName = picture.RVLink().DataName();
  picture.RVLink().SetModified(true);
  modified_ = true;
  if (Events.OnPictureChange) Events.OnPictureChange(picture, 0);
  // Packed only after the handler has returned, so whatever it changed in the picture is stored
  // too.
  picture.RVLink().SetData(picture.GetPackedData());
}

void TRVForm::CommitActiveControl() {
  ForEachControl([](TComponent& c) {
    if (auto* edit = dynamic_cast<TRvcEdit*>(&c); edit && edit->Focused()) edit->CommitEdit();
  });
}

void TRVForm::ResetAddressGrids() {
  ForEachControl([](TComponent& c) {
    if (auto* grid = dynamic_cast<TrvcAddressGrid*>(&c)) grid->ClearAddressLists();
  });
}

// --- missing required fields -----------------------------------------------------

void TRVForm::CollectMissingRequired() {
  // Rebuilt from nothing on each call. The entries point at controls without owning them, so
  // collect again once the pages have been replaced.
  missingPages_.clear();
  missingTables_.clear();
  missingEntries_.clear();
  for (int i = 0; i < links_.Count(); ++i) {
    const TRVLinkList& list = *links_.GetLinkList(i);
    const TRVLink& first = *list.GetLink(0);
    // The first link's compare state decides for the whole list.
    if (!first.Control() || first.CompareState() != rcsRequiredMissing) continue;
    AddOnce(missingTables_, first.DataTable());
    for (int k = 0; k < list.Count(); ++k) {
      const TRVLink* link = list.GetLink(k);
      const auto place = linkPlaces_.find(link);
      // Each placed link gets its own entry: a missing field shown on two differently captioned
      // pages yields one table, two pages and two entries. Links that have no control or no page
      // are left out.
      if (!link->Control() || place == linkPlaces_.end() || place->second.Page < 0) continue;
      const std::string& caption = GetPage(place->second.Page).Caption;
      AddOnce(missingPages_, caption);
      missingEntries_.push_back({caption + "|" + FieldNameToCaption(link->DataName()), place->second.Control});
    }
  }
  // Only the entries are sorted, ignoring case; pages and tables stay in the order found. Being
  // stable, the sort keeps entries with equal text in link order.
  std::stable_sort(missingEntries_.begin(), missingEntries_.end(),
                   [](const TMissingEntry& a, const TMissingEntry& b) { return CompareText(a.Text, b.Text) < 0; });
}

bool TRVForm::TabShowsMissing(int pageIndex) const {
  if (!enabled_) return false;
  // Pages are matched by caption, so two pages sharing one are marked together. The answer is as
  // fresh as the last CollectMissingRequired.
  const std::string& caption = GetPage(pageIndex).Caption;
  return std::find(missingPages_.begin(), missingPages_.end(), caption) != missingPages_.end();
}

// --- display switches ------------------------------------------------------------

void TRVForm::SetReadOnly(bool flag) {
  readOnly_ = flag;
  ForEachControl([flag](TComponent& c) {
    // An edit designed with soReadOnly stays read-only when the sheet's switch is turned off.
    if (auto* edit = dynamic_cast<TRvcEdit*>(&c)) edit->ReadOnly = flag || (edit->Options() & soReadOnly) != 0;
    else if (auto* grid = dynamic_cast<TrvcGrid*>(&c)) grid->SetReadOnly(flag);
    else if (auto* address = dynamic_cast<TrvcAddressGrid*>(&c)) address->SetReadOnly(flag);
    else if (auto* draw = dynamic_cast<TRvcDraw*>(&c)) draw->ReadOnly = flag;
    else if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) picture->ReadOnly = flag;
  });
}

void TRVForm::SetLocked(bool flag) {
  locked_ = flag;
  ForEachControl([flag](TComponent& c) {
    if (IRvcControlInterface* control = GetRvcControlInterface(&c)) control->SetLocked(flag);
    else if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) picture->SetLocked(flag);
  });
}

void TRVForm::SetShowPictures(bool flag) {
  picturesShown_ = flag;
  ForEachControl([flag](TComponent& c) {
    if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) picture->SetShowPicture(flag);
  });
}

void TRVForm::SetPicturesLocked(bool flag) {
  picturesLocked_ = flag;
  ForEachControl([flag](TComponent& c) {
    // The control's flag has the opposite sense, hence the negation.
    if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) picture->PicturesUnlocked = !flag;
  });
}

void TRVForm::SetEnabled(bool flag) {
  enabled_ = flag;
  for (const auto& page : c_->Pages) page->SetEnabled(flag);
}

void TRVForm::SetZoom(double zoom) {
  // Setting the current zoom again does nothing, so it does not resize the pages either.
  if (zoom == zoom_) return;
  zoom_ = zoom;
  for (const auto& page : c_->Pages) {
    TRvcImage& image = page->BGImage();
    image.AutoSize = false;
    image.Stretch = true;
    // Computed from the page's inches each time, not from the current width, so rounding does not
    // build up over repeated zooms. At zoom 1.5 and 96 pixels per inch, 8.5 inches become 1224
    // pixels.
    image.Width = static_cast<int>(std::lround(page->WidthInches() * zoom * env_->PixelsPerInchX));
    image.Height = static_cast<int>(std::lround(page->HeightInches() * zoom * env_->PixelsPerInchY));
  }
  // Edits are reached through their registered links; links without a control, or with another
  // kind of control, are passed over.
  for (int i = 0; i < links_.Count(); ++i) {
    const TRVLinkList& list = *links_.GetLinkList(i);
    for (int k = 0; k < list.Count(); ++k)
      if (auto* edit = dynamic_cast<TRvcEdit*>(list.GetLink(k)->Control())) edit->SetZoom(zoom);
  }
}

void TRVForm::SetDebugMode(bool flag) {
  debugMode_ = flag;
  // The environment is this sheet's own copy, so other sheets keep their setting.
  env_->Debug = flag;
}

void TRVForm::SetTraceMode(bool flag) {
  traceMode_ = flag;
  // Takes effect on the calculator held now; traceMode_ keeps the choice on the sheet, since
  // NewCalculator replaces that object.
  calculator_->TraceMode = flag;
}

}  // namespace rv
