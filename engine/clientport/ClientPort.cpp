#include "engine/clientport/ClientPort.h"

#include <filesystem>

#include "core/base/PackedStrings.h"
#include "core/base/PathText.h"
#include "core/base/RecordLists.h"
#include "core/base/TextTrim.h"
#include "core/codec/RVCompression.h"
#include "core/data/DataGrid.h"
#include "core/data/FileList.h"
#include "core/data/Products.h"
#include "core/data/QuoteInfo.h"
#include "core/data/RVConstants.h"
#include "core/data/SheetList.h"
#include "core/settings/Prefs.h"
#include "engine/protocol/ServerError.h"
#include "core/codes/RequestCodes.h"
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
  if (!std::filesystem::is_regular_file(fileName, error)) return 0;
  try {
    TRVQuoteInfo header;
    header.LoadFromFile(fileName);
    return SheetHeaderVersion(header);
  } catch (const std::exception&) {
    return 0;
  }
}

// A file name the server gives for a folder of ours: one plain name.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string JoinedNames(const std::vector<std::string>* names) {
  std::string text;
  if (names)
    for (const std::string& name : *names) text += Trim(name) + ";";
  return text;
}

}  // namespace

void TRVClientPort::SetIsRemote(bool value) {
  if (value != IsRemote() && LoggedOn()) Logoff();
  TRVAdminClientPort::SetIsRemote(value);
}

int TRVClientPort::SetSheet(const std::string& sheetName, std::int64_t version) {
  const int result = OpenQuoteSheet(sheetName, version);
  TRVAdminClientPort::SetSheet(sheetName, version);
  return result;
}

int TRVClientPort::SendStrings(std::uint16_t code, const std::vector<std::string>& strings) {
  BeginRequest(code);
  for (const std::string& text : strings) Norv_WritePackedStr(text, RequestStream());
  SendReceive();
  CheckResult();
  return GetResultCode();
}

// ---- Server state and users ------------------------------------------------

int TRVClientPort::GetVersion(std::string& text) {
  BeginRequest(REQUEST_GETVERSION);
  RequestStream().WriteI32(0);
  SendReceive();
  CheckResult();
  ReadReply([&](TMemoryStream& reply) { text = Norv_ReadPackedStr(reply); });
  return GetResultCode();
}

int TRVClientPort::GetServerApplicationType(std::string& text) {
  BeginRequest(REQUEST_SERVER_APPTYPE);
  SendReceive();
  text.clear();
  if (!IsResultCode(GetResultCode())) return GetResultCode();
  ReadReply([&](TMemoryStream& reply) { text = Norv_ReadPackedStr(reply); });
  return GetResultCode();
}

int TRVClientPort::CheckMasterSync() { return SendStrings(REQUEST_CHECKMASTERSYNC, {}); }

int TRVClientPort::GetAvailableDatabases(std::vector<std::string>& list) {
  BeginRequest(REQUEST_GETAVAILABLEDBS);
  SendReceive();
  CheckResult();
  std::vector<std::string> names;
  ReadReply([&](TMemoryStream& reply) { Norv_ReadPackedStrings(names, reply); });
  list.insert(list.end(), names.begin(), names.end());
  return GetResultCode();
}

int TRVClientPort::ChangeDatabase(const std::string& name) {
  const int result = SendStrings(REQUEST_CHANGEDATABASE, {name});
  CurrentDatabase = name;
  return result;
}

