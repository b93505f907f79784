/*
 * Connects the main window's product tree and side bar to the sheet on screen, which is either the
 * master form or a retailer form. Choosing a sheet goes through selection_, which is built on this
 * object; ShowMode then switches the window over. Choosing a product runs SelectProduct, which
 * first saves the edits of the product shown and then loads, creates or clears. masterMode_
 * decides which form ActiveSheet returns, and so which form, rights and command groups the other
 * methods work on.
 */
#include "client/client_widgets/SheetProductBinding.h"

#include <QAction>
#include <QPalette>
#include <algorithm>
#include <filesystem>

#include "client/ClientLogEvents.h"
#include "client/ClientSession.h"
#include "client/DatabaseActivation.h"
#include "client/QuoteStatusView.h"
#include "client/SheetModeView.h"
#include "client/client_widgets/ClientActionMap.h"
#include "client/client_widgets/ClientMainWindow.h"
#include "client/client_widgets/ClientMessageBox.h"
#include "client/client_widgets/FrmFindResults.h"
#include "client/client_widgets/QuoteStatusImages.h"
#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "core/data/VersionInfo.h"
#include "core/datawidgets/ProductTree.h"
#include "core/datawidgets/ToolButton.h"
#include "core/settings/Prefs.h"
#include "core/widgets/MarkupText.h"
#include "core/widgets/QtText.h"
#include "engine/users/UserDefs.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/form/RVForm.h"
#include "sheets/sheets_widgets/RVFormView.h"
#include "sheets/sheets_widgets/ScreenEnvironment.h"

