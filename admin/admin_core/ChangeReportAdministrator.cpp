/*
 * Holds one report's query result and serves the viewer's summary and tree from it. BuildQuery
 * runs the SQL made from Prefs and keeps the rows in rows_, and FillTree runs it first when no
 * query is open. SummaryText reads the database by itself and needs no open query. The database
 * file is opened for the length of one call.
 */
#include "admin/admin_core/ChangeReportAdministrator.h"

#include <charconv>
#include <cmath>

#include "platform/db/ReadOnlyFile.h"
#include "platform/text/DateText.h"
#include "platform/text/WinPath.h"

namespace rv {

namespace {

// The whole field must be digits: for "1a" the conversion stops after one character, end falls
// short and the result is false.
bool ReadDigits(std::string_view name, std::size_t at, std::size_t count, int& value) {
  if (name.size() < at + count) return false;
  const char* first = name.data() + at;
  auto [end, ec] = std::from_chars(first, first + count, value);
  return ec == std::errc() && end == first + count;
}

}  // namespace

std::string FormatChangeReportName(std::string_view fileName) {
  int year, month, day, hour, minute, second;
  TDateTime date, time;
  // Offsets count from 0, and the character at 16 is not looked at. With any eight characters in
  // front, "20240315_143000.zip" gives 2024, 3, 15, 14, 30, 0.
  if (!ReadDigits(fileName, 8, 4, year) || !ReadDigits(fileName, 12, 2, month) || !ReadDigits(fileName, 14, 2, day) ||
      !ReadDigits(fileName, 17, 2, hour) || !ReadDigits(fileName, 19, 2, minute) ||
      !ReadDigits(fileName, 21, 2, second) || !TryEncodeDate(year, month, day, date) ||
      !TryEncodeTime(hour, minute, second, 0, time))
    return std::string(fileName);
  return FormatDateTime("mmmm d, yyyy h:nn am/pm", date + time);
}

TChangeReportAdministrator::TChangeReportAdministrator(std::string folder, std::string passPhrase)
    : Prefs(std::move(passPhrase)), folder_(std::move(folder)) {}

std::string TChangeReportAdministrator::DbFile() const { return JoinPath(folder_, kChangeReportDbName); }

void TChangeReportAdministrator::Progress(int percent) {
  bool abort = false;
  if (OnProgress) OnProgress(percent, abort);
}

void TChangeReportAdministrator::Status(const std::string& text) {
  if (OnStatus) OnStatus(text);
}

void TChangeReportAdministrator::BuildQuery(bool sortByUser, TDateTime since) {
  // Cleared first, so a query that raises leaves the object closed and the next FillTree builds
  // again.
  queryOpen_ = false;
  const TChangeQueryText q = ChangeReportQueryText(Prefs, sortByUser, since);
  db::ReadOnlyFile file(DbFile());
  rows_ = file.Query(q.Sql, q.Params);
  queryOpen_ = true;
  queryByUser_ = sortByUser;
  Progress(0);
}

TChangeSummary TChangeReportAdministrator::SummaryText() {
  db::ReadOnlyFile file(DbFile());
  return ChangeSummaryText(Prefs, file.Query(kChangeCountsSql));
}

void TChangeReportAdministrator::FillTree(TChangeTreeNode& tree, bool sortByUser) {
  if (!queryOpen_) BuildQuery(sortByUser, 0);
  FillChangeTree(tree, rows_, sortByUser);
}

}  // namespace rv
