/*
 * Does the change viewer's work on one administrator object, whose preferences are reloaded from
 * the server before each report, mail or export run. LoadPrefs keeps the values text and the
 * schedule it fetched; SavePrefs writes into that text and sends that schedule back, so a load
 * must come before a save. The free functions translate between preferences, task values and page
 * fields. TChangeFieldLists keeps the selected fields as its source of truth and derives the
 * master list again after each change.
 */
#include "admin/admin_core/ChangeViewerWork.h"

#include <algorithm>
#include <functional>

#include "admin/admin_core/ChangeMasterFields.h"
#include "admin/admin_core/ChangeReportFiles.h"
#include "core/base/TextTrim.h"
#include "engine/clientport/ClientPort.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/DateText.h"

namespace rv {

namespace {

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameText(s, item); });
}

// The rows given, each once, last first, so erasing keeps the others' places.
std::vector<int> RowsDescending(std::vector<int> rows, std::size_t size) {
  // Rows outside the list are dropped first, and the sort must precede unique, which removes only
  // neighbouring duplicates: with size 3, rows 0, 2, 5, 2 become 2, 0.
  std::erase_if(rows, [size](int r) { return r < 0 || static_cast<std::size_t>(r) >= size; });
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

}  // namespace

TChangePrefsFields ChangePrefsFieldsOf(const TChangeReportPrefs& prefs, const TTaskParamList& values) {
  TChangePrefsFields f;
  f.SortIndex = prefs.SortBy == TChangeReportSort::User ? 0 : 1;
  f.AdminEmail = prefs.AdminEmail;
  f.SMTPServer = prefs.SMTPServer;
  f.Authentication = prefs.SMTPAuthentication;
  f.UserID = prefs.SMTPUserID;
  f.Password = prefs.SMTPPassword;
  f.EmailText = prefs.EmailBody;
  f.RestrictDates = values.GetBool("RestrictDates", false);
  f.RestrictNumDays = values.GetInt("RestrictNumDays", 30);
  return f;
}

void ApplyChangePrefsFields(TChangeReportPrefs& prefs, const TChangePrefsFields& f) {
  if (f.SortIndex == 0) prefs.SortBy = TChangeReportSort::User;
  else if (f.SortIndex == 1) prefs.SortBy = TChangeReportSort::Sheet;
  prefs.AdminEmail = f.AdminEmail;
  prefs.SMTPServer = f.SMTPServer;
  prefs.SMTPAuthentication = f.Authentication;
  prefs.SMTPUserID = f.UserID;
  // Only the password and the mail text are trimmed; the addresses, the server and the user are
  // stored as given.
  prefs.SMTPPassword = Trim(f.Password);
  prefs.EmailBody = Trim(f.EmailText);
}

int ChangeReportLastDays(const TTaskParamList& values) {
  return values.GetBool("RestrictDates", false) ? values.GetInt("RestrictNumDays", 0) : 0;
}

TDateTime ChangeReportDateLimit(const TTaskParamList& values, TDateTime now) {
  if (!values.GetBool("RestrictDates", false)) return 0;
  // DateOf drops the time of day, so the oldest day counts in full: 45000.75 less 30 days gives
  // 44970, not 44970.75.
  return DateOf(now) - values.GetInt("RestrictNumDays", 0);
}

void StoreSelectedFields(TChangeReportPrefs& prefs, const std::string& database, const std::string& fields) {
  if (!Trim(fields).empty()) {
    prefs.SetSelectedFields(database, fields);
    return;
  }
  // An entry reads database=fields, and only the part before the first "=" is compared; entries
  // without "=" stay.
  std::erase_if(prefs.SelectedFields, [&](const std::string& entry) {
    const std::size_t eq = entry.find('=');
    return eq != std::string::npos && SameText(std::string_view(entry).substr(0, eq), database);
  });
}

// ---- TChangeFieldLists ----

void TChangeFieldLists::Load(const TChangeReportPrefs& prefs, const std::string& database) {
  offered_ = prefs.MasterFields;
  // Fields given back while another database was shown must not be offered for this one.
  extra_.clear();
  selected_ = SplitNonEmpty(prefs.GetSelectedFields(database), ';');
  Rebuild();
}

void TChangeFieldLists::Rebuild() {
  master_.clear();
  // The preferences' fields come first in their own order, then the extra ones: offered A, B with
  // extra X and selected B gives A, X.
  for (const std::vector<std::string>* source : {&offered_, &extra_})
    for (const std::string& field : *source)
      if (!Contains(selected_, field) && !Contains(master_, field)) master_.push_back(field);
}

