// TRVClientPort: the port the client, the administration program and the
// XML feed reach the system through: one operation per request, each
// writing its body, sending it, raising ERVServerError for a failed result
// and decoding the reply into the caller's objects.
//
// ClientPort.cpp holds the operations on the server state, users, files,
// sheets, common defaults and databases; ClientPortProducts.cpp those on
// products, pictures, addresses, categories, rates, imports and the
// briefcase, with the client-side work around them: product and address
// lists merged into the caches, picture cells before and after product
// requests.
//
// Every body is built completely before anything is sent, and every reply
// is decoded into temporaries before the caller's objects change: a reply
// cut short leaves lists, grids and files as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/clientport/AdminClientPort.h"

namespace rv {

class TNorvXMLDom;
class TRVAddressList;
class TRVCategoryList;
class TRVDatabaseSizeList;
class TRVDataGrid;
class TRVFileList;
class TRVModelDashList;
class TRVPictureInfo;
struct TGUID;
struct TRVProduct;
class TRVProductList;
class TRVQuoteInfoList;
class TRVUserDef;
class TRVUserDefList;
class TRVXmlFeedSubList;

class TRVClientPort : public TRVAdminClientPort {
public:
  // Set by ChangeDatabase once the server took it; local pictures are
  // looked for in its picture folder.
  std::string CurrentDatabase;
  // Whether product requests carry and return pictures.
  bool ShowPictures = true;

  // A logged-on port logs off before its mode changes.
  void SetIsRemote(bool value) override;
  // Request 1013, sent with the previous sheet in its header; then the new
  // sheet is the port's.  Answers 2015 when the engine restructured the
  // sheet's tables.
  int SetSheet(const std::string& sheetName, std::int64_t version) override;

  // ---- Server state and users ----
  int GetVersion(std::string& text);
  // An empty text for a failed result; transport failures raise.
  int GetServerApplicationType(std::string& text);
  int CheckMasterSync();
  int GetAvailableDatabases(std::vector<std::string>& list);
  int ChangeDatabase(const std::string& name);
  int OpenQuoteSheet(const std::string& sheetName, std::int64_t version);
  int RetrieveUserInfo(TRVUserDef& userDef);
  int RetrieveUserDefList(TRVUserDefList& list);
  // useOldRequest sends the uncompressed request of older servers (1109),
  // else 1115; on 2000 list is replaced by the reply's users.
  int RetrieveUserDefList(TRVUserDefList& list, bool useOldRequest);
  // The password travels in the body only; it is never traced.
  int AddNewUser(const std::string& name, const std::string& password, bool administrator, bool isGroup,
                 const std::string& fullName, const std::string& companyName, const std::string& telephone,
                 const std::string& email);
  // The record goes without its password; a newPassword given replaces
  // the stored one (it travels in the body only, never traced).
  int UpdateUser(const std::string& name, const TRVUserDef& userDef, const std::string& newPassword = {});
  // list receives the update-users list's bytes.
  int GetUpdateUsers(TMemoryStream& list);

  // ---- The system (ClientPortSystem.cpp) ----
  // Request 1021: the report of kind (0 text lines, 4 an XML document) as
  // lines appended to list.
  int GetSystemInfo(std::vector<std::string>& list, std::uint8_t kind);
  // Requests 1040, 1041 and 1071: the server stops, starts or restarts
  // its engine.
  int StopSystem();
  int StartSystem();
  int RebootSystem();

  // ---- Files, sheets and defaults ----
  // The sheet's files newer on the server replace the local ones in folder
  // (the forms folder when empty).  Names the server gives must be plain
  // file names; another name raises and writes nothing of its own.
  int RetrieveForm(const std::string& sheetName, const std::string& folder = {});
  int RetrieveUserPrefs(const std::string& fileName);
  int GetQuoteList(TRVQuoteInfoList& list);
  int GetTemplates(std::vector<std::string>& list);
  int CreateCustomSheet(const std::string& templateName, const std::string& company, const std::string& name,
                        const std::string& description, std::string& fileName);
  int RenameCustomSheet(const std::string& sheetName, const std::string& company, const std::string& name,
                        const std::string& description);
  int DeleteSheets(const std::vector<std::string>* obsolete, const std::vector<std::string>* deleted);
  int GetCommonDefaults(const std::string& first, const std::string& second, std::vector<std::string>& list);
  int SetCommonDefault(const std::string& first, const std::string& second, const std::string& key,
                       const std::string& value);
  bool UseCommonDefaults();
  int RunQuery(const std::string& databaseName, const std::string& sql, TRVDataGrid& grid);

  // ---- Databases ----
  int CreateDatabase(const std::string& name);
  int DeleteDatabase(const std::string& name);
  int OptimizeDatabase(const std::string& name);
  int RepairDatabase(const std::string& name);
  int DuplicateDatabase(const std::string& source, const std::string& newName);
  int RenameDatabase(const std::string& oldName, const std::string& newName);
  int DeleteQuotes(const std::string& name, std::uint8_t flags);
  // The database's archive extracted into its data and picture folders
  // (every name through the archive's path guard).
  int DownloadDatabase(const std::string& name, bool withPictures);
  // The password protects the archive and is never traced.
  int RestoreDatabase(bool fromLocalFile, const std::string& name, const std::string& password,
                      const std::string& archiveFile);
  int RestoreDatabaseFromStream(const std::string& name, const std::string& password, TStream& source);
  int ExportMaster(const std::string& databaseName, const std::string& target, std::uint8_t options,
                   std::uint8_t format, const TRVModelDashList* products, const std::string& dbName);
  int MergeDatabases(const std::vector<std::string>& sources, const std::string& destination, std::uint8_t mode,
                     bool mergeSheets);
  // Sends nothing (and answers 2000) for an empty list or without sizes.
  int GetDatabaseSizes(TRVDatabaseSizeList& list, bool withSizes);

