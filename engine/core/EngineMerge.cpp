// Request 1062, the merge of product databases, and its steps.
//
// Everything the merge reads and writes goes through private entries of
// its own (TRVMergeSide): the databases taking part are locked, which
// closes every other connection to them, the databases' own included.
#include "engine/core/EngineMerge.h"
#include "engine/core/EngineHandlers.h"
#include "engine/core/EngineBriefcase.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "core/base/DebugTrace.h"
#include "core/base/Guid.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/AddressDataGrid.h"
#include "core/data/CategoryDataGrid.h"
#include "core/data/DataGridBytes.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/core/Engine.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/storage/RVDataInterfaces.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

constexpr char kItemEnd = '\xB6';
constexpr const char* kNoIdentifier = "{00000000-0000-0000-0000-000000000000}";

}  // namespace

// ---- The two sides -----------------------------------------------------------

TRVMergeSide::TRVMergeSide(TRVEngine& engine, const std::string& database, bool destination) : name_(database) {
  const auto master = engine.OpenForms().GetMasterData();
  if (!master) throw std::runtime_error("The master sheet is not open on the engine.");
  const std::string user = std::string(destination ? "RVMergeDest" : "RVMergeSrc") + GUIDToHexDigits(CreateGUID());
  entry_ = std::make_unique<TRVUser>(engine.DatabaseFolder(), GUIDToHexDigits(CreateGUID()),
                                     destination ? "1.0.0.126" : "1.0.0.127", user, engine.TempFolder());
  if (destination) {
    TRVFieldDefListObjectList tables;
    BuildGlobalTableDefs(tables);
    for (int i = 0; i < master->FieldDefs.GetCount(); ++i)
      tables.Add(std::make_unique<TRVFieldDefList>(master->FieldDefs.GetList(i)));
    entry_->MasterData = NewGlobalDataInterface();
    entry_->MasterData->SetPrivateDir(engine.TempFolder());
    entry_->OpenDatabase(database, &tables);
    return;
  }
  // A briefcase comparison's copy lives in the folder its token names,
  // outside the database list.
  const bool copy = BriefcaseTokenName(database).has_value();
  if (copy)
    entry_->OpenDatabaseFolder(database, &master->FieldDefs);
  else
    entry_->OpenDatabase(database, &master->FieldDefs);
  globals_ = NewGlobalDataInterface();
  globals_->SetPrivateDir(engine.TempFolder());
  globals_->SetDirectory(
      IncludeTrailingSeparator(copy ? engine.DatabaseFolder() + database : engine.Databases().FolderOf(database)));
  globals_->CreateTables();
}

TRVDataInterface& TRVMergeSide::Globals() { return globals_ ? *globals_ : *entry_->MasterData; }

TRVDataInterface& TRVMergeSide::Master() { return *entry_->MasterData; }
TRVDataInterface& TRVMergeSide::Sheet() { return *entry_->SheetData; }

// ---- Categories and addresses ------------------------------------------------

void MergeCategories(TRVMergeSide& source, TRVMergeSide& destination, TGUIDSubstitutionList& substitutions) {
  TRVCategoryList categories;
  source.Globals().LoadCategories(categories);
  TRVCategoryDataGrid grid;
  for (int i = 0; i < categories.Count(); ++i) {
    const auto category = categories.GetItem(i);
    if (category->Active) grid.AddCategory(TGUID{}, category->Name, kStatusActive);
  }
  if (grid.RowCount() == 0) return;
  // Found by name in the destination, or added there.
  destination.Globals().UpdateCategories(grid, nullptr);
  for (int r = 0; r < grid.RowCount(); ++r) {
    const int from = categories.IndexOfName(grid.GetCategoryName(r), true);
    if (from >= 0) substitutions.Add(categories.GetItem(from)->ID, grid.GetCategoryID(r));
  }
}

