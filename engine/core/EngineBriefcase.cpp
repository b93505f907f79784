// The briefcase requests: an uploaded copy compared with the server
// database (1063), one product viewed from both sides (1065), the chosen
// products taken over (1064).
//
// Which tables changed: both copies count their tables' change stamps on
// from the check-out snapshot, so equal stamps can hide changes made on both
// sides.  A sheet table is left out only when it exists on both sides with
// equal stamps and neither side holds a row that the changed-products query
// would report.
#include "engine/core/EngineBriefcase.h"
#include "engine/core/EngineHandlers.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/PathText.h"
#include "core/base/RecordLists.h"
#include "core/base/TextTrim.h"
#include "core/codec/RVCompression.h"
#include "core/codes/RequestCodes.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineMerge.h"
#include "engine/core/EngineProducts.h"
#include "engine/storage/RVDataInterfaces.h"
#include "engine/storage/RVGlobalTableNames.h"
#include "engine/storage/RVPictureInterface.h"
#include "engine/users/AccessCheck.h"
#include "platform/check/Invariant.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/WinPath.h"

namespace fs = std::filesystem;

namespace rv {
namespace {

// A token is three decimal digits giving the length of the database name, the name itself, then 32
// hex digits of a GUID. For "Shop" that is "004Shop" plus 32 digits, 39 characters. Both widths
// must agree with what MakeBriefcaseToken writes, since BriefcaseTokenName cuts the token by them.
constexpr std::size_t kTokenGuidDigits = 32;
constexpr std::size_t kTokenLengthDigits = 3;
// Item separators appended to a dynamic-table cell of a product taken over,
// so that the server's items beyond the copy's are emptied by the save.
constexpr int kDynamicItemPadding = 101;
// The table of a master grid's address columns.
constexpr const char* kAddressTable = "Address";

// Linear search that ignores letter case, as sheet, table and field names can be spelled
// differently in different places.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// The database's picture folder (its spelling on disk when it exists).
std::string PictureFolderOf(const TRVEngine& engine, const std::string& name) {
  const std::string root = ExcludeTrailingSeparators(engine.PictureFolder());
  const std::string wanted = name + kPictureFolderExt;
  // When no such folder is on disk the wanted name is used as it stands, so the result is a usable
  // target even for a folder that ExtractByBaseName has yet to make.
  const auto onDisk = FindNameInFolder(root, wanted);
  return JoinPath(root, onDisk ? *onDisk : wanted);
}

// Extracts every entry of the archive by its base name into the folder
// (made when missing).  A damaged archive raises.
void ExtractByBaseName(std::string_view bytes, const std::string& folder) {
  TRVCompression archive;
  archive.OpenFile("", bytes.data(), bytes.size(), kArchiveRead);
  for (int i = 0; i < archive.FileCount(); ++i) {
    TRVCompressionFileHeader entry = archive.GetFileHeader(i);
    // Folders stored in the archive are dropped: "a/b/x.db" lands as "x.db" directly in the target
    // folder. Two entries with the same base name therefore share one target path.
    entry.FileName = Norv_ExtractFileName(entry.FileName);
    // Tested after the folder part is cut, because an entry that ends in a separator has nothing
    // left. Entries before it are already on disk when this raises, so cleaning up is the caller's
    // job, as PrepareBriefcaseSync does.
    if (!IsOnePathComponent(entry.FileName))
      throw std::runtime_error("The archive holds an entry without a file name.");
    archive.DecompressFile(entry, folder, kExtractCreateFolders, "");
  }
  archive.CloseFile();
}

// ---- One side of a comparison ----------------------------------------------

bool TableChanged(TRVDatabase& copy, TRVDatabase& server, const std::string& table, std::int64_t base) {
  auto& a = copy.Global;
  auto& b = server.Global;
  // A table missing on either side counts as changed. This also keeps the calls below to tables
  // that both sides have; CollectChangedProducts later skips the side without it.
  if (!a.HasTable(table) || !b.HasTable(table)) return true;
  // Different stamps settle the matter, equal ones do not: from a snapshot at 10, one edit on each
  // side gives 11 and 11 although the rows differ. Hence the row query at the end.
  if (a.TableChangeStamp(table) != b.TableChangeStamp(table)) return true;
  // A table without edit versions is restructured and compared.
  if (!a.HasEditVersions(table) || !b.HasEditVersions(table)) return true;
  return a.HasRowsChangedSince(table, base) || b.HasRowsChangedSince(table, base);
}

// The sheet tables worth comparing: every distinct main table of the
// engine's sheet list that changed.
std::vector<std::string> ChangedSheetTables(TRVEngine& engine, TRVDatabase& copy, TRVDatabase& server,
                                            std::int64_t base) {
  std::vector<std::string> tables, changed;
  for (int i = 0; i < engine.OpenForms().SheetList.Count(); ++i) {
    const std::string table = Trim(engine.OpenForms().SheetList.GetItem(i).MainTable);
    // Several sheets can name the same main table, so each table is tested once, whatever its
    // letter case. Sheets without a main table are passed over.
    if (!table.empty() && !Contains(tables, table)) tables.push_back(table);
  }
  for (const std::string& table : tables)
    if (TableChanged(copy, server, table, base)) changed.push_back(table);
  std::sort(changed.begin(), changed.end(), [](const std::string& a, const std::string& b) { return TextLess()(a, b); });
  return changed;
}

// Compares the table's version pair with the list's date first and its time only on equal dates. A
// table at 5/30 is older than a list at 5/40, one at 6/10 is not, and an equal pair is not older.
bool OlderThan(int major, int minor, const TRVFieldDefList& list) {
  if (major != list.VersionDate) return major < list.VersionDate;
  return minor < list.VersionTime;
}

// Brings the side's sheet table to the sheet's definitions when it is older
// or lacks a standard field; the sheet is taken from the open-sheet cache
// and released again.
void BringTableToSheet(TRVEngine& engine, TRVDatabase& side, const TRVQuoteInfo& sheet) {
  const std::string table = Trim(sheet.MainTable);
  int major = 0, minor = 0;
  std::vector<std::string> fields;
  // Reads the table's version pair and its field names; the names sit between the two numbers in
  // the argument order.
  side.Global.GetTableInfo(table, major, fields, minor);
  const std::string name = SheetBaseName(sheet.FileName);
  const auto file = engine.ResolveSheetName(name, ".rvx");
  if (!file) throw std::runtime_error("The sheet " + sheet.FileName + " cannot be opened.");
  // Noted before AddOpenForm, which puts the sheet in the cache: afterwards a sheet that was
  // already open could not be told from one opened here, and the end of the function must release
  // only the latter.
  const bool wasOpen = engine.OpenForms().IndexOfForm(name) >= 0;
  std::shared_ptr<TRVOpenFormData> entry;
  if (engine.OpenForms().AddOpenForm(*file, entry) < kOpenFormFailureLimit || !entry)
    throw std::runtime_error("The sheet " + sheet.FileName + " cannot be read.");
  // One missing standard field is enough to restructure, whatever the version says; the version
  // loop below then does not run at all.
  bool restructure = std::any_of(RVStdFieldNames.begin(), RVStdFieldNames.end(),
                                 [&](const TRVStdField& f) { return !Contains(fields, std::string(f.Name)); });
  for (int i = 0; i < entry->FieldDefs.GetCount() && !restructure; ++i) {
    const TRVFieldDefList& list = entry->FieldDefs.GetList(i);
    // The sheet may define further tables; only the list for its main table is compared with the
    // version read above.
    if (SameText(list.TableName(), table)) restructure = OlderThan(major, minor, list);
  }
  if (restructure) {
    // Opening the table with the sheet's definitions is what restructures it. No row is needed
    // here, so it is closed again at once.
    const std::unique_ptr<TRVDataInterface> data = NewProductDataInterface();
    data->SetDirectory(side.Folder);
    data->OpenTables(&entry->FieldDefs, table);
    data->Close();
  }
  // The master sheet stays open: every database is built on it.
  if (!wasOpen && !SameText(name, RVVersionInfo().MasterSheetName) && engine.Users().NumUsersByOpenForm(name) == 0)
    engine.OpenForms().RemoveOpenForm(name);
}

// Walks the sheets rather than the tables, because an entry's category is the sheet's file name.
// Two sheets on one main table therefore each report that table's changed products under their own
// category.
void CollectChangedProducts(TRVEngine& engine, TRVDatabase& side, const std::vector<std::string>& changedTables,
                            std::int64_t base, TRVProductList& products) {
  // A write lock, although the aim is to read: BringTableToSheet may restructure the table. The
  // caller must not hold this side's read lock any more.
  TWriteLock lock(side.Lock);
  for (int i = 0; i < engine.OpenForms().SheetList.Count(); ++i) {
    const TRVQuoteInfo sheet = engine.OpenForms().SheetList.GetItem(i);
    const std::string table = Trim(sheet.MainTable);
    if (table.empty() || !Contains(changedTables, table) || !side.Global.HasTable(table)) continue;
    // Done before the query, so that the rows are read from a table that has the standard fields.
    BringTableToSheet(engine, side, sheet);
    for (TRVProduct& entry : side.Global.ChangedProducts(table, base)) {
      entry.Category = sheet.FileName;
      // Each entry starts out marked as changed in the briefcase only; PairChanges replaces the
      // mark when the server has a differing change. On the server's own entries the mark is not
      // read.
      entry.BatchNumber = kBriefcaseOnlyMarker;
      products.AddCopy(entry);
    }
  }
}

// The lists are encoded while the read lock is held and the session is open. The reply is written
// only after CompareBriefcase has returned and both sessions have ended, when the database's lists
// may no longer be read.
void EncodeSideLists(TRVDatabase& side, TBodyPart<TSyncSideLists>& lists) {
  TReadLock lock(side.Lock);
  lists.EncodeAhead(TSyncSideLists{std::as_const(side.Companies), std::as_const(side.Contacts),
                                   std::as_const(side.Categories)});
}

using TProductKey = std::tuple<std::string, std::string, std::string>;
// Upper case makes the map match regardless of letter case. The parts stay separate, so model "AB"
// with dash "C" does not meet model "A" with dash "BC", as it would in a joined string.
TProductKey KeyOf(const TRVProduct& p) { return {UpperCase(p.Category), UpperCase(p.ModelNumber), UpperCase(p.DashCode)}; }

// Pairs the copy's changes with the server's: a product changed on both
// sides with differing revisions is a conflict and learns the server's
// author, revision and review flag; with equal revisions it is dropped.
// What the server alone changed is not reported.
void PairChanges(TRVProductList& copy, TRVProductList& server, TBriefcaseComparison& result) {
  copy.SortByModelDash();
  server.SortByModelDash();
  std::map<TProductKey, std::shared_ptr<TRVProduct>> serverByKey;
  // emplace keeps the first entry for a key, so of several server entries with the same key the
  // first in sorted order is the one compared.
  for (const auto& entry : server.Snapshot()) serverByKey.emplace(KeyOf(*entry), entry);
  for (const auto& entry : copy.Snapshot()) {
    TRVProduct product = *entry;
    const auto match = serverByKey.find(KeyOf(product));
    if (match != serverByKey.end()) {
      const TRVProduct& theirs = *match->second;
      // An equal revision on both sides means there is nothing to choose, so the product goes into
      // neither list.
      if (theirs.LastRevised == product.LastRevised) continue;
      // Overwriting the marker with the server's author is also what sends the product to
      // Conflicts below. LastQuoted is borrowed to carry the server's revision, while LastRevised
      // keeps the copy's.
      product.BatchNumber = theirs.LastAuthor;
      product.LastQuoted = theirs.LastRevised;
      product.NeedMasterReview = theirs.NeedMasterReview;
    }
    (product.BatchNumber == kBriefcaseOnlyMarker ? result.BriefcaseOnly : result.Conflicts).AddCopy(product);
  }
  result.BriefcaseOnly.SortByModelDash();
}

// Gives each differing picture a row among the conflicts, unless its product has one already. The
// test sees rows added by this loop too, so a product with three differing pictures gets one row.
// It must run after PairChanges, or products in conflict would be listed twice.
void AddPictureEntries(const TRVEngine& engine, TBriefcaseComparison& result) {
  for (int i = 0; i < result.PicturesDiffering.Count(); ++i) {
    const TPictureNameParts parts = ParsePictureFileName(result.PicturesDiffering.GetItem(i).FileName);
    if (result.Conflicts.IndexOf(parts.ModelNumber, parts.DashCode) >= 0) continue;
    const int sheet = engine.OpenForms().SheetList.IndexOfMainTable(parts.TableName);
    TRVProduct entry(parts.ModelNumber, parts.DashCode, "");
    // The category is normally a sheet's file name; when no sheet has this main table, the table
    // name from the picture's file name stands in.
    entry.Category = sheet >= 0 ? engine.OpenForms().SheetList.GetItem(sheet).FileName : parts.TableName;
    entry.LastAuthor = "Picture Different";
    entry.HighlightColor = static_cast<TColor>(kPictureEntryHighlight);
    result.Conflicts.AddCopy(entry);
  }
}

// ---- Taking products over --------------------------------------------------

// The sheet's entry in the open-sheet cache, read when it is not open.
std::shared_ptr<TRVOpenFormData> SheetEntry(TRVEngine& engine, const std::string& sheetName) {
  const auto file = engine.ResolveSheetName(SheetBaseName(sheetName), ".rvx");
  std::shared_ptr<TRVOpenFormData> entry;
  // Three failures end here alike: the name resolves to no file, the open returns a code below the
  // limit, or it leaves no entry. Callers can use the result without a null test.
  if (!file || engine.OpenForms().AddOpenForm(*file, entry) < kOpenFormFailureLimit || !entry)
    throw std::runtime_error("The sheet " + sheetName + " cannot be opened.");
  return entry;
}

// The product's row as the copy holds it, its references rewritten for the
// server (master sheet only: identifiers through the substitutions, the
// address columns dropped, dynamic cells padded).
void RewriteForServer(TRVProductDataGrid& grid, const TGUIDSubstitutionList& substitutions) {
  // Runs from the last column to the first, because deleting a column moves those after it down by
  // one; going forward would skip the column after each address column.
  for (int col = grid.ColumnCount() - 1; col >= 0; --col) {
    const TRVDataColumn& column = grid.GetColumn(col);
    if (SameText(column.TableName(), kAddressTable)) {
      grid.DeleteColumn(col);
      continue;
    }
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (column.DataType == dtGUID) {
        TGUID id{};
        // A cell that holds no readable identifier is looked up as the zero GUID. It stays as it
        // is unless the substitutions hold a pair for that value.
        if (!TryStringToGUID(Trim(grid.GetCell(col, row)), id)) id = TGUID{};
        for (int s = 0; s < substitutions.Count(); ++s)
          if (substitutions.GetItem(s).OldID == id) {
            // The first matching pair wins and the new value is not looked up again: with A to B
            // and B to C in the list, a cell holding A becomes B, not C.
            grid.SetCell(col, row, GUIDToString(substitutions.GetItem(s).NewID));
            break;
          }
      } else if (column.TableKind == 2) {
        // A cell with two items has one separator; with 101 more it has 102, which makes 103
        // items, the last 101 of them empty. The save thus overwrites the server's items from the
        // third on instead of leaving them.
        grid.SetCell(col, row, grid.GetCell(col, row) + std::string(kDynamicItemPadding, '\xB6'));
      }
    }
  }
}

// The copy's categories, addresses and sheet history merged into the
// server database; substitutions receives the identifiers they took there.
void MergeCopyReferences(TRVEngine& engine, const std::string& token, const std::string& name, TRVDatabase& server,
                         TGUIDSubstitutionList& substitutions) {
  {
    // The inner block ends both merge sides before the server's lock is taken and its lists are
    // read again. Categories and addresses both add to the substitutions, which the product rows
    // need later.
    TRVMergeSide copy(engine, token, false);
    TRVMergeSide home(engine, name, true);
    MergeCategories(copy, home, substitutions);
    MergeAddresses(copy, home, substitutions);
    MergeSheetHistory(copy, home);
  }
  // The merge wrote through connections of its own: the cached lists follow.
  TWriteLock lock(server.Lock);
  // Reloaded under the write lock, since other requests read these same lists under the read lock,
  // as EncodeSideLists does.
  server.ReloadCategories();
  server.ReloadCompanies();
  server.ReloadContacts();
}

// Copies the chosen products one at a time from the copy's session to the server's, opening a
// sheet on both sides whenever the category changes. The substitutions come by value because the
// list is thinned out here. Any failure raises and ends the loop at that product.
void ApplyBriefcaseProducts(TRVEngine& engine, TRVInternalSessionScope& copy, TRVInternalSessionScope& server,
                            TGUIDSubstitutionList substitutions, TRVProductList& products) {
  // Pairs that map an identifier to itself would change nothing and only lengthen the search for
  // every cell. Deleting from the end keeps the indexes still to be visited valid.
  for (int i = substitutions.Count() - 1; i >= 0; --i)
    if (substitutions.GetItem(i).OldID == substitutions.GetItem(i).NewID) substitutions.Delete(i);
  products.SortByModelDash();
  const std::string& masterName = RVVersionInfo().MasterSheetName;
  TRVUserID serverID = server.Id();
  std::string current;
  bool master = false;
  for (const auto& product : products.Snapshot()) {
    // The test for an empty name makes the first product enter this branch even when its category
    // is empty too and would compare as equal.
    if (current.empty() || !SameText(product->Category, current)) {
      current = product->Category;
      master = SameText(SheetBaseName(current), masterName);
      if (!master) {
        // The copy's user leaves the sheet of the previous group before the next one is opened for
        // it.
        engine.DisconnectUserFromQuoteSheet(copy.Id());
        const std::shared_ptr<TRVOpenFormData> entry = SheetEntry(engine, current);
        copy.User()->OpenSheet(&entry->Header, &entry->FieldDefs);
        const int opened = engine.OpenSheet(current, *server.User(), server.Database());
        // Opening on the server side may bring the table up to the sheet's definitions; that
        // result counts as success just like a plain open.
        if (opened != RESULT_OK && opened != RESULT_TABLE_RESTRUCTURED)
          throw std::runtime_error("The sheet " + current + " cannot be opened (" + std::to_string(opened) + ").");
        // SetProducts is given this identity, so it must name the sheet just opened and the
        // version the open-sheet cache holds now, not those of the previous group.
        serverID.SheetName = SheetBaseName(entry->FileName);
        serverID.SheetVersion = static_cast<std::int64_t>(engine.OpenForms().GetSheetVersion(serverID.SheetName));
      }
    }
    // A fresh grid with a single row for each product: the model number and dash code select what
    // is loaded, and the same grid is then saved to the server.
    TRVProductDataGrid grid;
    grid.AddRow({product->ModelNumber, product->DashCode});
    if (const std::int32_t loaded = LoadProductsWithAddresses(engine, *copy.User(), *copy.Database(), grid, master);
        loaded != RESULT_OK)
      throw std::runtime_error("The product " + product->ModelNumber + " cannot be read from the copy.");
    if (master) {
      // The column kinds are set before the rewrite, which tests each column's kind to find the
      // dynamic cells.
      copy.User()->SetColumnKinds(true, grid);
      RewriteForServer(grid, substitutions);
    }
    std::vector<std::string> revised;
    const int saved = SetProducts(engine, serverID, master, false, true, grid, revised);
    // Result codes below 3000 pass, so a save that reports a notice does not stop the run; 3000
    // and above, or a value that is no result code, raises.
    if (!IsResultCode(saved) || saved >= 3000)
      throw std::runtime_error("The product " + product->ModelNumber + " cannot be saved (" + std::to_string(saved) +
                               ").");
  }
}

// One side of a product's view: its row and the named picture columns.
void ViewOneSide(TRVEngine& engine, TRVInternalSessionScope& session, const std::string& pictureDatabase,
                 const TRVProduct& product, const std::vector<std::string>& pictureFields, TRVProductDataGrid& grid) {
  // Opening a session reports failure through Result rather than by raising. Testing it here
  // covers both callers before User is touched.
  if (session.Result() != RESULT_OK) throw std::runtime_error("The database cannot be opened.");
  grid.AddRow({product.ModelNumber, product.DashCode});
  const bool master = SameText(SheetBaseName(product.Category), RVVersionInfo().MasterSheetName);
  // The table name goes into each picture's description below. The master sheet uses the general
  // table, any other sheet its own main table.
  std::string mainTable = kMasterGeneralTable;
  if (!master) {
    const std::shared_ptr<TRVOpenFormData> entry = SheetEntry(engine, product.Category);
    session.User()->OpenSheet(&entry->Header, &entry->FieldDefs);
    mainTable = entry->Header.MainTable;
  }
  session.User()->LoadProducts(master, grid, false, false);
  // Without picture fields the loaded row is the whole view, and the picture folder is not
  // consulted.
  if (pictureFields.empty()) return;
  for (const std::string& field : pictureFields) {
    const std::string name = Trim(field);
    if (name.empty()) continue;
    const int col = grid.AddPictureColumn(name);
    TRVPictureInfo picture;
    picture.TableName = mainTable;
    picture.ModelNumber = product.ModelNumber;
    picture.DashCode = product.DashCode;
    picture.FieldName = name;
    // The cell first receives only a description of the picture wanted: table, model, dash code
    // and field. ResolvePicturePackets then works through the whole grid once, against the picture
    // folder of the given database.
    grid.SetCell(col, 0, picture.SaveToString());
  }
  ResolvePicturePackets(engine.PictureFolder(), pictureDatabase, grid);
}

}  // namespace

