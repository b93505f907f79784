// The two steps of a product XML import on the engine.  Both work through
// an internal session of the caller on the target database, which is made
// first when it does not exist (only for a caller with the database
// functions right).  The products' sheet is a headless master sheet made
// and freed on the request thread.
#include "engine/core/EngineImport.h"
#include "engine/core/EngineHandlers.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/DataGridBytes.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/RVConstants.h"
#include "core/data/RateDataGrid.h"
#include "core/data/VersionInfo.h"
#include "core/xml/XmlDom.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineProducts.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/storage/RVFieldText.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "engine/users/AccessCheck.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "sheets/controls/RVCodeEdits.h"
#include "sheets/controls/RVLinkList.h"
#include "sheets/controls/RVPictureHolder.h"
#include "sheets/controls/SheetEnvironment.h"
#include "sheets/form/RVForm.h"
#include "sheets/form/SheetGridRoutines.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// A static inside the function exists from its first use on, so the pump can be set during
// start-up in any order. It has no lock, so it must not be exchanged while an import runs.
std::function<void()>& MessagePump() {
  static std::function<void()> pump;
  return pump;
}

// Milliseconds since the mark, which moves on.
std::string Lap(std::chrono::steady_clock::time_point& mark) {
  // Because the mark moves, successive calls time each step on its own: in Run the checking and
  // the posting of a batch are measured separately.
  const auto now = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
  mark = now;
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

// The internal session of one import, opened once the caller passed the
// checks; it closes itself on every way out.
class TImportSession {
public:
  // Opens nothing yet. The id is copied, while the engine is only referred to and must outlive the
  // session.
  TImportSession(TRVEngine& engine, const TRVUserID& id) : engine_(engine), id_(id) {}

  // The caller must be logged on; a missing database is made when the
  // caller may make databases.
  int Open(const std::string& name) {
    // The checks run from cheap to costly, and nothing is created before the caller is known and
    // the name accepted.
    if (!engine_.Users().FindUser(id_, id_.Origin()) && !TRVEngine::IsServerAccount(id_)) return ERROR_USER_NOTLOGGEDON;
    if (!engine_.ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
    bool known = false;
    // Names match ignoring case, so asking for "sales" when "Sales" exists opens that database
    // instead of making a second one.
    for (const std::string& n : engine_.Databases().Available()) known = known || SameText(n, name);
    if (!known) {
      if (!TRVEngine::IsServerAccount(id_)) {
        // The database functions right is asked only when a database has to be made; importing
        // into an existing one needs just the access tested below.
        const int right = CheckRequestRight(engine_.Users(), engine_.UserDefs(), id_, TRVRequestRight::rrDatabaseFuncs);
        if (right != RESULT_OK) return right;
      }
      if (const int made = engine_.CreateDatabase(name); made != RESULT_OK) return made;
    }
    // Also applies to a database made a moment ago: creating it does not replace the access check.
    if (const int access = engine_.CheckNamedDatabase(id_, name); access != RESULT_OK) return access;
    // Constructing the scope opens the session, and destroying this object closes it, also when an
    // exception passes through.
    const int result = scope_.emplace(engine_, id_, name).Result();
    // A good result without a database raises here, so callers may use Database() without testing
    // it for null.
    if (result == RESULT_OK && !Database()) throw std::runtime_error("The database " + name + " is not open.");
    return result;
  }
  // Only once Open answered RESULT_OK.
  const TRVUserID& ID() const { return scope_->Id(); }
  const TRVUserPtr& User() const { return scope_->User(); }
  const std::shared_ptr<TRVDatabase>& Database() const { return scope_->Database(); }

private:
  TRVEngine& engine_;
  TRVUserID id_;
  std::optional<TRVInternalSessionScope> scope_;
};

// Sets table.field of the row, adding the column when it is missing.
void SetField(TRVDataGrid& grid, int row, const std::string& table, const std::string& field,
              const std::string& value) {
  // A column added here is a text column, whatever kind of value the field holds.
  int col = grid.IndexOfColumn(table, field);
  if (col < 0) col = grid.AddColumn(table, field, dtString);
  grid.SetCell(col, row, value);
}

// Element names become column names only when they are plain identifiers.
bool IsPlainIdentifier(const std::string& name) {
  // "Width_2" passes; "2Width", "a-b" and the empty name do not. The cast matters because isalpha
  // and isalnum are undefined for negative char values, which bytes above 127 may be.
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Stores one company and then its contacts, and notes in subs which stored id stands for each id
// of the source document, so that the importer can translate its references.
void ImportAddress(TRVDatabase& database, const TNorvXMLNode& address, TRVXmlFeedSubList& subs) {
  // The attribute lacks the "ct" the type names begin with. The answer 255 is replaced by type 0,
  // so an address with an odd type is still imported.
  const std::uint8_t type = StrToCompanyTypeDef("ct" + address.GetAttribute("CompanyType"));
  const std::uint8_t companyType = type == 255 ? 0 : type;
  TRVAddressDataGrid companies;
  const int company = companies.AddAddress(companyType, TGUID{}, TGUID{}, true);
  SetField(companies, company, kCompaniesTable, "CompanyName", address.GetAttribute("CompanyName"));
  // The entry is made with an empty id and completed after saving, when the company's id can be
  // read from the grid.
  const int companyEntry = subs.Add(address.GetAttribute("CompanyID"), TGUID{});

  TRVAddressDataGrid contacts;
  // Runs parallel to the rows of contacts: position n holds the source id of row n. Each row added
  // must add one entry here.
  std::vector<std::string> contactIDs;
  for (int i = 0; i < address.ChildCount(); ++i) {
    const TNorvXMLNode* child = address.GetChildNode(i);
    if (!child) continue;
    if (SameText(child->Name, "Contact")) {
      const int row = contacts.AddAddress(companyType, TGUID{}, TGUID{}, true);
      SetField(contacts, row, kContactsTable, "ContactName", child->GetAttribute("ContactName"));
      // The child elements come after the ContactName attribute, so an element of that name
      // overrides it.
      for (int f = 0; f < child->ChildCount(); ++f) {
        const TNorvXMLNode* field = child->GetChildNode(f);
        if (field && IsPlainIdentifier(field->Name)) SetField(contacts, row, kContactsTable, field->Name, field->GetText());
      }
      contactIDs.push_back(child->GetAttribute("ContactID"));
    } else if (IsPlainIdentifier(child->Name)) {
      // Every child that is no Contact is taken as a field of the company, provided its name can
      // serve as a column name.
      SetField(companies, company, kCompaniesTable, child->Name, child->GetText());
    }
  }
  // The company must be saved before its contacts, because they need its id.
  database.SaveAddresses(companies);
  const TGUID companyID = companies.GetCompanyID(company);
  subs.SetGUID(companyEntry, companyID);
  if (contacts.RowCount() == 0) return;
  // Only the contact fields are stored with the contacts.
  for (int row = 0; row < contacts.RowCount(); ++row) {
    contacts.SetCompanyID(row, companyID);
    // The loop starts behind the key columns, so the company id just set survives. The company
    // fields are blanked because the company itself was stored a moment ago and the contacts' rows
    // must not bring their own values for it.
    for (int c = contacts.KeyCount(); c < contacts.ColumnCount(); ++c)
      if (SameText(contacts.GetColumn(c).TableName(), kCompaniesTable)) contacts.SetCell(c, row, kNullText);
  }
  database.SaveAddresses(contacts);
  for (int row = 0; row < contacts.RowCount(); ++row) subs.Add(contactIDs[static_cast<std::size_t>(row)], contacts.GetContactID(row));
}

// The product import's sheet, rates and grids for one request.
class TProductImport {
public:
  // LoadSheet must have run before Run. The engine and the session are held by reference, and the
  // session has to be open already.
  TProductImport(TRVEngine& engine, TImportSession& session, bool merge)
      : engine_(engine), session_(session), merge_(merge) {}

  // The sheet is loaded once and serves all products in turn, since loading it for each row would
  // repeat the costliest step.
  void LoadSheet() {
    auto started = std::chrono::steady_clock::now();
    auto env = std::make_shared<SheetEnvironment>(SheetEnvironment::Headless());
    env->FormsFolder = engine_.FormsFolder();
    form_ = std::make_unique<TRVForm>(env);
    LoadOptions options;
    options.WithGraphics = false;
    options.ScaleToScreen = true;
    options.Reset = true;
    form_->LoadFromFile(engine_.FormsFolder() + RVVersionInfo().MasterSheetName + ".rvx", options);
    form_->PrepareAfterLoad(false, true);
    // The sheet's own rates go in first and the database's are then loaded into the same grid,
    // which TakeRow hands to the sheet with each product.
    rates_.Assign(form_->GetRates());
    session_.Database()->LoadRates(rates_);
    Norv_DebugStr("Importing XML: Finished Loading RVForm in " + Lap(started));
    TRVControlLinkList& links = form_->GetLinks();
    for (int l = 0; l < links.Count(); ++l) {
      TRVLinkList* list = links.GetLinkList(l);
      for (int i = 0; i < list->Count(); ++i) {
        // No one edits this sheet, so notification and comparison are switched off on each link
        // before the first product fills it.
        list->GetLink(i)->SetNotify(false);
        list->GetLink(i)->AllowCompareState = false;
      }
    }
    Norv_DebugStr("Importing XML: Processing Data through Form");
  }

  // Consumes the input: TakeRow deletes each row it has taken, and the grid is empty at the end.
  void Run(TRVProductDataGrid& input) {
    // Any revision date from the document is overwritten with "0" in each row, and TakeRow passes
    // that value on without treating it as a date text.
    int stamp = input.IndexOfColumn(kMasterGeneralTable, "stdLastRevised");
    if (stamp < 0) stamp = input.AddColumn(kMasterGeneralTable, "stdLastRevised", dtDateTime);
    for (int r = 0; r < input.RowCount(); ++r) input.SetCell(stamp, r, "0");
    mark_ = std::chrono::steady_clock::now();
    // Going from the last row to the first keeps the remaining row numbers valid while TakeRow
    // deletes.
    for (int r = input.RowCount() - 1; r >= 0; --r) {
      TakeRow(input, r);
      // The test is "greater than", so a full batch holds one row more than kImportBatchRows.
      // Posting in batches keeps memory bounded on a long import.
      if (collection_.RowCount() > kImportBatchRows) {
        Norv_DebugStr("Checked 500 products: " + Lap(mark_));
        Post();
        Norv_DebugStr("Posted 500 products: " + Lap(mark_));
        // The pictures are read from the batch's cells, so this has to happen before the rows are
        // cleared.
        WritePictures();
        collection_.ClearRows();
      }
    }
    const std::string user = session_.User()->UserName;
    const std::string rows = std::to_string(collection_.RowCount());
    Norv_DebugStr("Importing XML: Posting Data(" + user + ")");
    Norv_DebugStr("Checked " + rows + " products: " + Lap(mark_));
    // The last, partly filled batch. With no rows left nothing is posted, and WritePictures then
    // finds nothing to do.
    if (collection_.RowCount() > 0) Post();
    Norv_DebugStr("Posted " + rows + " products: " + Lap(mark_));
    Norv_DebugStr("Importing XML: Posting the pictures(" + user + ")");
    WritePictures();
  }

private:
  void TakeRow(TRVProductDataGrid& input, int r) {
    // Runs once per product when a pump is set, giving the host a turn during a long import.
    if (const auto& pump = MessagePump()) pump();
    // The batch is put in key order once, when it is posted: rows are
    // found by the grid's index meanwhile, and the input's rows, taken from
    // its end, would each go to the front of the batch.
    collection_.SetAutoSort(false);
    // The sheet and the work grid are reused, so both are emptied first; otherwise values of the
    // previous product would show up in fields this one leaves out.
    form_->GetLinks().ClearAllData();
    work_.Clear();
    const std::string model = input.GetModelNumber(r), dash = input.GetDashCode(r);
    if (merge_) {
      // When merging, the stored product is loaded under its key and forms the base; the input's
      // cells are then laid over it.
      work_.AddKeyRow(model, dash, false);
      LoadProductsWithAddresses(engine_, *session_.User(), *session_.Database(), work_, true);
      // The upper byte of the status decides: 0x0200 gives 2. A row with 2 or 3 is dropped when
      // loading brought no column beyond the two key columns, which means there is no stored
      // product to merge it with.
      const std::uint8_t status = static_cast<std::uint8_t>(input.GetStatus(r) >> 8);
      if ((status == 2 || status == 3) && work_.ColumnCount() <= 2) {
        input.DeleteRow(r);
        return;
      }
    } else {
      // Without merging, the base is a row that has the sheet's columns and only the key filled
      // in.
      TFormToGridOptions columnsOnly;
      columnsOnly.Mode = 0;
      FormToNewProductGrid(work_, *form_, columnsOnly);
      work_.AddKeyRow(model, dash, false);
    }
    const int row = work_.FindProduct(model, dash);
    // Columns 0 and 1 are the key, model number and dash code, and are already in the row.
    for (int c = 2; c < input.ColumnCount(); ++c) {
      const std::string value = input.GetCell(c, r);
      // A null cell means the document did not give the field, so the stored or blank value stays.
      if (value == kNullText) continue;
      const TRVDataColumn& column = input.GetColumn(c);
      int target = work_.IndexOfColumn(column.TableName(), column.FieldName());
      if (target < 0) target = work_.AddColumn(column.TableName(), column.FieldName(), column.DataType);
      // The type of the target column counts, not that of the input: a text cell is converted when
      // its field is a date in the work grid. stdLastRevised is left out because Run has set it to
      // "0".
      const bool dateTime = work_.GetColumn(target).DataType == dtDateTime && column.FieldName() != "stdLastRevised";
      work_.SetCell(target, row, dateTime ? DateTextToGridValue(value) : value);
    }
    input.DeleteRow(r);
    try {
      // Passing the product through the sheet is what calculates its dependent fields. An
      // exception is logged and raised again, so one failing product ends the import.
      form_->SetQuoteData(work_, nullptr, &rates_, row);
    } catch (const std::exception& e) {
      Norv_DebugStr(std::string("SetQuoteDataERROR!!! ") + e.what());
      throw;
    }
    // Must stand between the calculation and the reading back, or the batch would get the bar-code
    // fields as they were before it.
    WriteBackBarcodes();
    TFormToGridOptions all;
    all.Mode = 1;
    all.IncludePictures = true;
    all.UseCachedColumns = columnsCached_;
    FormToProductGrid(collection_, *form_, all);
    // The first product creates the columns in the batch; their places are then remembered and
    // reused for the rest. From then on the batch may lose its rows, as Run does with ClearRows,
    // but not its columns.
    if (!columnsCached_) {
      CacheLinkColumns(form_->GetLinks(), collection_);
      columnsCached_ = true;
    }
  }

  // A bar-code edit's text is what it shows after the calculation; the
  // field takes it.
  void WriteBackBarcodes() {
    TRVControlLinkList& links = form_->GetLinks();
    for (int l = 0; l < links.Count(); ++l) {
      TRVLinkList* list = links.GetLinkList(l);
      for (int i = 0; i < list->Count(); ++i) {
        TRVLink* link = list->GetLink(i);
        if (auto* edit = dynamic_cast<TRvcBarcodeEdit*>(link->Control())) link->SetData(edit->Text());
      }
    }
  }

  void Post() {
    // Brings the batch into key order in one go; TakeRow switches sorting off again with the next
    // product.
    collection_.SetAutoSort(true);
    // The acting user is the rows' last author.
    int author = collection_.IndexOfColumn("*", "stdLastAuthor");
    if (author < 0) author = collection_.AddColumn(kMasterGeneralTable, "stdLastAuthor", dtString);
    for (int r = 0; r < collection_.RowCount(); ++r) collection_.SetCell(author, r, session_.User()->UserName);
    std::vector<std::string> revised;
    const int result = SetProducts(engine_, session_.ID(), true, !merge_, true, collection_, revised);
    // Only a value that is no result code raises here, which stops the import before this batch's
    // pictures are written.
    if (!IsResultCode(result)) throw std::runtime_error("Posting the imported products failed (" + std::to_string(result) + ").");
  }

  void WritePictures() {
    const std::string database = session_.Database()->Name;
    // The upper bound is inclusive: picture fields are numbered from 0 to kMaxPictureIndex. Fields
    // the batch has no column for are passed over.
    for (int n = 0; n <= kMaxPictureIndex; ++n) {
      const std::string field = PictureFieldName(n);
      const int col = collection_.IndexOfColumn("Picture", field);
      if (col < 0) continue;
      for (int r = 0; r < collection_.RowCount(); ++r) {
        const std::string cell = collection_.GetCell(col, r);
        if (Trim(cell).empty() || cell == kNullText) continue;
        TrvcPicture picture;
        // A cell that does not unpack into a picture is skipped, and the other pictures are still
        // written.
        if (picture.LoadFromPackedData(cell) != 0) continue;
        const std::string folder = engine_.PictureFolder() + database + kPictureFolderExt;
        fs::create_directories(folder);
        // The name is formed from the product's key and the field, so importing the same product
        // again replaces its picture instead of adding another.
        const std::string file = folder + "/" +
                                 MakePictureFileName(kMasterGeneralTable, collection_.GetModelNumber(r),
                                                     collection_.GetDashCode(r), field);
        WriteFileAtomic(file, picture.SaveImageBytes());
      }
    }
  }

  TRVEngine& engine_;
  TImportSession& session_;
  bool merge_;
  std::unique_ptr<TRVForm> form_;
  TRVRateDataGrid rates_;
  // work_ holds the single product in hand; collection_ gathers the finished ones until they are
  // posted.
  TRVProductDataGrid work_, collection_;
  bool columnsCached_ = false;
  std::chrono::steady_clock::time_point mark_;
};

}  // namespace

// An empty function switches the pump off, as TakeRow calls it only when one is set.
void SetImportMessagePump(std::function<void()> pump) { MessagePump() = std::move(pump); }

int ImportAddresses(TRVEngine& engine, const TRVUserID& id, const std::string& databaseName,
                    TRVXmlFeedSubList& categorySubs, TRVXmlFeedSubList& addressSubs,
                    const std::vector<std::string>& categoryNames, const TNorvXMLNode* addresses) {
  TImportSession session(engine, id);
  if (const int result = session.Open(databaseName); result != RESULT_OK) return result;
  // A null addresses element is allowed; the categories are then imported alone.
  if (addresses)
    for (int i = 0; i < addresses->ChildCount(); ++i) {
      const TNorvXMLNode* child = addresses->GetChildNode(i);
      if (child && SameText(child->Name, "Address")) ImportAddress(*session.Database(), *child, addressSubs);
    }
  TRVCategoryDataGrid categories;
  for (const std::string& name : categoryNames) {
    if (Trim(name).empty()) continue;
    // Each name is noted with an empty id first; the loop after the update fills the ids in.
    categorySubs.Add(name, TGUID{});
    categories.AddCategory(TGUID{}, name, 1);
  }
  if (categories.RowCount() == 0) return RESULT_OK;
  session.Database()->UpdateCategories(categories, nullptr);
  for (int r = 0; r < categories.RowCount(); ++r) {
    // Entries are found by name rather than by position, so the grid may hold the categories in
    // another order than the request did.
    const int entry = categorySubs.IndexOf(categories.GetCategoryName(r));
    if (entry >= 0) categorySubs.SetGUID(entry, categories.GetCategoryID(r));
  }
  return RESULT_OK;
}

// grid is used up by the import. The result codes come from opening the session; a failure later
// on is raised as an exception.
int ImportProducts(TRVEngine& engine, const TRVUserID& id, const std::string& databaseName, TRVProductDataGrid& grid,
                   bool merge) {
  auto started = std::chrono::steady_clock::now();
  TImportSession session(engine, id);
  if (const int result = session.Open(databaseName); result != RESULT_OK) return result;
  const std::string user = session.User()->UserName;
  struct TFinish {
    const std::string& user;
    std::chrono::steady_clock::time_point& started;
    // A destructor writes these lines, so the log shows the end of the import also when an
    // exception leaves the block.
    ~TFinish() {
      for (const char* step : {"EnableControls", "Freeing Form", "Freeing other stuff", "Logging Off Server"})
        Norv_DebugStr(std::string("Importing XML: ") + step + "(" + user + ")");
    }
  };
  {
    // Declared before the import and therefore destroyed after it: the sheet is already freed when
    // the closing lines are logged.
    TFinish finish{user, started};
    TProductImport import(engine, session, merge);
    import.LoadSheet();
    import.Run(grid);
  }
  Norv_DebugStr("Finished up XML Import in " + Lap(started));
  return RESULT_OK;
}

void RegisterImportHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  manager.SetHandler(REQUEST_IMPORT_ADDRESSES, [&engine](const TRVUserID& id, TStream& request, TStream& reply) -> int {
    // The request only refers to the document, so dom must live as long as the address nodes taken
    // from it are in use.
    TNorvXMLDom dom;
    TImportAddressesRequest import{.Document = dom};
    ReadBody(request, import);
    const std::string name = Trim(import.Database);
    // The root's first child is the importer's Addresses element.
    const TNorvXMLNode* root = dom.DocumentElement();
    // Two shapes are accepted: the root is the Addresses element itself, or its first child is
    // taken. An empty document leaves null, which ImportAddresses accepts.
    const TNorvXMLNode* addresses = root && SameText(root->Name, "Addresses") ? root
                                    : root && root->ChildCount() > 0 ? root->GetChildNode(0)
                                                                     : nullptr;
    TImportAddressesReply answer;
    const int result =
        ImportAddresses(engine, id, name, answer.Categories, answer.Addresses, import.Categories, addresses);
    if (result != RESULT_OK) return result;
    WriteBody(reply, answer);
    return result;
  });
  manager.SetHandler(REQUEST_IMPORT_DATA, [&engine](const TRVUserID& id, TStream& request, TStream&) -> int {
    TRVProductDataGrid grid;
    TImportDataRequest import{.Grid = grid};
    ReadBody(request, import);
    // The grid now holds all the data, so the request's bytes are dropped before the long import
    // instead of being kept beside it.
    request.SetSize(0);
    return ImportProducts(engine, id, Trim(import.Database), grid, import.Merge);
  });
}

}  // namespace rv
