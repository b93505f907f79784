// bench-deps: bench_fixtures admin_core platform_db platform_text xlsxwriter SQLite::SQLite3
// The change-report worker on a report of 50,000 changes over 20 users in
// two databases: ExportToExcel against libxlsxwriter writing the same
// cells (the same texts and dates) from the same rows, and BuildQuery plus
// FillTree against the same query run through plain sqlite3_exec into a
// vector of texts.  Files go to /dev/shm when it exists.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>
#include <vector>

#include "admin/admin_core/ChangeReportAdministrator.h"
#include "bench/BenchGoals.h"
#include "bench/fixtures/BenchFolders.h"
#include "platform/text/DateText.h"

namespace {

using namespace rv;
using namespace rv::bench;

// Each user gets 50,000 / 20 = 2,500 changes, spread over 2 * 5 = 10 quote sheets, which makes 250
// for each user and sheet.
constexpr int kRows = 50000, kUsers = 20, kSheetsPerDatabase = 5;

// The folder is made at the first call and shared by all benchmarks; main removes it at the end.
// The two exports write to separate folders so that neither overwrites the other's workbooks.
std::string Folder() {
  static const std::string folder = [] {
    const std::string f = MakeBenchFolder("rvchange", TBenchDisk::kMemory);
    std::filesystem::create_directories(f + "/out");
    std::filesystem::create_directories(f + "/theirs");
    return f;
  }();
  return folder;
}

// The report: every change its own product, so every row is a group.
void MakeReport() {
  sqlite3* db = nullptr;
  sqlite3_open((Folder() + "/Changes.db").c_str(), &db);
  // The closing BEGIN opens one transaction around all the inserts, up to the COMMIT below;
  // without it SQLite would commit every row by itself.
  sqlite3_exec(db,
               "CREATE TABLE changes_users (UserID INTEGER, UserName TEXT, UserFullName TEXT, UserEmail TEXT);"
               "CREATE TABLE changes_tables (TableID INTEGER, TableDatabase TEXT, TableDescription TEXT);"
               "CREATE TABLE changes_data (UserID INTEGER, TableID INTEGER, ModelNumber TEXT, DashCode TEXT, "
               "ProductName TEXT, MasterLastRevised REAL, QuoteLastRevised REAL, ChangeFieldName TEXT, "
               "ChangeFieldType TEXT); BEGIN;",
               nullptr, nullptr, nullptr);
  for (int u = 0; u < kUsers; ++u) {
    const std::string n = std::to_string(u);
    sqlite3_exec(db, ("INSERT INTO changes_users VALUES (" + n + ", 'user" + n + "', 'User Number " + n + "', 'user" +
                      n + "@example.com')").c_str(),
                 nullptr, nullptr, nullptr);
  }
  // Sheets 0 to 4 belong to Hardware and 5 to 9 to Lighting.
  for (int t = 0; t < 2 * kSheetsPerDatabase; ++t)
    sqlite3_exec(db, ("INSERT INTO changes_tables VALUES (" + std::to_string(t) + ", '" +
                      (t < kSheetsPerDatabase ? "Hardware" : "Lighting") + "', 'Quote " + std::to_string(t) + "')").c_str(),
                 nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO changes_data VALUES (?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
  for (int r = 0; r < kRows; ++r) {
    const std::string model = "M" + std::to_string(r), name = "Product number " + std::to_string(r);
    // Users take turns row by row, and the sheet changes after every 20 rows. Row 45 goes to user
    // 5 and sheet 45 / 20 = 2; row 200 starts again at sheet 0.
    sqlite3_bind_int(st, 1, r % kUsers);
    sqlite3_bind_int(st, 2, (r / kUsers) % (2 * kSheetsPerDatabase));
    // SQLite must copy these two texts, because the strings end with each pass; the literals last
    // for the whole run and need no copy.
    sqlite3_bind_text(st, 3, model.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, "01", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, name.c_str(), -1, SQLITE_TRANSIENT);
    // The fractions are times of day, .5 being noon and .75 six in the evening, so the date texts
    // in both exports have a time to format.
    sqlite3_bind_double(st, 6, 46000.5 + r % 7);
    sqlite3_bind_double(st, 7, 46001.75 + r % 5);
    // Every third change is a COLOR and every eleventh has type A, so the filter on Lighting has
    // rows to drop. Row 102 is a COLOR of type F and falls out; row 165 is a COLOR too, but of
    // type A, and stays.
    sqlite3_bind_text(st, 8, r % 3 ? "PRICE" : "COLOR", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 9, r % 11 ? "F" : "A", -1, SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  // The statement must be finalized before the connection is closed, or sqlite3_close would
  // refuse.
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The first call also fills the database. Each benchmark calls this before its timed loop, so that
// work is never measured.
TChangeReportAdministrator& Admin() {
  static TChangeReportAdministrator admin = [] {
    MakeReport();
    TChangeReportAdministrator a(Folder());
    a.Prefs.Databases = {"Hardware", "Lighting"};
    // Only Lighting is restricted, to PRICE and the address changes; Hardware has no entry and
    // keeps all its changes. The SQL of the plain query below states the same filter.
    a.Prefs.SelectedFields = {"Lighting=PRICE;Addresses;"};
    return a;
  }();
  return admin;
}

void BM_ChangeExcel(benchmark::State& state) {
  TChangeReportAdministrator& admin = Admin();
  // The query runs outside the loop, so only the writing of the workbooks is timed.
  admin.BuildQuery(true, 0);
  for (auto _ : state) admin.ExportToExcel(Folder() + "/out", true, 0);
  state.SetItemsProcessed(state.iterations() * admin.RecordCount());
}

std::string Text(const db::Value& v) { return v.Str(); }

// The same cells as the export: per user a workbook with an empty first
// worksheet, per database a worksheet with its header, the quote sheets'
// names and the products' texts and dates.
void BM_XlsxwriterChanges(benchmark::State& state) {
  TChangeReportAdministrator& admin = Admin();
  admin.BuildQuery(true, 0);
  // Both exports start from the same query result, so the comparison covers writing alone.
  const db::QueryResult& rows = admin.QueryRows();
  static const char* const kHeader[] = {"ModelNumber", "DashCode", "Product Name", "Quote Last Revised",
                                        "Master Last Revised"};
  for (auto _ : state) {
    lxw_workbook* wb = nullptr;
    lxw_worksheet* ws = nullptr;
    lxw_format* bold = nullptr;
    std::string user, database, sheet;
    int row = 0;
    for (const auto& r : rows.rows) {
      // A new value in a column starts a new workbook, worksheet or quote sheet, which works only
      // because the rows arrive sorted by user, database and sheet.
      if (!wb || Text(r[0]) != user) {
        if (wb) workbook_close(wb);
        user = Text(r[0]);
        wb = workbook_new((Folder() + "/theirs/" + user + ".xlsx").c_str());
        // A format belongs to its workbook, so the bold one is made again for each user.
        bold = workbook_add_format(wb);
        format_set_bold(bold);
        workbook_add_worksheet(wb, "Sheet1");
        // Forgetting the database makes the next test start a worksheet in the new workbook even
        // if the name is the same as in the previous one; the sheet is cleared below for the same
        // reason.
        database.clear();
      }
      if (Text(r[1]) != database) {
        database = Text(r[1]);
        ws = workbook_add_worksheet(wb, database.c_str());
        // Column 0 is left for the names of the quote sheets, so the headers begin at column 1.
        for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, c + 1, kHeader[c], bold);
        row = 2;
        sheet.clear();
      }
      if (Text(r[2]) != sheet) {
        sheet = Text(r[2]);
        // The first name goes to row 3 and its products start at row 5. After 250 products row is
        // 255, so the next name goes to row 256 and its products start at 258.
        worksheet_write_string(ws, ++row, 0, sheet.c_str(), bold);
        row += 2;
      }
      worksheet_write_string(ws, row, 1, Text(r[4]).c_str(), nullptr);
      worksheet_write_string(ws, row, 2, Text(r[5]).c_str(), nullptr);
      worksheet_write_string(ws, row, 3, Text(r[6]).c_str(), nullptr);
      // The query gives the master date in column 7 and the quote date in column 8, while the
      // header has the quote first, so the two are taken in reverse.
      worksheet_write_string(ws, row, 4, FormatDateTime("mmm d, yyyy h:nn am/pm", r[8].AsFloat()).c_str(), nullptr);
      worksheet_write_string(ws, row, 5, FormatDateTime("mmm d, yyyy h:nn am/pm", r[7].AsFloat()).c_str(), nullptr);
      ++row;
    }
    // The loop closes a workbook only when the next user begins, so the last one is closed here.
    // Closing is what writes the file, so its time counts.
    if (wb && workbook_close(wb) != LXW_NO_ERROR) state.SkipWithError("libxlsxwriter failed");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.rows.size()));
}

void BM_ChangeQueryTree(benchmark::State& state) {
  TChangeReportAdministrator& admin = Admin();
  for (auto _ : state) {
    admin.BuildQuery(true, 0);
    // A new tree for each pass, so FillTree never adds to an earlier one; freeing it is part of
    // the measured time.
    TChangeTreeNode root;
    admin.FillTree(root, true);
    benchmark::DoNotOptimize(root.Children.size());
  }
}

// SQLite calls this once for each row. A NULL column arrives as a null pointer and becomes an
// empty text; returning anything but 0 would abort the query.
int Collect(void* out, int n, char** values, char**) {
  auto& rows = *static_cast<std::vector<std::vector<std::string>>*>(out);
  rows.emplace_back();
  for (int i = 0; i < n; ++i) rows.back().emplace_back(values[i] ? values[i] : "");
  return 0;
}

void BM_SqliteExecQuery(benchmark::State& state) {
  // Called only so that the database exists before it is opened read-only.
  Admin();
  // The columns, filter, grouping and order must match the administrator's query, or the two times
  // would compare different work.
  const std::string sql =
      "SELECT u.UserName, t.TableDatabase as Database, t.TableDescription as QuoteSheet, "
      "d.ModelNumber || ' (' || d.DashCode || ') - ' || d.ProductName as Product, d.ModelNumber, d.DashCode, "
      "d.ProductName, d.MasterLastRevised, d.QuoteLastRevised, u.UserFullName, u.UserEmail FROM changes_data d "
      "JOIN changes_tables t ON d.TableID = t.TableID JOIN changes_users u ON d.UserID = u.UserID "
      "WHERE (t.TableDatabase in ('Hardware')) OR ((t.TableDatabase = 'Lighting') AND "
      "((UPPER(d.ChangeFieldName) in ('PRICE')) OR (d.ChangeFieldType = 'A'))) "
      "GROUP BY u.UserName, Database, QuoteSheet, Product ORDER BY u.UserName, Database, QuoteSheet, Product";
  sqlite3* db = nullptr;
  sqlite3_open_v2((Folder() + "/Changes.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    // The rows are collected anew in each pass, so memory is taken and freed inside the timing, as
    // it is for the tree.
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_exec(db, sql.c_str(), &Collect, &rows, nullptr) != SQLITE_OK) state.SkipWithError("sqlite3_exec failed");
    benchmark::DoNotOptimize(rows.size());
  }
  sqlite3_close(db);
}

// One pass per repetition is enough for exports this long; the fastest of the three is what gets
// compared, which keeps disturbances from other programs out.
BENCHMARK(BM_ChangeExcel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_XlsxwriterChanges)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Fastest);
// The queries are shorter than the exports, so they get five repetitions.
BENCHMARK(BM_ChangeQueryTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Fastest);
BENCHMARK(BM_SqliteExecQuery)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Fastest);

}  // namespace

int main(int argc, char** argv) {
  if (!InitializeShortRun(argc, argv)) return 1;
  TGoalReporter reporter(TGoalTime::kReal, TGoalRuns::kFastest);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The folder can go before the goals are printed, because the reporter already holds the times.
  std::filesystem::remove_all(Folder());
  // The benchmarks are found by name, so these texts must change together with the functions
  // registered above.
  PrintTimeGoal(reporter, "change-excel-vs-xlsxwriter", "BM_ChangeExcel", "BM_XlsxwriterChanges", TGoalBound::kAtLeast, 0.5);
  PrintTimeGoal(reporter, "change-query-vs-sqlite", "BM_ChangeQueryTree", "BM_SqliteExecQuery", TGoalBound::kAtMost, 2);
  // The goals are only printed; the exit code does not depend on them.
  return 0;
}