std::string AddressMatchKey(const TRVAddressInfo& address) {
  std::string key = GUIDToString(address.TypeOrCompanyID);
  for (int i = 0; i < address.FieldCount(); ++i)
    for (const char c : address.GetFieldValue(i)) {
      if (c >= 'a' && c <= 'z')
        key += static_cast<char>(c - 'a' + 'A');
      else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        key += c;
    }
  return key;
}

namespace {

using TAddresses = std::vector<TRVAddressInfo>;

TAddresses LoadAddresses(TRVMergeSide& side, TRVAddressKind kind, std::vector<std::string>* fieldNames = nullptr) {
  TRVAddressList list;
  if (kind == akCompany)
    side.Globals().LoadCompanies(list);
  else
    side.Globals().LoadContacts(list);
  if (fieldNames) *fieldNames = list.FieldNames();
  TAddresses addresses;
  for (int i = 0; i < list.Count(); ++i) addresses.push_back(*list.GetItem(i));
  return addresses;
}

// The identifier of each key; the first address of a key wins.
std::unordered_map<std::string, TGUID> KeysOf(const TAddresses& addresses) {
  std::unordered_map<std::string, TGUID> keys;
  for (const TRVAddressInfo& address : addresses) keys.emplace(AddressMatchKey(address), address.ID);
  return keys;
}

// Stores the address as a new one in the destination (a company of its
// type, or a contact of the company it names) and answers its identifier;
// the all-zero GUID when it holds nothing to store.
TGUID StoreAddress(TRVMergeSide& destination, const TRVAddressInfo& address, const std::vector<std::string>& fields) {
  const bool company = address.Kind == akCompany;
  TRVAddressDataGrid grid;
  const int row = company ? grid.AddAddress(address.GetCompanyType(), TGUID{}, TGUID{}, true)
                          : grid.AddAddress(0, address.TypeOrCompanyID, TGUID{}, true);
  const char* table = company ? kCompaniesTable : kContactsTable;
  grid.SetCell(grid.IndexOfColumn(table, company ? "CompanyName" : "ContactName"), row, address.GetName());
  for (const std::string& field : fields) {
    const int col = grid.IndexOfColumn(table, field);
    if (col >= grid.KeyCount()) grid.SetCell(col, row, address.GetFieldValueByName(field));
  }
  destination.Globals().SaveAddresses(grid);
  return company ? grid.GetCompanyID(row) : grid.GetContactID(row);
}

}  // namespace

void MergeAddresses(TRVMergeSide& source, TRVMergeSide& destination, TGUIDSubstitutionList& substitutions) {
  std::vector<std::string> companyFields, contactFields;
  TAddresses companies = LoadAddresses(source, akCompany, &companyFields);
  TAddresses contacts = LoadAddresses(source, akContact, &contactFields);
  std::erase_if(companies, [](const TRVAddressInfo& a) { return !a.Active; });
  std::set<std::string> kept;
  for (const TRVAddressInfo& company : companies) kept.insert(GUIDToString(company.ID));
  std::erase_if(contacts, [&](const TRVAddressInfo& a) { return !a.Active || !kept.count(GUIDToString(a.TypeOrCompanyID)); });

  // Companies: each found by its key or added; its contacts then belong to
  // the destination's company.  A contact is moved once, by the company it
  // had in the source.
  std::unordered_map<std::string, TGUID> known = KeysOf(LoadAddresses(destination, akCompany));
  std::map<std::string, TGUID> companyTarget;
  for (const TRVAddressInfo& company : companies) {
    const std::string key = AddressMatchKey(company);
    auto found = known.find(key);
    if (found == known.end()) found = known.emplace(key, StoreAddress(destination, company, companyFields)).first;
    substitutions.Add(company.ID, found->second);
    companyTarget[GUIDToString(company.ID)] = found->second;
  }
  std::unordered_map<std::string, TGUID> knownContacts = KeysOf(LoadAddresses(destination, akContact));
  for (TRVAddressInfo& contact : contacts) {
    contact.TypeOrCompanyID = companyTarget.at(GUIDToString(contact.TypeOrCompanyID));
    const std::string key = AddressMatchKey(contact);
    auto found = knownContacts.find(key);
    if (found == knownContacts.end()) {
      const TGUID added = StoreAddress(destination, contact, contactFields);
      if (added.IsNull()) continue;
      found = knownContacts.emplace(key, added).first;
    }
    substitutions.Add(contact.ID, found->second);
  }
}

