/*
 * Stores rates as rows of text on top of the general data grid. Clear lays down the six columns,
 * and the accessors address them by the fixed positions 0 to 5. Numbers go in through FloatToStr
 * and come back through NumberCell, which turns unreadable text into 0.
 */
#include "core/data/RateDataGrid.h"

#include "core/base/TextTrim.h"
#include "platform/text/AsciiCase.h"
#include "platform/text/NumberText.h"

namespace rv {

// A base constructor cannot reach this override, so the columns are created here.
TRVRateDataGrid::TRVRateDataGrid() { TRVRateDataGrid::Clear(); }

std::unique_ptr<TRVDataGrid> TRVRateDataGrid::NewInstance() const { return std::make_unique<TRVRateDataGrid>(); }

void TRVRateDataGrid::Clear() {
  TRVDataGrid::Clear();
  static const struct {
    const char* Field;
    TRVDataType Type;
  } kColumns[] = {{"RateTable", dtString},    {"RateName", dtString}, {"FriendlyName", dtString},
                  {"RateValue", dtString},    {"RateDate", dtDateTime}, {"RateDefault", dtString}};
  // The order of this table fixes the column numbers that the getters, setters and NumberCell use.
  for (const auto& c : kColumns) AddColumn("Master_Rates", c.Field, c.Type);
  // All six columns are keys, so two rates that differ only in value or date are separate rows.
  SetKeyCount(6);
}

int TRVRateDataGrid::AddRate(const std::string& rateTable, const std::string& rateName,
                             const std::string& friendlyName, double rateValue, double rateDate,
                             double rateDefault) {
  return AddRow({Trim(rateTable), Trim(rateName), Trim(friendlyName), FloatToStr(rateValue), FloatToStr(rateDate),
                 FloatToStr(rateDefault)});
}

// Gives two of the six key values, so rows are matched on table and rate name alone. AddRate trims
// the names it stores, but the names here are passed on untrimmed.
int TRVRateDataGrid::FindRate(const std::string& rateTable, const std::string& rateName) const {
  return FindRow({rateTable, rateName});
}

void TRVRateDataGrid::SetRateValue(int row, double value) { SetCell(3, row, FloatToStr(value)); }

double TRVRateDataGrid::NumberCell(int col, int row) {
  double v = 0;
  return TryStrToFloatTolerant(GetCell(col, row), v) ? v : 0;
}

void TRVRateDataGrid::GetRateTables(std::vector<std::string>& list) {
  std::string previous;
  for (int r = 0; r < RowCount(); ++r) {
    std::string table = GetRateTable(r);
    // Comparing with the previous row is enough because equal tables are adjacent. The row test
    // keeps an empty table name in the first row from matching the initial empty text. Tables "A",
    // "a", "B" give "A" and "B".
    if (r > 0 && SameText(table, previous)) continue;
    list.push_back(table);
    previous = std::move(table);
  }
}

}  // namespace rv