namespace rv {

namespace {

// The default also covers Unchanged, but ShowFormStatus tests for that value first and leaves the
// palette alone.
QColor ColourOf(TStatusColour colour) {
  switch (colour) {
    case TStatusColour::Red:
      return Qt::red;
    case TStatusColour::Blue:
      return Qt::blue;
    case TStatusColour::Green:
      return QColor(0, 128, 0);
    default:
      return Qt::black;
  }
}

TClientMessage ProductDeletedMessage(const std::string& error) {
  // The message text is markup, so the error is escaped; a "<" in it would otherwise be read as
  // the start of a tag.
  return {1, "Network Product Deleted",
          "<Bfs9>The current product has been deleted<Bfs9>by another user on your network<><fs8>Any changes will be "
          "lost, and the product must be<fs8>created again before it may be accessed.<><Bfs8>Error: " +
              EscapeMarkupText(error),
          {"OK"}};
}

bool IsMasterSheet(const TRVQuoteInfo& sheet) { return SameText(sheet.FileName, RVVersionInfo().MasterSheetName); }

// Both directions of the notes use this field: ShowNotes reads it and the side bar's handler
// writes it. On a sheet without it the notes stay empty and typed text is not stored.
constexpr const char* kNotesField = "stdNotes";

// The status button's pictures: four each (normal, hot, pressed,
// disabled) for no lock, Locked and Quoted.
const QList<QPixmap>& StatusButtonImages() {
  static const QList<QPixmap> images = [] {
    QList<QPixmap> list;
    // The same picture serves the four button states, so status n starts at index 4 * n: blank at
    // 0, lock at 4, quote at 8.
    for (int status = 0; status < 3; ++status)
      for (int state = 0; state < 4; ++state) list.push_back(QuoteStatusImageList()[status]);
    return list;
  }();
  return images;
}

// The status image of the status table as an index into those pictures.
int StatusButtonImage(int statusImage) { return statusImage == 16 ? 4 : statusImage == 20 ? 8 : 0; }

}  // namespace

TSheetProductBinding::TSheetProductBinding(TClientMainWindow& window, TRVUserDef& user,
                                           std::function<TRVForm*()> master, std::function<void()> fillSheetList)
    : window_(window),
      user_(user),
      master_(std::move(master)),
      fillSheetList_(std::move(fillSheetList)),
      work_(window.Session().Port),
      selection_(*this) {
  window_.ProductTree().Model().OnSelectProduct = [this](std::shared_ptr<TRVProduct> product, bool forceReload) {
    SelectProduct(product, forceReload);
  };
  window_.RetailerTree().Model().OnSetLastQuote = [this](TRVQuoteInfo* sheet) { SetLastQuote(sheet); };
  window_.SideBar().OnNotesChanged = [this](const std::string& notes) {
    TRVForm* sheet = ActiveSheet();
    if (!sheet || !sheet->Enabled() || sheet->ReadOnly()) return;
    TRVControlLinkList& links = sheet->GetLinks();
    // Text equal to what the sheet already holds is ignored, so that it does not mark the product
    // as modified.
    if (links.IndexOf(kNotesField, 0) < 0 || links.GetData(kNotesField, 0) == notes) return;
    links.SetData(notes, kNotesField, 0);
    links.FindLink(kNotesField, 0)->SetModified(true);
    sheet->SetModified(true);
  };
}

TSheetProductBinding::~TSheetProductBinding() {
  // The window lets go of the sheet before the form behind it is retired.
  if (!masterMode_) window_.ShowSheet(nullptr);
  RetireRetailer();
}

// Gives up the retailer form without pulling it from under its view. With no view left the form is
// freed at once; otherwise ownership passes to a handler that deletes it when the view is
// destroyed. Either way retailer_ is empty afterwards.
void TSheetProductBinding::RetireRetailer() {
  if (!retailer_) return;
  if (!retailerView_) return retailer_.reset();
  TRVForm* sheet = retailer_.release();
  // destroyed is emitted from the QObject base destructor, after the view's own destructor has
  // run, so the view can still use the form until then. The handler captures just the form and
  // therefore works even if this binding is already gone.
  QObject::connect(retailerView_.data(), &QObject::destroyed, [sheet] { delete sheet; });
  retailerView_.clear();
}

// May be null: before a master form exists, or in retailer mode between retiring one sheet and
// making the next. Callers have to check.
TRVForm* TSheetProductBinding::ActiveSheet() const { return masterMode_ ? master_() : retailer_.get(); }

void TSheetProductBinding::ForgetRetailer() {
  if (!masterMode_) window_.ShowSheet(nullptr);
  RetireRetailer();
  selection_.Forget();
  // Set last, because the first step reads the old mode to decide whether the window is showing
  // the retailer sheet.
  masterMode_ = true;
}

// ---- choosing a sheet -----------------------------------------------------------

void TSheetProductBinding::SelectSheet(const TRVQuoteInfo& sheet, bool debugMode) {
  if (!master_()) return;
  selection_.Select(sheet, IsMasterSheet(sheet), debugMode);
}

void TSheetProductBinding::LogProcess(const std::string& text) { window_.Session().EventLog.Add(text, lkProcess); }
void TSheetProductBinding::BeginLoading(const std::string&) { window_.SetBusy(true); }
void TSheetProductBinding::EndLoading() { window_.SetBusy(false); }
int TSheetProductBinding::ShowMessage(const TClientMessage& message) {
  return AskClientMessage(window_.Prompts(), message);
}
void TSheetProductBinding::CloseMain() { window_.close(); }
bool TSheetProductBinding::IsRemote() const { return window_.Session().Port.IsRemote(); }
void TSheetProductBinding::RetrieveUserInfo() { window_.Session().Port.RetrieveUserInfo(user_); }

int TSheetProductBinding::SheetRights(const std::string& fileName) {
  return TDatabaseActivation::SheetRights(user_, window_.Session().Port.CurrentDatabase, fileName);
}

bool TSheetProductBinding::MayEditMaster() {
  // The rv:: is needed: inside the class the plain name finds this member, which hides the free
  // function.
  return rv::MayEditMaster(user_, window_.Session().Port.CurrentDatabase, SheetRights(RVVersionInfo().MasterSheetName));
}

bool TSheetProductBinding::AllowMultiItemEdit() const { return user_.AllowMultiItemEdit; }

void TSheetProductBinding::FetchAndLoadRetailerSheet(const std::string& fileName, std::string& caption,
                                                     std::uint64_t& version) {
  TRVClientPort& port = window_.Session().Port;
  // The form is fetched before the old sheet is dropped, so an exception here leaves the current
  // sheet in place.
  port.RetrieveForm(fileName);
  if (!masterMode_) window_.ShowSheet(nullptr);
  RetireRetailer();
  retailer_ = std::make_unique<TRVForm>(ScreenSheetEnvironment());
  // The hook runs on the still empty form, so whatever it attaches is in place during the load.
  if (OnRetailerMade) OnRetailerMade(*retailer_);
  retailer_->LoadFromFile(window_.Session().Prefs.Dirs.GetFormsDir() + fileName + ".rvx",
                          {.WithGraphics = true, .Reset = true, .ScaleToScreen = false});
  retailer_->PrepareAfterLoad(true, false);
  caption = retailer_->QuoteInfo().GetCaption();
  version = retailer_->QuoteInfo().GetFileVersion();
}

std::vector<TSheetDefaultsTarget> TSheetProductBinding::SheetDefaultsTargets() const {
  const bool own = window_.OptionFiles().AlternateDefaultsUser.empty();
  std::vector<TSheetDefaultsTarget> targets;
  // Either form may be missing, so the result holds none, one or two targets, with the master
  // first.
  for (TRVForm* sheet : {master_(), retailer_.get()})
    if (sheet) targets.push_back({&sheet->GetLinks(), sheet->QuoteInfo().FileName, own});
  return targets;
}

void TSheetProductBinding::StoreSheetDefaults() {
  for (const TSheetDefaultsTarget& target : SheetDefaultsTargets()) window_.OptionFiles().StoreSheetDefaults(target);
}

void TSheetProductBinding::LoadSheetDefaults(bool master) {
  TRVForm* sheet = master ? master_() : retailer_.get();
  if (!sheet) return;
  window_.OptionFiles().LoadSheetDefaults(
      {&sheet->GetLinks(), sheet->QuoteInfo().FileName, window_.OptionFiles().AlternateDefaultsUser.empty()});
}

bool TSheetProductBinding::UseCommonDefaults() { return window_.Session().Port.UseCommonDefaults(); }

void TSheetProductBinding::DeleteSheetListCache() {
  // Passing an error code keeps remove from throwing; a missing or undeletable file is passed
  // over.
  std::error_code ignored;
  std::filesystem::remove(window_.Session().Prefs.Dirs.GetFormsDir() + "FormsList.xml", ignored);
}

int TSheetProductBinding::OpenSheetOnEngine(const std::string& fileName, std::uint64_t version) {
  return window_.Session().Port.SetSheet(fileName, static_cast<std::int64_t>(version));
}

void TSheetProductBinding::FetchProductLists(bool master) {
  TRVClientPort& port = window_.Session().Port;
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  if (master) {
    // The engine is told which master version this client has before the sync check that follows.
    if (TRVForm* sheet = master_()) port.SetMasterVersion(static_cast<std::int64_t>(sheet->QuoteInfo().GetFileVersion()));
    port.CheckMasterSync();
    port.RetrieveProductList(true, tree.MasterList);
    return;
  }
  // The list may still hold the former sheet's products, so it is emptied and its time stamp reset
  // before both lists are fetched.
  tree.SheetList.Clear();
  tree.SheetList.SetTimeStamp(0);
  port.RetrieveProductLists(&tree.MasterList, &tree.SheetList);
}

void TSheetProductBinding::SetRetailerSheetAccess(bool readOnly, bool picturesLocked) {
  // retailer_ is used unchecked, so FetchAndLoadRetailerSheet must have run first.
  retailer_->SetReadOnly(readOnly);
  retailer_->SetPicturesLocked(picturesLocked);
}

void TSheetProductBinding::ShowMode(bool master, const std::string& caption) {
  TRvUIGroupManager& groups = window_.Actions().Groups();
  for (const char* group : {"Master", "Quote"}) {
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address. With master true, "Master" is switched on and "Quote" off.
    const bool on = (group == std::string("Master")) == master;
    groups.SetGroupEnabled(group, on);
    groups.SetGroupVisible(group, on);
  }
  // Compared before masterMode_ is overwritten; ActiveSheet, called next, already needs the new
  // mode.
  const bool switching = master != masterMode_;
  masterMode_ = master;
  TRVForm* sheet = ActiveSheet();
  // The retailer sheet may have been loaded anew: its view is made again.
  if (switching || !master || !window_.SheetView()) {
    window_.ShowSheet(sheet);
    // Remembered so that RetireRetailer can wait for this view's end before it frees the form.
    if (!master) retailerView_ = window_.SheetView();
  }
  // A newly made view does not have to know the form's access flags, so they are copied to it on
  // each mode change.
  if (TRVFormView* view = window_.SheetView(); view && sheet) {
    view->SetReadOnly(sheet->ReadOnly());
    view->SetPicturesLocked(sheet->PicturesLocked());
  }
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  tree.IsMasterTree = master;
  tree.UpdateTree("", "");
  if (sheet) ShowModeExtras(*sheet, master, caption);
  // Comes after the mode, the view and the tree are in place, since SelectProduct, the tree's
  // selection handler, works on the active sheet.
  tree.DoSelectProduct(false);
  ShowFormStatus(sheet);
}

void TSheetProductBinding::ShowModeExtras(TRVForm& sheet, bool master, const std::string& caption) {
  if (TRVToolButton* remove = window_.Actions().ToolButton("RVToolBtnDelete"))
    remove->setToolTip(ToQString(DeleteProductHint(master, caption)));
  window_.Actions().SetActionVisible(
      TClientAction::ExportQuotes,
      ExportProductsVisible(sheet.QuoteInfo(), sheet.HasExcelOutput(), master, RVVersionInfo().VersionType == vtFull));
  if (OnSheetShown) OnSheetShown(sheet, master);
  ShowNotes(sheet);
  window_.SideBar().UpdatePages();
}

void TSheetProductBinding::SetLastQuote(const TRVQuoteInfo* sheet) {
  LogProcess("Client Set Last Quote");
  QAction* action = window_.Actions().Action(TClientAction::QuoteSheet);
  // While the command is hidden its state and hints are left as they were.
  if (!action->isVisible()) return;
  const TLastQuoteAction last = LastQuoteAction(sheet);
  action->setEnabled(last.Enabled);
  action->setToolTip(ToQString(last.Hint));
  action->setStatusTip(ToQString(last.Hint));
}

void TSheetProductBinding::ShowNotes(TRVForm& sheet) {
  TRVControlLinkList& links = sheet.GetLinks();
  // A disabled sheet, or one without the field, yields empty text, which also wipes the notes of
  // the product shown before.
  window_.SideBar().SetNotes(sheet.Enabled() && links.IndexOf(kNotesField, 0) >= 0 ? links.GetData(kNotesField, 0)
                                                                                    : std::string());
}

void TSheetProductBinding::SetGroupEnabled(const std::string& group, bool on) {
  window_.Actions().Groups().SetGroupEnabled(group, on);
}

void TSheetProductBinding::SetRatesCommandEnabled(bool on) {
  TRVForm* sheet = ActiveSheet();
  // Asking for "on" is not enough: the active sheet must also have at least one row in its rate
  // grid.
  window_.Actions().SetActionEnabled(TClientAction::UpdateRates, on && sheet && sheet->RateGrid().RowCount() > 0);
}

void TSheetProductBinding::RefreshMissingData() {
  if (TRVForm* sheet = ActiveSheet()) sheet->CollectMissingRequired();
}

// ---- choosing a product ----------------------------------------------------------

int TSheetProductBinding::ActiveRights() {
  TRVForm* sheet = ActiveSheet();
  if (!sheet) return 0;
  return SheetRights(masterMode_ ? RVVersionInfo().MasterSheetName : sheet->QuoteInfo().FileName);
}

bool TSheetProductBinding::MayEditActive() { return masterMode_ ? MayEditMaster() : SheetEditable(ActiveRights()); }

// Saves the edits of the product shown, if there is a sheet in view that the user may edit. If the
// product turns out to be deleted, the user is told and the sheet is emptied; a successful save
// refreshes the status button, and other outcomes change nothing here.
void TSheetProductBinding::PostEdits(bool newProduct) {
  TRVForm* sheet = ActiveSheet();
  if (!sheet || !window_.SheetView() || !MayEditActive()) return;
  const TProductSave save =
      work_.UpdateCurrentProduct(*sheet, masterMode_, newProduct, window_.Session().EventLog.UserName);
  if (save.Outcome == TProductSaveOutcome::Deleted) {
    ShowMessage(ProductDeletedMessage(save.ErrorText));
    return ClearSheet(*sheet);
  }
  if (save.Outcome == TProductSaveOutcome::Saved) ShowFormStatus(sheet);
}

void TSheetProductBinding::ClearSheet(TRVForm& sheet) {
  sheet.SetEnabled(false);
  sheet.GetLinks().ClearAllData();
  // Reset after the data is cleared, so that the emptied fields do not count as edits.
  sheet.SetModified(false);
  window_.Actions().Groups().SetGroupEnabled("ActiveForm", false);
  if (TRVFormView* view = window_.SheetView()) view->RefreshControls();
  ShowNotes(sheet);
  ShowFormStatus(&sheet);
}

// Brings the form in line with the tree's choice. In master mode, or when the product is already
// on the retailer sheet, it is loaded. A product not yet on the sheet is created there if the user
// may edit the sheet; otherwise the sheet is cleared. A null product clears it too and calls
// OnNoProduct.
void TSheetProductBinding::SelectProduct(const std::shared_ptr<TRVProduct>& product, bool forceReload) {
  TRVForm* sheet = ActiveSheet();
  if (!sheet) return;
  // Must come first, while the form still holds the previous product's data.
  PostEdits(false);
  // A user with no rights entry for the current database stops here, with the sheet neither loaded
  // nor cleared.
  if (user_.Rights.IndexOfDatabase(window_.Session().Port.CurrentDatabase) < 0) return;
  if (!product) {
    ClearSheet(*sheet);
    if (OnNoProduct) OnNoProduct();
    return;
  }
  window_.SetBusy(true);
  try {
    if (masterMode_ || product->InList) LoadChosen(*sheet, *product, forceReload);
    else if (SheetEditable(ActiveRights())) CreateChosen(*product);
    else ClearSheet(*sheet);
  } catch (...) {
    // The busy state is ended on this path too before the exception goes on; otherwise the window
    // would stay busy.
    window_.SetBusy(false);
    throw;
  }
  window_.SetBusy(false);
}

void TSheetProductBinding::LoadChosen(TRVForm& sheet, const TRVProduct& product, bool forceReload) {
  const TFormProductInfo shown = sheet.GetProductInfo();
  bool sameProduct = false;
  // Also sets sameProduct, which is handed to OnProductLoaded so that a listener can tell a reload
  // from a change of product.
  if (!ProductNeedsLoad(product, shown.ModelNumber, shown.DashCode, shown.LastRevised, forceReload, sameProduct))
    return;
  // The master form takes part in both modes; the retailer form is null in master mode.
  work_.LoadProduct(*master_(), masterMode_ ? nullptr : retailer_.get(), product.ModelNumber, product.DashCode);
  if (TRVFormView* view = window_.SheetView()) {
    view->SetEnabled(true);
    view->RefreshControls();
  }
  EnableProductCommands();
  ShowNotes(sheet);
  ShowFormStatus(&sheet);
  if (OnProductLoaded) OnProductLoaded(product, sameProduct);
}

void TSheetProductBinding::CreateChosen(const TRVProduct& product) {
  // If the product cannot be created, the sheet is cleared so that the previous product does not
  // stay on screen under the new choice.
  if (!work_.CreateOnSheet(*master_(), *retailer_, product.ModelNumber, product.DashCode,
                           window_.Session().EventLog.UserName))
    return ClearSheet(*retailer_);
  if (TRVFormView* view = window_.SheetView()) {
    view->SetEnabled(true);
    view->RefreshControls();
  }
  EnableProductCommands();
  // The product is on the sheet now: the lists say so.
  TRVProductTreeModel& tree = window_.ProductTree().Model();
  window_.Session().Port.RetrieveProductLists(&tree.MasterList, &tree.SheetList);
  // Given the product's own numbers, unlike the empty ones in ShowMode, so that the refreshed tree
  // is updated for the product just created.
  tree.UpdateTree(product.ModelNumber, product.DashCode);
  ShowNotes(*retailer_);
  ShowFormStatus(retailer_.get());
}

void TSheetProductBinding::EnableProductCommands() {
  const bool editable = MayEditActive();
  window_.Actions().Groups().SetGroupEnabled("ActiveForm", editable);
  // A sheet the user may only read still exports its products.
  if (!editable) window_.Actions().SetActionEnabled(TClientAction::ExportQuotes, true);
}

// Shows a sheet's product status on the status button and applies the lock that goes with it. A
// positive statusDate replaces the product's last revision date. Without a sheet or a button
// nothing happens.
void TSheetProductBinding::ShowFormStatus(TRVForm* sheet, double statusDate) {
  auto* button = window_.StatusPanel()->findChild<TRVToolButton*>("RVToolBtnStatus");
  if (!sheet || !button) return;
  LogProcess("Client Form Status Changed");
  const TFormProductInfo info = sheet->GetProductInfo();
  const std::string date = StatusDateText(statusDate > 0 ? statusDate : info.LastRevised);
  // A user who may not edit the active sheet is passed view rights alone, whatever the product's
  // status.
  const TFormStatusView view = FormStatusView(sheet->Enabled(), info.Status[0], info.LastAuthor, date,
                                              MayEditActive() ? srView | srEdit : srView, sheet->Locked());
  window_.Actions().Groups().SetGroupEnabled("StatusBar", view.StatusGroupEnabled);
  const QString text = ToQString(view.Text);
  button->SetText(text);
  button->SetImageList(StatusButtonImages());
  // A StatusImage of 16 becomes index 4, the lock, and 20 becomes 8, the quote; other values give
  // 0, the blank picture.
  button->SetImageIndex(StatusButtonImage(view.StatusImage));
  button->setToolTip(ToQString(view.SetStatusHint));
  if (view.Colour != TStatusColour::Unchanged) {
    // A hot-tracking button paints its text black until hovered; the
    // status keeps its colour.
    button->SetHotTrack(false);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, ColourOf(view.Colour));
    palette.setColor(QPalette::WindowText, ColourOf(view.Colour));
    button->setPalette(palette);
  }
  if (view.Lock != TSheetLock::Keep) {
    // Form and view each take the lock, so both are set together; Keep leaves both as they are.
    sheet->SetLocked(view.Lock == TSheetLock::Lock);
    if (TRVFormView* shown = window_.SheetView()) shown->SetLocked(view.Lock == TSheetLock::Lock);
  }
  button->update();
}

}  // namespace rv
