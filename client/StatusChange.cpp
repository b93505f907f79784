#include "client/StatusChange.h"

#include <cassert>

#include "client/QuoteStatusView.h"
#include "platform/text/NumberText.h"

namespace rv {

namespace {

constexpr const char* kStatusField = "stdRVStatus";
constexpr const char* kAuthorField = "stdLastAuthor";
constexpr const char* kRevisedField = "stdLastRevised";

std::string Label(TRVProductDataGrid& grid, int row) {
  const std::string dash = grid.GetDashCode(row);
  return grid.GetModelNumber(row) + (dash.empty() ? "" : " (" + dash + ")");
}

// The table the fetched grid holds a standard field in; the status's
// table when the field is missing.
std::string TableOf(TRVProductDataGrid& grid, const char* field, const std::string& fallback) {
  const int col = grid.IndexOfColumn("*", field);
  return col < 0 ? fallback : grid.GetColumn(col).TableName();
}

}  // namespace

std::vector<std::string> LockedByOthers(TRVProductDataGrid& fetched, const std::string& userName) {
  std::vector<std::string> labels;
  const int author = fetched.IndexOfColumn("*", kAuthorField);
  for (int row = 0; row < fetched.RowCount(); ++row)
    if (fetched.GetStatusCode(row) == kStatusLocked && fetched.GetCell(author, row) != userName)
      labels.push_back(Label(fetched, row));
  return labels;
}

int BuildStatusGrid(TRVProductDataGrid& fetched, const TStatusChange& change, TRVProductDataGrid& out) {
  out.Clear();
  if (change.Status == kStatusNone) return 0;
  const int status = fetched.IndexOfColumn("*", kStatusField);
  assert(status >= 0 && "the fetched rows carry the status word");
  const std::string table = fetched.GetColumn(status).TableName();
  const std::string authorTable = TableOf(fetched, kAuthorField, table);
  const std::string revisedTable = TableOf(fetched, kRevisedField, table);
  out.AddColumn(table, kStatusField, fetched.GetColumn(status).DataType);
  out.AddColumn(authorTable, kAuthorField, dtString);
  out.AddColumn(revisedTable, kRevisedField, dtDateTime);
  // Column indexes are sorted ones: looked up once all are added.
  const int outStatus = out.IndexOfColumn(table, kStatusField);
  const int outAuthor = out.IndexOfColumn(authorTable, kAuthorField);
  const int outRevised = out.IndexOfColumn(revisedTable, kRevisedField);
  for (int row = 0; row < fetched.RowCount(); ++row) {
    const int added = out.AddKeyRow(fetched.GetModelNumber(row), fetched.GetDashCode(row), false);
    out.SetCellInt(outStatus, added, WithQuoteStatus(fetched.GetStatus(row), change.Status));
    out.SetCell(outAuthor, added, change.UserName);
    out.SetCell(outRevised, added, FloatToStr(change.NowUtc));
  }
  return out.RowCount();
}

}  // namespace rv
