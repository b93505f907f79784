/*
 * Builds the small grid that is saved to change the quote status of several products.
 * BuildStatusGrid empties the target and passes each fetched row to AddStatusRow, which sets up
 * the columns on first use and then writes one keyed row. LockedByOthers only reads the fetched
 * rows and shares KeyLabel for its texts.
 */
#include "client/StatusChange.h"

#include <cassert>

#include "client/QuoteStatusView.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr const char* kStatusField = "stdRVStatus";
constexpr const char* kAuthorField = "stdLastAuthor";
constexpr const char* kRevisedField = "stdLastRevised";

// The table the fetched grid holds a standard field in; the status's
// table when the field is missing.
std::string TableOf(TRVProductDataGrid& grid, const char* field, const std::string& fallback) {
  const int col = grid.IndexOfColumn("*", field);
  return col < 0 ? fallback : grid.GetColumn(col).TableName();
}

}  // namespace

// Model "K200" with dash code "W" gives "K200 (W)".
std::string KeyLabel(TRVProductDataGrid& grid, int row) {
  const std::string dash = grid.GetDashCode(row);
  return grid.GetModelNumber(row) + (dash.empty() ? "" : " (" + dash + ")");
}

std::vector<std::string> LockedByOthers(TRVProductDataGrid& fetched, const std::string& userName) {
  std::vector<std::string> labels;
  const int author = fetched.IndexOfColumn("*", kAuthorField);
  // A row counts only when it is locked and its author differs from userName. That comparison is
  // exact, so a difference in case makes it another user.
  for (int row = 0; row < fetched.RowCount(); ++row)
    if (fetched.GetStatusCode(row) == kStatusLocked && fetched.GetCell(author, row) != userName)
      labels.push_back(KeyLabel(fetched, row));
  return labels;
}

void AddStatusRow(TRVProductDataGrid& fetched, int row, const TStatusChange& change, TRVProductDataGrid& out) {
  if (change.Status == kStatusNone) return;
  const int status = fetched.IndexOfColumn("*", kStatusField);
  assert(status >= 0 && "the fetched rows carry the status word");
  // The target repeats the table names of the fetched grid, so each value is saved to the table it
  // came from.
  const std::string table = fetched.GetColumn(status).TableName();
  const std::string authorTable = TableOf(fetched, kAuthorField, table);
  const std::string revisedTable = TableOf(fetched, kRevisedField, table);
  // True only for the first row; later rows reuse the three columns.
  if (out.IndexOfColumn("*", kStatusField) < 0) {
    out.AddColumn(table, kStatusField, fetched.GetColumn(status).DataType);
    out.AddColumn(authorTable, kAuthorField, dtString);
    out.AddColumn(revisedTable, kRevisedField, dtDateTime);
  }
  // Column indexes are sorted ones: looked up once all are added.
  const int added = out.AddKeyRow(fetched.GetModelNumber(row), fetched.GetDashCode(row), false);
  // Starts from the stored status word rather than from the new status alone, so the rest of the
  // word is carried over.
  out.SetCellInt(out.IndexOfColumn(table, kStatusField), added, WithQuoteStatus(fetched.GetStatus(row), change.Status));
  out.SetCell(out.IndexOfColumn(authorTable, kAuthorField), added, change.UserName);
  out.SetCell(out.IndexOfColumn(revisedTable, kRevisedField), added, FloatToStr(change.NowUtc));
}

int BuildStatusGrid(TRVProductDataGrid& fetched, const TStatusChange& change, TRVProductDataGrid& out) {
  out.Clear();
  // With status 0 no row is added, so the target stays empty and the answer is 0.
  for (int row = 0; row < fetched.RowCount(); ++row) AddStatusRow(fetched, row, change, out);
  return out.RowCount();
}

}  // namespace rv
