/*
 * Connects a sheet's events to the client's answers. Bind expands the rows of SheetEvents.def into
 * lambdas that pass the bound sheet ahead of the event's own arguments, and the handlers then work
 * through the port and the host. The address and category lists live here between events and are
 * shared with the sheets that ask for them. The composite handlers differ in how they gather
 * candidates and end in one common step that runs the compositor. The lambdas hold the sheet by
 * reference and this object by pointer, so both must outlive the assigned events.
 */
#include "client/SheetEventHandlers.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "client/SessionCommands.h"
#include "core/base/DebugTrace.h"
#include "core/base/TextFields.h"
#include "core/base/TextTrim.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/Products.h"
#include "core/pictures/Pictures.h"
#include "core/settings/Prefs.h"
#include "engine/clientport/ClientPort.h"
#include "platform/stream/SystemError.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"
#include "sheets/controls/RVAddressControls.h"
#include "sheets/controls/RVLink.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/RVPopupListEdits.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/RVPage.h"
#include "sheets/form/SheetGridRoutines.h"

namespace rv {

namespace {

constexpr const char* kAssortmentTable = "Master_Assortments";
// Together with the table name above, this picks out the links whose data is the style number of
// an assortment item.
constexpr const char* kAssortmentStyleField = "Asst_StyleNum";

bool BoundOn(TSheetEventSheets sheets, bool master, bool fullEdition) {
  switch (sheets) {
    case TSheetEventSheets::Both: return true;
    case TSheetEventSheets::Master: return master;
    case TSheetEventSheets::Retailer: return !master;
    case TSheetEventSheets::MasterFull: return master && fullEdition;
  }
  // Reached only for a value outside the enumeration; such a row is bound on no sheet.
  return false;
}

// Every link of the sheet, in list order.
template <class F>
void ForEachLink(TRVForm& sheet, F f) {
  TRVControlLinkList& links = sheet.GetLinks();
  for (int i = 0; i < links.Count(); ++i) {
    TRVLinkList* list = links.GetLinkList(i);
    for (int j = 0; j < list->Count(); ++j)
      if (TRVLink* link = list->GetLink(j)) f(*link);
  }
}

// Every picture slot of the sheet's pages, in page order.
template <class F>
void ForEachPicture(TRVForm& sheet, F f) {
  for (int p = 0; p < sheet.PageCount(); ++p) {
    const TRVPage& page = sheet.GetPage(p);
    for (int c = 0; c < page.RVControlCount(); ++c)
      if (auto* picture = dynamic_cast<TrvcPicture*>(page.GetRVControl(c))) f(*picture);
  }
}

// The "*.jpg" files of the folder, sorted by name; none for a blank or
// missing folder.
std::vector<std::string> JpegFilesIn(const std::string& folder) {
  std::vector<std::string> files;
  if (Trim(folder).empty()) return files;
  // With the error code overloads a missing or unreadable folder ends the loop instead of
  // throwing.
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && SameText(it->path().extension().string(), ".jpg"))
      files.push_back(it->path().string());
  // Directory order is unspecified; sorting makes the first match in AssortmentCandidates the same
  // on each run.
  std::sort(files.begin(), files.end());
  return files;
}

// The key part of a product pick-list entry ("caption=key").
std::string EntryKey(const std::string& entry) {
  // The search runs from the end because a caption may itself hold an equals sign: "A=B=100" gives
  // "100". An entry without one is its own key.
  const std::size_t equals = entry.rfind('=');
  return equals == std::string::npos ? entry : entry.substr(equals + 1);
}

}  // namespace

const std::vector<TSheetEventRow>& SheetEventRows() {
  // Built once, on the first call, from the same table that Bind expands, so the listed rows and
  // the bound ones cannot drift apart.
  static const std::vector<TSheetEventRow> rows = {
#define RV_SHEET_EVENT(member, sheets, handler) {#member, TSheetEventSheets::sheets, #handler},
#include "client/SheetEvents.def"
  };
  return rows;
}