// ---- Sheet history -----------------------------------------------------------

void MergeSheetHistory(TRVMergeSide& source, TRVMergeSide& destination) {
  destination.Globals().AppendMissingHistory(source.Globals());
}

// ---- Products and pictures ---------------------------------------------------

namespace {

// The first new identifier of each old one.
class TSubstitutionIndex {
public:
  explicit TSubstitutionIndex(const TGUIDSubstitutionList& list) {
    for (int i = 0; i < list.Count(); ++i) {
      const TGUIDSubstitution pair = list.GetItem(i);
      index_.emplace(GUIDToString(pair.OldID), pair.NewID);
    }
  }
  // One identifier's text: rewritten when a pair names it, unchanged when
  // none does or it names nothing, emptied when it is no identifier.
  std::string Rewrite(std::string_view item) const {
    const std::string text = Trim(item);
    if (IsNullText(text) || text == kNoIdentifier) return std::string(item);
    TGUID id;
    if (!TryStringToGUID(text, id)) return {};
    const auto found = index_.find(GUIDToString(id));
    return found == index_.end() ? std::string(item) : GUIDToString(found->second);
  }
  // Every identifier column of the grid; a dynamic table's cell holds one
  // identifier per position.
  void RewriteGrid(TRVProductDataGrid& grid) const {
    for (int c = grid.KeyCount(); c < grid.ColumnCount(); ++c) {
      if (grid.GetColumn(c).DataType != dtGUID) continue;
      const bool dynamic = grid.GetColumn(c).TableKind == 2;
      for (int r = 0; r < grid.RowCount(); ++r) {
        const std::string cell = grid.GetCell(c, r);
        std::string rewritten;
        if (!dynamic) {
          rewritten = Rewrite(cell);
        } else {
          for (std::size_t at = 0; at < cell.size();) {
            const std::size_t end = std::min(cell.find(kItemEnd, at), cell.size());
            rewritten += Rewrite(std::string_view(cell).substr(at, end - at)) + kItemEnd;
            at = end + 1;
          }
        }
        if (rewritten != cell) grid.SetCell(c, r, rewritten);
      }
    }
  }

private:
  std::unordered_map<std::string, TGUID> index_;
};

// Products are the same ignoring case and the spaces around their keys.
std::string ProductKey(const TRVProductRevision& product) {
  return UpperCase(Trim(product.ModelNumber)) + '\x1F' + UpperCase(Trim(product.DashCode));
}

// Opens the sheet for both sides and answers the source's products that
// the mode lets into the destination.
TRVProductKeys SelectProducts(TRVMergeSide& source, TRVMergeSide& destination, const TRVQuoteInfo& header,
                            const TRVFieldDefListObjectList& fieldDefs, std::uint8_t mode) {
  source.Entry().OpenSheet(&header, &fieldDefs);
  destination.Entry().OpenSheet(&header, &fieldDefs);
  const std::vector<TRVProductRevision> offered = source.Sheet().ListProductRevisions();
  std::unordered_map<std::string, double> held;
  if (mode != kMergeOverwriteAll)
    for (const TRVProductRevision& product : destination.Sheet().ListProductRevisions())
      held.emplace(ProductKey(product), product.LastRevised);
  TRVProductKeys products;
  for (const TRVProductRevision& product : offered) {
    const auto stored = held.find(ProductKey(product));
    if (stored != held.end() && (mode == kMergeAddNew || product.LastRevised <= stored->second)) continue;
    products.emplace_back(product.ModelNumber, product.DashCode);
  }
  return products;
}

// Products per load and save: large enough that a grid's own work is
// shared by many rows, small enough to keep the grids small.
constexpr std::size_t kProductsPerSave = 200;

// Each product with all its rows, its identifiers rewritten, saved as it
// is (no author stamp, no new versions; new products allowed).
// A grid of one group's products (see GroupByTables) loads the same columns
// for each as it would alone, so that a product without rows in a table
// leaves the destination's rows there as they are.
void CopyProducts(TRVMergeSide& source, TRVMergeSide& destination, bool master, const TRVProductKeys& products,
                  const TSubstitutionIndex& substitutions) {
  for (const TRVProductKeys& group : (master ? source.Master() : source.Sheet()).GroupByTables(products)) {
    // The columns of the group's first product, loaded alone, are those of
    // every product of the group: the others load into them directly.
    TRVProductDataGrid shape;
    shape.AddKeyRow(group.front().first, group.front().second, true);
    source.Entry().LoadProducts(master, shape, false, false);
    for (std::size_t first = 0; first < group.size(); first += kProductsPerSave) {
      TRVProductDataGrid grid;
      grid.AssignColumns(shape);
      grid.BeginUpdate();
      for (std::size_t i = first; i < std::min(group.size(), first + kProductsPerSave); ++i)
        grid.AddKeyRow(group[i].first, group[i].second, true);
      grid.EndUpdate();
      source.Entry().LoadProducts(master, grid, false, false);
      substitutions.RewriteGrid(grid);
      const std::int32_t result = destination.Entry().SaveProducts(master, grid, false, false, true, false);
      if (result != RESULT_OK)
        throw std::runtime_error("Products from " + group[first].first + " on were not stored (" +
                                 std::to_string(result) + ")");
    }
  }
}

// The picture files of a database's folder, by upper-cased name.
std::map<std::string, std::string> PictureFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) files.emplace(UpperCase(entry.path().filename().string()), entry.path().filename().string());
  return files;
}

