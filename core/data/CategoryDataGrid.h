// The category grid: product categories as rows of three key columns of
// "Master_Categories": ID (GUID text), CategoryName and stdDBStatusCode
// (1 active, 2 deleted).
#pragma once

#include <string>

#include "core/base/Guid.h"
#include "core/data/DataGrid.h"

namespace rv {

class TRVCategoryDataGrid : public TRVDataGrid {
public:
  TRVCategoryDataGrid();
  std::unique_ptr<TRVDataGrid> NewInstance() const override;
  void Clear() override;

  int AddCategory(const TGUID& id, const std::string& name, std::int32_t statusCode);
  // The first row of that ID, -1.
  int FindCategory(const TGUID& id) const;

  std::string GetCategoryName(int row) { return GetCell(1, row); }
  // The all-zero GUID when the cell is not one.
  TGUID GetCategoryID(int row);
  void SetCategoryID(int row, const TGUID& id) { SetCell(0, row, GUIDToString(id)); }
  // 2 (deleted) when the trimmed cell is no integer.
  std::int32_t GetStatusCode(int row);
};

}  // namespace rv