// The name's length is written with leading zeros and counted in bytes. The reader takes exactly
// three digits, so a name can have at most 999 bytes. The GUID gives each upload of the same
// database a folder of its own.
std::string MakeBriefcaseToken(const std::string& databaseName, const TGUID& guid) {
  char length[8];
  std::snprintf(length, sizeof length, "%.3d", static_cast<int>(databaseName.size()));
  return length + databaseName + GUIDToHexDigits(guid);
}

// The inverse of MakeBriefcaseToken, with no value for anything that does not match exactly. The
// length in front lets a name end in digits, such as "Shop12", without running into the hex part.
std::optional<std::string> BriefcaseTokenName(std::string_view token) {
  // At least 35 characters are needed, which also keeps the cuts below inside the string.
  if (token.size() < kTokenLengthDigits + kTokenGuidDigits) return std::nullopt;
  const std::string_view digits = token.substr(0, kTokenLengthDigits);
  // Tested before std::stoul, which would accept a sign or leading blanks and raise on text
  // without digits. Three digits cannot overflow.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  const std::size_t length = std::stoul(std::string(digits));
  // The total must fit exactly: "004Shop" needs 3 + 4 + 32 = 39 characters, and one more or less
  // is refused.
  if (token.size() != kTokenLengthDigits + length + kTokenGuidDigits) return std::nullopt;
  const std::string_view hex = token.substr(kTokenLengthDigits + length);
  // The cast matters: std::isxdigit is undefined for negative values, which a plain char above 127
  // can be.
  if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }))
    return std::nullopt;
  std::string name(token.substr(kTokenLengthDigits, length));
  // The name is used to build paths, so it must be a single path component. A length of "000"
  // leaves an empty name and is refused, as are outer blanks, which PrepareBriefcaseSync trims
  // before it makes a token.
  if (name.empty() || !IsOnePathComponent(name) || Trim(name) != name) return std::nullopt;
  return name;
}

