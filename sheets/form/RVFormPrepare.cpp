// Preparing a loaded sheet: its controls registered (their links merged
// into the sheet's link lists, their notifications pointed at the sheet),
// the standard fields it lacks added, the calc blocks compiled and each
// control made ready for filling.

#include <algorithm>
#include <cmath>

#include "core/base/TextTrim.h"
#include "core/data/BatchFiles.h"
#include "platform/text/AsciiCase.h"
#include "platform/win/TraceSink.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/calc/RVCalcLibrary.h"
#include "sheets/controls/RVCategoryEdit.h"
#include "sheets/controls/RVCheckMark.h"
#include "sheets/controls/RVControls.h"
#include "sheets/form/FormScriptClass.h"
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

// What the calculator sees of the sheet.
class TRVForm::CalcHost : public ICalculationHost {
public:
  explicit CalcHost(TRVForm& form) : form_(form) {}
  TRVControlLinkList* CalcLinks() override { return &form_.links_; }
  TRVInternalRateList* CalcRates() override { return &form_.c_->RateList; }
  const TRVBatch* CalcBatch() override { return form_.env_->Batch.get(); }
  const SheetEnvironment& CalcEnvironment() override { return *form_.env_; }
  // Scripts reach the sheet's controls through RVForm.
  script::Value CalcFormObject(script::Engine& e) override {
    return script::Value::Object(&form_, &e.Class(kFormClass));
  }
  // Pictures a script saves go below the picture root, nowhere else (the
  // library confines the name to this folder).
  std::string CalcPictureFolder() override { return form_.env_->PictureFolder; }
  void TraceNote(const std::string& text) override { TraceWrite(text); }

private:
  TRVForm& form_;
};

TRVForm::TRVForm(std::shared_ptr<const SheetEnvironment> env)
    : env_(env ? std::make_shared<SheetEnvironment>(*env) : std::make_shared<SheetEnvironment>()),
      c_(NewContents()) {
  RegisterSheetPageClasses();
  NewCalculator();
}

TRVForm::~TRVForm() {
  // The calculator and the link lists point into the pages: they go first.
  calculator_.reset();
  links_.Clear();
}

void TRVForm::NewCalculator() {
  if (!calcHost_) calcHost_ = std::make_unique<CalcHost>(*this);
  calculator_ = std::make_unique<TRVInternalCalculator>(calcHost_.get());
  RegisterFormScriptClass(*calculator_);
  calculator_->TraceMode = traceMode_;
  calculator_->OnBeforeExecute = [this](TRVInternalCalculator& sender, bool& handled) {
    if (Events.OnBeforeExecute) Events.OnBeforeExecute(sender, handled);
  };
}

void TRVForm::ForEachControl(const std::function<void(TComponent&)>& f) const {
  for (const auto& page : c_->Pages) page->ForEachControl(f);
}

// --- PrepareAfterLoad ------------------------------------------------------

void TRVForm::PrepareAfterLoad(bool withGraphics, bool scaleToScreen) {
  if (withGraphics) {
    const int pages = std::min(PageCount(), c_->QuoteGraphics.PageCount());
    for (int i = 0; i < pages; ++i) {
      Progress(i + 1, PageCount(), false, "|", "Creating Page " + std::to_string(i + 1), 0, -1);
      GetPage(i).Background.Assign(c_->QuoteGraphics.GetPage(i));
    }
  }
  RegisterControls();
  floatEdits_.clear();

  Progress(1, 1, false, "|", "Preparing Calculations", 0, -1);
  PrepareCalculator();

  Progress(1, 1, false, "|", "Preparing Controls", 0, -1);
  int total = 0;
  for (const auto& page : c_->Pages) total += page->RVControlCount();
  const bool scale = scaleToScreen && (env_->PixelsPerInchX != kSheetPixelsPerInch ||
                                       env_->PixelsPerInchY != kSheetPixelsPerInch);
  int counter = 0;
  for (const auto& page : c_->Pages)
    for (int i = 0; i < page->RVControlCount(); ++i) {
      Progress(1, 1, false, "|", "|", ++counter, total);
      PrepareControl(*page->GetRVControl(i), scale);
    }
}

