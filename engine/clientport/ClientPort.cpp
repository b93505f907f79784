/*
 * Turns calls about server state, users, sheets, files and databases into request and reply
 * exchanges with the engine. A typical method fills a request body, hands it to SendRequest, lets
 * CheckResult raise on a failed result and has ReadReplyBody decode what came back; the database
 * methods mostly fold the first steps into Send. The port holds the state of the exchange:
 * GetResultCode and ReplyStream refer to the latest request, so a reply has to be read before
 * another request goes out. Where local files take part, their paths are settled before sending
 * and their contents are replaced only after the result has passed.
 */
#include "engine/clientport/ClientPort.h"

#include <filesystem>

#include "core/base/PathText.h"
#include "core/base/RecordLists.h"
#include "core/base/TextTrim.h"
#include "core/codec/RVCompression.h"
#include "core/codes/RequestCodes.h"
#include "core/data/DataGrid.h"
#include "core/data/FileList.h"
#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RVConstants.h"
#include "core/data/SheetList.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/DatabaseBodies.h"
#include "engine/protocol/FileBodies.h"
#include "engine/protocol/ServerError.h"
#include "engine/protocol/SessionBodies.h"
#include "engine/users/UserBodies.h"
#include "engine/users/UserDefs.h"
#include "platform/text/PathGuard.h"
#include "platform/text/WinPath.h"
#include "platform/win/IniFile.h"

