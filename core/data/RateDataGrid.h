// The rate grid: rate tables as rows of six key columns of "Master_Rates"
// (RateTable, RateName, FriendlyName, RateValue, RateDate, RateDefault), so
// rows sort by all six texts.  Numbers are stored as general decimal text with
// "." whatever the locale.
#pragma once

#include <string>
#include <vector>

#include "core/data/DataGrid.h"

namespace rv {

class TRVRateDataGrid : public TRVDataGrid {
public:
  TRVRateDataGrid();
  std::unique_ptr<TRVDataGrid> NewInstance() const override;
  void Clear() override;

  // The row of these values (names trimmed); an identical row is returned
  // instead of a second one.
  int AddRate(const std::string& rateTable, const std::string& rateName, const std::string& friendlyName,
              double rateValue, double rateDate, double rateDefault);
  // The first row of that table and rate name, -1.
  int FindRate(const std::string& rateTable, const std::string& rateName) const;

  std::string GetRateTable(int row) { return GetCell(0, row); }
  std::string GetRateName(int row) { return GetCell(1, row); }
  std::string GetFriendlyName(int row) { return GetCell(2, row); }
  // 0 when the text is no number.
  double GetRateValue(int row) { return NumberCell(3, row); }
  double GetRateDate(int row) { return NumberCell(4, row); }
  double GetRateDefault(int row) { return NumberCell(5, row); }

  void SetRateTable(int row, const std::string& rateTable) { SetCell(0, row, rateTable); }
  void SetFriendlyName(int row, const std::string& name) { SetCell(2, row, name); }
  void SetRateValue(int row, double value);

  // Appends each table once (the rows are sorted; tables that differ only in
  // case count as one).
  void GetRateTables(std::vector<std::string>& list);

private:
  double NumberCell(int col, int row);
};

}  // namespace rv