void TRVForm::PrepareCalculator() {
  calculator_->SetMasterGrid(nullptr);
  calculator_->UseAltData = false;
  TCalcCompileOptions options;
  options.CompileNow = true;
  options.RaiseErrors = false;
  const bool debug = env_->Debug;
  calculator_->Compile(c_->CalcBlocks.BuildScript([debug](const std::string& note) {
    if (debug) TraceWrite(note);
  }),
                       options);
}

void TRVForm::PrepareRateSections(TComponent& control) {
  const TNeedRateSectionEvent answer = [this](TRvcEdit*, const std::string& section, bool useAbbreviations,
                                              std::vector<std::string>& list) {
    c_->RateList.GetRateSectionItems(section, useAbbreviations, list);
  };
  if (auto* popup = dynamic_cast<TRvcPopupListEdit*>(&control)) {
    popup->OnNeedRateSection = answer;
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

void TRVForm::PrepareControl(TComponent& component, bool scale) {
  auto* control = dynamic_cast<TRvcControl*>(&component);
  if (!control) return;
  control->Cursor = crDefault;
  auto* popup = dynamic_cast<TRvcPopupListEdit*>(control);
  if ((popup && !popup->AllowTyping) || dynamic_cast<TrvcCategoryEdit*>(control) ||
      dynamic_cast<TNorvURLLabel*>(control))
    control->Cursor = crHandPoint;

  if (auto* picture = dynamic_cast<TrvcPicture*>(control)) {
    auto relay = [](const std::function<void(TrvcPicture&, int)>& event) -> TrvcPicture::TNotify {
      if (!event) return nullptr;
      return [&event](TrvcPicture* p) {
        if (event) event(*p, 0);
      };
    };
    if (Events.OnMakeComposite) picture->OnMakeComposite = relay(Events.OnMakeComposite);
    if (Events.OnMakeCompositeFromMasters) picture->OnMakeCompositeFromMasters = relay(Events.OnMakeCompositeFromMasters);
    if (Events.OnMakeCompositeFromAssortments)
      picture->OnMakeCompositeFromAssortments = relay(Events.OnMakeCompositeFromAssortments);
  }
  if (auto* floatEdit = dynamic_cast<TRvcFloatEdit*>(control)) {
    floatEdit->DesignPrecision = floatEdit->RndVisible;
    floatEdits_.push_back(floatEdit);
  }
  if (auto* grid = dynamic_cast<TrvcGrid*>(control)) {
    for (int i = 0; i < grid->RVColumnHdrs().GetCount(); ++i) {
      TRvcControl* editor = grid->RVColumnHdrs().GetColumnControl(i);
      if (auto* floatEdit = dynamic_cast<TRvcFloatEdit*>(editor)) {
        floatEdit->DesignPrecision = floatEdit->RndVisible;
        floatEdits_.push_back(floatEdit);
      }
      PrepareRateSections(*editor);
      if (auto* p = dynamic_cast<TRvcPopupListEdit*>(editor); p && !p->AllowTyping) p->Cursor = crHandPoint;
    }
  }
  if (scale) {
    const double sx = env_->PixelsPerInchX / double(kSheetPixelsPerInch);
    const double sy = env_->PixelsPerInchY / double(kSheetPixelsPerInch);
    control->Left = static_cast<int>(std::lround(control->Left * sx));
    control->Width = static_cast<int>(std::floor(control->Width * sx));
    control->Top = static_cast<int>(std::lround(control->Top * sy));
    control->Height = static_cast<int>(std::floor(control->Height * sy));
  }
  if (popup || dynamic_cast<TRvcMultiSelectEdit*>(control)) PrepareRateSections(*control);

  TRVLink* link = nullptr;
  if (auto* edit = dynamic_cast<TRvcEdit*>(control)) {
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
  if (link && c_->CalcBlocks.IndexOf(Trim(link->CalcProc)) < 0) link->CalcProc.clear();
}

// --- RegisterControls ----------------------------------------------------

void TRVForm::RegisterControls() {
  links_.Clear();
  linkPlaces_.clear();
  rateGrid_.Clear();
  tableNames_.clear();
  ownedLinks_.clear();
  picturesPresent_ = false;
  for (int p = 0; p < PageCount(); ++p) {
    TRVPage& page = GetPage(p);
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
  AddMissingStdLinks();
  links_.SortAndMerge();
  links_.CheckDataNames(nullptr);
  links_.ApplyDefaults();
  ListTableNames();
}

void TRVForm::AddLink(TRVLink& link, int page, TComponent* control) {
  links_.AddControlLink(&link);
  linkPlaces_[&link] = LinkPlace{page, control};
}

TColor TRVForm::DirectionColor(const std::string& calcProc, TColor current) const {
  const int block = c_->CalcBlocks.IndexOf(Trim(calcProc));
  if (block < 0) return current;
  switch (c_->CalcBlocks.GetBlock(block).Direction) {
    case cdirForward: return kForwardColor;
    case cdirReverse: return kReverseColor;
    default: return clBlack;
  }
}

void TRVForm::RegisterEdit(TRvcEdit& edit, int page, std::vector<TComponent*>& doomed) {
  TRVLink& link = edit.RVLink();
  if (!EditMode && Trim(link.DataName()).empty()) {
    doomed.push_back(&edit);
    return;
  }
  edit.ShowHint = false;
  if (!edit.RVHint().empty()) {
    edit.Hint = edit.RVHint();
    edit.ShowHint = true;
  }
  const TInchRect r = PixelRectToInches(*env_, edit.Left, edit.Top, edit.Left + edit.Width, edit.Top + edit.Height);
  edit.DesignRect[0] = r.Left, edit.DesignRect[1] = r.Top, edit.DesignRect[2] = r.Right, edit.DesignRect[3] = r.Bottom;
  AddLink(link, page, &edit);

  edit.OnChangeData = [this](TRvcEdit* s, const std::string& name, int pos, const std::string& v) {
    ChangeData(s, name, pos, v);
  };
  edit.OnChangeDefault = [this](TRvcEdit* s, const std::string& name, int pos, const std::string& v) {
    ChangeDefault(s, name, pos, v);
  };
  edit.OnLockedClick = [this](TRvcEdit*, unsigned shift) { LockedClick(static_cast<int>(shift)); };
  edit.OnApplyDefault = [this, &edit](TRVLink*, const std::string& value, const std::string& text) {
    if (Events.OnApplyDefaultToProducts) Events.OnApplyDefaultToProducts(*this, &edit, value, text);
  };
  edit.OnRequiredChange = [this](TRvcEdit*) { RequiredChanged(); };
  edit.OnAllowDefault = [this](TRvcEdit*, int kind, bool& allow) {
    if (kind == 1) allow = AllowDefaults;
  };

  if (auto* floatEdit = dynamic_cast<TRvcFloatEdit*>(&edit); floatEdit && !floatEdit->RateName.empty()) {
    floatEdit->AllowDefaults = false;
    rateGrid_.AddRate(c_->QuoteInfo.MainTable, link.DataName(), floatEdit->RateName, 0, 0, floatEdit->RateDefault);
  }
  if (auto* unit = dynamic_cast<TrvcSelfCalcPopupListEdit*>(&edit)) {
    unit->OnChangePopupData = [this](TRvcEdit* s, const std::string& oldUnit, const std::string& newUnit) {
      UnitChanged(static_cast<TRvcPopupListEdit&>(*s), oldUnit, newUnit);
    };
    unit->OnChangeMasterData = [this](TRvcEdit* s, const std::string&, int, const std::string&) {
      UnitMasterChanged(static_cast<TRvcPopupListEdit&>(*s));
    };
  } else if (auto* category = dynamic_cast<TrvcCategoryEdit*>(&edit)) {
    category->OnNeedCategories = [this](TrvcCategoryEdit*, TRVCategoryList*& list) {
      if (Events.OnGetCategories) Events.OnGetCategories(*this, list);
    };
    category->OnAddCategory = [this](TrvcCategoryEdit*, const std::string& name, TGUID& id) {
      id = TGUID{};
      if (Events.OnUpdateCategory) Events.OnUpdateCategory(*this, id, name, kCategoryActive);
    };
    category->OnRenameCategory = [this](TrvcCategoryEdit*, const TGUID& id, const std::string& name) {
      TGUID copy = id;
      if (Events.OnUpdateCategory) Events.OnUpdateCategory(*this, copy, name, kCategoryActive);
    };
    category->OnDeleteCategory = [this](TrvcCategoryEdit*, const TGUID& id) {
      TGUID copy = id;
      if (Events.OnUpdateCategory) Events.OnUpdateCategory(*this, copy, "", kCategoryDeleted);
    };
  } else if (auto* products = dynamic_cast<TrvcProductPopupListEdit*>(&edit)) {
    products->OnNeedProductList = [this](TrvcProductPopupListEdit* s) {
      if (Events.OnProductPopup) Events.OnProductPopup(*s, 0);
    };
  }
  edit.Font.Color = DirectionColor(link.CalcProc, edit.Font.Color);
}

void TRVForm::RegisterDraw(TRvcDraw& draw, int page, std::vector<TComponent*>& doomed) {
  TRVLink& link = draw.RVLink();
  if (!EditMode && Trim(link.DataName()).empty()) {
    doomed.push_back(&draw);
    return;
  }
  AddLink(link, page, &draw);
  draw.OnChangeData = [this](TRvcDraw* s, const std::string& name, int pos, const std::string& v) {
    ChangeData(s, name, pos, v);
  };
  draw.OnChangeDefault = [this](TRvcDraw* s, const std::string& name, int pos, const std::string& v) {
    ChangeDefault(s, name, pos, v);
  };
  draw.OnRequiredChange = [this](TRvcDraw*) { RequiredChanged(); };
  draw.OnLockedClick = [this](TRvcDraw*) { LockedClick(0); };
  draw.OnApplyDefault = [this, &draw](TRVLink*, const std::string& value, const std::string& text) {
    if (Events.OnApplyDefaultToProducts) Events.OnApplyDefaultToProducts(*this, &draw, value, text);
  };
  draw.PenColor = DirectionColor(link.CalcProc, draw.PenColor);
}

void TRVForm::RegisterPicture(TrvcPicture& picture, int page) {
  picturesPresent_ = true;
  picture.SheetMainTable = c_->QuoteInfo.MainTable;
  picture.OnPictureChanged = [this](TrvcPicture* p) { PictureChanged(*p); };
  picture.OnPictureResized = picture.OnPictureRotated = [this](TrvcPicture* p) {
    if (Events.OnPictureChange) Events.OnPictureChange(*p, 0);
  };
  picture.OnUseMasterPicture = [this](TrvcPicture* p) {
    if (Events.OnUseMasterPicture) Events.OnUseMasterPicture(*this, *p);
  };
  picture.OnDeletePicture = [this](TrvcPicture* p) {
    if (Events.OnDeletePicture) Events.OnDeletePicture(*this, *p);
  };
  picture.OnPictureClick = [this](TrvcPicture* p) {
    if (Events.OnPictureClick) Events.OnPictureClick(*this, *p);
  };
  picture.OnGetAltPictures = [this](TrvcPicture*, std::vector<std::string>& captions) {
    if (Events.OnGetAltPictures) Events.OnGetAltPictures(*this, captions);
  };
  picture.OnSelectAltPicture = [this](TrvcPicture* p, int index) {
    if (Events.OnSelectAltPicture) Events.OnSelectAltPicture(*this, *p, index);
  };
  AddLink(picture.RVLink(), page, &picture);
}

void TRVForm::RegisterGrid(TrvcGrid& grid, int page) {
  grid.OnChangeData = [this](TPersistent* s, const std::string& name, int pos, const std::string& v) {
    ChangeData(s, name, pos, v);
  };
  grid.OnChangeDefault = [this](TPersistent* s, const std::string& name, int pos, const std::string& v) {
    ChangeDefault(s, name, pos, v);
  };
  grid.OnApplyDefault = [this, &grid](TRVLink*, const std::string& value, const std::string& text) {
    if (Events.OnApplyDefaultToProducts) Events.OnApplyDefaultToProducts(*this, &grid, value, text);
  };
  grid.PrepareColumns();
  for (int c = 0; c < grid.ColCount(); ++c)
    for (int r = 0; r < grid.NumRows(); ++r)
      if (TRVLink* cell = grid.GetCellLink(c, r)) AddLink(*cell, page, &grid);
  for (int c = 0; c < grid.ColCount(); ++c) {
    TRvcControl* editor = grid.RVColumnHdrs().GetColumnControl(c);
    if (auto* edit = dynamic_cast<TRvcEdit*>(editor); edit && !Trim(edit->RVLink().CalcProc).empty())
      edit->Font.Color = DirectionColor(edit->RVLink().CalcProc, edit->Font.Color);
    if (auto* address = dynamic_cast<TrvcAddressGrid*>(editor))
      address->OnNeedAddressLists = [this](TrvcAddressGrid*, TAddressListPtr& companies, TAddressListPtr& contacts) {
        if (!filling_ && Events.OnGetAddressLists) Events.OnGetAddressLists(*this, companies, contacts);
      };
  }
}

void TRVForm::RegisterAddressGrid(TrvcAddressGrid& grid, int page) {
  AddLink(grid.CompanyLink(), page, &grid);
  AddLink(grid.ContactLink(), page, &grid);
  grid.OnNeedAddressLists = [this](TrvcAddressGrid*, TAddressListPtr& companies, TAddressListPtr& contacts) {
    if (!filling_ && Events.OnGetAddressLists) Events.OnGetAddressLists(*this, companies, contacts);
  };
  grid.OnChangeData = [this](TrvcAddressGrid* s, const std::string& name, int pos, const std::string& v) {
    ChangeData(s, name, pos, v);
  };
  grid.OnChangeDefault = [this](TrvcAddressGrid* s, const std::string& name, int pos, const std::string& v) {
    ChangeDefault(s, name, pos, v);
  };
  grid.OnAddressDeleted = [this](TrvcAddressGrid* s, const TRVAddressInfo& a) {
    if (Events.OnDeleteAddress) Events.OnDeleteAddress(*s, a);
  };
  grid.OnAddressEdited = [this](TrvcAddressGrid* s, const TRVAddressInfo& a) {
    if (Events.OnAddressChange) Events.OnAddressChange(*s, a);
  };
  grid.OnLockedClick = [this](TrvcAddressGrid*) { LockedClick(0); };
  grid.OnApplyDefault = [this, &grid](TRVLink*, const std::string& value, const std::string& text) {
    if (Events.OnApplyDefaultToProducts) Events.OnApplyDefaultToProducts(*this, &grid, value, text);
  };
}

void TRVForm::AddMissingStdLinks() {
  for (int i = 0; i < kStdFieldCount; ++i) {
    const TRVStdField& field = RVStdFieldNames[static_cast<std::size_t>(i)];
    const std::string name(field.Name);
    if (links_.IndexOf(name, 0) != -1) continue;
    auto link = std::make_unique<TRVLink>();
    link->SetDataTable(c_->QuoteInfo.MainTable);
    link->SetDataName(name);
    link->SetDataType(field.DataType);
    link->SetDataSize(i < 5 ? kStdLinkSizes[i] : 0);
    links_.AddControlLink(link.get());
    ownedLinks_.push_back(std::move(link));
  }
}

void TRVForm::ListTableNames() {
  std::vector<std::string> names;
  for (int i = 0; i < links_.Count(); ++i) {
    const std::string table = Trim(links_.GetLinkList(i)->GetLink(0)->DataTable());
    if (!table.empty() && !SameText(table, "Picture")) names.push_back(table);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareText(a, b) < 0;
  });
  names.erase(std::unique(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
                return SameText(a, b);
              }),
              names.end());
  tableNames_ = std::move(names);
}

void TRVForm::CheckLinkNames(const std::vector<const std::vector<std::unique_ptr<TRVPage>>*>& pageLists) {
  TRVControlLinkList check;
  auto add = [&check](TRVLink& link) {
    if (!Trim(link.DataName()).empty()) check.AddControlLink(&link);
  };
  for (const auto* pages : pageLists) {
    if (!pages) continue;
    for (const auto& page : *pages)
      page->ForEachControl([&](TComponent& c) {
        if (auto* edit = dynamic_cast<TRvcEdit*>(&c)) add(edit->RVLink());
        else if (auto* draw = dynamic_cast<TRvcDraw*>(&c)) add(draw->RVLink());
        else if (auto* picture = dynamic_cast<TrvcPicture*>(&c)) add(picture->RVLink());
        else if (auto* grid = dynamic_cast<TrvcGrid*>(&c)) {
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