// Finds the last check-out in the copy's list that the server also records; its version is the
// base for asking which rows changed. With A at 10 and B at 25 in the copy but only A on the
// server, B is passed over and the result is 10. Without a shared check-out the result is 0.
std::int64_t SharedCheckoutVersion(const std::vector<TRVCheckout>& copy, const std::vector<TRVCheckout>& server) {
  for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
    // LastVersion is the last edit version handed out before the check-out:
    // -1 when the database had handed out none, so that the first edit on
    // either side (version 0) still counts as made after it.
    if (it->CheckoutID == TGUID{}) continue;
    const bool shared = std::any_of(server.begin(), server.end(), [&](const TRVCheckout& s) {
      return s.CheckoutID == it->CheckoutID;
    });
    if (shared) return it->LastVersion;
  }
  return 0;
}

// Compares by base name, regardless of folder and letter case. A client picture the server lacks
// is missing; one it has in another version is differing, and the client's entry is what gets
// listed. Pictures that only the server has are not reported.
void ComparePictureLists(const TRVFileList& client, const TRVFileList& server, TRVFileList& missing,
                         TRVFileList& differing) {
  missing.Clear();
  differing.Clear();
  std::map<std::string, std::string> serverVersions;
  for (int i = 0; i < server.Count(); ++i)
    serverVersions.emplace(UpperCase(Norv_ExtractFileName(server.GetItem(i).FileName)), server.GetItem(i).Version);
  // One flag for each client entry, by position, so that entries with the same name are judged
  // separately.
  std::vector<bool> found(static_cast<std::size_t>(client.Count()), false);
  // Going backwards, the differing pictures come out in reverse: if a and c of a, b, c differ, the
  // list is c, a. The missing ones, collected by the loop below, keep the client's order.
  for (int i = client.Count() - 1; i >= 0; --i) {
    const auto match = serverVersions.find(UpperCase(Norv_ExtractFileName(client.GetItem(i).FileName)));
    if (match == serverVersions.end()) continue;
    found[static_cast<std::size_t>(i)] = true;
    if (!SameText(match->second, client.GetItem(i).Version)) differing.Add(client.GetItem(i));
  }
  for (int i = 0; i < client.Count(); ++i)
    if (!found[static_cast<std::size_t>(i)]) missing.Add(client.GetItem(i));
}