namespace rv {
namespace {

// The version the engine compares a local sheet file with; 0 for a file
// that is missing or has no readable header.
std::uint64_t LocalSheetVersion(const std::string& fileName) {
  std::error_code error;
  // The error_code overload reports trouble as false instead of throwing, so a folder or an
  // unreachable path also counts as version 0.
  if (!std::filesystem::is_regular_file(fileName, error)) return 0;
  try {
    TRVQuoteInfo header;
    header.LoadFromFile(fileName);
    return SheetHeaderVersion(header);
  } catch (const std::exception&) {
    // An unreadable header must not stop the request: answering 0 treats the damaged file like one
    // that is not there.
    return 0;
  }
}

// A file name the server gives for a folder of ours: one plain name.
bool IsPlainFileName(const std::string& name) {
  // The name is appended to a folder path, so anything that could point elsewhere is refused:
  // separators, a drive colon and the two dot names. An embedded null character is refused too,
  // because C-style file calls would cut the name there. "ABC.rvx" passes, "../ABC.rvx" and
  // "C:ABC.rvx" do not.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Trims the names and ends each with a semicolon, the last one included: {" A ", "B"} gives
// "A;B;". A null list gives the same empty text as an empty one.
std::string JoinedNames(const std::vector<std::string>* names) {
  std::string text;
  if (names)
    for (const std::string& name : *names) text += Trim(name) + ";";
  return text;
}

}  // namespace

void TRVClientPort::SetIsRemote(bool value) {
  // The log-off has to run while the port is still in its old mode, since that is where the
  // session was opened. Setting the value it already has keeps the session.
  if (value != IsRemote() && LoggedOn()) Logoff();
  TRVAdminClientPort::SetIsRemote(value);
}

int TRVClientPort::SetSheet(const std::string& sheetName, std::int64_t version) {
  // The request goes out before the base class learns the new sheet. If the request raises, the
  // next line is not reached and the port keeps its previous sheet.
  const int result = OpenQuoteSheet(sheetName, version);
  TRVAdminClientPort::SetSheet(sheetName, version);
  return result;
}

// ---- Server state and users ------------------------------------------------

int TRVClientPort::GetVersion(std::string& text) {
  TGetVersionRequest request{.Selector = 0};
  SendRequest(request);
  CheckResult();
  // The reply body is given the request's selector, so the two must stay equal if another selector
  // is ever sent.
  TGetVersionReply reply{.Selector = request.Selector};
  ReadReplyBody(reply);
  text = std::move(reply.Text);
  return GetResultCode();
}

int TRVClientPort::GetServerApplicationType(std::string& text) {
  SendRequest(TServerAppTypeRequest{});
  // CheckResult is left out here on purpose of the contract: a failed result is returned as a
  // code, not raised. Clearing the text first keeps an old value from surviving that early return.
  text.clear();
  if (!IsResultCode(GetResultCode())) return GetResultCode();
  TTextReply reply;
  ReadReplyBody(reply);
  text = std::move(reply.Text);
  return GetResultCode();
}

int TRVClientPort::CheckMasterSync() {
  SendRequest(TCheckMasterSyncRequest{});
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::GetAvailableDatabases(std::vector<std::string>& list) {
  SendRequest(TGetAvailableDatabasesRequest{});
  CheckResult();
  TTextsReply reply;
  ReadReplyBody(reply);
  // Names are added behind whatever the caller's list already holds; GetTemplates and
  // GetCommonDefaults replace their lists instead.
  list.insert(list.end(), reply.Texts.begin(), reply.Texts.end());
  return GetResultCode();
}

int TRVClientPort::ChangeDatabase(const std::string& name) {
  SendRequest(TChangeDatabaseRequest{.Name = name});
  CheckResult();
  // Reached only when CheckResult did not raise, so a refused change leaves the old name, which
  // the picture methods use to find local pictures.
  CurrentDatabase = name;
  return GetResultCode();
}

int TRVClientPort::OpenQuoteSheet(const std::string& sheetName, std::int64_t version) {
  SendRequest(TOpenQuoteSheetRequest{.SheetName = sheetName, .Version = version});
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::RetrieveUserInfo(TRVUserDef& userDef) {
  TRetrieveUserInfoRequest request;
  SendRequest(request);
  CheckResult();
  if (GetResultCode() == RESULT_OK) {
    TRVUserDef loaded;
    // The reply is decoded by the version the request was sent with, which is why the request is
    // kept in a variable. The user goes into a temporary first, so a reply that breaks off leaves
    // userDef alone.
    TRetrieveUserInfoReply reply{.Version = request.Version(), .User = loaded};
    ReadReplyBody(reply);
    userDef = std::move(loaded);
  }
  return GetResultCode();
}

int TRVClientPort::RetrieveUserDefList(TRVUserDefList& list) {
  TRetrieveUserDefListCompressedRequest request;
  SendRequest(request);
  CheckResult();
  if (GetResultCode() == RESULT_OK) {
    // Compressed must match the request sent above; the same reply type also has to know the
    // request's version to decode the users.
    TUserDefListReply reply{.Version = request.Version(), .Compressed = true, .List = list};
    ReadReplyBody(reply);  // the list is replaced only when whole
  }
  return GetResultCode();
}

int TRVClientPort::AddNewUser(const std::string& name, const std::string& password, bool administrator,
                              bool isGroup, const std::string& fullName, const std::string& companyName,
                              const std::string& telephone, const std::string& email) {
  SendRequest(TAddNewUserRequest{.Name = name,
                                 .Password = password,
                                 .Administrator = administrator,
                                 .IsGroup = isGroup,
                                 .FullName = fullName,
                                 .CompanyName = companyName,
                                 .Telephone = telephone,
                                 .Email = email});
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::UpdateUser(const std::string& name, const TRVUserDef& userDef, const std::string& newPassword) {
  SendRequest(TUpdateUserRequest{.Name = name, .User = userDef, .NewPassword = newPassword});
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::GetUpdateUsers(TMemoryStream& list) {
  SendRequest(TGetUpdateUsersRequest{});
  CheckResult();
  TBytesReply reply;
  ReadReplyBody(reply);
  // The old contents go before the new bytes are written, and the position returns to 0 so that
  // the caller can read from the start.
  list.Clear();
  reply.Bytes.WriteTo(list);
  list.SetPosition(0);
  return GetResultCode();
}

// ---- Files, sheets and defaults -------------------------------------------

std::string TRVClientPort::FormsFolder(const std::string& folder) {
  // Callers append file names directly to the result, so a given folder gets its trailing
  // separator here. "C:/forms" would otherwise lead to "C:/formsABC.rvx".
  if (!folder.empty()) return IncludeTrailingSeparator(folder);
  return Preferences().Dirs.GetFormsDir();
}

int TRVClientPort::RetrieveForm(const std::string& sheetName, const std::string& folder) {
  const std::string forms = FormsFolder(folder);
  // The versions of both local files, .rvx and .suf, tell the server what is already here. A file
  // that is missing or unreadable is reported as 0.
  SendRequest(TRetrieveFormRequest{.SheetName = sheetName,
                                   .Version = LocalSheetVersion(forms + sheetName + ".rvx"),
                                   .Supplement = LocalSheetVersion(forms + sheetName + ".suf")});
  CheckResult();
  // An accepted result other than RESULT_OK brings no files to store, so the local ones stay.
  if (GetResultCode() != RESULT_OK) return GetResultCode();
  // Every file is read and its name checked before the first one is
  // written: a bad reply changes nothing.
  TRetrieveFormReply reply;
  ReadReplyBody(reply);
  for (const TFormFile& file : reply.Files)
    if (!IsPlainFileName(file.Name))
      RaiseServerError(ERROR_INVALIDFILENAME, "Refused file name from the server: " + file.Name);
  // This second loop must stay apart from the check above; merged into one, a refused name late in
  // the reply would come after earlier files had been overwritten.
  for (const TFormFile& file : reply.Files) ReplaceLocalFile(forms + file.Name, file.Bytes);
  return GetResultCode();
}

int TRVClientPort::RetrieveUserPrefs(const std::string& fileName) {
  std::string path;
  try {
    // The folder is created first, and a failure here or in ResolveInside is turned into a server
    // error, so callers handle one kind of exception. The code after the catch relies on
    // RaiseServerError not returning, as path would be unset.
    std::filesystem::create_directories(Preferences().Dirs.GetPreferencesDir());
    path = ResolveInside(Preferences().Dirs.GetPreferencesDir(), fileName);
  } catch (const std::exception& e) {
    RaiseServerError(ERROR_INVALIDFILENAME, e.what());
  }
  std::int32_t version = 0;
  {
    // The inner block ends the TIniFile before the same path is replaced below. A file without the
    // entry gives version 0.
    TIniFile ini(path);
    version = ini.ReadInteger("INCREMENTING_VERSION", "VERSION_NUMBER", 0);
  }
  SendRequest(TRetrieveUserPrefsRequest{.FileName = fileName, .Version = version});
  CheckResult();
  if (GetResultCode() == RESULT_OK) {
    TBytesReply reply;
    ReadReplyBody(reply);
    ReplaceLocalFile(path, reply.Bytes.View());
  }
  return GetResultCode();
}

int TRVClientPort::GetQuoteList(TRVQuoteInfoList& list) {
  SendRequest(TGetQuoteListRequest{});
  CheckResult();
  TRVQuoteInfoList loaded;
  TGetQuoteListReply reply{.Sheets = loaded};
  ReadReplyBody(reply);
  // The caller's list is assigned only after ReadReplyBody has returned, so an exception while
  // decoding touches just the temporary.
  list.Assign(loaded);
  return GetResultCode();
}

int TRVClientPort::GetTemplates(std::vector<std::string>& list) {
  SendRequest(TGetTemplatesRequest{});
  CheckResult();
  TLinesReply reply;
  ReadReplyBody(reply);
  list = std::move(reply.Lines);
  return GetResultCode();
}

int TRVClientPort::CreateCustomSheet(const std::string& templateName, const std::string& company,
                                     const std::string& name, const std::string& description,
                                     std::string& fileName) {
  SendRequest(TCreateCustomSheetRequest{
      .Template = templateName, .Company = company, .Name = name, .Description = description});
  CheckResult();
  TTextReply reply;
  ReadReplyBody(reply);
  fileName = std::move(reply.Text);
  return GetResultCode();
}

int TRVClientPort::RenameCustomSheet(const std::string& sheetName, const std::string& company,
                                     const std::string& name, const std::string& description) {
  SendRequest(TRenameCustomSheetRequest{
      .SheetName = sheetName, .Company = company, .Name = name, .Description = description});
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::DeleteSheets(const std::vector<std::string>* obsolete, const std::vector<std::string>* deleted) {
  // Either pointer may be null; that part then travels as an empty text.
  SendRequest(TDeleteSheetsRequest{.Obsolete = JoinedNames(obsolete), .Deleted = JoinedNames(deleted)});
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::GetCommonDefaults(const std::string& first, const std::string& second,
                                     std::vector<std::string>& list) {
  SendRequest(TGetCommonDefaultsRequest{.First = first, .Second = second});
  CheckResult();
  TTextsReply reply;
  ReadReplyBody(reply);
  list = std::move(reply.Texts);
  return GetResultCode();
}

int TRVClientPort::SetCommonDefault(const std::string& first, const std::string& second, const std::string& key,
                                    const std::string& value) {
  SendRequest(TSetCommonDefaultRequest{.First = first, .Second = second, .Key = key, .Value = value});
  CheckResult();
  return GetResultCode();
}

bool TRVClientPort::UseCommonDefaults() {
  SendRequest(TUseCommonDefaultsRequest{});
  CheckResult();
  TUseCommonDefaultsReply reply;
  ReadReplyBody(reply);
  return reply.Use;
}

int TRVClientPort::RunQuery(const std::string& databaseName, const std::string& sql, TRVDataGrid& grid) {
  SendRequest(TRunQueryRequest{.Database = databaseName, .Sql = sql});
  CheckResult();
  TGridReply reply{.Grid = grid};
  ReadReplyBody(reply);
  return GetResultCode();
}

// ---- Databases ----------------------------------------------------------------

int TRVClientPort::CreateDatabase(const std::string& name) { return Send(TCreateDatabaseRequest{.Name = name}); }
int TRVClientPort::DeleteDatabase(const std::string& name) { return Send(TDeleteDatabaseRequest{.Name = name}); }
int TRVClientPort::OptimizeDatabase(const std::string& name) { return Send(TOptimizeDatabaseRequest{.Name = name}); }
int TRVClientPort::RepairDatabase(const std::string& name) { return Send(TRepairDatabaseRequest{.Name = name}); }

// Send does the checking for this group: a failed result raises, so a returned value is always one
// that CheckResult let through.
int TRVClientPort::DuplicateDatabase(const std::string& source, const std::string& newName) {
  return Send(TDuplicateDatabaseRequest{.Source = source, .Target = newName});
}

int TRVClientPort::RenameDatabase(const std::string& oldName, const std::string& newName) {
  return Send(TRenameDatabaseRequest{.Source = oldName, .Target = newName});
}

int TRVClientPort::DeleteQuotes(const std::string& name, std::uint8_t flags) {
  return Send(TDeleteQuotesRequest{.Name = name, .Flags = flags});
}

int TRVClientPort::DownloadDatabase(const std::string& name, bool withPictures) {
  std::string dataFolder, pictureFolder;
  try {
    // Both folders and both paths are settled before the request, so a name that cannot be used
    // raises before the server is asked for a backup. For the name "Main" the targets are
    // "Main.RV5" and "Main.PC5".
    std::filesystem::create_directories(Preferences().Dirs.DatabaseDir());
    std::filesystem::create_directories(Preferences().Dirs.PictureDir());
    dataFolder = ResolveInside(Preferences().Dirs.DatabaseDir(), name + ".RV5");
    pictureFolder = ResolveInside(Preferences().Dirs.PictureDir(), name + ".PC5");
  } catch (const std::exception& e) {
    RaiseServerError(ERROR_INVALID_DATABASENAME, e.what());
  }
  // Mode 1, no password; options: the data (1, 2) and the pictures (4).
  SendRequest(TBackupDatabaseRequest{
      .Name = name, .Mode = 1, .Password = "", .Options = static_cast<std::uint8_t>(withPictures ? 7 : 3)});
  CheckResult();
  // An empty reply leaves nothing to extract, and the result code alone is the answer.
  if (ReplyStream().Size() == 0) return GetResultCode();
  // The reply is the archive's bytes (a TBytesReply), extracted where they are.
  ReplyStream().SetPosition(0);
  // The archive is read straight from the reply stream, which therefore has to be rewound first
  // and must not be reused by another request until extraction ends. Exceptions from the
  // extraction are passed on as server errors.
  TRVCompression archive;
  try {
    // Every entry name passes the archive's path guard; an entry that would
    // leave its folder is skipped.
    archive.ExtractArchiveStream(ReplyStream(), dataFolder + "/", pictureFolder + "/", "");
  } catch (const std::exception& e) {
    RaiseServerError(ERROR_GENERICERROR, e.what());
  }
  return GetResultCode();
}

int TRVClientPort::RestoreDatabase(bool fromLocalFile, const std::string& name, const std::string& password,
                                   const std::string& archiveFile) {
  // A local archive is read here and its bytes travel in the request (mode 1). Otherwise only the
  // file name is sent (mode 0), and it is not opened on this side.
  if (fromLocalFile) {
    TFileStream source(archiveFile, TFileMode::fmOpenRead);
    return RestoreDatabaseFromStream(name, password, source);
  }
  return Send(TRestoreDatabaseRequest{.Mode = 0, .Name = name, .Password = password, .ArchiveFile = archiveFile});
}

int TRVClientPort::RestoreDatabaseFromStream(const std::string& name, const std::string& password, TStream& source) {
  return Send(TRestoreDatabaseRequest{
      .Mode = 1, .Name = name, .Password = password, .Archive = TBodyBytes::CopiedFrom(source)});
}

int TRVClientPort::ExportMaster(const std::string& databaseName, const std::string& target, std::uint8_t options,
                                std::uint8_t format, const TRVModelDashList* products, const std::string& dbName) {
  // HasProducts keeps a null list apart from an empty one, since Products is empty in both cases.
  TExportMasterRequest request{.Name = databaseName,
                               .Target = target,
                               .Options = options,
                               .Format = format,
                               .HasProducts = products != nullptr,
                               .DbName = dbName};
  if (products) request.Products = *products;
  Send(request);
  // Bit 1 of options decides where the export ends up: with it set, as in 3, the reply carries the
  // file's bytes and they replace target on this side; with 2 no reply body is read.
  if (options & 1) {
    TBytesReply reply;
    ReadReplyBody(reply);
    ReplaceLocalFile(target, reply.Bytes.View());
  }
  return GetResultCode();
}

int TRVClientPort::MergeDatabases(const std::vector<std::string>& sources, const std::string& destination,
                                  std::uint8_t mode, bool mergeSheets) {
  return Send(
      TMergeDatabasesRequest{.Sources = sources, .Destination = destination, .Mode = mode, .MergeSheets = mergeSheets});
}

int TRVClientPort::GetDatabaseSizes(TRVDatabaseSizeList& list, bool withSizes) {
  if (list.Count() == 0 || !withSizes) return RESULT_OK;
  // The list itself goes into the request, so its old sizes are cleared before it is sent. The
  // answer is decoded into a second list and moved over once it is whole.
  list.ClearSizes();
  Send(TGetDatabaseSizesRequest{.List = list, .Options = 1});
  TRVDatabaseSizeList loaded;
  TGetDatabaseSizesReply reply{.List = loaded};
  ReadReplyBody(reply);
  list = std::move(loaded);
  return GetResultCode();
}

}  // namespace rv
