// Opening a quote sheet for a logged-on user, bringing a database's stored
// rates in line with a sheet's, and making custom sheets.  The requests
// 1013 and 1060 read their whole payload first; a sheet or template name
// passes the name rule before any file is looked at.
#include <filesystem>

#include "core/base/DebugTrace.h"
#include "core/base/TextTrim.h"
#include "core/codes/RequestCodes.h"
#include "core/data/RVConstants.h"
#include "core/data/VersionInfo.h"
#include "engine/core/Engine.h"
#include "engine/protocol/FileBodies.h"
#include "engine/core/EngineHandlers.h"
#include "platform/text/AsciiCase.h"

namespace rv {

std::optional<std::string> TRVEngine::ResolveSheetName(const std::string& name, const char* ext) const {
  const std::string trimmed = Trim(name);
  if (!IsOnePathComponent(trimmed)) return std::nullopt;
  const std::string base = SheetBaseName(trimmed);
  if (!IsOnePathComponent(base)) return std::nullopt;
  return ResolveRequestName(FormsFolder(), base, ext);
}

std::shared_ptr<TRVOpenFormData> TRVEngine::BorrowSheetForm(const std::string& sheetName, bool& wasOpen) {
  const std::string name = SheetBaseName(sheetName);
  std::lock_guard section(openSheetSection_);
  wasOpen = openForms_.IndexOfForm(name) >= 0;
  const auto file = ResolveSheetName(name, ".rvx");
  if (!file) throw std::runtime_error("The sheet name is refused.");
  std::shared_ptr<TRVOpenFormData> data;
  if (openForms_.AddOpenForm(*file, data) < kOpenFormFailureLimit || !data)
    throw std::runtime_error("The sheet file cannot be read.");
  return data;
}

void TRVEngine::ReturnSheetForm(const std::string& sheetName, bool wasOpen) {
  const std::string name = SheetBaseName(sheetName);
  std::lock_guard section(openSheetSection_);
  if (!wasOpen && users_.NumUsersByOpenForm(name) == 0) openForms_.RemoveOpenForm(name);
}

int TRVEngine::SyncDatabaseRates(TRVDatabase& database, const TRVRateDataGrid& sheetRatesIn) {
  if (sheetRatesIn.RowCount() == 0) return RESULT_OK;
  // A copy whose cursor may move: the entries' rates are shared by every
  // request that opens that sheet.
  TRVRateDataGrid sheetRates, stored;
  sheetRates.Assign(sheetRatesIn);
  // Every rate table the sheet names is read, not only the first row's:
  // the save below replaces the stored rates of every table in the grid,
  // so a table left unread would lose its stored values.
  std::vector<std::string> tables;
  sheetRates.GetRateTables(tables);
  for (const std::string& table : tables) stored.AddRate(table, "", "", 0, 0, 0);
  database.LoadRates(stored);

  bool changed = false;
  for (int r = stored.RowCount() - 1; r >= 0; --r)
    if (sheetRates.FindRate(stored.GetRateTable(r), stored.GetRateName(r)) < 0) {
      stored.DeleteRow(r);
      changed = true;
    }
  for (int r = 0; r < sheetRates.RowCount(); ++r) {
    const std::string table = sheetRates.GetRateTable(r), name = sheetRates.GetRateName(r),
                      friendly = sheetRates.GetFriendlyName(r);
    const int at = stored.FindRate(table, name);
    if (at < 0) {
      stored.AddRate(table, name, friendly, sheetRates.GetRateDefault(r), 0, 0);
      changed = true;
    } else if (!SameText(stored.GetFriendlyName(at), friendly)) {
      stored.SetFriendlyName(at, friendly);
      changed = true;
    }
  }
  // An unchanged set is not saved: a save stamps every rate's date.
  if (changed) database.SaveRates(stored);
  return RESULT_OK;
}

int TRVEngine::OpenQuoteSheet(const TRVUserID& id, const std::string& sheetName) {
  TRVUserPtr user;
  std::shared_ptr<TRVDatabase> database;
  const int result = GetUserDatabase(id, user, database);
  return result == RESULT_OK ? OpenSheet(sheetName, *user, database) : result;
}

int TRVEngine::OpenSheet(const std::string& sheetName, TRVUser& user, const std::shared_ptr<TRVDatabase>& database) {
  std::lock_guard section(openSheetSection_);
  std::lock_guard placement(placement_);
  const std::string databaseName = database->Name;
  if (!user.SheetName.empty() && users_.NumUsersByDatabaseAndForm(databaseName, user.SheetName) <= 1) {
    database->CloseQuoteData(user.SheetName);
    // The master sheet's entry stays: every database is built on it.
    if (users_.NumUsersByOpenForm(user.SheetName) <= 1 && !SameText(user.SheetName, RVVersionInfo().MasterSheetName))
      openForms_.RemoveOpenForm(user.SheetName);
    user.OpenSheet(nullptr, nullptr);
  }
  // An open sheet's file was found when it was opened; only a name that
  // is not open is looked up in the forms folder.
  const std::string trimmed = Trim(sheetName);
  std::optional<std::string> file;
  if (IsOnePathComponent(trimmed) && IsOnePathComponent(SheetBaseName(trimmed)))
    file = openForms_.OpenFormPath(SheetBaseName(trimmed));
  if (!file || file->empty()) file = ResolveSheetName(sheetName, ".rvx");
  if (!file) {
    Norv_DebugStr("Cannot Open Form (refused name): " + sheetName);
    return ERROR_CANNOT_OPEN_FORMFILE;
  }
  std::shared_ptr<TRVOpenFormData> entry;
  const int opened = openForms_.AddOpenForm(*file, entry);
  if (opened < kOpenFormFailureLimit || !entry) {
    Norv_DebugStr("Cannot Open Form (" + std::to_string(opened) + "): " + *file);
    return ERROR_CANNOT_OPEN_FORMFILE;
  }
  int result = database->OpenQuoteData(entry->Header, entry->FieldDefs);
  // 0: another request opened the sheet's data meanwhile.
  if (result == 0) result = RESULT_OK;
  // The same unchanged sheet asked for again keeps its open tables.
  if (!SessionHasSheet(user, entry, database)) {
    user.OpenSheet(&entry->Header, &entry->FieldDefs);
    sessionSheets_[&user] = {entry, database};
  }
  if (!RatesInLine(entry, database)) SyncDatabaseRates(*database, entry->Rates);
  return result;
}

bool TRVEngine::SessionHasSheet(const TRVUser& user, const std::shared_ptr<TRVOpenFormData>& entry,
                                const std::shared_ptr<TRVDatabase>& database) const {
  const auto it = sessionSheets_.find(&user);
  return it != sessionSheets_.end() && it->second.entry.lock() == entry && it->second.database.lock() == database &&
         SameText(user.SheetName, SheetBaseName(entry->FileName));
}

bool TRVEngine::RatesInLine(const std::shared_ptr<TRVOpenFormData>& entry,
                            const std::shared_ptr<TRVDatabase>& database) {
  std::erase_if(ratesInLine_, [](const TSheetInDatabase& s) { return s.entry.expired() || s.database.expired(); });
  for (const TSheetInDatabase& s : ratesInLine_)
    if (s.entry.lock() == entry && s.database.lock() == database) return true;
  ratesInLine_.push_back({entry, database});
  return false;
}

int TRVEngine::CreateCustomSheet(const std::string& templateName, const std::string& company,
                                 const std::string& name, const std::string& description, std::string& fileName) {
  fileName.clear();
  const std::string t = Trim(templateName), c = Trim(company), n = Trim(name);
  if (t.empty() || c.empty() || n.empty()) return ERROR_INVALID_PARAMS;
  // The template and the sheet's name become file names.
  if (!ResolveSheetName(t, kTemplateExt) || !IsOnePathComponent(n)) return ERROR_INVALID_PARAMS;
  openForms_.CreateCustomSheet(SheetBaseName(t), c, n, Trim(description), fileName, "");
  openForms_.UpdateSheetList(false);
  return RESULT_OK;
}

int TRVEngine::UpdateCustomSheet(const std::string& sheetName, const std::string& company, const std::string& name,
                                 const std::string& description) {
  if (!ResolveSheetName(sheetName, ".rvx")) return ERROR_INVALIDFILENAME;
  return openForms_.UpdateSheetInfo(SheetBaseName(Trim(sheetName)), Trim(company), Trim(name), Trim(description));
}

void TRVEngine::ForgetOpenSheets(const std::string& databaseName) {
  std::lock_guard section(openSheetSection_);
  const auto on = [&](const TSheetInDatabase& s) {
    const auto database = s.database.lock();
    return !database || SameText(database->Name, databaseName);
  };
  std::erase_if(sessionSheets_, [&](const auto& entry) { return on(entry.second); });
  std::erase_if(ratesInLine_, on);
}

void RegisterSheetHandlers(TRVEngine& engine, TRVSystemManager& manager) {
  TRVEngine* e = &engine;
  using R = TStream;
  manager.SetHandler(REQUEST_OPENQUOTESHEET, [e](const TRVUserID& id, R& request, R&) {
    TOpenQuoteSheetRequest open;
    ReadBody(request, open);
    return e->OpenQuoteSheet(id, open.SheetName);
  });
  manager.SetHandler(REQUEST_CREATE_CUSTOMSHEET, [e](const TRVUserID&, R& request, R& reply) -> int {
    TCreateCustomSheetRequest create;
    ReadBody(request, create);
    TTextReply answer;
    const int result = e->CreateCustomSheet(create.Template, create.Company, create.Name, create.Description, answer.Text);
    if (result == RESULT_OK) WriteBody(reply, answer);
    return result;
  });
}

}  // namespace rv