std::string PictureFolderOf(const TRVEngine& engine, const std::string& database) {
  return ResolveInside(ExcludeTrailingSeparators(engine.PictureFolder()), database + kPictureFolderExt,
                       TNameCase::IgnoreCase);
}

// Every picture of the products that the source holds replaces the
// destination's file of its name; a picture that cannot be copied is left.
void CopyPictures(const TRVEngine& engine, const std::string& source, const std::string& destination,
                  const TRVProductKeys& products) {
  std::error_code error;
  fs::create_directories(ExcludeTrailingSeparators(engine.PictureFolder()), error);
  std::string from, to;
  try {
    from = PictureFolderOf(engine, source);
    to = PictureFolderOf(engine, destination);
  } catch (const std::exception& e) {
    Norv_DebugStr("Merge: no pictures copied: " + std::string(e.what()));
    return;
  }
  fs::create_directories(to, error);
  const auto offered = PictureFiles(from);
  if (offered.empty()) return;
  const auto held = PictureFiles(to);
  for (const auto& [model, dash] : products)
    for (int n = 0; n <= kMaxPictureIndex; ++n) {
      const std::string name = UpperCase(MakePictureFileName(kMasterGeneralTable, model, dash, PictureFieldName(n)));
      const auto file = offered.find(name);
      if (file == offered.end()) continue;
      const auto existing = held.find(name);
      const std::string target = JoinPath(to, existing == held.end() ? file->second : existing->second);
      try {
        const std::string path = JoinPath(from, file->second);
        // The copy is writable whatever its source or the file it replaces.
        const auto mode = static_cast<unsigned>(fs::status(path).permissions() & fs::perms::all) | 0200u;
        WriteFileAtomic(target, ReadWholeFile(path), mode);
      } catch (const std::exception& e) {
        Norv_DebugStr("Merge: picture not copied: " + target + " " + e.what());
      }
    }
}

// ---- The request ---------------------------------------------------------------