// The table expands to a chain of name comparisons, each testing whether the matching
// std::function holds a target.
bool SheetEventAssigned(const TRVFormEvents& events, const std::string& member) {
#define RV_SHEET_EVENT(m, sheets, handler) \
  if (member == #m) return static_cast<bool>(events.m);
#include "client/SheetEvents.def"
  return false;
}

// Entries "A|x", "A|y" and "B|z" give the lines "A", "A|x", "A|y", "", "B", "B|z". Headings follow
// changes of page, so a page that comes up again after another gets a second heading.
std::vector<std::string> MissingDataLines(const TRVForm& sheet) {
  std::vector<std::string> lines;
  if (!sheet.Enabled()) return lines;
  // Without this flag a first entry with an empty page name would equal the initial lastPage and
  // get no heading.
  bool first = true;
  std::string lastPage;
  for (const TRVForm::TMissingEntry& entry : sheet.MissingEntries()) {
    const std::string page = entry.Text.substr(0, entry.Text.find('|'));
    if (first || page != lastPage) {
      if (!lines.empty()) lines.emplace_back();
      lines.push_back(page);
    }
    first = false;
    lastPage = page;
    // An entry without a bar equals its own heading, so this search also keeps it from appearing
    // twice.
    if (std::find(lines.begin(), lines.end(), entry.Text) == lines.end()) lines.push_back(entry.Text);
  }
  return lines;
}

// Holds the busy state for a scope, so it is also released when a request throws. Copying is
// barred because each copy would end the busy state once more.
struct TSheetEventHandlers::TBusy {
  explicit TBusy(TSheetEventHost& host) : Host(host) { Host.SetBusy(true); }
  ~TBusy() { Host.SetBusy(false); }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;
  TSheetEventHost& Host;
};

TSheetEventHandlers::TSheetEventHandlers(TSheetEventHost& host) : host_(host) {}

void TSheetEventHandlers::Bind(TRVForm& sheet, bool master, bool fullEdition) {
  // Remembered so that DoNeedPicture can tell by address whether the sender is the master sheet.
  if (master) master_ = &sheet;
// A row that does not apply to this kind of sheet is skipped, which leaves that event member as it
// was rather than clearing it.
#define RV_SHEET_EVENT(member, sheets, handler)                                      \
  if (BoundOn(TSheetEventSheets::sheets, master, fullEdition))                       \
    sheet.Events.member = [this, &sheet](auto&&... args) -> void {                   \
      handler(sheet, std::forward<decltype(args)>(args)...);                         \
    };
#include "client/SheetEvents.def"
  // The missing-data list is not rebuilt for every link while the links
  // tell their controls of a new enabled state.
  sheet.GetLinks().OnBeforeEnable = [this, &sheet](TRVControlLinkList*) { ClearActiveSheetMissingInfoHandler(sheet); };
  // Attaching the handler does not itself rebuild the list; that waits for the next
  // OnRequiredChanged.
  sheet.GetLinks().OnAfterEnable = [this, &sheet](TRVControlLinkList*) { SetActiveSheetMissingInfoHandler(sheet); };
}

TRVForm* TSheetEventHandlers::ClearActiveSheetMissingInfoHandler(TRVForm& sheet) {
  sheet.Events.OnRequiredChanged = nullptr;
  return &sheet;
}

void TSheetEventHandlers::SetActiveSheetMissingInfoHandler(TRVForm& sheet) {
  sheet.Events.OnRequiredChanged = [this, &sheet](TRVForm& sender) { ShowMissingData(sheet, sender); };
}

// The lists are emptied in place, so holders of the shared address pointers see the change too.
// The zero time stamp is what makes DoGetAddressData fetch again.
void TSheetEventHandlers::ClearLists() {
  companies_->Clear();
  companies_->SetTimeStamp(0);
  contacts_->Clear();
  contacts_->SetTimeStamp(0);
  categories_.Clear();
  categories_.SetTimeStamp(0);
}

int TSheetEventHandlers::RefreshAddressLists() { return host_.Port().RetrieveAddressLists(*companies_, *contacts_); }

// ---- the debugger ---------------------------------------------------------------

void TSheetEventHandlers::DoBeforeExecute(TRVForm&, TRVInternalCalculator& calculator, bool& handled) {
  host_.DebugBeforeExecute(calculator, handled);
}

// ---- pictures -------------------------------------------------------------------

void TSheetEventHandlers::DoPictureChanged(TRVForm&, TrvcPicture& picture, int) {
  host_.LogProcess("Client Do Picture Changed");
  TRVClientPort& port = host_.Port();
  TRVPictureInfo& info = picture.GetPictureInfo();
  // info refers to the picture's own record, so the name stays with the picture and a later
  // DoPictureDelete can find the local file by it.
  info.RelativeName = port.CurrentDatabase + kPictureFolderExt + "\\" +
                      MakePictureFileName(info.TableName, info.ModelNumber, info.DashCode, info.FieldName);
  // A JPEG goes as it came; any other image as JPEG at quality 85.
  const std::string jpeg = picture.SaveImageBytes();
  // Without image bytes no request is sent.
  if (jpeg.empty()) return;
  port.SetPicture(info, jpeg);
}

void TSheetEventHandlers::DoPictureDelete(TRVForm&, TRVForm&, TrvcPicture& picture) {
  host_.LogProcess("Client Do Picture Delete");
  TRVClientPort& port = host_.Port();
  const TRVPictureInfo& info = picture.GetPictureInfo();
  // A picture without a relative name has no local file to remove, but the delete request is still
  // sent.
  if (!info.RelativeName.empty()) {
    // Through the path guard: a name that leads out of the picture folder
    // raises before anything is deleted or sent.
    const std::string file = info.LocalFileName(port.Prefs->Dirs.PictureDir(), info.FoundFolder(port.CurrentDatabase));
    std::error_code error;
    // A file that is already gone does not count as a failure. Other errors raise here, before the
    // request, so the engine keeps its picture when the local file could not be removed.
    if (!std::filesystem::remove(file, error) && error && error != std::errc::no_such_file_or_directory)
      ThrowSystemError("Cannot delete file", file, error.value());
  }
  // A failed request raises; the picture reports it and keeps its image.
  port.DeletePicture(info);
}

void TSheetEventHandlers::DoShowPictureMenu(TRVForm&, TRVForm&, TrvcPicture& picture) {
  // Acts only while pictures are hidden: they are switched on first, then the menu is opened on
  // the slot.
  if (host_.PicturesShown()) return;
  host_.ShowAllPictures();
  host_.OpenPictureMenu(picture);
}

void TSheetEventHandlers::DoNeedPicture(TRVForm&, TRVForm& sender, TrvcPicture& picture) {
  host_.LogProcess("Client Do Need Picture");
  // The link's data name serves as the field of a one-column grid, so the request asks for this
  // slot's picture alone.
  const std::string field = picture.RVLink().DataName();
  TRVProductDataGrid grid;
  const int column = grid.AddColumn("Picture", field, dtPicture);
  // The sender, not the bound sheet, decides which product is read and whether the master tables
  // are used.
  host_.Port().RetrieveProduct(&sender == master_, sender.QuoteInfo().MainTable, sender.GetModelNumber(),
                               sender.GetDashCode(), grid, false);
  // If no row comes back, the slot keeps what it shows.
  if (grid.RowCount() > 0) picture.LoadFromPackedData(grid.GetCell(column, 0));
}

void TSheetEventHandlers::DoEnumMasterPictures(TRVForm&, TRVForm& sender, std::vector<std::string>& names) {
  host_.Port().EnumMasterPictures(sender.GetModelNumber(), sender.GetDashCode(), names);
}

void TSheetEventHandlers::DoSelectAltPicture(TRVForm& sheet, TRVForm& sender, TrvcPicture& picture, int number) {
  // The choice has to reach the engine before the picture is read again, or the slot would load
  // the earlier one.
  host_.Port().SelectAltPicture(sender.GetModelNumber(), sender.GetDashCode(), picture.RVLink().DataName(), number);
  DoNeedPicture(sheet, sender, picture);
}

// ---- composite pictures -------------------------------------------------------------

void TSheetEventHandlers::Compose(TrvcPicture& target, const std::vector<TCompositeCandidate>& candidates) {
  QImage result;
  // A cancelled dialog or a null image leaves the target slot untouched.
  if (!host_.RunCompositor(candidates, result) || result.isNull()) return;
  target.SetGraphic(result);
  // Passes the new image on to the slot's listener, which must run after the graphic is set so
  // that it finds the composition.
  if (target.OnPictureChanged) target.OnPictureChanged(&target);
}

// Opens the compositor with no candidates to start from.
void TSheetEventHandlers::CompositeFromPicture(TRVForm&, TrvcPicture& picture, int) { Compose(picture, {}); }

void TSheetEventHandlers::CompositeFromSheetPictures(TRVForm& sheet, TrvcPicture& picture, int) {
  std::vector<TCompositeCandidate> candidates;
  {
    // The inner scope ends the busy state before Compose brings up the compositor, which waits for
    // the user.
    TBusy busy(host_);
    ForEachPicture(sheet, [&](TrvcPicture& slot) {
      // Empty slots are left out. The target slot is not treated specially, so its present image
      // is offered as well.
      if (!slot.GetGraphic().isNull()) candidates.push_back({slot.GetGraphic(), slot.RVLink().DataName(), {}});
    });
  }
  Compose(picture, candidates);
}

// Collects the keys of the sheet's product and of its assortment items in one grid, fetches names
// and pictures for all of them with a single request, then turns each row into a candidate. A row
// without a usable picture falls back to a file from the external folder.
std::vector<TCompositeCandidate> TSheetEventHandlers::AssortmentCandidates(TRVForm& sheet) {
  TRVClientPort& port = host_.Port();
  const std::string folder = port.Prefs ? port.Prefs->ClientPrefs.ExternalPictures : std::string();
  // A blank folder is passed on unchanged, so that JpegFilesIn still recognises it as blank.
  const std::vector<std::string> files = JpegFilesIn(Trim(folder).empty() ? folder : IncludeTrailingSeparator(folder));
  TRVProductDataGrid grid;
  const int pictureColumn = grid.AddColumn("Picture", kMainPictureField, dtPicture);
  const int nameColumn = grid.AddColumn(kMasterGeneralTable, "stdProductName", dtString);
  // The sheet's own product is added first, ahead of the assortment items.
  grid.AddKeyRow(sheet.GetModelNumber(), sheet.GetDashCode(), true);
  const TRVProductList& products = host_.MasterProducts();
  ForEachLink(sheet, [&](TRVLink& link) {
    const std::string style = Trim(link.Data());
    if (style.empty() || !SameText(link.DataTable(), kAssortmentTable) || !SameText(link.DataName(), kAssortmentStyleField))
      return;
    bool listed = false;
    for (int i = 0; i < products.Count(); ++i) {
      const std::shared_ptr<TRVProduct> product = products.GetItem(i);
      // A style adds one row for each product with that model number: style 100 with dash codes A
      // and B in the list gives two rows.
      if (!SameText(product->ModelNumber, style)) continue;
      grid.AddKeyRow(product->ModelNumber, product->DashCode, true);
      listed = true;
    }
    // A style the product list does not hold is still asked for, with an empty dash code.
    if (!listed) grid.AddKeyRow(style, "", true);
  });
  port.RetrieveMultipleProducts(true, kMasterGeneralTable, grid, false);

  std::vector<TCompositeCandidate> candidates;
  for (int row = 0; row < grid.RowCount(); ++row) {
    const std::string model = grid.GetModelNumber(row);
    const std::string caption = FormatCaptionWithNote(model, grid.GetDashCode(row), grid.GetCell(nameColumn, row));
    TRVPicture picture;
    // A picture that cannot be read is logged and then handled like a missing one, so one bad row
    // neither stops the others nor skips the file search.
    try {
      LoadPictureFromPackedData(grid.GetCell(pictureColumn, row), picture);
    } catch (const std::exception& e) {
      Norv_DebugStr("Composite picture of " + caption + " not read: " + e.what());
    }
    if (!picture.Graphic.isNull()) {
      Norv_DebugStr("PIC FOUND : " + caption);
      candidates.push_back({picture.Graphic, caption, {}});
      continue;
    }
    // Takes the first file, in sorted order, whose name begins with the model number: for 100,
    // "100.jpg" is chosen before "100_b.jpg".
    const auto file = std::find_if(files.begin(), files.end(), [&](const std::string& path) {
      const std::string name = std::filesystem::path(path).filename().string();
      return name.size() >= model.size() && SameText(std::string_view(name).substr(0, model.size()), model);
    });
    // Only the path is handed over here; the image is left null and the name empty.
    if (file != files.end()) candidates.push_back({QImage(), {}, *file});
    else Norv_DebugStr("NO PICTURE: " + caption);
  }
  return candidates;
}

void TSheetEventHandlers::CompositeFromAssortmentPictures(TRVForm& sheet, TrvcPicture& picture, int) {
  std::vector<TCompositeCandidate> candidates;
  {
    // Covers the request and the unpacking of the pictures, and ends before the compositor opens.
    TBusy busy(host_);
    candidates = AssortmentCandidates(sheet);
  }
  Compose(picture, candidates);
}

// ---- addresses and categories ---------------------------------------------------------

void TSheetEventHandlers::DoGetAddressData(TRVForm&, TRVForm&, TAddressListPtr& companies,
                                           TAddressListPtr& contacts) {
  host_.LogProcess("Client Get Address Data");
  // A zero stamp marks lists not filled since the start or since ClearLists; otherwise the lists
  // in memory are handed out without a request.
  if (companies_->TimeStamp() == 0) RefreshAddressLists();
  companies = companies_;
  contacts = contacts_;
}

void TSheetEventHandlers::DoUpdateAddress(TRVForm&, TrvcAddressGrid&, TRVAddressInfo& address) {
  host_.LogProcess("Update Address");
  TRVAddressDataGrid grid;
  const bool contact = address.Kind == akContact;
  if (contact) {
    // For a contact this field holds the ID of its company, which must already be in companies_.
    // If it is not, the user gets a message and no request is sent.
    const int company = companies_->IndexOfID(address.TypeOrCompanyID);
    if (company < 0) {
      host_.ShowMessage({0, "", "Unknown Company ID in fmClient.DoUpdateAddress.", {"OK"}});
      return;
    }
    // A contact is sent together with its company's record, a company on its own.
    AddressInfoToGrid(grid, *companies_->GetItem(company), &address);
  } else {
    AddressInfoToGrid(grid, address, nullptr);
  }
  host_.Port().SetAddresses(grid);
  // A new record takes the ID the engine gave it, so its next save updates it.
  if (address.ID == TGUID{} && grid.RowCount() > 0) address.ID = contact ? grid.GetContactID(0) : grid.GetCompanyID(0);
  // Reads both lists again so that they include the saved record; DoGetAddressData would not do so
  // while the stamp is not zero.
  RefreshAddressLists();
}

void TSheetEventHandlers::DoDeleteAddress(TRVForm&, TrvcAddressGrid&, const TRVAddressInfo& address) {
  host_.LogProcess("Client Delete Address");
  // The first argument tells the kinds apart: 1 for a company, 0 for a contact.
  host_.Port().DeleteAddress(address.Kind == akCompany ? 1 : 0, address.ID);
  RefreshAddressLists();
}

void TSheetEventHandlers::DoGetCategories(TRVForm&, TRVForm&, TRVCategoryList*& categories) {
  host_.LogProcess("Client Get Categories");
  // Fetched on each call, unlike the addresses. The caller receives a pointer to this object's own
  // list and must not delete it.
  host_.Port().RetrieveCategories(categories_);
  categories = &categories_;
}

void TSheetEventHandlers::DoUpdateCategory(TRVForm&, TRVForm&, TGUID& id, const std::string& name, int status) {
  host_.LogProcess("Client Update Category");
  TRVCategoryDataGrid grid;
  grid.AddCategory(id, name, status);
  host_.Port().UpdateCategories(grid);
  // The grid was given one category, so row 0 is the one just sent; its ID is handed back through
  // the reference.
  if (grid.RowCount() > 0) id = grid.GetCategoryID(0);
}

// ---- the product pick list ---------------------------------------------------------------

void TSheetEventHandlers::DoGetProductList(TRVForm&, TRvcControl& control, int) {
  // Updates the option list step by step: the existing entries stay, and only products revised
  // after the control's time stamp are worked in. Other kinds of control are ignored.
  auto* edit = dynamic_cast<TrvcProductPopupListEdit*>(&control);
  if (!edit) return;
  const TRVProductList& products = host_.MasterProducts();
  const bool newestFirst = products.SortOptions().Has(psLastChange);
  std::vector<std::string> items = edit->OptionList();
  for (int i = 0; i < products.Count(); ++i) {
    const std::shared_ptr<TRVProduct> product = products.GetItem(i);
    if (product->LastRevised <= edit->ListTimeStamp) {
      // When the list is sorted by last change, the first product with both times at or before the
      // stamp ends the walk, since those after it are older still. In any other order a later
      // product may be newer, so the loop goes on.
      if (newestFirst && product->ChangeTime <= edit->ListTimeStamp) break;
      continue;
    }
    // Built without the product name, so an entry is still found after the product has been
    // renamed.
    const std::string key = FormatCaptionWithNote(product->ModelNumber, product->DashCode, "");
    // A product revised since the last fill replaces its entry.
    std::erase_if(items, [&](const std::string& item) { return EntryKey(item) == key; });
    // An inactive product has just lost its old entry and gets no new one, which takes it off the
    // list.
    if (product->Active)
      items.push_back(FormatCaptionWithNote(product->ModelNumber, product->DashCode, product->ProductName) + "=" + key);
  }
  // The stamp comes from the product list, not the clock, so the next call compares revisions with
  // the state of the list used here.
  edit->ListTimeStamp = products.TimeStamp();
  // New entries were appended at the end, so the whole list is sorted again before it goes to the
  // control.
  std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  edit->SetOptionList(items);
}

// ---- the missing-data list and common defaults ----------------------------------------------

void TSheetEventHandlers::ShowMissingData(TRVForm&, TRVForm& sender) { host_.ShowMissingData(MissingDataLines(sender)); }

void TSheetEventHandlers::DoSetCommonDefault(TRVForm& sheet, TPersistent*, const std::string& dataName, int,
                                             const std::string& value) {
  // Only clearing is handled; a default that still has a value causes no request.
  if (!value.empty()) return;
  // Clearing a common default changes it for every user of the database,
  // and the engine checks no right for it: only a user who may edit the
  // sheet sends it.
  if (!host_.MayEditSheet(sheet)) {
    host_.LogProcess("Client Clear Common Default refused: the sheet is not editable");
    return;
  }
  TRVClientPort& port = host_.Port();
  // When common defaults are not in use, the request is skipped before the busy state is set.
  if (!port.UseCommonDefaults()) return;
  TBusy busy(host_);
  port.SetCommonDefault(port.CurrentDatabase, sheet.QuoteInfo().MainTable, dataName, "");
}

}  // namespace rv