// Compares pictures from the file lists alone, then opens a session on each database for the
// products. Both sessions end on return, so everything meant for the reply is copied into result
// or encoded into the two list parts before that.
void CompareBriefcase(TRVEngine& engine, const TRVUserID& id, const std::string& token,
                      const TRVFileList& clientPictures, TBriefcaseComparison& result,
                      TBodyPart<TSyncSideLists>& copyLists, TBodyPart<TSyncSideLists>& serverLists) {
  const auto name = BriefcaseTokenName(token);
  // PrepareBriefcaseSync has just made this token itself, so one that cannot be read is a
  // programming error, not bad input.
  RV_ASSERT(name.has_value());
  TRVFileList serverPictures;
  serverPictures.AddFiles(JoinPath(PictureFolderOf(engine, *name), "*.jpg"), false);
  ComparePictureLists(clientPictures, serverPictures, result.PicturesMissing, result.PicturesDiffering);

  // The uploaded copy is opened like any database, with the token as its name, because its folder
  // lies in the database folder under that name.
  TRVInternalSessionScope copy(engine, id, token);
  if (copy.Result() != RESULT_OK) throw std::runtime_error("The uploaded copy cannot be opened.");
  TRVInternalSessionScope server(engine, id, *name);
  if (server.Result() != RESULT_OK) throw std::runtime_error("The database " + *name + " cannot be opened.");
  TRVDatabase& copyData = *copy.Database();
  TRVDatabase& serverData = *server.Database();
  std::int64_t base = 0;
  {
    TReadLock copyLock(copyData.Lock), serverLock(serverData.Lock);
    base = SharedCheckoutVersion(copyData.Global.ReadCheckouts(), serverData.Global.ReadCheckouts());
  }
  std::vector<std::string> changed;
  {
    // The read locks end with this block. They must be gone before CollectChangedProducts takes
    // the write lock on each of the same databases.
    TReadLock copyLock(copyData.Lock), serverLock(serverData.Lock);
    changed = ChangedSheetTables(engine, copyData, serverData, base);
  }
  TRVProductList copyProducts, serverProducts;
  CollectChangedProducts(engine, copyData, changed, base, copyProducts);
  CollectChangedProducts(engine, serverData, changed, base, serverProducts);
  PairChanges(copyProducts, serverProducts, result);
  AddPictureEntries(engine, result);
  EncodeSideLists(copyData, copyLists);
  EncodeSideLists(serverData, serverLists);
}