// Whether the caller may take the named database into a merge.
int CheckMergeName(const TRVEngine& engine, const TRVUserID& id, const std::string& name) {
  if (!engine.ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  if (!engine.IsDatabaseListed(name)) return ERROR_INVALID_DATABASE;
  return engine.CheckNamedDatabase(id, name);
}

void ReloadCaches(TRVDatabase& database) {
  {
    TWriteLock lock(database.Lock);
    database.ReloadCategories();
    database.ReloadCompanies();
    database.ReloadContacts();
  }
  for (const auto& sheet : database.QuoteDataList.Snapshot()) sheet->ReloadProducts(&database.Categories);
}

// A database taking part in the merge: opened for it when it is not open,
// locked with every session on it (the caller's too) until it is done;
// a database that stays open then reloads what the merge changed.
class TMergeLock {
public:
  TMergeLock(TRVEngine& engine, std::string name, const std::string& text, bool reloads)
      : engine_(engine), name_(std::move(name)), reloads_(reloads) {
    opened_ = !engine.Databases().FindDatabase(name_);
    if (opened_ && engine.Databases().OpenDatabase(name_) < -1) {
      opened_ = false;
      result_ = ERROR_INVALID_DATABASE;
      return;
    }
    result_ = engine.SetDatabaseStatus(name_, dbsLocked, text, nullptr);
  }
  ~TMergeLock() {
    if (result_ == RESULT_OK) engine_.SetDatabaseStatus(name_, dbsEnabled, {}, nullptr);
    if (opened_) {
      engine_.Databases().CloseDatabase(name_);
    } else if (reloads_ && result_ == RESULT_OK) {
      try {
        if (const auto database = engine_.Databases().FindDatabase(name_)) ReloadCaches(*database);
      } catch (const std::exception& e) {
        Norv_DebugStr("Merge: reloading " + name_ + ": " + e.what());
      }
    }
  }
  TMergeLock(const TMergeLock&) = delete;
  TMergeLock& operator=(const TMergeLock&) = delete;
  int Result() const { return result_; }

private:
  TRVEngine& engine_;
  std::string name_;
  bool reloads_;
  bool opened_ = false;
  int result_ = RESULT_OK;
};

// The sheet's definitions for the merge: its file opened on the engine,
// and closed again afterwards unless it was open or a session opened it.
class TMergeForm {
public:
  TMergeForm(TRVEngine& engine, const std::string& sheetName)
      : engine_(engine), name_(SheetBaseName(sheetName)), data_(engine.BorrowSheetForm(name_, wasOpen_)) {}
  ~TMergeForm() { engine_.ReturnSheetForm(name_, wasOpen_); }
  TMergeForm(const TMergeForm&) = delete;
  TMergeForm& operator=(const TMergeForm&) = delete;
  const TRVOpenFormData& Data() const { return *data_; }

private:
  TRVEngine& engine_;
  std::string name_;
  bool wasOpen_ = false;
  std::shared_ptr<TRVOpenFormData> data_;
};

// Every sheet table of the source but the master sheet's; a sheet that
// fails is traced and left, the next one follows.
void MergeSheetTables(TRVEngine& engine, TRVMergeSide& source, TRVMergeSide& destination, std::uint8_t mode,
                      const TSubstitutionIndex& substitutions, const std::string& masterTable) {
  std::vector<TRVQuoteInfo> sheets;
  for (int i = 0; i < engine.OpenForms().SheetList.Count(); ++i) sheets.push_back(engine.OpenForms().SheetList.GetItem(i));
  for (const TRVQuoteInfo& sheet : sheets) {
    Norv_DebugStr(sheet.MainTable);
    if (Trim(sheet.MainTable).empty() || SameText(sheet.MainTable, masterTable) ||
        !source.Globals().HasTable(sheet.MainTable))
      continue;
    try {
      const TMergeForm form(engine, sheet.FileName);
      const bool master = form.Data().Header.MainTable == kMasterGeneralTable;
      const TRVProductKeys products =
          SelectProducts(source, destination, form.Data().Header, form.Data().FieldDefs, mode);
      TRVDataInterface& target = master ? destination.Master() : destination.Sheet();
      target.WriteAtomically([&] { CopyProducts(source, destination, master, products, substitutions); });
      CopyPictures(engine, source.Name(), destination.Name(), products);
    } catch (const std::exception& e) {
      Norv_DebugStr(sheet.FileName + " ERROR Merging: " + e.what());
    }
    source.Entry().OpenSheet(nullptr, nullptr);
    destination.Entry().OpenSheet(nullptr, nullptr);
  }
}

// One source into the destination.  The master part is one transaction:
// a failure leaves nothing of this source in the destination.
void MergeSource(TRVEngine& engine, const TRVOpenFormData& master, const std::string& sourceName,
                 const std::string& destinationName, std::uint8_t mode, bool mergeSheets) {
  TRVMergeSide source(engine, sourceName, false), destination(engine, destinationName, true);
  const TRVProductKeys products = SelectProducts(source, destination, master.Header, master.FieldDefs, mode);
  TGUIDSubstitutionList substitutions;
  destination.Globals().WriteAtomically([&] {
    MergeCategories(source, destination, substitutions);
    MergeAddresses(source, destination, substitutions);
    CopyProducts(source, destination, true, products, TSubstitutionIndex(substitutions));
    MergeSheetHistory(source, destination);
    destination.Globals().RaiseEditVersion(source.Globals().CurrentEditVersion());
  });
  CopyPictures(engine, sourceName, destinationName, products);
  source.Entry().OpenSheet(nullptr, nullptr);
  destination.Entry().OpenSheet(nullptr, nullptr);
  if (mergeSheets)
    MergeSheetTables(engine, source, destination, mode, TSubstitutionIndex(substitutions), master.Header.MainTable);
}

}  // namespace

