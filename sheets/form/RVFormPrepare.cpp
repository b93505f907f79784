/*
 * Turns a freshly loaded sheet into one that can be filled and edited. PrepareAfterLoad copies the
 * page backgrounds, has RegisterControls collect the links and wire the events, compiles the calc
 * blocks and then walks the controls that are left. Registration comes first because outside edit
 * mode it deletes edits and draws without a data name, so later steps work on the surviving
 * controls. Results land in the sheet's own members (link lists, link places, rate grid, float
 * edit list, table names), several of them as plain pointers into the pages. The handlers set here
 * capture the sheet and not this short-lived helper, so they stay valid after it is gone.
 */
#include "sheets/form/RVFormPrepare.h"

#include <algorithm>
#include <cmath>

#include "core/base/TextTrim.h"
#include "core/data/BatchFiles.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/calc/RVCalculator.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/RVForm.h"
#include "sheets/controls/RVLinkedGrid.h"
#include "sheets/controls/RVMultiSelectEdit.h"
#include "sheets/controls/RVNumberEdits.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/controls/RVURLLabel.h"
#include "sheets/controls/RVXmlFragmentEdits.h"

namespace rv {

namespace {

constexpr int crDefault = 0;
constexpr int crHandPoint = -21;
constexpr TColor kForwardColor = 0x00FF0000;
constexpr TColor kReverseColor = 0x00800080;

// The sizes of the standard fields a sheet adds for itself: the first five
// are texts, the rest take their type's size.
constexpr int kStdLinkSizes[5] = {16, 16, 40, 16, 16};

}  // namespace

// --- PrepareAfterLoad ------------------------------------------------------

void TRVFormPreparation::PrepareAfterLoad(bool withGraphics, bool scaleToScreen) {
  // Only pages that both the sheet and the graphics document have get a background: with 3 sheet
  // pages and 2 graphics pages, the third keeps the one it has.
  if (withGraphics) {
    const int pages = std::min(form_.PageCount(), form_.c_->QuoteGraphics.PageCount());
    for (int i = 0; i < pages; ++i) {
      form_.Progress(i + 1, form_.PageCount(), false, "|", "Creating Page " + std::to_string(i + 1), 0, -1);
      form_.GetPage(i).Background.Assign(form_.c_->QuoteGraphics.GetPage(i));
    }
  }
  RegisterControls();
  // The list holds plain pointers that PrepareControl adds again below; without the clearing, a
  // second preparation would list each edit twice and keep pointers to deleted ones.
  form_.floatEdits_.clear();

  form_.Progress(1, 1, false, "|", "Preparing Calculations", 0, -1);
  PrepareCalculator();

  form_.Progress(1, 1, false, "|", "Preparing Controls", 0, -1);
  // Counted after RegisterControls, which may have deleted controls, so that the progress counter
  // ends exactly at the total.
  int total = 0;
  for (const auto& page : form_.c_->Pages) total += page->RVControlCount();
  // One axis that differs from the sheet's design resolution is enough to scale; the other then
  // gets a factor of 1.
  const bool scale = scaleToScreen && (form_.env_->PixelsPerInchX != kSheetPixelsPerInch ||
                                       form_.env_->PixelsPerInchY != kSheetPixelsPerInch);
  int counter = 0;
  for (const auto& page : form_.c_->Pages)
    for (int i = 0; i < page->RVControlCount(); ++i) {
      form_.Progress(1, 1, false, "|", "|", ++counter, total);
      PrepareControl(*page->GetRVControl(i), scale);
    }
}

void TRVFormPreparation::PrepareCalculator() {
  // Compiling starts from a neutral calculator: no master grid left from earlier work and the
  // alternate data switched off.
  form_.calculator_->SetMasterGrid(nullptr);
  form_.calculator_->UseAltData = false;
  TCalcCompileOptions options;
  options.CompileNow = true;
  options.RaiseErrors = false;
  const bool debug = form_.env_->Debug;
  // The debug flag is copied into the callback, so the notes of the script builder are traced only
  // when the environment had Debug set at this moment.
  form_.calculator_->Compile(form_.c_->CalcBlocks.BuildScript([debug](const std::string& note) {
    if (debug) TraceWrite(note);
  }),
                       options);
}

void TRVFormPreparation::PrepareRateSections(TComponent& control) {
  // Looks the items up in the sheet's RateList at the time of the question, so a control sees the
  // list as it is then and not as it was during preparation.
  const TNeedRateSectionEvent answer = [&form = form_](TRvcEdit*, const std::string& section, bool useAbbreviations,
                                                       std::vector<std::string>& list) {
    form.c_->RateList.GetRateSectionItems(section, useAbbreviations, list);
  };
  if (auto* popup = dynamic_cast<TRvcPopupListEdit*>(&control)) {
    popup->OnNeedRateSection = answer;
    // Setting the section to its own value looks idle, but it runs the setter once more, now that
    // a handler is there to answer a question for items. The handler must therefore be assigned
    // first; the branches below keep the same order.
    popup->SetRateSection(popup->RateSection());
  } else if (auto* multi = dynamic_cast<TRvcMultiSelectEdit*>(&control)) {
    multi->OnNeedRateSection = answer;
    multi->SetRateSection(multi->RateSection());
  } else if (auto* fabric = dynamic_cast<TRvcKWXFabricEdit*>(&control)) {
    fabric->OnNeedRateSection = answer;
    fabric->SetRateSectionContents(fabric->RateSectionContents());
    fabric->SetRateSectionTypes(fabric->RateSectionTypes());
  }
}

void TRVFormPreparation::PrepareControl(TComponent& component, bool scale) {
  auto* control = dynamic_cast<TRvcControl*>(&component);
  // Components that are no TRvcControl have no cursor, bounds or link to prepare and are passed
  // over.
  if (!control) return;
  control->Cursor = crDefault;
  // The hand cursor marks controls that are clicked rather than typed in. A popup list that allows
  // typing keeps the default cursor.
  auto* popup = dynamic_cast<TRvcPopupListEdit*>(control);
  if ((popup && !popup->AllowTyping) || dynamic_cast<TrvcCategoryEdit*>(control) ||
      dynamic_cast<TNorvURLLabel*>(control))
    control->Cursor = crHandPoint;

  if (auto* picture = dynamic_cast<TrvcPicture*>(control)) {
    // The relay keeps a reference to the sheet's event, not a copy, so a handler exchanged later
    // is the one that gets called, and one cleared later is caught by the inner test. An event
    // still empty now is not wired at all, so assigning it after preparation has no effect on the
    // picture until the sheet is prepared again.
    auto relay = [](const std::function<void(TrvcPicture&, int)>& event) -> TrvcPicture::TNotify {
      if (!event) return nullptr;
      return [&event](TrvcPicture* p) {
        if (event) event(*p, 0);
      };
    };
    if (form_.Events.OnMakeComposite) picture->OnMakeComposite = relay(form_.Events.OnMakeComposite);
    if (form_.Events.OnMakeCompositeFromMasters)
      picture->OnMakeCompositeFromMasters = relay(form_.Events.OnMakeCompositeFromMasters);
    if (form_.Events.OnMakeCompositeFromAssortments)
      picture->OnMakeCompositeFromAssortments = relay(form_.Events.OnMakeCompositeFromAssortments);
  }
  if (auto* floatEdit = dynamic_cast<TRvcFloatEdit*>(control)) {
    // Remembers the visible precision the sheet was designed with, before filling can change
    // RndVisible.
    floatEdit->DesignPrecision = floatEdit->RndVisible;
    form_.floatEdits_.push_back(floatEdit);
  }
  // Column editors belong to the grid's headers and are not among the page's own controls, so the
  // page loop does not reach them. Precision, rate sections and cursor are therefore set up for
  // them here.
  if (auto* grid = dynamic_cast<TrvcGrid*>(control)) {
    for (int i = 0; i < grid->RVColumnHdrs().GetCount(); ++i) {
      TRvcControl* editor = grid->RVColumnHdrs().GetColumnControl(i);
      if (auto* floatEdit = dynamic_cast<TRvcFloatEdit*>(editor)) {
        floatEdit->DesignPrecision = floatEdit->RndVisible;
        form_.floatEdits_.push_back(floatEdit);
      }
      PrepareRateSections(*editor);
      if (auto* p = dynamic_cast<TRvcPopupListEdit*>(editor); p && !p->AllowTyping) p->Cursor = crHandPoint;
    }
  }
  // Positions are rounded and sizes cut down. With a factor of 1.25, Left 10 gives 12.5 and
  // becomes 13, while Width 50 gives 62.5 and becomes 62, so the right edge stays at 75, which is
  // 60 times 1.25. The bounds are overwritten in place, so scaling the same control a second time
  // would enlarge it again.
  if (scale) {
    const double sx = form_.env_->PixelsPerInchX / double(kSheetPixelsPerInch);
    const double sy = form_.env_->PixelsPerInchY / double(kSheetPixelsPerInch);
    control->Left = static_cast<int>(std::lround(control->Left * sx));
    control->Width = static_cast<int>(std::floor(control->Width * sx));
    control->Top = static_cast<int>(std::lround(control->Top * sy));
    control->Height = static_cast<int>(std::floor(control->Height * sy));
  }
  if (popup || dynamic_cast<TRvcMultiSelectEdit*>(control)) PrepareRateSections(*control);

  // Stays null for a control that is neither an edit nor a draw; the CalcProc check at the end
  // then leaves that control alone.
  TRVLink* link = nullptr;
  if (auto* edit = dynamic_cast<TRvcEdit*>(control)) {
    // Taken after the scaling above, so the design bounds are in the pixels of the screen in use
    // and not in those of the file.
    edit->DesignLeft = edit->Left;
    edit->DesignTop = edit->Top;
    edit->DesignWidth = edit->Width;
    edit->DesignHeight = edit->Height;
    edit->DesignFontSize = edit->Font.Size();
    link = &edit->RVLink();
  } else if (auto* draw = dynamic_cast<TRvcDraw*>(control)) {
    link = &draw->RVLink();
  }
  // A CalcProc naming no block would stop every change of the field.
  if (link && form_.c_->CalcBlocks.IndexOf(Trim(link->CalcProc)) < 0) link->CalcProc.clear();
}

// --- RegisterControls ----------------------------------------------------

void TRVFormPreparation::RegisterControls() {
  // Everything registration builds is emptied first, which allows it to run again. The link lists
  // and places go before ownedLinks_, because they point at the links that ownedLinks_ frees.
  form_.links_.Clear();
  form_.linkPlaces_.clear();
  form_.rateGrid_.Clear();
  form_.tableNames_.clear();
  form_.ownedLinks_.clear();
  form_.picturesPresent_ = false;
  for (int p = 0; p < form_.PageCount(); ++p) {
    TRVPage& page = form_.GetPage(p);
    // Controls to delete are only noted during the loop, since deleting one at once would shift
    // the indexes still to be visited. They were noted before AddLink, so no link list points at
    // them when they go.
    std::vector<TComponent*> doomed;
    for (int i = page.RVControlCount() - 1; i >= 0; --i) {
      TComponent* c = page.GetRVControl(i);
      if (auto* edit = dynamic_cast<TRvcEdit*>(c)) RegisterEdit(*edit, p, doomed);
      else if (auto* draw = dynamic_cast<TRvcDraw*>(c)) RegisterDraw(*draw, p, doomed);
      else if (auto* picture = dynamic_cast<TrvcPicture*>(c)) RegisterPicture(*picture, p);
      else if (auto* grid = dynamic_cast<TrvcGrid*>(c)) RegisterGrid(*grid, p);
      else if (auto* address = dynamic_cast<TrvcAddressGrid*>(c)) RegisterAddressGrid(*address, p);
    }
    for (TComponent* c : doomed) page.ScrollBox().DeleteComponent(c);
  }
  // The order matters: the added standard links must be in before the merge to be sorted in with
  // the rest, and the name check works on the merged lists. ListTableNames comes last because it
  // reads one link for each list and relies on the check that links of one name agree on their
  // table.
  AddMissingStdLinks();
  form_.links_.SortAndMerge();
  form_.links_.CheckDataNames(nullptr);
  form_.links_.ApplyDefaults();
  ListTableNames();
}

void TRVFormPreparation::AddLink(TRVLink& link, int page, TComponent* control) {
  // Both records hold the link's address, so the control must outlive them or registration must
  // run again. Standard links without a control bypass this method and have no entry in
  // linkPlaces_.
  form_.links_.AddControlLink(&link);
  form_.linkPlaces_[&link] = TRVForm::LinkPlace{page, control};
}

TColor TRVFormPreparation::DirectionColor(const std::string& calcProc, TColor current) const {
  // A name that matches no block leaves the present colour alone. A block that is found always
  // sets one, black if it is neither forward nor reverse, and so replaces the designed colour.
  const int block = form_.c_->CalcBlocks.IndexOf(Trim(calcProc));
  if (block < 0) return current;
  switch (form_.c_->CalcBlocks.GetBlock(block).Direction) {
    case cdirForward: return kForwardColor;
    case cdirReverse: return kReverseColor;
    default: return clBlack;
  }
}

void TRVFormPreparation::RegisterEdit(TRvcEdit& edit, int page, std::vector<TComponent*>& doomed) {
  TRVLink& link = edit.RVLink();
  // An edit bound to no field is dropped on a sheet in use, before anything is registered for it.
  // In edit mode it stays and is registered with its empty name.
  if (!form_.EditMode && Trim(link.DataName()).empty()) {
    doomed.push_back(&edit);
    return;
  }
  edit.ShowHint = false;
  if (!edit.RVHint().empty()) {
    edit.Hint = edit.RVHint();
    edit.ShowHint = true;
  }
  const TInchRect r =
      PixelRectToInches(*form_.env_, edit.Left, edit.Top, edit.Left + edit.Width, edit.Top + edit.Height);
  edit.DesignRect[0] = r.Left, edit.DesignRect[1] = r.Top, edit.DesignRect[2] = r.Right, edit.DesignRect[3] = r.Bottom;
  AddLink(link, page, &edit);
  // The edits share the sheet's one deferral object, so their repaints can be held back together.
  edit.SetRepaintDeferral(&form_.repaints_);

  edit.OnChangeData = [&form = form_](TRvcEdit* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeData(s, name, pos, v);
  };
  edit.OnChangeDefault = [&form = form_](TRvcEdit* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeDefault(s, name, pos, v);
  };
  edit.OnLockedClick = [&form = form_](TRvcEdit*, unsigned shift) { form.LockedClick(static_cast<int>(shift)); };
  // The handler also captures the edit by reference, which holds because the edit itself stores
  // the handler and so does not die before it.
  edit.OnApplyDefault = [&form = form_, &edit](TRVLink*, const std::string& value, const std::string& text) {
    if (form.Events.OnApplyDefaultToProducts) form.Events.OnApplyDefaultToProducts(form, &edit, value, text);
  };
  edit.OnRequiredChange = [&form = form_](TRvcEdit*) { form.RequiredChanged(); };
  // Only kind 1 is decided by the sheet's AllowDefaults, read at the time of the question; for
  // other kinds the caller's value stands.
  edit.OnAllowDefault = [&form = form_](TRvcEdit*, int kind, bool& allow) {
    if (kind == 1) allow = form.AllowDefaults;
  };

  // An edit with a RateName is a rate: it takes no defaults of its own, and its starting value
  // goes as RateDefault into the sheet's rate grid under the main table and the link's data name.
  // The grid was emptied at the start of registration, so rates do not pile up.
  if (auto* floatEdit = dynamic_cast<TRvcFloatEdit*>(&edit); floatEdit && !floatEdit->RateName.empty()) {
    floatEdit->AllowDefaults = false;
    form_.rateGrid_.AddRate(form_.c_->QuoteInfo.MainTable, link.DataName(), floatEdit->RateName, 0, 0,
                            floatEdit->RateDefault);
  }
  if (auto* unit = dynamic_cast<TrvcSelfCalcPopupListEdit*>(&edit)) {
    // The static_cast is not checked at run time. It holds because this handler is set only on a
    // self-calculating popup edit, which passes itself as the sender.
    unit->OnChangePopupData = [&form = form_](TRvcEdit* s, const std::string& oldUnit, const std::string& newUnit) {
      form.UnitChanged(static_cast<TRvcPopupListEdit&>(*s), oldUnit, newUnit);
    };
    unit->OnChangeMasterData = [&form = form_](TRvcEdit* s, const std::string&, int, const std::string&) {
      form.UnitMasterChanged(static_cast<TRvcPopupListEdit&>(*s));
    };
  } else if (auto* category = dynamic_cast<TrvcCategoryEdit*>(&edit)) {
    category->OnNeedCategories = [&form = form_](TrvcCategoryEdit*, TRVCategoryList*& list) {
      if (form.Events.OnGetCategories) form.Events.OnGetCategories(form, list);
    };
    category->OnAddCategory = [&form = form_](TrvcCategoryEdit*, const std::string& name, TGUID& id) {
      // The id is zeroed first, so the caller gets an empty GUID, and not an old value, when no
      // handler is set or the handler assigns none.
      id = TGUID{};
      if (form.Events.OnUpdateCategory) form.Events.OnUpdateCategory(form, id, name, kCategoryActive);
    };
    category->OnRenameCategory = [&form = form_](TrvcCategoryEdit*, const TGUID& id, const std::string& name) {
      // The event takes its id by non-const reference, as adding a category needs one back.
      // Renaming and deleting pass a copy, so whatever a handler writes there is dropped.
      TGUID copy = id;
      if (form.Events.OnUpdateCategory) form.Events.OnUpdateCategory(form, copy, name, kCategoryActive);
    };
    category->OnDeleteCategory = [&form = form_](TrvcCategoryEdit*, const TGUID& id) {
      TGUID copy = id;
      if (form.Events.OnUpdateCategory) form.Events.OnUpdateCategory(form, copy, "", kCategoryDeleted);
    };
  } else if (auto* products = dynamic_cast<TrvcProductPopupListEdit*>(&edit)) {
    products->OnNeedProductList = [&form = form_](TrvcProductPopupListEdit* s) {
      if (form.Events.OnProductPopup) form.Events.OnProductPopup(*s, 0);
    };
  }
  // The colour must be taken during registration, while CalcProc still has its loaded text:
  // PrepareControl later clears names that match no block.
  edit.Font.Color = DirectionColor(link.CalcProc, edit.Font.Color);
}

void TRVFormPreparation::RegisterDraw(TRvcDraw& draw, int page, std::vector<TComponent*>& doomed) {
  TRVLink& link = draw.RVLink();
  // The same rule as for edits: without a data name the draw is removed unless the sheet is in
  // edit mode.
  if (!form_.EditMode && Trim(link.DataName()).empty()) {
    doomed.push_back(&draw);
    return;
  }
  AddLink(link, page, &draw);
  draw.OnChangeData = [&form = form_](TRvcDraw* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeData(s, name, pos, v);
  };
  draw.OnChangeDefault = [&form = form_](TRvcDraw* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeDefault(s, name, pos, v);
  };
  draw.OnRequiredChange = [&form = form_](TRvcDraw*) { form.RequiredChanged(); };
  // A draw reports no shift state with its click, so the sheet is given 0.
  draw.OnLockedClick = [&form = form_](TRvcDraw*) { form.LockedClick(0); };
  draw.OnApplyDefault = [&form = form_, &draw](TRVLink*, const std::string& value, const std::string& text) {
    if (form.Events.OnApplyDefaultToProducts) form.Events.OnApplyDefaultToProducts(form, &draw, value, text);
  };
  draw.PenColor = DirectionColor(link.CalcProc, draw.PenColor);
}

void TRVFormPreparation::RegisterPicture(TrvcPicture& picture, int page) {
  // Set by the first picture found and reset only at the start of registration. Unlike edits and
  // draws, a picture without a data name is kept and its link registered.
  form_.picturesPresent_ = true;
  picture.SheetMainTable = form_.c_->QuoteInfo.MainTable;
  picture.OnPictureChanged = [&form = form_](TrvcPicture* p) { form.PictureChanged(*p); };
  // Resizing and rotating share one handler that goes straight to the OnPictureChange event, while
  // a changed picture goes through the sheet's own PictureChanged.
  picture.OnPictureResized = picture.OnPictureRotated = [&form = form_](TrvcPicture* p) {
    if (form.Events.OnPictureChange) form.Events.OnPictureChange(*p, 0);
  };
  picture.OnUseMasterPicture = [&form = form_](TrvcPicture* p) {
    if (form.Events.OnUseMasterPicture) form.Events.OnUseMasterPicture(form, *p);
  };
  picture.OnDeletePicture = [&form = form_](TrvcPicture* p) {
    if (form.Events.OnDeletePicture) form.Events.OnDeletePicture(form, *p);
  };
  picture.OnPictureClick = [&form = form_](TrvcPicture* p) {
    if (form.Events.OnPictureClick) form.Events.OnPictureClick(form, *p);
  };
  picture.OnGetAltPictures = [&form = form_](TrvcPicture*, std::vector<std::string>& captions) {
    if (form.Events.OnGetAltPictures) form.Events.OnGetAltPictures(form, captions);
  };
  picture.OnSelectAltPicture = [&form = form_](TrvcPicture* p, int index) {
    if (form.Events.OnSelectAltPicture) form.Events.OnSelectAltPicture(form, *p, index);
  };
  AddLink(picture.RVLink(), page, &picture);
}

void TRVFormPreparation::RegisterGrid(TrvcGrid& grid, int page) {
  grid.OnChangeData = [&form = form_](TPersistent* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeData(s, name, pos, v);
  };
  grid.OnChangeDefault = [&form = form_](TPersistent* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeDefault(s, name, pos, v);
  };
  grid.OnApplyDefault = [&form = form_, &grid](TRVLink*, const std::string& value, const std::string& text) {
    if (form.Events.OnApplyDefaultToProducts) form.Events.OnApplyDefaultToProducts(form, &grid, value, text);
  };
  // The columns must be prepared before the cells are asked for their links below.
  grid.PrepareColumns();
  // Each cell with a link is registered separately, but with the grid as its control, so a lookup
  // in linkPlaces_ leads to the grid and not to a cell. Cells without a link are skipped.
  for (int c = 0; c < grid.ColCount(); ++c)
    for (int r = 0; r < grid.NumRows(); ++r)
      if (TRVLink* cell = grid.GetCellLink(c, r)) AddLink(*cell, page, &grid);
  for (int c = 0; c < grid.ColCount(); ++c) {
    TRvcControl* editor = grid.RVColumnHdrs().GetColumnControl(c);
    if (auto* edit = dynamic_cast<TRvcEdit*>(editor); edit && !Trim(edit->RVLink().CalcProc).empty())
      edit->Font.Color = DirectionColor(edit->RVLink().CalcProc, edit->Font.Color);
    if (auto* address = dynamic_cast<TrvcAddressGrid*>(editor))
      address->OnNeedAddressLists = [&form = form_](TrvcAddressGrid*, TAddressListPtr& companies,
                                                    TAddressListPtr& contacts) {
        // While the sheet is being filled no address lists are requested; both pointers then stay
        // as the caller passed them.
        if (!form.filling_ && form.Events.OnGetAddressLists) form.Events.OnGetAddressLists(form, companies, contacts);
      };
  }
}

void TRVFormPreparation::RegisterAddressGrid(TrvcAddressGrid& grid, int page) {
  // One address grid carries two links, company and contact, and both places lead to the same
  // control.
  AddLink(grid.CompanyLink(), page, &grid);
  AddLink(grid.ContactLink(), page, &grid);
  grid.OnNeedAddressLists = [&form = form_](TrvcAddressGrid*, TAddressListPtr& companies, TAddressListPtr& contacts) {
    if (!form.filling_ && form.Events.OnGetAddressLists) form.Events.OnGetAddressLists(form, companies, contacts);
  };
  grid.OnChangeData = [&form = form_](TrvcAddressGrid* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeData(s, name, pos, v);
  };
  grid.OnChangeDefault = [&form = form_](TrvcAddressGrid* s, const std::string& name, int pos, const std::string& v) {
    form.ChangeDefault(s, name, pos, v);
  };
  grid.OnAddressDeleted = [&form = form_](TrvcAddressGrid* s, const TRVAddressInfo& a) {
    if (form.Events.OnDeleteAddress) form.Events.OnDeleteAddress(*s, a);
  };
  // The address is passed on as non-const, so a handler can correct the edited values in place;
  // the deletion above passes it read-only.
  grid.OnAddressEdited = [&form = form_](TrvcAddressGrid* s, TRVAddressInfo& a) {
    if (form.Events.OnAddressChange) form.Events.OnAddressChange(*s, a);
  };
  grid.OnLockedClick = [&form = form_](TrvcAddressGrid*) { form.LockedClick(0); };
  grid.OnApplyDefault = [&form = form_, &grid](TRVLink*, const std::string& value, const std::string& text) {
    if (form.Events.OnApplyDefaultToProducts) form.Events.OnApplyDefaultToProducts(form, &grid, value, text);
  };
}

void TRVFormPreparation::AddMissingStdLinks() {
  for (int i = 0; i < kStdFieldCount; ++i) {
    const TRVStdField& field = RVStdFieldNames[static_cast<std::size_t>(i)];
    const std::string name(field.Name);
    // A field some control already supplies is not added again, so a standard link exists only
    // where the sheet has none.
    if (form_.links_.IndexOf(name, 0) != -1) continue;
    auto link = std::make_unique<TRVLink>();
    link->SetDataTable(form_.c_->QuoteInfo.MainTable);
    link->SetDataName(name);
    link->SetDataType(field.DataType);
    // Only the first five fields carry a size of their own: index 2 gets 40, while index 5 and
    // later get 0 and leave the size to the type.
    link->SetDataSize(i < 5 ? kStdLinkSizes[i] : 0);
    form_.links_.AddControlLink(link.get());
    // The link list was given the bare pointer and ownedLinks_ keeps the object alive. Moving the
    // unique_ptr does not move the link, so the pointer stays good.
    form_.ownedLinks_.push_back(std::move(link));
  }
}

void TRVFormPreparation::ListTableNames() {
  std::vector<std::string> names;
  for (int i = 0; i < form_.links_.Count(); ++i) {
    // The first link can speak for its whole list, because CheckDataNames has run by now. Blank
    // tables and the name "Picture" are left out.
    const std::string table = Trim(form_.links_.GetLinkList(i)->GetLink(0)->DataTable());
    if (!table.empty() && !SameText(table, "Picture")) names.push_back(table);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
  });
  // std::unique drops only neighbours, so it needs the sort before it, and both must ignore case.
  // "Items", "Prices" and "ITEMS" sort the two spellings together and leave two names; which
  // spelling survives is not fixed.
  names.erase(std::unique(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                return SameText(a, b);
              }),
              names.end());
  form_.tableNames_ = std::move(names);
}

