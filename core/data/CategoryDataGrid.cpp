/*
 * Stores categories as text rows and turns the ID and status cells back into typed values, with a
 * fallback for text that does not parse.
 */
#include "core/data/CategoryDataGrid.h"

#include "platform/text/NumberText.h"

namespace rv {

TRVCategoryDataGrid::TRVCategoryDataGrid() { TRVCategoryDataGrid::Clear(); }

std::unique_ptr<TRVDataGrid> TRVCategoryDataGrid::NewInstance() const {
  return std::make_unique<TRVCategoryDataGrid>();
}

// The columns are added again after each clearing, in this order, because the accessors address
// them by position: 0 for the ID, 1 for the name, 2 for the status.
void TRVCategoryDataGrid::Clear() {
  TRVDataGrid::Clear();
  AddColumn("Master_Categories", "ID", dtGUID);
  AddColumn("Master_Categories", "CategoryName", dtString);
  AddColumn("Master_Categories", "stdDBStatusCode", dtInteger);
  SetKeyCount(3);
}

int TRVCategoryDataGrid::AddCategory(const TGUID& id, const std::string& name, std::int32_t statusCode) {
  return AddRow({GUIDToString(id), name, std::to_string(statusCode)});
}

int TRVCategoryDataGrid::FindCategory(const TGUID& id) const { return FindRow({GUIDToString(id)}); }

TGUID TRVCategoryDataGrid::GetCategoryID(int row) {
  TGUID g;
  return TryStringToGUID(TrimControl(GetCell(0, row)), g) ? g : TGUID{};
}

std::int32_t TRVCategoryDataGrid::GetStatusCode(int row) {
  std::int32_t v = 0;
  return TryStrToInt(TrimControl(GetCell(2, row)), v) ? v : 2;
}

}  // namespace rv