int MergeDatabases(TRVEngine& engine, const TRVUserID& id, const std::vector<std::string>& sourceNames,
                   bool mergeSheets, std::uint8_t mode, const std::string& destinationName) {
  TRVUserPtr caller;
  if (const int result = engine.GetUser(id, caller); result != RESULT_OK) return result;
  if (mode > kMergeOverwriteAll) return ERROR_INVALID_PARAMS;
  // Every name is checked before anything is locked or written.
  const std::string destination = Trim(destinationName);
  if (const int result = CheckMergeName(engine, id, destination); result != RESULT_OK) return result;
  std::vector<std::string> sources;
  for (const std::string& requested : sourceNames) {
    const std::string name = Trim(requested);
    if (SameText(name, destination)) continue;
    if (const int result = CheckMergeName(engine, id, name); result != RESULT_OK) return result;
    sources.push_back(name);
  }
  const auto master = engine.OpenForms().GetMasterData();
  if (!master) throw std::runtime_error("The master sheet is not open on the engine.");

  const std::string lockText = "Database momentarily locked by " + caller->UserName + "- Merging Masters.";
  const TMergeLock destinationLock(engine, destination, lockText, true);
  if (destinationLock.Result() != RESULT_OK) return destinationLock.Result();
  for (const std::string& source : sources) {
    const TMergeLock sourceLock(engine, source, lockText, false);
    if (sourceLock.Result() != RESULT_OK) return sourceLock.Result();
    Norv_DebugStr("Merging " + source + " into " + destination);
    MergeSource(engine, *master, source, destination, mode, mergeSheets);
  }
  return RESULT_OK;
}

void RegisterMergeHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  TRVEngine* e = &engine;
  manager.SetHandler(REQUEST_MERGE_DATABASES, [e](const TRVUserID& id, TStream& request, TStream&) -> int {
    TMergeDatabasesRequest merge;
    ReadBody(request, merge);
    return MergeDatabases(*e, id, merge.Sources, merge.MergeSheets, merge.Mode, merge.Destination);
  });
}

}  // namespace rv
