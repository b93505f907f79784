// The product, picture, address, category, rate, import and briefcase
// operations of TRVClientPort.
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/base/DebugTrace.h"
#include "core/base/FolderUtils.h"
#include "core/base/Guid.h"
#include "core/base/PathText.h"
#include "core/base/TextTrim.h"
#include "core/codec/RVCompression.h"
#include "core/codes/RequestCodes.h"
#include "core/data/Addresses.h"
#include "core/data/Categories.h"
#include "core/data/DataGrid.h"
#include "core/data/FileList.h"
#include "core/data/PictureInfo.h"
#include "core/data/ProductDataGrid.h"
#include "core/data/ProductXmlImport.h"
#include "core/data/Products.h"
#include "core/data/SheetList.h"
#include "core/pictures/Pictures.h"
#include "core/settings/Prefs.h"
#include "core/xml/XmlDom.h"
#include "engine/clientport/ClientPort.h"
#include "engine/protocol/BriefcaseBodies.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/ProductBodies.h"
#include "engine/protocol/ServerError.h"
#include "platform/stream/AtomicFile.h"
#include "platform/text/AsciiCase.h"

namespace rv {
namespace {

// Tells by table name, ignoring case, whether a column's cells hold picture records. Such cells
// need the treatment before and after requests that ordinary values do not.
bool IsPictureColumn(const TRVDataGrid& grid, int col) {
  return SameText(grid.GetColumn(col).TableName(), "Picture");
}

// A TRVProductDataGrid is accepted by its type alone; another grid must have ModelNumber and
// DashCode as its first two columns, in that order. The picture methods rely on it: they read the
// keys from columns 0 and 1 and look for pictures from column 2 on.
bool HasKeyColumns(const TRVDataGrid& grid) {
  if (dynamic_cast<const TRVProductDataGrid*>(&grid)) return true;
  return grid.ColumnCount() >= 2 && SameText(grid.GetColumn(0).FieldName(), "ModelNumber") &&
         SameText(grid.GetColumn(1).FieldName(), "DashCode");
}

// Takes the part after the last separator of either kind: "C:/data/Main.RV5" gives "Main.RV5". A
// path ending in a separator gives an empty text, which is why SyncPrepare strips those first.
std::string FolderName(const std::string& folder) {
  const auto slash = folder.find_last_of("/\\");
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// Cuts at the last dot only, so "A.B.RV5" gives "A.B"; a name without a dot comes back whole.
std::string WithoutExtension(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Keeps the dot, so that WithoutExtension and ExtensionOf together give back the full name;
// without a dot the result is empty.
std::string ExtensionOf(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

// ---- Merges -----------------------------------------------------------------

int MergeListResults(int answer, int partResult) {
  if (answer != 0 && !IsResultCode(answer)) return answer;  // the first failure stays
  if (partResult == RESULT_OK) return RESULT_OK;
  // Up to date never lowers an answer that already brought data: 2000 then 2002 stays 2000, while
  // 0 then 2002 gives 2002. The line above covers the other order, so 2002 then 2000 gives 2000.
  if (partResult == RESULT_LIST_UPTODATE) return answer == RESULT_OK ? RESULT_OK : RESULT_LIST_UPTODATE;
  return partResult;
}

void MergeProductList(TRVProductList& list, const TRVProductList& reply) {
  // Has to be taken before the loop: the first AddCopy fills the list, and a test made inside
  // would send the remaining entries of a first load down the update path.
  const bool wasEmpty = list.Count() == 0;
  const auto entries = reply.Snapshot();
  for (const auto& entry : entries) {
    if (!entry->Active) {
      // An inactive entry announces a removal. One that the list does not hold gives a negative
      // index and is passed over.
      const int index = list.IndexOf(entry->ModelNumber, entry->DashCode);
      if (index >= 0) list.Delete(index);
    } else if (wasEmpty) {
      list.AddCopy(*entry);
    } else {
      list.UpdateFrom(*entry);
    }
  }
  // The stamp is what the next request sends as Since. An empty reply leaves it alone, so the next
  // request asks from the same moment again.
  if (!entries.empty()) list.SetTimeStamp(entries.front()->LastRevised);
}

void MergeAddressList(TRVAddressList& list, const TRVAddressList& reply, bool companies) {
  if (companies) {
    // Field names are replaced as a whole, not merged; without the clearing, the names would pile
    // up with each reply.
    list.ClearFieldNames();
    for (const std::string& name : reply.FieldNames()) list.AddFieldName(name);
  }
  for (const auto& entry : reply.Snapshot()) list.AddOrUpdate(*entry);
  // The address reply has its own stamp, so it is taken over even when no entries came, unlike in
  // MergeProductList.
  list.SetTimeStamp(reply.TimeStamp());
}

// Reads "004Main" as length 4 and name "Main"; whatever follows the name is ignored. "004Ma"
// raises, because 5 characters are fewer than the 3 + 4 needed.
std::string TokenDatabaseName(const std::string& token) {
  const auto digits = token.substr(0, 3);
  // Checking for exactly three digits first means std::stoul cannot fail and the length is at most
  // 999.
  if (digits.size() == 3 && digits.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t length = std::stoul(digits);
    if (token.size() >= 3 + length) return token.substr(3, length);
  }
  throw ERVServerError(ERROR_GENERICERROR, 0, "", "", "", "Not a briefcase token: " + token);
}

// ---- Picture cells ----------------------------------------------------------

std::string TRVClientPort::PictureRoot() { return Preferences().Dirs.PictureDir(); }

std::string TRVClientPort::GetLocalPictureName(const std::string& table, const std::string& modelNumber,
                                               const std::string& dashCode, const std::string& field) {
  TRVPictureInfo info;
  // The lookup depends on CurrentDatabase, so ChangeDatabase has to have set it for the pictures
  // of that database to be found.
  info.Locate(PictureRoot(), CurrentDatabase, table, modelNumber, dashCode, field);
  return info.SaveToString();
}

// Runs before a grid is sent: picture cells get the record of the local picture for their row's
// key, overwriting what they held. With ShowPictures off the cells go out as they are.
void TRVClientPort::ReplacePictureCells(TRVDataGrid& grid, const std::string& table) {
  if (!ShowPictures) return;
  TRVGridUpdate update(grid);
  for (int col = 2; col < grid.ColumnCount(); ++col) {
    if (!IsPictureColumn(grid, col)) continue;
    const std::string field = grid.GetColumn(col).FieldName();
    for (int row = 0; row < grid.RowCount(); ++row)
      grid.SetCell(col, row, GetLocalPictureName(table, grid.GetCell(0, row), grid.GetCell(1, row), field));
  }
}

// Undoes the reply's marking of picture cells. The last character is a marker: "xyzR" is stored in
// the picture folder if caching is on and becomes "xyz" in the grid; with another marker, "xyz" is
// only put back. It must run once per reply, since a second pass would cut off a real character.
void TRVClientPort::StorePictureCells(TRVDataGrid& grid) {
  if (!ShowPictures) return;
  const bool cache = Preferences().ClientPrefs.CachePictures;
  TRVGridUpdate update(grid);
  for (int col = 2; col < grid.ColumnCount(); ++col) {
    if (!IsPictureColumn(grid, col)) continue;
    for (int row = 0; row < grid.RowCount(); ++row) {
      std::string text = grid.GetCell(col, row);
      // An empty cell has no marker, and back() and pop_back() are undefined on an empty string.
      if (text.empty()) continue;
      const bool fresh = text.back() == 'R';
      text.pop_back();
      if (fresh && cache) {
        // Caching is an extra: a full disk or a refused name is logged, and the cell still gets
        // its text below.
        try {
          std::filesystem::create_directories(PictureRoot());
          // The header names the file; one that would leave the picture
          // folder is refused there and nothing is written.
          StorePackedPicture(text, PictureRoot(), CurrentDatabase);
        } catch (const std::exception& e) {
          TraceLog(std::string("Picture not cached: ") + e.what());
        }
      }
      grid.SetCell(col, row, text);
    }
  }
}

// ---- Products ---------------------------------------------------------------

int TRVClientPort::RetrieveProductList(bool useMaster, TRVProductList& list) {
  // The list's own stamp goes along, so that the reply can be merged into what is already cached.
  Send(TRetrieveProductListRequest{.Master = useMaster, .Since = list.TimeStamp()});
  // Results such as RESULT_LIST_UPTODATE pass Send without raising but bring no list to read; the
  // cached entries and their stamp stay.
  if (GetResultCode() != RESULT_OK) return GetResultCode();
  TProductListReply reply;
  ReadReplyBody(reply);
  MergeProductList(list, reply.List);
  return GetResultCode();
}

int TRVClientPort::RetrieveProductLists(TRVProductList* masterList, TRVProductList* sheetList) {
  // A stamp of -1.0 stands for a list the caller did not ask for, because its pointer is null.
  TRetrieveProductListsRequest request{.MasterSince = masterList ? masterList->TimeStamp() : -1.0,
                                             .SheetSince = sheetList ? sheetList->TimeStamp() : -1.0};
  Send(request);
  // The reply is built from the request, so that it knows which of the two parts were asked for.
  TRetrieveProductListsReply reply(request);
  ReadReplyBody(reply);
  int answer = 0;
  for (auto [target, part] : {std::pair{masterList, &reply.Master}, std::pair{sheetList, &reply.Sheet}}) {
    if (!target || !part->Asked) continue;
    // Parts are judged one by one: a master list with 2000 is merged even if the sheet list
    // failed. The method then returns the combined answer, not the port's result code.
    if (part->Result == RESULT_OK) MergeProductList(*target, part->List);
    answer = MergeListResults(answer, part->Result);
  }
  return answer;
}

int TRVClientPort::RetrieveMultipleProducts(bool useMaster, const std::string& table, TRVDataGrid& grid,
                                            bool potentialAssortments) {
  // The check comes first because ReplacePictureCells already reads the keys from columns 0 and 1.
  if (!HasKeyColumns(grid))
    throw std::invalid_argument("TRVClientPort.RetrieveMultipleProducts - ModelNumber & Dashcode missing.");
  // The order matters: local picture records go into the cells before the grid is sent, the reply
  // then fills the same grid, and only after that can StorePictureCells take the markers off.
  ReplacePictureCells(grid, table);
  Send(TRetrieveProductsRequest{
      .Master = useMaster, .Grid = grid, .Tail = {.WithPictures = ShowPictures, .AllDashCodes = potentialAssortments}});
  TGridReply reply{.Grid = grid};
  ReadReplyBody(reply);
  StorePictureCells(grid);
  return GetResultCode();
}

int TRVClientPort::RetrieveProduct(bool useMaster, const std::string& table, const std::string& modelNumber,
                                   const std::string& dashCode, TRVDataGrid& grid, bool potentialAssortments) {
  // RetrieveMultipleProducts checks this too, but only after the rows would have been cleared;
  // checking here lets a refused grid keep its rows.
  if (!HasKeyColumns(grid))
    throw std::invalid_argument("TRVClientPort.RetrieveMultipleProducts - ModelNumber & Dashcode missing.");
  grid.ClearRows();
  grid.AddKeyRow(modelNumber, dashCode, true);
  return RetrieveMultipleProducts(useMaster, table, grid, potentialAssortments);
}

int TRVClientPort::RetrieveRetailProducts(const std::string& table, TRVDataGrid& masterGrid, TRVDataGrid& sheetGrid,
                                          bool potentialAssortments) {
  // Only the sheet grid has its picture cells prepared here and unpacked at the end; the master
  // grid is sent and returned without that step.
  ReplacePictureCells(sheetGrid, table);
  Send(TRetrieveRetailProductsRequest{.MasterGrid = masterGrid,
                                      .SheetGrid = sheetGrid,
                                      .Tail = {.WithPictures = ShowPictures, .AllDashCodes = potentialAssortments}});
  // Read into new grids of the caller's classes, so that a reply cut short
  // in its second grid leaves the caller's grids as they were.
  const std::unique_ptr<TRVDataGrid> master = masterGrid.NewInstance(), sheet = sheetGrid.NewInstance();
  TRetrieveRetailProductsReply reply{.MasterGrid = *master, .SheetGrid = *sheet};
  ReadReplyBody(reply);
  masterGrid.Assign(*master);
  sheetGrid.Assign(*sheet);
  StorePictureCells(sheetGrid);
  return GetResultCode();
}

int TRVClientPort::SetProducts(bool useMaster, TRVDataGrid& grid, std::uint8_t replaceRows, std::uint8_t allowNew) {
  Send(TSetProductsRequest{.Master = useMaster, .ReplaceRows = replaceRows, .Grid = grid, .AllowNew = allowNew});
  // The reply is sized by the number of rows sent, and the dates are matched by position: row 0
  // takes Revised[0]. The grid's rows must therefore not be reordered before the loop below.
  TSetProductsReply reply = TSetProductsReply::ForRows(grid.RowCount());
  ReadReplyBody(reply);
  const int col = grid.IndexOfColumn("*", "stdLastRevised");
  // A grid without the column simply does not show the new dates; the reply has been read all the
  // same.
  if (col >= 0)
    for (int row = 0; row < grid.RowCount(); ++row)
      grid.SetCell(col, row, reply.Revised[static_cast<std::size_t>(row)]);
  return GetResultCode();
}

int TRVClientPort::DeleteProducts(bool useMaster, TRVDataGrid& grid) {
  return Send(TDeleteProductsRequest{.Master = useMaster, .Grid = grid});
}

int TRVClientPort::DeleteProductByKey(bool useMaster, const std::string& modelNumber, const std::string& dashCode) {
  // A one-row product grid lets a single key use the same request as a whole grid of deletions.
  TRVProductDataGrid grid;
  grid.AddKeyRow(modelNumber, dashCode, true);
  return DeleteProducts(useMaster, grid);
}

int TRVClientPort::GetStandardFields(const TRVModelDashList& products, TRVDataGrid& grid) {
  Send(TGetStandardFieldsRequest{.Products = products});
  TGridReply reply{.Grid = grid};
  ReadReplyBody(reply);
  return GetResultCode();
}

// ---- Pictures ---------------------------------------------------------------

int TRVClientPort::SetPicture(const TRVPictureInfo& info, const std::string& data) {
  // The caller's data stays alive for the whole call, because Send returns only after the request
  // is done; the body is not kept beyond that.
  return Send(TSetPictureRequest{.Picture = info, .Data = TBodyBytes::Viewing(data)});
}

int TRVClientPort::DeletePicture(const TRVPictureInfo& info) {
  return Send(TDeletePictureRequest{.Picture = info});
}

int TRVClientPort::EnumMasterPictures(const std::string& modelNumber, const std::string& dashCode,
                                      std::vector<std::string>& list) {
  Send(TEnumMasterPicturesRequest{.ModelNumber = modelNumber, .DashCode = dashCode});
  TTextsReply reply;
  ReadReplyBody(reply);
  list = std::move(reply.Texts);
  return GetResultCode();
}

int TRVClientPort::SelectAltPicture(const std::string& modelNumber, const std::string& dashCode,
                                    const std::string& field, std::int32_t index) {
  return Send(
      TSelectAltPictureRequest{.ModelNumber = modelNumber, .DashCode = dashCode, .Field = field, .Index = index});
}

// ---- Addresses, categories and rates ---------------------------------------

int TRVClientPort::RetrieveAddressLists(TRVAddressList& companies, TRVAddressList& contacts) {
  // Companies and contacts are cached separately, so each sends its own stamp.
  Send(TRetrieveAddressListsRequest{.CompaniesSince = companies.TimeStamp(), .ContactsSince = contacts.TimeStamp()});
  TRetrieveAddressListsReply reply;
  ReadReplyBody(reply);
  // A part that is absent from the reply leaves its list and stamp untouched. Only companies take
  // over field names.
  if (reply.HasCompanies) MergeAddressList(companies, reply.Companies, true);
  if (reply.HasContacts) MergeAddressList(contacts, reply.Contacts, false);
  return GetResultCode();
}

int TRVClientPort::SetAddresses(TRVDataGrid& grid) {
  Send(TSetAddressesRequest{.Grid = grid});
  // The grid sent is also the target of the reply, so after the call it holds what the server
  // returned. UpdateCategories and RetrieveRates work the same way.
  TGridReply reply{.Grid = grid};
  ReadReplyBody(reply);
  return GetResultCode();
}

int TRVClientPort::DeleteAddress(std::uint8_t kind, const TGUID& id) {
  return Send(TDeleteAddressRequest{.Kind = kind, .Address = id});
}

int TRVClientPort::RetrieveCategories(TRVCategoryList& list) {
  Send(TRetrieveCategoriesRequest{.Since = list.TimeStamp()});
  if (GetResultCode() == RESULT_OK) {
    TRetrieveCategoriesReply reply{.List = list};
    ReadReplyBody(reply);  // the list stays as it was when the reply is refused
  }
  return GetResultCode();
}

int TRVClientPort::UpdateCategories(TRVDataGrid& grid) {
  Send(TUpdateCategoriesRequest{.Grid = grid});
  TGridReply reply{.Grid = grid};
  ReadReplyBody(reply);
  return GetResultCode();
}

int TRVClientPort::RetrieveRates(TRVDataGrid& grid) {
  Send(TRetrieveRatesRequest{.Grid = grid});
  TGridReply reply{.Grid = grid};
  ReadReplyBody(reply);
  return GetResultCode();
}

int TRVClientPort::SetRates(TRVDataGrid& grid) {
  return Send(TSetRatesRequest{.Grid = grid});
}

// ---- Imports ------------------------------------------------------------------

int TRVClientPort::ImportAddresses(const std::string& databaseName, const TNorvXMLDom& dom,
                                   const std::vector<std::string>* categoryLines, TRVXmlFeedSubList* addressMap,
                                   TRVXmlFeedSubList* categoryMap) {
  Send(TImportAddressesRequest{.Database = databaseName,
                                .Document = dom,
                                .Categories = categoryLines ? *categoryLines : std::vector<std::string>()});
  // When the caller wants neither map, the reply body is left undecoded.
  if (!addressMap && !categoryMap) return GetResultCode();
  TImportAddressesReply reply;
  ReadReplyBody(reply);
  if (addressMap) *addressMap = std::move(reply.Addresses);
  if (categoryMap) *categoryMap = std::move(reply.Categories);
  return GetResultCode();
}

int TRVClientPort::ImportData(const std::string& databaseName, bool merge, TRVDataGrid& grid) {
  return Send(TImportDataRequest{.Database = databaseName, .Merge = merge, .Grid = grid});
}

// ---- Briefcase ------------------------------------------------------------------

int TRVClientPort::SyncPrepare(std::string& folderOrToken, const TSyncLists& lists, const std::string& archiveCopy) {
  // Trailing separators would leave FolderName with nothing. "C:/data/Main.RV5/" becomes
  // "C:/data/Main.RV5", and the name taken from it is "Main".
  std::string folder = Trim(folderOrToken);
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const std::string name = WithoutExtension(FolderName(folder));
  // Must come before the files are listed and packed below, as the callback may still change them.
  if (OnReleaseBriefcase) OnReleaseBriefcase(folder);

  TSyncPrepareRequest request{.Name = name};
  // Pictures are described by a file list from the database's .PC5 folder; the archive below holds
  // the files of the data folder only.
  request.Pictures.AddFiles(PictureRoot() + name + ".PC5/*.jpg", false);
  std::vector<std::string> files;
  Norv_FindFiles(folder + "/*.*", files, ffFullPaths);
  TRVCompression archive;
  archive.OpenFile("", kArchiveWrite);
  for (const std::string& file : files) archive.CompressFile(file, folder + "/", "", kMethodRLEZlib);
  TMemoryStream packed;
  archive.SaveToStream(packed);
  archive.CloseFile();
  // The copy has to be written before the next statement moves the bytes out of packed.
  if (!archiveCopy.empty()) WriteFileAtomic(archiveCopy, packed.Bytes());
  request.Archive = std::move(packed.Bytes());

  Send(request);
  TRVProductList conflicts, briefcaseOnly;
  TRVAddressList briefcaseCompanies, briefcaseContacts, serverCompanies, serverContacts;
  TRVCategoryList briefcaseCategories, serverCategories;
  TRVFileList missing, differing;
  // Compared tells the reply whether the comparison took place. The lists are local, so a reply
  // that breaks off leaves the caller's lists unchanged.
  TSyncPrepareReply reply{.Compared = GetResultCode() == RESULT_OK,
                          .Conflicts = conflicts,
                          .BriefcaseOnly = briefcaseOnly,
                          .PicturesMissing = missing,
                          .PicturesDiffering = differing};
  reply.Briefcase.Value = {briefcaseCompanies, briefcaseContacts, briefcaseCategories};
  reply.Server.Value = {serverCompanies, serverContacts, serverCategories};
  ReadReplyBody(reply);
  // The token replaces the folder even when the result is not RESULT_OK; in that case the caller's
  // lists are not touched.
  folderOrToken = reply.Token;
  if (GetResultCode() != RESULT_OK) return GetResultCode();
  // Every list arrived whole: the caller's lists take them over.
  TMemoryStream copy;
  // Copies a list by saving it to a stream and loading it back. The shared stream is cleared for
  // each list and rewound before loading, or the target would read from the end. A null target
  // means the caller does not want that list.
  auto take = [&copy](const auto& from, auto* to) {
    if (!to) return;
    copy.Clear();
    from.SaveToStream(copy);
    copy.SetPosition(0);
    to->LoadFromStream(copy);
  };
  take(conflicts, lists.Conflicts);
  take(briefcaseOnly, lists.BriefcaseOnly);
  take(briefcaseCompanies, lists.BriefcaseCompanies);
  take(briefcaseContacts, lists.BriefcaseContacts);
  take(briefcaseCategories, lists.BriefcaseCategories);
  take(serverCompanies, lists.ServerCompanies);
  take(serverContacts, lists.ServerContacts);
  take(serverCategories, lists.ServerCategories);
  // The file lists are moved instead of streamed, as the locals are not needed again.
  if (lists.PicturesMissing) *lists.PicturesMissing = std::move(missing);
  if (lists.PicturesDiffering) *lists.PicturesDiffering = std::move(differing);
  return GetResultCode();
}

int TRVClientPort::SyncExecute(const std::string& token, const TRVProductList& products, const TRVFileList& files,
                               const TRVQuoteInfoList& sheets) {
  // The picture folder follows from the token, not from CurrentDatabase: a token starting
  // "004Main" leads to "Main.PC5/" under the picture root.
  const std::string folder = PictureRoot() + TokenDatabaseName(token) + ".PC5/";
  std::vector<std::string> names;
  for (int i = 0; i < files.Count(); ++i) names.push_back(Norv_ExtractFileName(files.GetItem(i).FileName));
  // Compares without regard to case and sees names by reference, so files added in the loop below
  // count as well and no file found there is packed twice.
  auto listed = [&names](const std::string& name) {
    for (const std::string& n : names)
      if (SameText(n, name)) return true;
    return false;
  };
  std::vector<std::string> onDisk;
  // Bare names are needed here, unlike the full paths in SyncPrepare, since they are compared with
  // picture names and joined to folder later. Sorting makes the packing order independent of the
  // order the file system lists them in.
  Norv_FindFiles(folder + "*.*", onDisk, 0);
  std::sort(onDisk.begin(), onDisk.end());
  for (const auto& product : products.Snapshot()) {
    // A product's category is looked up as a sheet file name; if a sheet matches, its main table
    // names the pictures, otherwise the category itself does.
    const int sheet = sheets.IndexOfFileName(product->Category);
    const std::string table = sheet >= 0 ? sheets.GetItem(sheet).MainTable : product->Category;
    const std::string main = MakePictureFileName(table, product->ModelNumber, product->DashCode, "MainPicture");
    const std::string stem = LowerCase(WithoutExtension(main)), extension = LowerCase(ExtensionOf(main));
    for (const std::string& file : onDisk) {
      const std::string lower = LowerCase(file);
      // Matching by start and end also takes in files with something added after the main
      // picture's stem: for "abc.jpg", both "ABC.JPG" and "abc_2.jpg" are added. Lower case on
      // both sides makes the match independent of case.
      if (lower.starts_with(stem) && lower.ends_with(extension) && !listed(file)) names.push_back(file);
    }
  }
  TRVCompression archive;
  archive.OpenFile("", kArchiveWrite);
  for (const std::string& name : names) archive.CompressFile(folder + name, folder, "", kMethodRLEZlib);
  TMemoryStream packed;
  archive.SaveToStream(packed);
  archive.CloseFile();
  // The archive is closed and fully saved before its bytes are moved into the request, which saves
  // a copy of what may be many pictures.
  return Send(TSyncExecuteRequest{.Token = token, .Products = products, .Pictures = std::move(packed.Bytes())});
}

int TRVClientPort::SyncViewItem(const std::string& table, const std::string& token, const TRVProduct& product,
                                TRVDataGrid& briefcaseGrid, TRVDataGrid& serverGrid,
                                const std::vector<std::string>& pictureFields) {
  // Reading the name first means a malformed token raises before anything is sent.
  const std::string database = TokenDatabaseName(token);
  Send(TSyncViewItemRequest{.Token = token, .Product = product, .PictureFields = pictureFields});
  // New grids of the caller's classes: a reply cut short leaves its grids.
  const std::unique_ptr<TRVDataGrid> briefcase = briefcaseGrid.NewInstance(), server = serverGrid.NewInstance();
  TSyncViewItemReply reply{.BriefcaseGrid = *briefcase, .ServerGrid = *server};
  ReadReplyBody(reply);
  // Both grids have been decoded by now, so the caller's pair changes together or not at all if
  // decoding raises.
  briefcaseGrid.Assign(*briefcase);
  serverGrid.Assign(*server);
  TRVGridUpdate update(briefcaseGrid);
  for (int col = 2; col < briefcaseGrid.ColumnCount(); ++col) {
    if (!IsPictureColumn(briefcaseGrid, col)) continue;
    const std::string field = briefcaseGrid.GetColumn(col).FieldName();
    for (int row = 0; row < briefcaseGrid.RowCount(); ++row) {
      const std::string text = briefcaseGrid.GetCell(col, row);
      // Only cells ending in L are filled from this side's picture folder; others keep the text
      // the reply gave them, and the empty test guards back().
      if (text.empty() || text.back() != 'L') continue;
      TRVPictureInfo info;
      // The lookup uses the database named in the token, because the briefcase's pictures lie
      // under that name whatever CurrentDatabase is.
      info.Locate(PictureRoot(), database, table, briefcaseGrid.GetCell(0, row), briefcaseGrid.GetCell(1, row), field);
      briefcaseGrid.SetCell(col, row, info.SaveToString());
    }
  }
  return GetResultCode();
}

}  // namespace rv