// Unpacks the upload and takes one of two ways. For a listed database the files go into a folder
// named by a fresh token and are compared. For an unknown name they go straight into that
// database's own folder, and the upload becomes the new database. Rights are checked before
// anything is written.
int PrepareBriefcaseSync(TRVEngine& engine, const TRVUserID& id, TStream& request, TStream& reply) {
  TSyncPrepareRequest upload;
  ReadBody(request, upload);
  const std::string name = Trim(upload.Name);
  const std::string_view archive = upload.Archive.View();

  TRVUserPtr caller;
  if (const int result = engine.GetUser(id, caller); result != RESULT_OK) return result;
  if (!engine.ResolveDatabaseName(name)) return ERROR_INVALID_DATABASENAME;
  const bool known = engine.IsDatabaseListed(name);
  // An existing database asks for access to that database; a new one has none to check, so the
  // general right to database functions is needed instead.
  const int access = known ? engine.CheckNamedDatabase(id, name)
                           : CheckRequestRight(engine.Users(), engine.UserDefs(), id, TRVRequestRight::rrDatabaseFuncs);
  if (access != RESULT_OK) return access;

  const std::string token = MakeBriefcaseToken(name, CreateGUID());
  const auto target = known ? ResolveRequestName(engine.DatabaseFolder(), token) : engine.ResolveDatabaseName(name);
  // Raised outside the try block on purpose: the handler below deletes the target, and a folder
  // that was there before must not be lost that way.
  if (!target || fs::exists(*target)) throw std::runtime_error("The folder for the uploaded copy cannot be made.");
  try {
    if (!Norv_ForceFolder(*target)) throw std::runtime_error("The folder " + *target + " cannot be made.");
    ExtractByBaseName(archive, *target);
  } catch (...) {
    // A damaged upload leaves no folder behind.
    Norv_DeleteFolder(*target);
    throw;
  }
  if (!known) {
    // The token is returned here too, although nothing was compared: the client ends the round
    // with it through ExecuteBriefcaseSync.
    WriteBody(reply, TSyncPrepareReply{.Compared = false, .Token = token});
    // The refresh is needed for the new database to be listed, which CheckNewDatabaseToken asks
    // for when the round ends.
    engine.RefreshDatabaseList();
    return RESULT_NEWDB;
  }
  TBriefcaseComparison result;
  // The answer refers to the lists in result, which are still empty here and are filled by the
  // comparison below. result is declared first so that it outlives the answer.
  TSyncPrepareReply answer{.Compared = true,
                           .Token = token,
                           .Conflicts = std::as_const(result.Conflicts),
                           .BriefcaseOnly = std::as_const(result.BriefcaseOnly),
                           .PicturesMissing = std::as_const(result.PicturesMissing),
                           .PicturesDiffering = std::as_const(result.PicturesDiffering)};
  CompareBriefcase(engine, id, token, upload.Pictures, result, answer.Briefcase, answer.Server);
  WriteBody(reply, answer);
  return RESULT_OK;
}