int TRVClientPort::OpenQuoteSheet(const std::string& sheetName, std::int64_t version) {
  BeginRequest(REQUEST_OPENQUOTESHEET);
  Norv_WritePackedStr(sheetName, RequestStream());
  RequestStream().WriteI64(version);
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::RetrieveUserInfo(TRVUserDef& userDef) {
  BeginRequest(REQUEST_RETRIEVEUSERINFO);
  RequestStream().WriteU8(1);
  SendReceive();
  CheckResult();
  if (GetResultCode() == RESULT_OK) {
    TRVUserDef loaded;
    ReadReply([&](TMemoryStream& reply) { loaded.LoadFromStream(reply, true); });
    userDef = std::move(loaded);
  }
  return GetResultCode();
}

int TRVClientPort::RetrieveUserDefList(TRVUserDefList& list) {
  BeginRequest(REQUEST_RETRIEVEUSERDEFLIST_COMPRESSED);
  RequestStream().WriteU8(1);
  SendReceive();
  CheckResult();
  if (GetResultCode() == RESULT_OK)
    ReadReply([&](TMemoryStream& reply) { list.LoadFromStream(reply, true); });  // replaced only when whole
  return GetResultCode();
}

int TRVClientPort::AddNewUser(const std::string& name, const std::string& password, bool administrator,
                              bool isGroup, const std::string& fullName, const std::string& companyName,
                              const std::string& telephone, const std::string& email) {
  BeginRequest(REQUEST_ADDNEWUSER);
  TStream& body = RequestStream();
  Norv_WritePackedStr(name, body);
  Norv_WritePackedStr(password, body);
  body.WriteBool(administrator);
  body.WriteBool(isGroup);
  for (const std::string* text : {&fullName, &companyName, &telephone, &email}) Norv_WritePackedStr(*text, body);
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::UpdateUser(const std::string& name, const TRVUserDef& userDef) {
  BeginRequest(REQUEST_UPDATE_USER);
  Norv_WritePackedStr(name, RequestStream());
  userDef.SaveToStream(RequestStream(), true, 5, false, false);
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::GetUpdateUsers(TMemoryStream& list) {
  BeginRequest(REQUEST_GET_UPDATEUSERS);
  SendReceive();
  CheckResult();
  list.Clear();
  list.WriteBytes(ReplyStream().Bytes());
  list.SetPosition(0);
  return GetResultCode();
}

// ---- Files, sheets and defaults -------------------------------------------

std::string TRVClientPort::FormsFolder(const std::string& folder) {
  if (!folder.empty()) return IncludeTrailingSeparator(folder);
  return Preferences().Dirs.GetFormsDir();
}

int TRVClientPort::RetrieveForm(const std::string& sheetName, const std::string& folder) {
  const std::string forms = FormsFolder(folder);
  BeginRequest(REQUEST_RETRIEVEFORM);
  Norv_WritePackedStr(sheetName, RequestStream());
  RequestStream().WriteU64(LocalSheetVersion(forms + sheetName + ".rvx"));
  RequestStream().WriteU64(LocalSheetVersion(forms + sheetName + ".suf"));
  SendReceive();
  CheckResult();
  if (GetResultCode() != RESULT_OK) return GetResultCode();
  // Every file is read and its name checked before the first one is
  // written: a bad reply changes nothing.
  std::vector<std::pair<std::string, std::string>> files;
  ReadReply([&](TMemoryStream& reply) {
    while (reply.Remaining() > 0) {
      std::string name = Norv_ReadPackedStr(reply);
      const std::int32_t length = reply.ReadI32();
      if (length < 0) throw EStreamError("Negative file length in the reply");
      files.emplace_back(std::move(name), reply.ReadBytes(length));
    }
  });
  for (const auto& [name, bytes] : files)
    if (!IsPlainFileName(name)) RaiseServerError(ERROR_INVALIDFILENAME, "Refused file name from the server: " + name);
  for (const auto& [name, bytes] : files) ReplaceLocalFile(forms + name, bytes);
  return GetResultCode();
}

int TRVClientPort::RetrieveUserPrefs(const std::string& fileName) {
  std::string path;
  try {
    std::filesystem::create_directories(Preferences().Dirs.GetPreferencesDir());
    path = ResolveInside(Preferences().Dirs.GetPreferencesDir(), fileName);
  } catch (const std::exception& e) {
    RaiseServerError(ERROR_INVALIDFILENAME, e.what());
  }
  std::int32_t version = 0;
  {
    TIniFile ini(path);
    version = ini.ReadInteger("INCREMENTING_VERSION", "VERSION_NUMBER", 0);
  }
  BeginRequest(REQUEST_RETRIEVEUSERPREFS);
  Norv_WritePackedStr(fileName, RequestStream());
  RequestStream().WriteI32(version);
  SendReceive();
  CheckResult();
  if (GetResultCode() == RESULT_OK) ReplaceLocalFile(path, ReplyStream().Bytes());
  return GetResultCode();
}

int TRVClientPort::GetQuoteList(TRVQuoteInfoList& list) {
  BeginRequest(REQUEST_GET_QUOTELIST);
  SendReceive();
  CheckResult();
  TRVQuoteInfoList loaded;
  ReadReply([&](TMemoryStream& reply) { loaded.LoadFromStream(reply); });
  list.Assign(loaded);
  return GetResultCode();
}

int TRVClientPort::GetTemplates(std::vector<std::string>& list) {
  BeginRequest(REQUEST_GET_TEMPLATES);
  SendReceive();
  CheckResult();
  list = SplitTextLines(ReplyStream().Bytes());
  return GetResultCode();
}

int TRVClientPort::CreateCustomSheet(const std::string& templateName, const std::string& company,
                                     const std::string& name, const std::string& description,
                                     std::string& fileName) {
  SendStrings(REQUEST_CREATE_CUSTOMSHEET, {templateName, company, name, description});
  ReadReply([&](TMemoryStream& reply) { fileName = Norv_ReadPackedStr(reply); });
  return GetResultCode();
}

int TRVClientPort::RenameCustomSheet(const std::string& sheetName, const std::string& company,
                                     const std::string& name, const std::string& description) {
  return SendStrings(REQUEST_RENAME_CUSTOMSHEET, {sheetName, company, name, description});
}

int TRVClientPort::DeleteSheets(const std::vector<std::string>* obsolete, const std::vector<std::string>* deleted) {
  return SendStrings(REQUEST_DELETESHEETS, {JoinedNames(obsolete), JoinedNames(deleted)});
}

int TRVClientPort::GetCommonDefaults(const std::string& first, const std::string& second,
                                     std::vector<std::string>& list) {
  SendStrings(REQUEST_GET_COMMONDEFAULTS, {first, second});
  std::vector<std::string> lines;
  ReadReply([&](TMemoryStream& reply) { Norv_ReadPackedStrings(lines, reply); });
  list = std::move(lines);
  return GetResultCode();
}

int TRVClientPort::SetCommonDefault(const std::string& first, const std::string& second, const std::string& key,
                                    const std::string& value) {
  return SendStrings(REQUEST_SET_COMMONDEFAULT, {first, second, key, value});
}

bool TRVClientPort::UseCommonDefaults() {
  SendStrings(REQUEST_USE_COMMONDEFAULTS, {});
  bool use = false;
  ReadReply([&](TMemoryStream& reply) { use = reply.ReadBool(); });
  return use;
}

int TRVClientPort::RunQuery(const std::string& databaseName, const std::string& sql, TRVDataGrid& grid) {
  BeginRequest(REQUEST_RUN_QUERY);
  Norv_WriteWordStr(databaseName, RequestStream());
  Norv_WriteWordStr(sql, RequestStream());
  SendReceive();
  CheckResult();
  ReadReply([&](TMemoryStream& reply) { grid.LoadFromStream(reply); });
  return GetResultCode();
}

// ---- Databases ----------------------------------------------------------------

int TRVClientPort::CreateDatabase(const std::string& name) { return SendStrings(REQUEST_CREATEDATABASE, {name}); }
int TRVClientPort::DeleteDatabase(const std::string& name) { return SendStrings(REQUEST_DELETEDATABASE, {name}); }
int TRVClientPort::OptimizeDatabase(const std::string& name) { return SendStrings(REQUEST_OPTIMIZEDATABASE, {name}); }
int TRVClientPort::RepairDatabase(const std::string& name) { return SendStrings(REQUEST_REPAIR_DATABASE, {name}); }

int TRVClientPort::DuplicateDatabase(const std::string& source, const std::string& newName) {
  return SendStrings(REQUEST_DUPLICATE_DATABASE, {source, newName});
}

int TRVClientPort::RenameDatabase(const std::string& oldName, const std::string& newName) {
  return SendStrings(REQUEST_RENAME_DATABASE, {oldName, newName});
}

int TRVClientPort::DeleteQuotes(const std::string& name, std::uint8_t flags) {
  BeginRequest(REQUEST_DELETE_QUOTES);
  Norv_WritePackedStr(name, RequestStream());
  RequestStream().WriteU8(flags);
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::DownloadDatabase(const std::string& name, bool withPictures) {
  std::string dataFolder, pictureFolder;
  try {
    std::filesystem::create_directories(Preferences().Dirs.DatabaseDir());
    std::filesystem::create_directories(Preferences().Dirs.PictureDir());
    dataFolder = ResolveInside(Preferences().Dirs.DatabaseDir(), name + ".RV5");
    pictureFolder = ResolveInside(Preferences().Dirs.PictureDir(), name + ".PC5");
  } catch (const std::exception& e) {
    RaiseServerError(ERROR_INVALID_DATABASENAME, e.what());
  }
  BeginRequest(REQUEST_BACKUP_DATABASE);
  Norv_WritePackedStr(name, RequestStream());
  RequestStream().WriteU8(1);
  Norv_WritePackedStr("", RequestStream());
  RequestStream().WriteU8(withPictures ? 7 : 3);
  SendReceive();
  CheckResult();
  if (ReplyStream().Size() == 0) return GetResultCode();
  ReplyStream().SetPosition(0);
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
  if (fromLocalFile) {
    TFileStream source(archiveFile, TFileMode::fmOpenRead);
    return RestoreDatabaseFromStream(name, password, source);
  }
  BeginRequest(REQUEST_RESTORE_DATABASE);
  RequestStream().WriteU8(0);
  for (const std::string* text : {&name, &password, &archiveFile}) Norv_WritePackedStr(*text, RequestStream());
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::RestoreDatabaseFromStream(const std::string& name, const std::string& password, TStream& source) {
  BeginRequest(REQUEST_RESTORE_DATABASE);
  RequestStream().WriteU8(1);
  Norv_WritePackedStr(name, RequestStream());
  Norv_WritePackedStr(password, RequestStream());
  source.SetPosition(0);
  RequestStream().CopyFrom(source, source.Size());
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::ExportMaster(const std::string& databaseName, const std::string& target, std::uint8_t options,
                                std::uint8_t format, const TRVModelDashList* products, const std::string& dbName) {
  BeginRequest(REQUEST_EXPORT_MASTER);
  TStream& body = RequestStream();
  Norv_WritePackedStr(databaseName, body);
  Norv_WritePackedStr(target, body);
  body.WriteU8(options);
  body.WriteU8(format);
  body.WriteBool(products != nullptr);
  if (products) products->SaveToStream(body);
  Norv_WritePackedStr(dbName, body);
  SendReceive();
  CheckResult();
  if (options & 1) ReplaceLocalFile(target, ReplyStream().Bytes());
  return GetResultCode();
}

int TRVClientPort::MergeDatabases(const std::vector<std::string>& sources, const std::string& destination,
                                  std::uint8_t mode, bool mergeSheets) {
  BeginRequest(REQUEST_MERGE_DATABASES);
  Norv_WritePackedStrings(sources, RequestStream());
  Norv_WritePackedStr(destination, RequestStream());
  RequestStream().WriteU8(mode);
  RequestStream().WriteBool(mergeSheets);
  SendReceive();
  CheckResult();
  return GetResultCode();
}

int TRVClientPort::GetDatabaseSizes(TRVDatabaseSizeList& list, bool withSizes) {
  if (list.Count() == 0 || !withSizes) return RESULT_OK;
  list.ClearSizes();
  BeginRequest(REQUEST_GET_DBSIZES);
  list.SaveToStream(RequestStream());
  RequestStream().WriteU8(1);
  SendReceive();
  CheckResult();
  TRVDatabaseSizeList loaded;
  ReadReply([&](TMemoryStream& reply) { loaded.LoadFromStream(reply); });
  list = std::move(loaded);
  return GetResultCode();
}

}  // namespace rv
