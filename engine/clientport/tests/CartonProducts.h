// Products with a "Carton" text field saved and read through the client
// port, for the briefcase tests that change one product on both sides.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/data/ProductDataGrid.h"
#include "core/data/RVConstants.h"
#include "engine/clientport/ClientPort.h"

namespace rv::test {

inline void SaveCarton(TRVClientPort& port, const std::string& model, const std::string& carton) {
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "stdProductName", dtString);
  grid.AddColumn("Master_General", "Carton", dtString);
  grid.AddColumn("Master_General", "stdLastRevised", dtDateTime);
  const int row = grid.AddKeyRow(model, "", false);
  grid.SetCell(grid.IndexOfColumn("*", "stdLastRevised"), row, "46000.5");
  grid.SetCell(grid.IndexOfColumn("*", "stdProductName"), row, "Product " + model);
  grid.SetCell(grid.IndexOfColumn("*", "Carton"), row, carton);
  ASSERT_EQ(port.SetProducts(true, grid, 0, 1), RESULT_OK);
}

inline std::string ServerCarton(TRVClientPort& port, const std::string& model) {
  TRVProductDataGrid grid;
  grid.AddColumn("Master_General", "Carton", dtString);
  EXPECT_EQ(port.RetrieveProduct(true, "Master_General", model, "", grid, false), RESULT_OK);
  return grid.RowCount() == 1 ? grid.GetCell(grid.IndexOfColumn("*", "Carton"), 0) : "<none>";
}

}  // namespace rv::test