// The database a token names, when the token has the form exactly, names a
// comparison folder directly inside the database folder, and the caller
// may reach the database; 3040 (or the access answer) otherwise.
int CheckBriefcaseToken(TRVEngine& engine, const TRVUserID& id, const std::string& token, std::string& name) {
  const auto tokenName = BriefcaseTokenName(token);
  if (!tokenName) return ERROR_INVALID_PARAMS;
  const auto folder = ResolveRequestName(engine.DatabaseFolder(), token);
  std::error_code error;
  // is_directory follows links, so a link to a folder needs its own test. ExecuteBriefcaseSync
  // later deletes this folder, which must be a real one. With the error code a file system failure
  // does not raise; a folder that cannot be examined is refused.
  if (!folder || !fs::is_directory(*folder, error) || fs::is_symlink(*folder, error)) return ERROR_INVALID_PARAMS;
  if (!engine.IsDatabaseListed(*tokenName)) return ERROR_INVALID_PARAMS;
  // Set before the access check, so the name is filled in even when that check refuses; callers
  // must go by the result.
  name = *tokenName;
  return engine.CheckNamedDatabase(id, name);
}

namespace {

// The database a token names when the database exists and the token's
// comparison folder does not (the upload became that database).
int CheckNewDatabaseToken(TRVEngine& engine, const TRVUserID& id, const std::string& token, std::string& name) {
  const auto tokenName = BriefcaseTokenName(token);
  if (!tokenName || !engine.IsDatabaseListed(*tokenName)) return ERROR_INVALID_PARAMS;
  const auto folder = ResolveRequestName(engine.DatabaseFolder(), token);
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // present and the token is refused.
  if (!folder || fs::exists(fs::symlink_status(*folder, error))) return ERROR_INVALID_PARAMS;
  name = *tokenName;
  return engine.CheckNamedDatabase(id, name);
}

}  // namespace