  // ---- Products ----
  int RetrieveProductList(bool useMaster, TRVProductList& list);
  // The first part that failed decides the answer (see MergeListResults).
  int RetrieveProductLists(TRVProductList* masterList, TRVProductList* sheetList);
  // Raises before anything is sent for a grid without its key columns.
  int RetrieveMultipleProducts(bool useMaster, const std::string& table, TRVDataGrid& grid,
                               bool potentialAssortments);
  int RetrieveProduct(bool useMaster, const std::string& table, const std::string& modelNumber,
                      const std::string& dashCode, TRVDataGrid& grid, bool potentialAssortments);
  int RetrieveRetailProducts(const std::string& table, TRVDataGrid& masterGrid, TRVDataGrid& sheetGrid,
                             bool potentialAssortments);
  // replaceRows: the rows replace the stored ones; allowNew: new products are
  // created.  Each row's stdLastRevised cell takes the date the save gave it.
  int SetProducts(bool useMaster, TRVDataGrid& grid, std::uint8_t replaceRows, std::uint8_t allowNew);
  int DeleteProducts(bool useMaster, TRVDataGrid& grid);
  int DeleteProductByKey(bool useMaster, const std::string& modelNumber, const std::string& dashCode);
  int GetStandardFields(const TRVModelDashList& products, TRVDataGrid& grid);

  // ---- Pictures ----
  // The base64 form of the picture record found locally for the cell.
  std::string GetLocalPictureName(const std::string& table, const std::string& modelNumber,
                                  const std::string& dashCode, const std::string& field);
  int SetPicture(const TRVPictureInfo& info, const std::string& data);
  int DeletePicture(const TRVPictureInfo& info);
  int EnumMasterPictures(const std::string& modelNumber, const std::string& dashCode,
                         std::vector<std::string>& list);
  int SelectAltPicture(const std::string& modelNumber, const std::string& dashCode, const std::string& field,
                       std::int32_t index);

  // ---- Addresses, categories and rates ----
  int RetrieveAddressLists(TRVAddressList& companies, TRVAddressList& contacts);
  int SetAddresses(TRVDataGrid& grid);
  int DeleteAddress(std::uint8_t kind, const TGUID& id);
  int RetrieveCategories(TRVCategoryList& list);
  int UpdateCategories(TRVDataGrid& grid);
  int RetrieveRates(TRVDataGrid& grid);
  int SetRates(TRVDataGrid& grid);

  // ---- Imports ----
  int ImportAddresses(const std::string& databaseName, const TNorvXMLDom& dom,
                      const std::vector<std::string>* categoryLines, TRVXmlFeedSubList* addressMap,
                      TRVXmlFeedSubList* categoryMap);
  int ImportData(const std::string& databaseName, bool merge, TRVDataGrid& grid);

  // ---- Briefcase ----
  struct TSyncLists {
    TRVProductList* Conflicts = nullptr;
    TRVProductList* BriefcaseOnly = nullptr;
    TRVAddressList* BriefcaseCompanies = nullptr;
    TRVAddressList* BriefcaseContacts = nullptr;
    TRVCategoryList* BriefcaseCategories = nullptr;
    TRVAddressList* ServerCompanies = nullptr;
    TRVAddressList* ServerContacts = nullptr;
    TRVCategoryList* ServerCategories = nullptr;
    TRVFileList* PicturesMissing = nullptr;
    TRVFileList* PicturesDiffering = nullptr;
  };
  // Called with the briefcase's data folder before its archive is built:
  // the program's local engine releases that database there (connections
  // closed, its log folded into the file), so the archive holds a
  // consistent copy.
  std::function<void(const std::string& folder)> OnReleaseBriefcase;
  // folderOrToken: the briefcase database's data folder in, the comparison
  // token out.  archiveCopy (when not empty) also receives the archive.
  int SyncPrepare(std::string& folderOrToken, const TSyncLists& lists, const std::string& archiveCopy = {});
  int SyncExecute(const std::string& token, const TRVProductList& products, const TRVFileList& files,
                  const TRVQuoteInfoList& sheets);
  int SyncViewItem(const std::string& table, const std::string& token, const TRVProduct& product,
                   TRVDataGrid& briefcaseGrid, TRVDataGrid& serverGrid, const std::vector<std::string>& pictureFields);

private:
  void ReplacePictureCells(TRVDataGrid& grid, const std::string& table);
  void StorePictureCells(TRVDataGrid& grid);
  std::string PictureRoot();
  // The forms folder, or folder when given.
  std::string FormsFolder(const std::string& folder);
  // Sends body, raises for a failed result and answers the result.
  template <class TBody>
  int Send(TBody&& body) {
    SendRequest(std::forward<TBody>(body));
    CheckResult();
    return GetResultCode();
  }
};

// The answer of a two-part product list request: 0 at first; a part with
// 2000 makes it 2000; a part with 2002 leaves 2000 as it is and otherwise
// makes it 2002; any other result becomes the answer and stays, so a failed
// part is not hidden by a later one that succeeded.
int MergeListResults(int answer, int partResult);

// The database name a briefcase token carries: three digits giving its
// length n, then the name.  Raises ERVServerError 3001 for a token too short.
std::string TokenDatabaseName(const std::string& token);

// Merges a product list reply into list: inactive entries leave it, active
// ones are appended (into an empty list) or update it; the list takes the
// time stamp of the reply's first entry.
void MergeProductList(TRVProductList& list, const TRVProductList& reply);
// Merges an address list reply; companies also take its field names.
void MergeAddressList(TRVAddressList& list, const TRVAddressList& reply, bool companies);

}  // namespace rv
