// The product grid: products keyed by model number and dash code (two key
// columns with the empty table name), with any product fields behind the keys,
// each named by its product table and field.  The table "*" stands for the
// sheet's main table; "Picture" holds picture fields.  It writes its rows as
// product XML, <Products Version="3">.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/data/DataGrid.h"

namespace rv {

class TRVProductDataGrid : public TRVDataGrid {
public:
  TRVProductDataGrid();
  std::unique_ptr<TRVDataGrid> NewInstance() const override;

  // Two key columns "ModelNumber" and "DashCode" (empty table name), KeyCount 2.
  void Clear() override;

  // The row with both keys (ignoring ASCII case, not trimmed), -1 when absent.
  int FindProduct(const std::string& modelNumber, const std::string& dashCode) const;
  std::string GetModelNumber(int row) { return GetCell(0, row); }
  std::string GetDashCode(int row) { return GetCell(1, row); }

  // The stdRVStatus cell (any table) as a valid 16-bit product status: a low
  // byte above 3 becomes 0, a high byte above 3 is dropped; 0 without the
  // column or for a text that is no integer.
  std::uint16_t GetStatus(int row);
  std::uint8_t GetStatusCode(int row) { return static_cast<std::uint8_t>(GetStatus(row) & 0xFF); }
  // The column must exist (EListError otherwise).
  void SetStatus(int row, std::uint16_t status);
  // Replaces the low byte (the quote status), keeping the high byte.
  void SetStatusCode(int row, std::uint8_t code);

  int AddPictureColumn(const std::string& name) { return AddColumn("Picture", name, dtPicture); }
  // The (table, "stdLastRevised") cell as a day count; 0 when missing or no
  // number.
  double GetLastRevised(const std::string& table, int row);

  // Product XML for every row (row < 0) or one row.
  void WriteXML(std::vector<std::string>& lines, bool includeEmpty, int row) override;
  void WriteRowXML(std::vector<std::string>& lines, int row, bool includeEmpty) override;
};

// The source grid of a product transfer as the calculation scripts see it.
class TRVProductTransferSourceDataGrid : public TRVProductDataGrid {
public:
  std::unique_ptr<TRVDataGrid> NewInstance() const override;
};

}  // namespace rv