// Ends a round: products are taken over if any were chosen, the uploaded copy is deleted, then the
// pictures are unpacked. An early return, as when a session cannot be opened, leaves the copy in
// place, so the same token still works.
int ExecuteBriefcaseSync(TRVEngine& engine, const TRVUserID& id, const std::string& token, TRVProductList& products,
                         std::string_view pictureArchive) {
  TRVUserPtr caller;
  if (const int result = engine.GetUser(id, caller); result != RESULT_OK) return result;
  std::string name;
  int checked = CheckBriefcaseToken(engine, id, token, name);
  // A briefcase taken as a new database (2016) left no comparison folder:
  // its execute carries no products and only ends the round.
  if (checked == ERROR_INVALID_PARAMS && products.Count() == 0) checked = CheckNewDatabaseToken(engine, id, token, name);
  if (checked != RESULT_OK) return checked;
  // The block closes both sessions before the copy's folder is deleted; its files would otherwise
  // still be in use.
  if (products.Count() > 0) {
    TRVInternalSessionScope copy(engine, id, token);
    if (copy.Result() != RESULT_OK) return copy.Result();
    TRVInternalSessionScope server(engine, id, name);
    if (server.Result() != RESULT_OK) return server.Result();
    TGUIDSubstitutionList substitutions;
    // The references go first: only this merge knows which identifiers the copy's categories and
    // addresses received on the server, and the products are rewritten with them.
    MergeCopyReferences(engine, token, name, *server.Database(), substitutions);
    ApplyBriefcaseProducts(engine, copy, server, substitutions, products);
  }
  // The comparison is done: its copy goes, whether products came over or not.
  if (const auto folder = ResolveRequestName(engine.DatabaseFolder(), token); folder && !Norv_DeleteFolder(*folder))
    Norv_DebugStr("The uploaded copy " + token + " could not be removed completely.");
  // Rereads the list after the folders have changed, so that it no longer reflects the deleted
  // copy.
  engine.RefreshDatabaseList();
  // Independent of the products: pictures are unpacked even when none was chosen. They go to the
  // server database's picture folder, not to one for the token.
  if (!pictureArchive.empty()) ExtractByBaseName(pictureArchive, PictureFolderOf(engine, name));
  return RESULT_OK;
}