void TRVFormPreparation::CheckLinkNames(const std::vector<const std::vector<std::unique_ptr<TRVPage>>*>& pageLists) {
  // The links are gathered in a local list, so an exception from the check leaves the sheet's own
  // lists untouched.
  TRVControlLinkList check;
  auto add = [&check](TRVLink& link) {
    // Links without a name are left out; otherwise unnamed links of different tables would be
    // compared as if they were one field.
    if (!Trim(link.DataName()).empty()) check.AddControlLink(&link);
  };
  for (const auto* pages : pageLists) {
    // A null entry stands for a list that was not read and is skipped.
    if (!pages) continue;
    for (const auto& page : *pages)
      page->ForEachControl([&](TComponent& c) {
        if (auto* edit = dynamic_cast<TRvcEdit*>(&c)) add(edit->RVLink());
        else if (auto* draw = dynamic_cast<TRvcDraw*>(&c)) add(draw->RVLink());
        else if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) add(picture->RVLink());
        else if (auto* grid = dynamic_cast<TrvcGrid*>(&c)) {
          // Needed here too, since this check runs on pages that RegisterGrid has not yet seen. It
          // changes the loaded grid, not just the check list.
          grid->PrepareColumns();
          for (int col = 0; col < grid->ColCount(); ++col)
            for (int row = 0; row < grid->NumRows(); ++row)
              if (TRVLink* cell = grid->GetCellLink(col, row)) add(*cell);
        } else if (auto* address = dynamic_cast<TrvcAddressGrid*>(&c)) {
          add(address->CompanyLink());
          add(address->ContactLink());
        }
      });
  }
  check.SortAndMerge();
  check.CheckDataNames(nullptr);
}

}  // namespace rv
