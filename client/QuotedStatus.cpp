/*
 * Builds a small grid holding only the keys, status and author of the written products, taking
 * each old status word from the fetched rows.
 */
#include "client/QuotedStatus.h"

#include "core/data/DataColumn.h"

namespace rv {

void BuildQuotedStatusGrid(TRVProductDataGrid& fetched, const TProductKeys& written, const std::string& author,
                           const std::string& mainTable, TRVProductDataGrid& out) {
  out.Clear();
  const int fetchedStatus = fetched.IndexOfColumn("*", "stdRVStatus");
  const std::string table = fetchedStatus >= 0 ? fetched.GetColumn(fetchedStatus).TableName() : mainTable;
  out.AddColumn(table, "stdRVStatus", dtInteger);
  out.AddColumn(table, "stdLastAuthor", dtString);
  const int authorCol = out.IndexOfColumn(table, "stdLastAuthor");
  for (const auto& [model, dash] : written) {
    const int from = fetched.FindProduct(model, dash);
    // A written key without a fetched row is skipped, as its product status byte would be unknown.
    if (from < 0) continue;
    const int row = out.AddKeyRow(model, dash, true);
    out.SetStatus(row, static_cast<std::uint16_t>((fetched.GetStatus(from) & 0xFF00) | kQuoteStatusQuoted));
    out.SetCell(authorCol, row, author);
  }
}

}  // namespace rv