// Loads the same product once from the copy and once from the server. Each session lives in its
// own block, so the first is closed before the second opens. The reply is written only when both
// views have succeeded.
int ViewBriefcaseItem(TRVEngine& engine, const TRVUserID& id, const std::string& token, const TRVProduct& product,
                      const std::vector<std::string>& pictureFields, TStream& reply) {
  TRVUserPtr caller;
  if (const int result = engine.GetUser(id, caller); result != RESULT_OK) return result;
  std::string name;
  if (const int result = CheckBriefcaseToken(engine, id, token, name); result != RESULT_OK) return result;
  TRVProductDataGrid copyGrid, serverGrid;
  {
    TRVInternalSessionScope copy(engine, id, token);
    // The token also serves as the picture database here, so the copy's pictures are looked up
    // under the token's name, the server's under the database name.
    ViewOneSide(engine, copy, token, product, pictureFields, copyGrid);
  }
  {
    TRVInternalSessionScope server(engine, id, name);
    ViewOneSide(engine, server, name, product, pictureFields, serverGrid);
  }
  WriteBody(reply, TSyncViewItemReply{.BriefcaseGrid = copyGrid, .ServerGrid = serverGrid});
  return RESULT_OK;
}

// The handlers keep a reference to the engine, so it must live as long as the manager can call
// them.
void RegisterBriefcaseHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  using R = TStream;
  manager.SetHandler(REQUEST_SYNC_PREPARE, [&engine](const TRVUserID& id, R& request, R& reply) {
    return PrepareBriefcaseSync(engine, id, request, reply);
  });
  manager.SetHandler(REQUEST_SYNC_EXECUTE, [&engine](const TRVUserID& id, R& request, R&) {
    TRVProductList products;
    // The request refers to the products list declared above it, so ReadBody fills that list
    // directly and it can be passed on. The reply stays empty; the result code is the whole
    // answer.
    TSyncExecuteRequest execute{.Products = products};
    ReadBody(request, execute);
    return ExecuteBriefcaseSync(engine, id, execute.Token, products, execute.Pictures.View());
  });
  manager.SetHandler(REQUEST_SYNC_VIEWITEM, [&engine](const TRVUserID& id, R& request, R& reply) {
    TSyncViewItemRequest view;
    ReadBody(request, view);
    return ViewBriefcaseItem(engine, id, view.Token, view.Product, view.PictureFields, reply);
  });
}

}  // namespace rv