void TChangeFieldLists::Select(const std::vector<int>& masterRows) {
  std::vector<std::string> moved;
  // Rows arrive highest first, so inserting at the front restores list order. The names are copied
  // out because Rebuild empties master_.
  for (int row : RowsDescending(masterRows, master_.size())) moved.insert(moved.begin(), master_[static_cast<std::size_t>(row)]);
  for (std::string& field : moved) selected_.push_back(std::move(field));
  Rebuild();
}

void TChangeFieldLists::Deselect(const std::vector<int>& selectedRows) {
  for (int row : RowsDescending(selectedRows, selected_.size())) {
    // A copy is needed because the erase on the next line destroys the element. Going from the
    // highest row down keeps the remaining row numbers valid.
    const std::string field = selected_[static_cast<std::size_t>(row)];
    selected_.erase(selected_.begin() + row);
    // A field the preferences do not list would vanish once deselected, so it is remembered here;
    // listed ones return through Rebuild.
    if (!Contains(offered_, field) && !Contains(extra_, field)) extra_.push_back(field);
  }
  std::stable_sort(extra_.begin(), extra_.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  Rebuild();
}

void TChangeFieldLists::Clear() {
  selected_.clear();
  // Unlike deselecting every row, this also forgets the fields that the preferences do not list.
  extra_.clear();
  Rebuild();
}

std::string TChangeFieldLists::SelectedText() const {
  std::string text;
  for (const std::string& field : selected_) text += field + ";";
  return text;
}

// ---- TChangeViewerWork ----

TChangeViewerWork::TChangeViewerWork(std::string adminFolder, std::string passPhrase)
    : Admin(adminFolder + kChangeReportsTempFolder, std::move(passPhrase)), Clock([] { return Now(); }),
      adminFolder_(std::move(adminFolder)) {}

const TTaskParamList& TChangeViewerWork::LoadPrefs(TRVAdminClientPort& port) {
  std::string descriptions, values, schedule;
  port.TasksGetInfo(kChangeReportTaskName, descriptions, values, schedule);
  Admin.Prefs.LoadFromParams(values);
  Admin.Prefs.Databases.clear();
  // The server's databases replace the list from the values, so Databases must be filled before
  // this call.
  for (const std::string& name : Databases) Admin.Prefs.Databases.push_back(name + "|");
  values_.Clear();
  values_.LoadFromXML(values);
  // Moved only now, because both loads above read the text.
  valuesXml_ = std::move(values);
  schedule_ = std::move(schedule);
  return values_;
}

void TChangeViewerWork::SavePrefs(TRVAdminClientPort& port) {
  const std::string values = Admin.Prefs.SaveToParams(valuesXml_);
  port.TasksChangeInfo(kChangeReportTaskName, values, schedule_);
  // Replaced only after the server call has returned, so a throw leaves the last loaded text as
  // the base for the next save.
  valuesXml_ = values;
}

void TChangeViewerWork::PrepareMasterFields(TRVClientPort& port) {
  if (Admin.Prefs.MasterFields.empty()) Admin.Prefs.MasterFields = FetchMasterFields(port);
}

std::vector<std::string> TChangeViewerWork::ReportNames(TRVAdminClientPort& port) {
  return FetchChangeReportNames(port);
}

TOpenedChangeReport TChangeViewerWork::OpenReport(TRVAdminClientPort& port, const std::string& file) {
  const std::string local = LocalChangeReport(port, adminFolder_, file);
  UnpackChangeReport(local, TempFolder());
  const TTaskParamList& values = LoadPrefs(port);
  const TDateTime since = ChangeReportDateLimit(values, Clock());
  TOpenedChangeReport opened;
  opened.File = file;
  opened.Display = FormatChangeReportName(file);
  opened.Summary = Admin.SummaryText();
  const bool byUser = Admin.Prefs.SortBy == TChangeReportSort::User;
  // The query must be built before the tree and the count are taken from it, and both calls get
  // the same flag so that rows and tree levels agree.
  Admin.BuildQuery(byUser, since);
  Admin.FillTree(opened.Tree, byUser);
  opened.Changes = Admin.RecordCount();
  // Set last, so that a throw in any step above keeps the previous report's names.
  lastFile_ = opened.File;
  lastDisplay_ = opened.Display;
  return opened;
}

void TChangeViewerWork::ForgetLastReport() {
  lastFile_.clear();
  lastDisplay_.clear();
}

void TChangeViewerWork::EmailChanges(TRVAdminClientPort& port) {
  const int days = ChangeReportLastDays(LoadPrefs(port));
  Admin.EmailChangeReports("", lastDisplay_, days);
  // Saves after the mail run, so a run that throws leaves the stored preferences alone.
  SavePrefs(port);
}

void TChangeViewerWork::ExportToExcel(TRVAdminClientPort& port, const std::string& folder) {
  const int days = ChangeReportLastDays(LoadPrefs(port));
  Admin.ExportToExcel(folder, true, days);
}

}  // namespace rv
